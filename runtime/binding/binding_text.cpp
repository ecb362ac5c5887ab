// What every visual control does with its window and its binding text: the
// host object of either road, the window object, the keyword=value pairs of
// the text, the deferred bind and expression steps, and the teardown.
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "application.h"
#include "column.h"
#include "eval_object.h"
#include "hooked_windows.h"
#include "host_interface.h"
#include "kv/ascii.h"
#include "kv/text_compare.h"
#include "kvcommon/farstr.h"
#include "kvlib/bindings.h"
#include "kvlib/controls.h"
#include "kvlib/hostctl.h"
#include "lex_scanner.h"
#include "rt_form.h"
#include "visual_control.h"
#include "win/user.h"

namespace {

// Separators and keywords of a binding text, NUL-separated with an empty
// entry at the end; the scanner codes them 201.. and 401.. in this order.
constexpr char kSeparators[] = ",\0=\0;\0";
// Position decides the code: "build" is 401, "upd" 411, "inexp" 416 and "expr" 429. A word added
// anywhere but at the end shifts those after it, and BindingKeyword has to shift with them.
constexpr char kKeywords[] =
    "build\0close\0delete\0first\0insert\0last\0next\0open\0prev\0query\0upd\0appload\0appunload\0fmload\0"
    "fmunload\0inexp\0outexp\0bind\0cursor\0oper\0stmt\0trigger\0colattr\0frame\0readport\0writeport\0flags\0"
    "showcodecol\0expr\0";
// The semicolon is scanned as a separator too but has no constant here, so it is refused both as a
// key and between items.
constexpr int16_t kSepComma = kLexDelimiterBase + 1;
constexpr int16_t kSepEquals = kLexDelimiterBase + 2;
enum BindingKeyword : int16_t {
    kKwFirstOperation = 401,
    kKwLastOperation = 411,
    kKwFirstTrigger = 412,
    kKwLastTrigger = 415,
    kKwInExp = 416,
    kKwOutExp = 417,
    kKwBind = 418,
    kKwCursor = 419,
    kKwOper = 420,
    kKwStmt = 421,
    kKwTrigger = 422,
    kKwColAttr = 423,
    kKwFrame = 424,
    kKwReadPort = 425,
    kKwWritePort = 426,
    kKwFlags = 427,
    kKwShowCodeCol = 428,
    kKwExpr = 429,
};
constexpr char kThunderPrefix[] = "Thunder";
constexpr char kFrameTag[] = "OCfr";
constexpr int kClassNameRead = 100;
constexpr char kWholeRange[] = ".1-*";

// A keyword is not a literal: "cursor=open" is refused because "open" comes back as code 408 and
// not as a word.
bool IsLiteral(int16_t token) { return token == kLexString || token == kLexWord; }

bool Blank(const TextBuf& text) { return kv::Trim(text.c_str()).empty(); }

bool NoWindowObject(int16_t kind) { return kind == 18 || kind == 25 || kind == 26 || kind == 27; }

}  // namespace

