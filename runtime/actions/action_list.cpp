// Running an action list: the action variables in, each item looked up and
// carried out (cursor actions, general actions, assignments), the outcome out
// through "$Action" into the event record.
#include "action_list.h"

#include <cstdlib>
#include <cstring>

#include "application.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "eval_object.h"
#include "kv/ascii.h"
#include "kvlib/bindings.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "lex_scanner.h"
#include "memvar_table.h"
#include "object_reference.h"
#include "rt_form_base.h"

namespace {

constexpr char kOperatorChars[] = "+-*/=><";

int32_t ReadDecimal(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

int32_t Deref(void* p) {
    if (!p) return 0;
    int32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The position after the group or quote that starts at `i`, or npos when it
// does not close.
size_t SkipGroup(const std::string& text, size_t i) {
    char open = text[i];
    if (open == '\'' || open == '"') {
        for (size_t j = i + 1; j < text.size(); ++j) {
            if (text[j] != open) continue;
            if (j + 1 < text.size() && text[j + 1] == open) {
                ++j;
                continue;
            }
            return j + 1;
        }
        return std::string::npos;
    }
    int depth = 0;
    for (size_t j = i; j < text.size(); ++j) {
        char ch = text[j];
        if (ch == '\'' || ch == '"') {
            size_t after = SkipGroup(text, j);
            if (after == std::string::npos) return after;
            j = after - 1;
        } else if (ch == '(' || ch == '{') {
            ++depth;
        } else if (ch == ')' || ch == '}') {
            if (--depth == 0) return j + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

std::vector<std::string> SplitOuter(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        char ch = text[i];
        if (ch == separator) {
            items.push_back(kv::Trim(current));
            current.clear();
            ++i;
            continue;
        }
        if (ch == '\'' || ch == '"' || ch == '(' || ch == '{') {
            size_t after = SkipGroup(text, i);
            if (after == std::string::npos) after = text.size();
            current.append(text, i, after - i);
            i = after;
            continue;
        }
        current += ch;
        ++i;
    }
    items.push_back(kv::Trim(current));
    return items;
}

CActionList::CActionList() { SetTypeText(kKindActionList); }

void CActionList::Trace(const std::string& text) {
    if (app_) RtTrace(*app_, kActionTraceLevel, text.c_str());
}

void CActionList::SetActionVar(const char* name, const std::string& value) {
    if (CMemVarTable* vars = MemVarTableOf(*app_, nullptr)) vars->SetVarText(name, value.c_str(), kVarText, true);
}

std::string CActionList::Resolve(const std::string& argument) {
    if (argument.empty() || argument[0] != ':') return argument;
    TextBuf value;
    int16_t type = 0;
    if (EvalExpressionText(argument.c_str() + 1, nullptr, app_, &value, &type) != 0) return {};
    return value.c_str();
}

int16_t CActionList::SendHost(uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!host_ || !ControlServices().hostSendControlMessage) return kErrNoHost;
    return static_cast<int16_t>(ControlServices().hostSendControlMessage(hostType_, host_, message, wParam, lParam));
}

int16_t CActionList::Run(const char* text, KVGENEVENT* record, void* hostObject) {
    RtFindTaskApp(&app_);
    if (!app_) return kRtErrBadHandleSetCustomProp;
    record_ = record;
    host_ = hostObject;
    hostType_ = 0;
    if (!host_) {
        host_ = app_->hostObject;
        hostType_ = app_->hostType;
    } else if (host_ == app_->hostObject) {
        hostType_ = app_->hostType;
    } else if (app_->currentForm && host_ == app_->currentForm->hostObject) {
        hostType_ = app_->currentForm->hostType;
    } else if (record && record->hostRecord == host_) {
        // The event record names the host as the object whose event it is: a
        // property-set object's run block, answered by its class procedure.
        hostType_ = kHostTypeHosted;
    }
    mode_ = kModeAbort;
    int32_t incoming = record && record->result ? *record->result : 0;
    SetActionVar("$Action", incoming != 0 ? "Abort" : "Continue");
    SetActionVar("$lParam", std::to_string(record ? Deref(record->argument1) : 0));
    SetActionVar("$vParam", std::to_string(record ? Deref(record->argument2) : 0));
    SetActionVar("$RowNum", std::to_string(record ? Deref(record->auxiliary) : 0));

    CRtFormBase* startForm = app_->currentForm;
    std::string list = text ? text : "";
    if (!kv::Trim(list).empty()) {
        for (const std::string& item : SplitOuter(list, ',')) {
            ++started_;
            int16_t rc = RunItem(item);
            if (rc < 0 && mode_ == kModeAbort) break;
            app_->currentForm = startForm;
        }
    }

    TextBuf action;
    int32_t outcome = kModeAbort;
    if (CMemVarTable* vars = MemVarTableOf(*app_, nullptr); vars && vars->GetVarText("$Action", &action) == 0) {
        if (kv::EqualNoCase(action.c_str(), "Continue")) outcome = 0;
    }
    if (record && record->result) *record->result = outcome;
    return 0;
}

int16_t CActionList::RunItem(const std::string& raw) {
    std::string item = raw;
    // The editor writes each item in braces.
    if (!item.empty() && item[0] == '{' && SkipGroup(item, 0) == item.size()) {
        item = kv::Trim(item.substr(1, item.size() - 2));
    }
    Trace("Action:");
    Trace(item);
    size_t end = 0;
    while (end < item.size() && item[end] != ' ' && item[end] != '(' && !std::strchr(kOperatorChars, item[end])) {
        ++end;
    }
    std::string name = item.substr(0, end);
    if (name.empty()) return kErrNoActionName;
    const ActionEntry* entry = FindAction(name.c_str());
    if (!entry) return kErrUnknownAction;
    // The argument group: what the parentheses after the name hold.
    std::string group;
    bool hasGroup = false;
    size_t open = item.find('(', end);
    if (open != std::string::npos) {
        size_t after = SkipGroup(item, open);
        if (after == std::string::npos) after = item.size() + 1;
        group = item.substr(open + 1, after - open - 2);
        hasGroup = true;
    }
    const char* groupText = hasGroup ? group.c_str() : nullptr;
    if (entry->kind == kActionCursor) return CursorAction(*entry, groupText);
    return GeneralAction(*entry, groupText);
}

int16_t CActionList::CursorAction(const ActionEntry& entry, const char* group) {
    Trace(std::string("Executing Cursor Action : ") + entry.name);
    std::vector<std::string> args = group ? SplitOuter(group, ',') : std::vector<std::string>{};
    if (args.empty() || args[0].empty()) {
        Trace("Error : Syntax error Expecting Cursor Name");
        return kErrExpectingCursor;
    }
    std::string streamName = Resolve(args[0]);
    CRtObject* object = app_->currentForm ? app_->FindDataStream(streamName.c_str(), app_->currentForm) : nullptr;
    if (!object) object = app_->FindDataStream(streamName.c_str(), nullptr);
    auto* stream = dynamic_cast<CDataStream*>(object);
    if (!stream) {
        Trace("Error : Invalid Cursor Name '" + streamName + "'");
        return kErrInvalidCursor;
    }
    size_t next = 1;
    auto take = [&]() -> std::string { return next < args.size() ? Resolve(args[next++]) : std::string(); };
    if (entry.code == kActCommitToDb) {
        std::string table = take();
        return KVCOMMITTODB(stream->handle, table.c_str());
    }
    std::string text;
    int32_t lParam = entry.lParam;
    int16_t wParam = entry.wParam;
    if (entry.args & kArgString) text = take();
    if (entry.args & kArgLParam) {
        std::string number = take();
        // The editor's hint writes the row after an empty second argument.
        if (number.empty() && entry.code == KVACT_FETCH && next < args.size()) number = take();
        if (!number.empty()) lParam = ReadDecimal(number);
    }
    if (entry.args & kArgWParam) {
        std::string number = take();
        if (!number.empty()) wParam = static_cast<int16_t>(ReadDecimal(number));
    }
    Trace("Action Parameters : StrVal = " + text + "LParam = " + std::to_string(lParam) +
          "Wparam = " + std::to_string(wParam));
    int16_t code = entry.code == kActSaveCurrent ? static_cast<int16_t>(KVACT_SAVE) : entry.code;
    int32_t out = 0;
    auto high = static_cast<int16_t>(static_cast<uint32_t>(lParam) >> 16);
    auto low = static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
    int16_t rc = KVACTONDATASTREAM(stream->handle, code, text.c_str(), &out, high, low, wParam);
    if (rc < 0) Trace("Error : Cursor action resulted in error ErrorCode " + std::to_string(rc));
    SetActionVar("$ReturnValue", std::to_string(out));
    SetActionVar("$Status", std::to_string(rc));
    return rc;
}

int16_t CActionList::GeneralAction(const ActionEntry& entry, const char* group) {
    Trace("Executing General Action... ");
    std::string text = group ? group : "";
    switch (entry.code) {
    case kActLoadForm:
    case kActLoadModalForm:
    case kActUnloadForm:
    case kActRunReport:
    case kActPreviewReport: {
        int16_t answer = 0;
        for (const std::string& item : SplitOuter(text, ',')) {
            std::string name = Resolve(item);
            answer =
                SendHost(kHostMsgLoadForm, static_cast<uint16_t>(entry.code), reinterpret_cast<intptr_t>(name.c_str()));
            if (answer < 0 && mode_ == kModeAbort) {
                Trace("Error : Invalid form name '" + name + "'");
                return kErrInvalidFormName;
            }
        }
        return answer;
    }
    case kActClearForm: {
        std::string name = Resolve(kv::Trim(text));
        CRtFormBase* form = app_->FindForm(name.c_str());
        if (!form) {
            Trace("Error : Invalid form name '" + name + "'");
            return kErrInvalidFormName;
        }
        int16_t rc = KVCLEARFORM(form->handle);
        return rc < 0 ? 0 : rc;
    }
    case kActOnError: {
        std::string word = kv::Trim(text);
        if (kv::EqualNoCase(word, "Abort")) mode_ = kModeAbort;
        if (kv::EqualNoCase(word, "Continue")) mode_ = kModeContinue;
        return 0;
    }
    case kActExecuteQueries:
        return KVEXECUTE(app_->handle, text.c_str(), nullptr);
    case kActSet:
        return Assign(group);
    case kActGenerateNewCode:
        return GenerateNewCode(group);
    default:
        return kErrUnknownAction;
    }
}

int16_t CActionList::Assign(const char* group) {
    Trace("Executing Assignment Statement...");
    if (!group) {
        Trace("Error : Action arguements syntax error");
        return kErrSetNoArguments;
    }
    std::string all = group;
    size_t equals = all.find('=');
    std::string target = kv::Trim(all.substr(0, equals));
    std::string expression = equals == std::string::npos ? std::string() : kv::Trim(all.substr(equals + 1));
    if (target.empty() || expression.empty()) {
        Trace("Error : Action arguements syntax error");
        return target.empty() ? kErrSetNoTarget : kErrSetNoExpression;
    }
    if (expression.size() >= 2 && expression.front() == '"' && expression.back() == '"') {
        expression = expression.substr(1, expression.size() - 2);
    }
    CEval eval;
    int16_t type = 0;
    if (int16_t rc = eval.Parse(expression.c_str(), nullptr, app_, &type, host_); rc != 0) return rc;
    TextBuf value;
    if (int16_t rc = eval.Evaluate(&value, kEvalFlagOld); rc < 0) return rc;
    return AssignValue(target, value.c_str(), type);
}

int16_t CActionList::AssignValue(const std::string& target, const std::string& value, int16_t type) {
    bool variable = !target.empty() && target[0] == '@';
    auto findColumn = [&]() -> CColumn* {
        const int32_t kinds[] = {kRefKindMemVar, kRefKindControl, kRefKindStream};
        for (int32_t kind : kinds) {
            if ((kind == kRefKindMemVar) != variable) continue;
            LexScanner scanner;
            LexInit(app_, target.c_str(), nullptr, nullptr, nullptr, &scanner);
            if (ObjRefResolveNext(&scanner, kind, nullptr) == 0 && scanner.column) {
                return static_cast<CColumn*>(scanner.column);
            }
        }
        return nullptr;
    };
    auto store = [](CColumn& column, const std::string& text) {
        int16_t rc = column.SetValue(text.c_str(), 0);
        if (column.columnOwner) column.columnOwner->ShowColumn(&column);
        return rc < 0 ? rc : int16_t{0};
    };
    if (CColumn* column = findColumn()) return store(*column, value);
    int16_t lookup = kErrNoHost;
    if (!variable && host_ && ControlServices().hostSendControlMessage) {
        EvalResolveRequest request{target.c_str(), 0, 0, nullptr};
        lookup = SendHost(kHostMsgResolve, 0, reinterpret_cast<intptr_t>(&request));
        if (lookup >= 0) {
            if (!ControlServices().hostSendControlMessage) return kErrNoHost;
            return static_cast<int16_t>(ControlServices().hostSendControlMessage(
                hostType_, request.object ? request.object : host_, kHostMsgSetPropertyText,
                static_cast<uint16_t>(request.propertyIndex), reinterpret_cast<intptr_t>(value.c_str())));
        }
    }
    Trace("Error (Assignment): Invalid object or property name '" + target + "'");
    if (!variable) return lookup < 0 ? lookup : kErrNoHost;
    Trace("Creating memory variable '" + target + "'");
    if (int16_t rc = KVCREATEMEMVAR(app_->handle, 0, target.c_str() + 1, type); rc < 0) {
        Trace("Error : Memory variable creation failed");
        return rc;
    }
    CColumn* created = findColumn();
    if (!created) return kErrNoActionName;
    return store(*created, value);
}
