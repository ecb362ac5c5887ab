// The record object: column addressing, port binding, the attribute list and
// the shared halves of Destroy and Dump.
#include "record_object.h"

#include <new>
#include <ostream>
#include <string>

#include "application.h"
#include "column.h"
#include "kvcommon/farstr.h"
#include "record_layout.h"

namespace {
// Keeps an object's columns in a numbered array, gives each a place in one shared record buffer
// and ties columns of two objects together through their ports. Columns are added first, then
// LayoutRecord sizes the buffers and points each column at its value. Binding writes both ends of
// a link and counts it on both owners, and unbinding undoes both ends. The virtual operations
// answer neutrally here, so a derived class overrides just those it needs.
const char kCommaList[] = ",\0";

// The range is tested first because shifting a 32-bit mask by 32 or more is undefined. The mask
// 0xFF admits kinds 0 to 7.
bool Admits(uint32_t mask, int16_t kind) { return kind >= 0 && kind < kKindCodeLimit && ((mask >> kind) & 1u); }
}  // namespace

CRecordObject::CRecordObject() { typeText[0] = 'O'; }

// Does nothing more after Cleanup, which leaves null buffers and an empty column array.
CRecordObject::~CRecordObject() {
    delete[] recordBuffer;
    delete[] workRecordBuffer;
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) (*it)->Release();
}

int16_t CRecordObject::GetPortNumber(const char* port) {
    if (!port) return -1;
    if (StrCompareNoCase(port, "INOUT") == 0) return kPortInOut;
    if (StrCompareNoCase(port, "IN") == 0) return kPortIn;
    if (StrCompareNoCase(port, "OUT") == 0) return kPortOut;
    return -1;
}

int16_t CRecordObject::GetColumnCount() { return columnCount; }
int16_t CRecordObject::GetPortRowMode(int16_t) { return kRowModeSingle; }
int16_t CRecordObject::ShowColumn(CColumn*) { return 0; }
int16_t CRecordObject::ReadColumn(CColumn*) { return 0; }
int16_t CRecordObject::Trigger(int16_t, int16_t, int16_t) { return 0; }
int16_t CRecordObject::GetDefaultPort() { return kPortInOut; }
int16_t CRecordObject::OnBind(CColumn*, CColumn*) { return 0; }
int16_t CRecordObject::OnUnbind(CColumn*, int16_t) { return 0; }
int16_t CRecordObject::SetCurrentRow(int32_t) { return 0; }
int16_t CRecordObject::SetMaskEditMode(int16_t) { return 0; }

CColumn* CRecordObject::GetColumn(int16_t number) {
    // Column numbers start at 1, so 0 and negative numbers give null, as do those past the last
    // column.
    if (number < 1 || static_cast<size_t>(number) > columns.size()) return nullptr;
    return columns[static_cast<size_t>(number - 1)];
}

// "*" stands for the last column. A text of digits is a number, and the first other character
// switches to comparing the whole text with the column names, so "2nd" is looked up as a name in
// an object of five columns.
int16_t CRecordObject::ColumnNumberFromName(const char* text) {
    if (!text) return -1;
    if (text[0] == '*') return GetColumnCount();
    int32_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (StrCompareNoCase(columns[i]->name, text) == 0) return static_cast<int16_t>(i + 1);
            }
            return -1;
        }
        value = value * 10 + (*p - '0');
        // Checked after each digit, which also keeps a long number from overflowing.
        if (value > GetColumnCount()) return -1;
    }
    return static_cast<int16_t>(value);
}