// Connects the control to its host and window, then applies the binding text item by item and
// calls Attach. An error returns at once and leaves the items before it applied. The "bind" and
// "expr" items only store their text and queue a message; OnDeferredMessage does the work later.
int16_t CVisualControl::ParseBinding(const char*, HWND w, intptr_t hostRecord) {
    // Cleared first, so an early error return leaves no host or window from an earlier binding in
    // the record.
    controlWindow.hostControl = nullptr;
    controlWindow.window = 0;
    window = w;
    if (hostType == kHostTypeVisualBasic) {
        char cls[kClassNameRead + 1] = "";
        if (w) GetClassName(w, cls, sizeof cls);
        // Only a window whose class name begins with these seven characters is asked for its host
        // control; for another class hostObject keeps the value it had.
        if (w &&
            kv::CompareText(std::string(cls).substr(0, sizeof kThunderPrefix - 1).c_str(), kThunderPrefix, true) == 0) {
            hostObject = HostControlFromWindow(*this, w);
            if (!hostObject) return kRtErrNoVbControl;
        }
    } else {
        hostObject = reinterpret_cast<void*>(hostRecord);
        if (hostObject && ControlServices().setHostBackReference) {
            // The cast to CRtObject* before the integer fixes which base address is handed over,
            // since it can differ from that of the derived object. AddHctl and RemoveHctl get the
            // same form, so their keys match.
            ControlServices().setHostBackReference(hostObject,
                                                   reinterpret_cast<intptr_t>(static_cast<CRtObject*>(this)));
        }
    }
    // Filled in before ControlWindowAttach, which works from this record.
    controlWindow.hostControl = hostObject;
    controlWindow.window = w;
    if (w && AttachesWindowObject() && !NoWindowObject(kindCode)) {
        if (ControlWindowAttach(controlWindow) != 1) return kRtErrAttachWindow;
    }

    // The scan runs over a copy: "stmt" may replace the text meanwhile.
    const std::string text = bindingText.c_str();
    LexScanner scanner;
    LexInit(owner, text.c_str(), kSeparators, kKeywords, form, &scanner);
    TextBuf token;
    for (;;) {
        int16_t key = LexNext(&scanner, &token);
        if (key == kLexEnd) break;
        if (key < 0) return key;
        // An empty item: the design-time writer begins a text of a hosted
        // control that has only an OUT expression with ",outexp=".
        if (key == kSepComma) continue;
        // The operation and trigger words, 401 to 415, are values only and cannot begin an item.
        if (key != kSepEquals && (key < kKwInExp || key > kKwExpr)) return kRtErrBindKeyword;
        int16_t value = 0;
        // A leading "=" is short for "expr=": the text "=Total" stores "Total" as the expression.
        if (key == kSepEquals) {
            key = kKwExpr;
            value = LexNext(&scanner, &token);
        } else {
            value = LexNext(&scanner, &token);
            // The "=" is optional, so "bind x" and "bind=x" read the same.
            if (value == kSepEquals) value = LexNext(&scanner, &token);
        }
        // The end of the text is let through as a value: "expr" and "showcodecol" take it as
        // empty, and the other keywords refuse it in their own checks.
        if (value < 0 && value != kLexEnd) return value;
        CColumn* first = GetColumn(1);
        switch (key) {
        case kKwInExp:
            if (!IsLiteral(value)) return kRtErrBindInExpression;
            if (first) TextBufSet(&first->inExpression, token.c_str());
            break;
        case kKwOutExp:
            if (!IsLiteral(value)) return kRtErrBindOutExpression;
            if (first) TextBufSet(&first->outExpression, token.c_str());
            break;
        case kKwBind:
            if (!IsLiteral(value)) return kRtErrBindCursor;
            TextBufSet(&bindText, token.c_str());
            // A blank text is stored but queues nothing. The handler reads bindText when the
            // message arrives, not now, and "expr" writes the same field, so the later of the two
            // items in a text decides what both messages see.
            if (!Blank(bindText) && owner) {
                owner->AddHctl(reinterpret_cast<intptr_t>(static_cast<CRtObject*>(this)), KVHM_DEFERREDBIND,
                               kHctlDeferredBind, hostType);
            }
            break;
        case kKwCursor: {
            if (!IsLiteral(value)) return kRtErrBindCursorLiteral;
            char objectKey[kObjectKeySize];
            if (MakeObjectName(objectKey, token.c_str(), "C") != 0) return kRtErrBindCursorName;
            // The key is built in a local buffer, so a refused name leaves cursorName as it was.
            StrCopyN(cursorName, objectKey, kObjectKeySize);
            break;
        }
        case kKwOper:
            if (value < kKwFirstOperation || value > kKwLastOperation) return kRtErrBindOper;
            // The keyword's code itself is stored: "oper=insert" gives 405.
            operation = value;
            break;
        case kKwStmt:
            if (!IsLiteral(value)) return kRtErrBindStatement;
            TextBufSet(&bindingText, token.c_str());
            break;
        case kKwTrigger:
            if (value < kKwFirstTrigger || value > kKwLastTrigger) return kRtErrBindTrigger;
            // Stored as a code as well: "trigger=fmload" gives 414.
            trigger = value;
            break;
        case kKwColAttr:
            return kRtErrBindUnimplemented;
        case kKwFrame: {
            if (!IsLiteral(value) || kindCode != kControlKindOptionButton) return kRtErrBindFrame;
            auto* rtForm = dynamic_cast<CRtForm*>(form);
            CVisualControl* frame = rtForm ? rtForm->FindControl(token.c_str()) : nullptr;
            // A find limited to position 0 tests that the type text starts with the tag.
            if (!frame || std::string(frame->typeText).rfind(kFrameTag, 0) != 0) return kRtErrBindFrame;
            frame->AdoptOptionButton(this);
            break;
        }
        case kKwReadPort:
        case kKwWritePort:
            if (!IsLiteral(value)) return kRtErrBindStatement;
            TextBufSet(key == kKwReadPort ? &readPort : &writePort, token.c_str());
            break;
        case kKwFlags:
            if (!IsLiteral(value)) return kRtErrBindStatement;
            // Text that does not begin with a number gives 0.
            flags = static_cast<int16_t>(std::strtol(token.c_str(), nullptr, 10));
            break;
        case kKwShowCodeCol: {
            std::string trimmed = kv::Trim(value == kLexEnd ? "" : token.c_str());
            // An empty value leaves the setting alone; otherwise a first letter of capital T gives
            // 1 and anything else 0.
            if ((kindCode == 26 || kindCode == 27) && !trimmed.empty()) showCodeColumn = trimmed[0] == 'T' ? 1 : 0;
            break;
        }
        case kKwExpr:
            // An empty expression is accepted: it clears bindText and queues no evaluation.
            TextBufSet(&bindText, value == kLexEnd ? "" : token.c_str());
            if (!Blank(bindText) && owner) {
                expressionFlag = 1;
                owner->AddHctl(reinterpret_cast<intptr_t>(static_cast<CRtObject*>(this)), KVHM_EVALUATE,
                               kHctlDeferredBind, hostType);
            }
            break;
        default:
            break;
        }
        if (value == kLexEnd) break;
        int16_t separator = LexNext(&scanner, &token);
        if (separator == kLexEnd) break;
        if (separator != kSepComma) return kRtErrBindSeparator;
    }
    // Runs only once the whole text has been accepted, so it sees the final cursor name, operation
    // and ports.
    int16_t rc = Attach();
    if (rc < 0) return rc;
    // This kind needs at least one port. Both are trimmed before the test, the write port only
    // when the read port is empty, so ports holding nothing but blanks count as missing.
    if (kindCode == kControlKindOther) {
        TextBufSet(&readPort, kv::Trim(readPort.c_str()).c_str());
        if (readPort.c_str()[0] == 0) TextBufSet(&writePort, kv::Trim(writePort.c_str()).c_str());
        if (readPort.c_str()[0] == 0 && writePort.c_str()[0] == 0) return -1;
    }
    return rc;
}

