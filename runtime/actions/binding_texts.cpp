// The writers of "BindList", "ColAttr", "COLATTR" and "TriggerList".
#include "binding_texts.h"

#include <string>

#include "application.h"
#include "column.h"
#include "data_stream.h"
#include "host_interface.h"
#include "kv/ascii.h"
#include "kv/handles.h"
#include "rt_form_base.h"
#include "rt_registry.h"
#include "visual_control.h"
#include "win/kernel.h"

namespace {

// Turns the run-time objects' binding state into property texts and stores them on the host
// objects. WriteBindLists walks the changed controls and streams; a control goes through
// BindListText and then WritePortBindings, a stream through ColAttrText, and the designChanged
// flags decide what is written and are cleared on the way. Trigger lists take a separate path,
// from the records in a memory block to one text. All of them rely on the doubling of inner
// quotation marks, so that a value cannot end its own quoted group early.
constexpr char kQuote = '"';
constexpr char kApostrophe = '\'';

bool Blank(const char* text) { return kv::Trim(text ? text : "").empty(); }

// `value` in quotation marks, inner quotation marks doubled (the rule of the
// run-time's scanner for a quoted group).
std::string Quoted(const std::string& value) {
    std::string out(1, kQuote);
    for (char c : value) {
        if (c == kQuote) out += kQuote;
        out += c;
    }
    out += kQuote;
    return out;
}

// A COLATTR text field: in apostrophes with inner apostrophes doubled; an
// absent text is an empty field.
std::string LiteralField(const TextBuf& text) {
    if (!text.text) return "";
    std::string out(1, kApostrophe);
    for (const char* p = text.text; *p; ++p) {
        if (*p == kApostrophe) out += kApostrophe;
        out += *p;
    }
    out += kApostrophe;
    return out;
}

// The text travels as a pointer in an integer argument. A missing host and a negative host result
// both come back as -1.
int16_t StoreText(void* host, int16_t hostType, const char* property, const std::string& text, bool raw) {
    if (!host) return -1;
    return HostSetPropertyByName(host, property, reinterpret_cast<intptr_t>(text.c_str()), hostType, raw) < 0 ? -1 : 0;
}

bool IsVisualBasic(const CVisualControl& control) { return control.hostType == 0; }

std::string NameItem(const CVisualControl& control) { return IsVisualBasic(control) ? control.name : ""; }

}  // namespace

// A blank expression leaves out its whole item, so no empty quoted value is written.
void AppendPortExpressions(std::string* text, const CColumn* column) {
    if (!column) return;
    if (column->inExpression.text && !Blank(column->inExpression.text)) {
        if (!text->empty()) *text += ',';
        *text += "inexp=" + Quoted(column->inExpression.text);
    }
    if (column->outExpression.text && !Blank(column->outExpression.text)) {
        *text += ",outexp=" + Quoted(column->outExpression.text);
    }
}

std::string BindListText(const CVisualControl& control) {
    std::string text = NameItem(control);
    // The grid combo writes the setting in both states, the grid list only when it is on. The item
    // brings its own trailing comma, so on a hosted form "bind=" can follow directly:
    // ShowCodeCol=TRUE,bind="c.2".
    if (control.kindCode == kControlKindGridCombo)
        text += control.showCodeColumn == 1 ? "ShowCodeCol=TRUE," : "ShowCodeCol=FALSE,";
    else if (control.kindCode == kControlKindGridList && control.showCodeColumn == 1)
        text += "ShowCodeCol=TRUE,";
    if (!Blank(control.bindText.text)) {
        if (IsVisualBasic(control)) text += ',';
        text += "bind=" + Quoted(control.bindText.c_str());
    }
    // A frame's expressions belong to its option buttons; WriteControlBindList writes them there.
    if (control.kindCode != kControlKindFrame) {
        auto& self = const_cast<CVisualControl&>(control);
        AppendPortExpressions(&text, self.GetColumn(1));
    }
    return text;
}

int16_t WritePortBindings(CVisualControl& control, std::string text) {
    if (!Blank(control.readPort.text)) text += ",readport=" + std::string(control.readPort.c_str());
    if (!Blank(control.writePort.text)) text += ",writeport=" + std::string(control.writePort.c_str());
    if (control.flags != 0) text += ",flags=" + std::to_string(control.flags);
    // Cleared whatever the store returns, so a later WriteBindLists passes over this control until
    // it is changed again.
    control.designChanged = false;
    return StoreText(control.hostObject, control.hostType, "BindList", text, true);
}