int16_t CRecordObject::BindInOut(CColumn* a, CColumn* b, int16_t portA, int16_t portB, CRecordObject* x) {
    if (!a || !b || !x || portA < 0 || portA >= kPortCount || portB < 0 || portB >= kPortCount) {
        return kErrCannotBind;
    }
    CRecordObject* y = b->columnOwner;
    if (!y) return kErrCannotBind;
    // Both sides must agree: each owner's mask for its own port has to admit the other's kind. The
    // INOUT mask starts as 0, so that port binds nothing until a mask is set for it.
    if (!Admits(x->portMasks[portA], y->kindCode) || !Admits(y->portMasks[portB], x->kindCode)) {
        return kErrCannotBind;
    }
    // A port holds one partner, so both must be free before either is written.
    if (a->ports[portA] || b->ports[portB]) return kErrPortBound;
    a->ports[portA] = b;
    b->ports[portB] = a;
    ++x->bindCount;
    int16_t g = x->GetPortRowMode(a->columnNumber);
    int16_t h = y->GetPortRowMode(b->columnNumber);
    // An object with no row mode of its own takes over the partner's and replaces both list
    // partners; the other modes keep a list partner that is already set.
    if (g == kRowModeNone) {
        x->rowMode = h;
        x->listPartner = y;
        y->listPartner = x;
    } else if (g == kRowModeSingle || g == kRowModeList) {
        if (!x->listPartner) x->listPartner = y;
        if (!y->listPartner) y->listPartner = x;
        x->rowMode = h;
    } else {
        return kErrInternalBind;
    }
    ++y->bindCount;
    // Called once the links and counts are in place, so a handler sees the finished binding. A
    // negative answer from the first owner keeps the second from being told.
    if (int16_t r = x->OnBind(a, b); r < 0) return r;
    return y->OnBind(b, a);
}

int16_t CRecordObject::UnbindPort(CColumn* column, int16_t port, CRecordObject* ownerOfColumn) {
    if (!column || port < 0 || port >= kPortCount) return 0;
    CColumn* partner = column->ports[port];
    if (!partner) return 0;
    // Cleared before the partner is visited; the nested call then no longer finds this link, which
    // ends the recursion.
    column->ports[port] = nullptr;
    // The last binding to go also resets the row mode and list partner. The owner may be null, and
    // then just the links are cleared.
    if (ownerOfColumn && --ownerOfColumn->bindCount <= 0) {
        ownerOfColumn->bindCount = 0;
        ownerOfColumn->rowMode = kRowModeNone;
        ownerOfColumn->listPartner = nullptr;
    }
    for (int16_t p = 0; p < kPortCount; ++p) {
        if (partner->ports[p] == column) UnbindPort(partner, p, partner->columnOwner);
    }
    if (ownerOfColumn) ownerOfColumn->OnUnbind(column, port);
    return 0;
}

// Texts go to consecutive columns: with first 3, the second text goes to column 4. It ends without
// error when either the list or the columns run out, so surplus texts are ignored.
int16_t CRecordObject::SetColumnAttributes(const char* list, int16_t first) {
    if (!list || !list[0]) return 0;
    LexInit(owner, list, kCommaList, nullptr, nullptr, &scanner);
    TextBuf token;
    for (int16_t n = first; CColumn* column = GetColumn(n); ++n) {
        int16_t code = LexNext(&scanner, &token);
        if (code == kLexEnd) return 0;
        if (code != kLexString && code != kLexWord) return kErrAttrSeparator;
        if (column->ParseAttributes(token.c_str()) < 0) return kErrAttrSeparator;
        code = LexNext(&scanner, &token);
        if (code == kLexEnd) return 0;
        if (code != kLexDelimiterBase + 1) return kErrAttrSeparator;
    }
    return 0;
}

void CRecordObject::Cleanup() {
    delete[] recordBuffer;
    recordBuffer = nullptr;
    delete[] workRecordBuffer;
    workRecordBuffer = nullptr;
    while (!columns.empty()) {
        CColumn* column = columns.back();
        // Taken out of the array before its release, so nothing that runs during the release can
        // find it there.
        columns.pop_back();
        column->Release();
    }
    Unregister();
}

