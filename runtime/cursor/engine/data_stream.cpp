// The data-stream base: trigger texts, identifier quoting, and the concrete
// stream classes' construction, destruction and signal reactions.
#include "data_stream.h"

#include <cstring>
#include <ostream>

#include "signals.h"

CDataStream::CDataStream() {
    typeText[1] = 'D';
    typeText[0] = 'O';
}

CDataStream::~CDataStream() {
    for (TextBuf& t : triggerTexts) TextBufFree(&t);
}

void CDataStream::AppendQuotedName(TextBuf* text, const char* identifier) const {
    static const std::string kNone;
    // Every name of every generated statement passes here: no copy of the quote.
    const std::string& quote = dbLink ? dbLink->identifierQuote : kNone;
    if (quote.empty() || quote == " ") {
        TextBufAppend(text, identifier);
        return;
    }
    const char* name = identifier ? identifier : "";
    const auto quoteLength = static_cast<int32_t>(quote.size());
    TextBufAppendBytes(text, quote.data(), quoteLength);
    if (quote.size() == 1) {
        // A quote inside the name is doubled.
        for (const char* p = name; *p;) {
            const char* q = std::strchr(p, quote[0]);
            int32_t n = q ? static_cast<int32_t>(q - p + 1) : static_cast<int32_t>(std::strlen(p));
            TextBufAppendBytes(text, p, n);
            if (!q) break;
            TextBufAppendBytes(text, q, 1);
            p = q + 1;
        }
    } else {
        TextBufAppend(text, name);
    }
    TextBufAppendBytes(text, quote.data(), quoteLength);
}

// ---------------------------------------------------------------- cursor

CCursor::CCursor() { SetTypeText("ODc"); }

void CCursor::Destroy() {
    SignalListRemove(this, kSignalSelectList1 | kSignalSelectList2, owner);
    Cleanup();
    delete this;
}

void CCursor::Dump(std::ostream* stream, int16_t mode) {
    DumpRecordObject(stream, mode, " ------- CURSOR ------------------  ");
}

int16_t CCursor::Build(const char*, int16_t, const char*, uint32_t, const char*, const char*) {
    return kRtErrUnimplemented;
}
int16_t CCursor::Act(int16_t, const char*, int32_t*, int32_t, int16_t) { return kRtErrUnimplemented; }

int16_t CCursor::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    if (source == this) return 0;
    // The connection is named by the information pointer when the sender gave
    // it, else by the low half of its handle in the value.
    auto matches = [&]() {
        auto same = [&](void* c) {
            if (!c) return false;
            if (info) return c == info;
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c)) == static_cast<uint32_t>(value);
        };
        return same(mainConnection) || same(changeConnection);
    };
    if (list == kSignalListConnection && code == KVSIG_CONNECTION_CLOSING) {
        if (matches()) ResetCursor();
        return 0;
    }
    if (list == kSignalListData && code == KVSIG_STATEMENT_CLOSED) {
        if (!OneActiveStatement() || !matches()) return 0;
        if (IsOpen()) {
            RunAgain();
        } else if (IsPrepared()) {
            prepared = false;
            Unprepare();
        }
    }
    return 0;
}