int16_t WriteControlBindList(CVisualControl& control) {
    // A hosted grid keeps its column text in readPort. It must be stored and emptied before
    // WritePortBindings runs, or the same text would also appear as a "readport=" item.
    if (control.kindCode == kControlKindGrid && !IsVisualBasic(control)) {
        StoreText(control.hostObject, control.hostType, "ColAttr", control.readPort.c_str(), false);
        TextBufSet(&control.readPort, "");
    }
    int16_t rc = WritePortBindings(control, BindListText(control));
    if (control.kindCode != kControlKindFrame || !control.form) return rc;
    // The frame hands the port expressions to its option buttons.
    std::string at;
    while (CRtObject* o = control.form->controls.NextAt(&at)) {
        auto* button = dynamic_cast<CVisualControl*>(o);
        // Only buttons whose owning frame is this very object are written; the form's other
        // controls are passed over. The result returned is that of the frame's own store.
        if (!button || button->owningFrame != &control) continue;
        std::string text = NameItem(*button);
        AppendPortExpressions(&text, button->GetColumn(1));
        button->designChanged = false;
        StoreText(button->hostObject, button->hostType, "BindList", text, true);
    }
    return rc;
}

int16_t WriteBindLists(CRtApplication& app, CRtFormBase* shownForm) {
    std::string formAt;
    while (CRtObject* f = app.forms.NextAt(&formAt)) {
        auto* form = dynamic_cast<CRtFormBase*>(f);
        if (!form) continue;
        std::string at;
        while (CRtObject* o = form->controls.NextAt(&at)) {
            auto* control = dynamic_cast<CVisualControl*>(o);
            if (!control || !control->designChanged) continue;
            // A changed frame writes the option buttons inside it.
            if (control->owningFrame && control->owningFrame->designChanged) continue;
            WriteControlBindList(*control);
        }
    }
    // The form's streams come before the application's; without a shown form the first entry is
    // null and is skipped.
    for (RtNameMap* streams : {shownForm ? &shownForm->streams : nullptr, &app.streams}) {
        if (!streams) continue;
        std::string at;
        while (CRtObject* o = streams->NextAt(&at)) {
            auto* stream = dynamic_cast<CDataStream*>(o);
            if (stream && stream->designChanged) WriteColAttrProperty(*stream);
        }
    }
    return 1;
}

std::string ColumnBindValue(const std::string& cursor, int16_t column) { return cursor + "." + std::to_string(column); }

// Runs follow the given order, without sorting. {3,1,2} on cursor "c" gives "c.3,.1-2": 3 stands
// alone because 1 does not follow it, then 1 and 2 join. With no columns the text is just the
// cursor name.
std::string GridBindValue(const std::string& cursor, const std::vector<int16_t>& columns) {
    std::string text = cursor;
    for (size_t i = 0; i < columns.size();) {
        size_t end = i;
        while (end + 1 < columns.size() && columns[end + 1] == columns[end] + 1) ++end;
        if (i > 0) text += ',';
        text += "." + std::to_string(columns[i]);
        if (end > i) text += "-" + std::to_string(columns[end]);
        i = end + 1;
    }
    return text;
}

std::string GridColAttrText(const std::vector<GridColumnAttr>& columns) {
    std::string text;
    for (const GridColumnAttr& c : columns) {
        if (!text.empty()) text += ',';
        // These characters would otherwise end the header or the group. Header "Name, first" with
        // width 120 becomes {"Name, first",-120}.
        bool quote = c.header.find_first_of("\",{}") != std::string::npos;
        text += '{' + (quote ? Quoted(c.header) : c.header) + ",-" + std::to_string(c.width) + '}';
    }
    return text;
}

// Columns are numbered from 1 and the walk stops at the first number without a column. Quoting is
// in two layers: text fields stand in apostrophes, then the whole column stands in quotation
// marks, which doubles the quotation marks inside its fields.
std::string ColAttrText(CRecordObject& stream) {
    std::string text;
    for (int16_t n = 1; CColumn* c = stream.GetColumn(n); ++n) {
        std::string letters;
        if (c->columnFlags & kColAllowI) letters += 'I';
        if (c->columnFlags & kColAllowUpdate) letters += 'U';
        if (c->columnFlags & kColAllowQuery) letters += 'Q';
        letters += c->alignment == kAlignRight ? 'R' : c->alignment == kAlignCentre ? 'C' : 'L';
        if (c->attributes & kAttrApply) letters += 'A';
        // The fields carry no names, so their position is their meaning. An absent text still
        // takes its place as an empty field between commas; adding or reordering entries shifts
        // the ones after it.
        const std::string fields[] = {
            LiteralField(c->header),          LiteralField(c->defaultValue),
            std::to_string(c->displayWidth),  letters,
            LiteralField(c->tableName),       LiteralField(c->tableAlias),
            LiteralField(c->baseColumnName),  LiteralField(c->inputMask),
            LiteralField(c->validationText),  std::to_string(c->validateWhen),
            LiteralField(c->outExpression),   LiteralField(c->inExpression),
            LiteralField(c->twoStateValues),  LiteralField(c->validationMessage),
            LiteralField(c->valueExpression),
        };
        std::string part;
        for (const std::string& f : fields) {
            // Comparing addresses singles out the first element, since two fields may hold equal
            // text.
            if (&f != &fields[0]) part += ',';
            part += f;
        }
        if (n > 1) text += ',';
        text += Quoted(part);
    }
    return text;
}