// Both buffers exist afterwards or neither does. The old contents are lost and value pointers into
// the old buffer go stale, so LayoutRecord sets the pointers after this call.
int16_t CRecordObject::AllocateRecordBuffers(uint16_t size) {
    delete[] recordBuffer;
    delete[] workRecordBuffer;
    recordBuffer = new (std::nothrow) uint8_t[size]();
    workRecordBuffer = new (std::nothrow) uint8_t[size]();
    if (!recordBuffer || !workRecordBuffer) {
        delete[] recordBuffer;
        delete[] workRecordBuffer;
        recordBuffer = workRecordBuffer = nullptr;
        recordSize = 0;
        return kErrNoMemory;
    }
    recordSize = size;
    return 0;
}

int16_t CRecordObject::AddColumn(CColumn* column) {
    columns.push_back(column);
    column->columnOwner = this;
    column->columnNumber = static_cast<int16_t>(columns.size());
    // An owner the column already has is kept.
    if (!column->owner) column->owner = owner;
    columnCount = static_cast<int16_t>(columns.size());
    return column->columnNumber;
}

// With a plain column of 10 bytes and then a key of 4, the key's value lies at 66 + 48 = 114 and
// the other at 118 + 48 = 166, for a record of 176 bytes. Column numbers keep the order of adding;
// only the offsets change. Run it again after adding columns.
int16_t CRecordObject::LayoutRecord() {
    int32_t size = kRecordHeaderSize;
    for (CColumn* c : columns) size += kColumnAreaSize + c->bufferSize;
    // The limit also keeps every value offset within 16 bits.
    if (size > kMaxRecordSize) return kErrRecordTooLarge;
    if (int16_t rc = AllocateRecordBuffers(static_cast<uint16_t>(size)); rc < 0) return rc;
    int32_t at = kRecordHeaderSize;
    // The first pass places the key columns and the second the rest, each in array order.
    for (bool keys : {true, false}) {
        for (CColumn* c : columns) {
            if (((c->columnFlags & kColKey) != 0) != keys) continue;
            c->valueOffset = static_cast<int16_t>(at + kColumnAreaSize);
            c->valuePointer = reinterpret_cast<char*>(recordBuffer + c->valueOffset);
            at += kColumnAreaSize + c->bufferSize;
        }
    }
    StoreU16(recordBuffer + kHdrColumnCount, static_cast<uint16_t>(columns.size()));
    // Copied after the count is stored, so both buffers start with the same header.
    std::memcpy(workRecordBuffer, recordBuffer, recordSize);
    columnAreaSize = kColumnAreaStream;
    return 0;
}

void CRecordObject::DumpRecordObject(std::ostream* stream, int16_t mode, const char* title) {
    TextBuf text;
    TextBufCat(&text, title ? title : "");
    TextBufCat(&text, name);
    DumpProperties(stream, mode, text.c_str());
    TextBufSet(&text, " \n  type = ");
    TextBufAppendNumber(&text, kindCode);
    TextBufCat(&text, " \n Statement = ");
    TextBufCat(&text, statement.c_str());
    TextBufCat(&text, "\n flags, access mode =  ");
    TextBufAppendHex(&text, stateWord);
    TextBufCat(&text, "  ");
    TextBufAppendHex(&text, accessMode);
    TextBufCat(&text, "\n number of cols =  ");
    TextBufAppendNumber(&text, static_cast<int32_t>(columns.size()));
    TextBufCat(&text, "\n HCTL  =  ");
    // Only the low 32 bits of the pointer are printed.
    TextBufAppendHex(&text, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hostObject)));
    TextBufCat(&text, ", recordsize = ");
    TextBufAppendNumber(&text, recordSize);
    // Mode 1 writes to the stream; other modes send the text to the application's trace, which
    // needs an owner.
    if (mode == 1) {
        if (stream) *stream << text.c_str();
    } else if (owner) {
        RtTrace(*owner, 0, text.c_str());
    }
    for (CColumn* c : columns) c->Dump(stream, mode);
}