// Finishes what ParseBinding queued. A bind needs the owner, an evaluation needs the form; without
// them the message is dropped and answered with 0.
int16_t CVisualControl::OnDeferredMessage(uint16_t message) {
    if (message == KVHM_DEFERREDBIND) {
        if (!owner) return 0;
        // The control's columns from the first to the last, for example "frmOrders!txtName.1-*",
        // or "txtName.1-*" without a form.
        std::string reference =
            form ? std::string(form->name) + "!" + name + kWholeRange : std::string(name) + kWholeRange;
        // Set before the bind call and left set afterwards.
        if (form) owner->currentForm = form;
        return KVBINDINOUT(owner->handle, reference.c_str(), bindText.c_str());
    }
    if (message == KVHM_EVALUATE) return form ? BindExpression() : 0;
    return 0;
}

// Reuses an existing evaluator. A parse error deletes it, so after this call a non-null expression
// is one that parsed, and only such a control is registered with the form.
int16_t CVisualControl::BindExpression() {
    if (!expression) expression = new CEval();
    int16_t sqlType = 0;
    int16_t rc = expression->Parse(bindText.c_str(), this, owner, &sqlType, nullptr);
    if (rc != 0) {
        delete expression;
        expression = nullptr;
        return rc;
    }
    if (auto* rtForm = dynamic_cast<CRtForm*>(form)) rtForm->AddExprControl(this, name);
    return 0;
}

// The table entry and the window procedure are both found through the window handle, so they are
// dealt with before it is zeroed. Queued messages are removed before the rest is torn down, since
// they carry this object's address.
void CVisualControl::ReleaseWindow() {
    VisualControlTableRemove(window);
    if (savedWindowProc && window) SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(savedWindowProc));
    savedWindowProc = nullptr;
    if (owner) owner->RemoveHctl(reinterpret_cast<intptr_t>(static_cast<CRtObject*>(this)));
    SetName("");
    window = 0;
    delete expression;
    expression = nullptr;
    Cleanup();
}

// Mode 1 writes to the stream, if there is one; other modes go to the owner's trace. Operation,
// trigger and cursor appear only when set.
void CVisualControl::DumpControl(std::ostream* stream, int16_t mode, const char* title) {
    DumpRecordObject(stream, mode, title);
    char id[16];
    std::snprintf(id, sizeof id, "0X%08X", static_cast<unsigned>(window));
    std::string text = std::string(" ctrl handle = ") + id + " \n classname =  " + className;
    if (savedWindowProc) text += " \n Hooked to the WNDPROC ";
    if (operation) text += "operation = " + std::to_string(operation);
    if (trigger) text += "trigger = " + std::to_string(trigger);
    if (cursorName[0]) text += std::string("cursor = ") + cursorName;
    if (mode == 1) {
        if (stream) *stream << text;
    } else if (owner) {
        RtTrace(*owner, 1, text.c_str());
    }
}