int16_t WriteColAttrProperty(CDataStream& stream) {
    if (!stream.hostObject) return -1;
    stream.designChanged = false;
    StoreText(stream.hostObject, stream.hostType, "COLATTR", ColAttrText(stream), true);
    return 0;
}

// Each trigger is one group in braces. Neighbouring fetch-equality records for the same target
// share a group, joined by " AND "; a record of another sort or target in between starts a new
// one. The text is collected in a local string and handed over only at the end, so a failure
// leaves *text untouched.
int16_t FormatTriggerList(HWND parent, CDataStream& source, const TriggerRecord* records, size_t count,
                          std::string* text) {
    std::string out;
    int triggers = 0;
    const TriggerRecord* previous = nullptr;
    bool any = false;
    for (size_t i = 0; records && i < count && !TriggerRecordEnds(records[i]); ++i) {
        const TriggerRecord& r = records[i];
        auto* target = dynamic_cast<CDataStream*>(RtHandleLookup(r.target, kKindStream));
        if (!target) return -1;
        CColumn* from = source.GetColumn(r.sourceColumn);
        CColumn* to = target->GetColumn(r.targetColumn);
        bool execute = r.kind == kTriggerKindExecute && r.flag == kTriggerFlagExecute;
        // An execute trigger names only its target, so its column numbers may be invalid; the
        // other kinds need both columns.
        if (!execute && (!from || !to)) return -1;
        bool equality = r.kind == kTriggerKindFetchEquality && r.flag == 0;
        bool continues = equality && previous && previous->kind == kTriggerKindFetchEquality && previous->flag == 0 &&
                         previous->target == r.target;
        if (!continues) {
            // Tested only when a group opens, so further equality records can still extend the
            // eighth trigger. Leaving the loop keeps the groups built so far, and the last one is
            // closed below.
            if (triggers == kMaxTriggers) {
                MessageBox(parent, kTriggerLimitText, kTriggerListCaption, MB_TASKMODAL);
                break;
            }
            if (any) out += "},";
            out += '{';
            ++triggers;
        }
        any = true;
        previous = &r;
        if (execute) {
            out += std::string(target->name) + " Execute";
        } else if (equality) {
            out += continues ? " AND " : std::string(target->name) + " ";
            TextBuf quoted;
            target->AppendQuotedName(&quoted, to->name);
            out += "[" + std::string(quoted.c_str()) + "] = [:" + from->name + "]";
        } else if (r.flag == 0 && (r.kind == kTriggerKindInsert || r.kind == kTriggerKindUpdate)) {
            // From column id to column custno of Orders this gives "Insert id Orders.custno".
            out += std::string(r.kind == kTriggerKindInsert ? "Insert " : "Update ") + from->name + " " + target->name +
                   "." + to->name;
        }
    }
    if (any) out += '}';
    *text = out;
    return 0;
}

// Takes ownership of the block: once it is not null, it is freed on every path, even when locking
// fails.
int16_t WriteTriggerList(HWND parent, CDataStream& source, HGLOBAL block) {
    if (!block) return -1;
    const auto* records = static_cast<const TriggerRecord*>(GlobalLock(block));
    // GlobalSize may report more than was requested, so the count is only an upper bound and the
    // ending record marks the real end.
    size_t count = records ? GlobalSize(block) / sizeof(TriggerRecord) : 0;
    std::string text;
    int16_t rc = records ? FormatTriggerList(parent, source, records, count, &text) : -1;
    if (records) GlobalUnlock(block);
    // Freeing before the store is sound because the text is already a separate copy. A list
    // without triggers is stored as an empty text.
    GlobalFree(block);
    if (rc < 0) return -1;
    StoreText(source.hostObject, source.hostType, "TriggerList", text, true);
    return 0;
}
