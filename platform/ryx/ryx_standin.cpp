// The visual-object engine stand-in. It makes real windows for forms and
// controls from their run blocks (size from Layout in twips, visibility,
// caption or text), paints each with its effective background colour, a frame
// and its caption, keeps a cell text per window, and answers the store's
// messages: property changes, repaints, and values made live and released.
// Every call is logged so that tests can follow the calling order.
#include "kvryx/standin.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "kv/app_env.h"
#include "kv/design_metrics.h"
#include "kv/events.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int32_t kTwipsPerInch = 1440;
constexpr COLORREF kDefaultBackColor = 0xC0C0C0;
constexpr COLORREF kFrameColor = 0x000000;
constexpr int kObjectSlot = 0;

struct WindowObject {
    HWND hwnd = 0;
    PrsRunBlock* block = nullptr;
    std::string cell;
};

struct Engine {
    std::vector<std::string> log;
    std::map<std::string, int32_t> nextResults;
    std::set<uint32_t> live;
    uint32_t nextId = 1;
    std::set<WindowObject*> objects;
    int32_t refreshes = 0;
    std::map<std::string, std::pair<bool, bool>> alignable;
};

// An object of the library, not of the heap: FreeLibrary takes it along.
Engine& State() {
    static Engine engine;
    return engine;
}

struct ModuleRegistration {
    HINSTANCE instance = 0;
    ModuleRegistration() { instance = win::RegisterModule(kRyxModuleName); }
    ~ModuleRegistration() { win::UnregisterModule(instance); }
} gRegistration;

std::string BlockName(const PrsRunBlock* block) {
    if (!block) return "null";
    return std::string(block->Name, strnlen(block->Name, sizeof block->Name));
}

void Log(std::string line) { State().log.push_back(std::move(line)); }

// The answer of an entry: the result a test set for its next call, else its own.
int32_t Result(const char* entry, int32_t own) {
    auto& next = State().nextResults;
    auto it = next.find(entry);
    if (it == next.end()) return own;
    int32_t result = it->second;
    next.erase(it);
    return result;
}

WindowObject* ObjectOf(const PrsRunBlock* block) {
    return block ? static_cast<WindowObject*>(block->engineObject) : nullptr;
}

const char* WindowText(const PrsRunBlock* block) {
    if (block->Caption && *block->Caption) return block->Caption;
    if (block->Text) return block->Text;
    return "";
}

COLORREF EffectiveBackColor(const PrsRunBlock* block) {
    const PrsColorValue* color = block->BackColor;
    if (!color) return kDefaultBackColor;
    // A resolved value carries the effective colour; before resolution the
    // value's own colour stands for it.
    return color->head.State == kPrsValueLive ? color->head.Effective : color->Color;
}

RECT PixelRect(const PrsLayoutValue& layout) {
    RECT rc;
    rc.left = static_cast<int16_t>(ryx::TwipsToPixels(layout.Left, false));
    rc.top = static_cast<int16_t>(ryx::TwipsToPixels(layout.Top, true));
    rc.right = static_cast<int16_t>(rc.left + ryx::TwipsToPixels(layout.Width, false));
    rc.bottom = static_cast<int16_t>(rc.top + ryx::TwipsToPixels(layout.Height, true));
    return rc;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    auto* object = reinterpret_cast<WindowObject*>(GetWindowLong(hwnd, kObjectSlot));
    if (object && object->block) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH back = CreateSolidBrush(EffectiveBackColor(object->block));
        FillRect(dc, &rc, back);
        DeleteObject(back);
        HBRUSH frame = CreateSolidBrush(kFrameColor);
        FrameRect(dc, &rc, frame);
        DeleteObject(frame);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kFrameColor);
        const char* text = WindowText(object->block);
        DrawText(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(hwnd, &ps);
}

// User input becomes an event of the object: message 3856 to its class
// procedure with its action text in the record. The window may be gone when
// the procedure returns (an action list can unload the form).
void RaiseInput(HWND hwnd, int16_t event, char* PrsRunBlock::*action, int32_t second) {
    auto* object = reinterpret_cast<WindowObject*>(GetWindowLong(hwnd, kObjectSlot));
    if (!object || !object->block || !object->block->classProc) return;
    PrsRunBlock* block = object->block;
    const char* text = action ? block->*action : nullptr;
    Log("Input(" + BlockName(block) + "," + std::to_string(event) + "," + (text ? text : "") + ")");
    int32_t result = 0, first = 0, auxiliary = 0;
    KVGENEVENT record{&result, &first,  &second, &auxiliary, reinterpret_cast<RtHandle*>(const_cast<char*>(text)),
                      block,   nullptr, nullptr};
    block->classProc(block, hwnd, kRyxEventMessage, static_cast<uint16_t>(event), reinterpret_cast<intptr_t>(&record));
}

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (IsWindow(hwnd)) RaiseInput(hwnd, KVEVENT_CLICKED, &PrsRunBlock::OnClicked, 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        RaiseInput(hwnd, KVEVENT_DBLCLICKED, &PrsRunBlock::OnDblClicked, 0);
        return 0;
    case WM_SETFOCUS:
        RaiseInput(hwnd, KVEVENT_ENTEROBJECT, &PrsRunBlock::OnEnterObject, 0);
        return 0;
    case WM_KILLFOCUS:
        RaiseInput(hwnd, KVEVENT_LEAVEOBJECT, &PrsRunBlock::OnLeaveObject, 0);
        return 0;
    case WM_KEYDOWN:
        RaiseInput(hwnd, KVEVENT_KEYDOWN, nullptr, static_cast<int32_t>(wParam));
        return 0;
    case WM_KEYUP:
        RaiseInput(hwnd, KVEVENT_KEYUP, nullptr, static_cast<int32_t>(wParam));
        return 0;
    default:
        break;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Asks the window system, which forgets the classes of programs when it is
// reset (a second program in one process), rather than remembering.
void EnsureClass(const std::string& name) {
    WNDCLASS wc{};
    if (GetClassInfo(0, name.c_str(), &wc)) return;
    wc.lpfnWndProc = WindowProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = name.c_str();
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    RegisterClass(&wc);
}

int16_t MakeWindow(PrsRunBlock* block, const std::string& cls, HWND parent) {
    EnsureClass(cls);
    RECT rc = PixelRect(block->Layout);
    DWORD style =
        (parent ? WS_CHILD : WS_POPUP) | (block->Visible ? WS_VISIBLE : 0) | (block->Enabled ? 0 : WS_DISABLED);
    HWND hwnd = CreateWindow(cls.c_str(), WindowText(block), style, rc.left, rc.top, rc.right - rc.left,
                             rc.bottom - rc.top, parent, 0, 0, nullptr);
    if (!hwnd) return -1;
    auto* object = new WindowObject;
    object->hwnd = hwnd;
    object->block = block;
    SetWindowLong(hwnd, kObjectSlot, reinterpret_cast<LONG_PTR>(object));
    State().objects.insert(object);
    block->engineObject = object;
    block->window = hwnd;
    return 0;
}

void Repaint(const WindowObject* object) {
    InvalidateRect(object->hwnd, nullptr, TRUE);
    UpdateWindow(object->hwnd);
}

// Message 3843: the window follows the property named by the refresh code.
void ApplyRefresh(WindowObject* object, int32_t code) {
    PrsRunBlock* block = object->block;
    switch (code) {
    case kPrsRefreshLayout: {
        RECT rc = PixelRect(block->Layout);
        MoveWindow(object->hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        break;
    }
    case kPrsRefreshCaption:
    case kPrsRefreshText:
        SetWindowText(object->hwnd, WindowText(block));
        Repaint(object);
        break;
    case kPrsRefreshVisible:
        ShowWindow(object->hwnd, block->Visible ? SW_SHOW : SW_HIDE);
        break;
    case kPrsRefreshEnabled:
        EnableWindow(object->hwnd, block->Enabled ? TRUE : FALSE);
        break;
    default:
        Repaint(object);
        break;
    }
}

PrsFlagsHead* ValueHead(intptr_t value) { return reinterpret_cast<PrsFlagsHead*>(value); }

// The designer's metrics through the run-time's environment block of the
// object's application; null when no designer published them.
DesignMetrics* MetricsOf(const PrsRunBlock* block) {
    using EnvProc = AppEnvBlock* (*)(RtHandle);
    HMODULE library = GetModuleHandle("KVLIB30");
    auto proc = library ? reinterpret_cast<EnvProc>(GetProcAddress(library, "KVGETAPPENVPTR")) : nullptr;
    AppEnvBlock* env = proc ? proc(block->appHandle) : nullptr;
    return env ? env->Metrics : nullptr;
}

// The group row of a Section id, 0 for the other sections.
int16_t GroupRow(int16_t id, bool* footer) {
    *footer = false;
    if (id > kRyxGroupHeaderBase && id <= kRyxGroupHeaderBase + kRyxGroupRows) return id - kRyxGroupHeaderBase;
    if (id < kRyxGroupFooterBase && id >= kRyxGroupFooterBase - kRyxGroupRows) {
        *footer = true;
        return kRyxGroupFooterBase - id;
    }
    return 0;
}

// The Sections in the same form or report as `block`.
std::vector<PrsRunBlock*> SectionsBeside(const PrsRunBlock* block) {
    std::vector<PrsRunBlock*> out;
    if (!block) return out;
    for (WindowObject* o : State().objects)
        if (o->block && o->block->form == block->form && PrsBaseClassId(o->block->baseClassId) == kPrsClassSection)
            out.push_back(o->block);
    return out;
}

// Gives every group section the row `map` assigns to its row (0: unchanged).
template <typename Map>
void RenumberGroups(const PrsRunBlock* block, Map map) {
    for (PrsRunBlock* section : SectionsBeside(block)) {
        bool footer = false;
        int16_t row = GroupRow(section->ChildId, &footer);
        if (!row) continue;
        int16_t to = map(row);
        if (to < 1 || to > kRyxGroupRows || to == row) continue;
        section->ChildId = footer ? kRyxGroupFooterBase - to : kRyxGroupHeaderBase + to;
    }
}

}  // namespace

namespace ryx {

const std::vector<std::string>& CallLog() { return State().log; }
void ClearCallLog() { State().log.clear(); }
void AppendLog(const std::string& line) { Log(line); }
void SetNextResult(const std::string& entry, int32_t result) { State().nextResults[entry] = result; }
int32_t LiveValueCount() { return static_cast<int32_t>(State().live.size()); }
int32_t RefreshCount() { return State().refreshes; }
void SetAlignable(const std::string& name, bool horizontal, bool vertical) {
    State().alignable[name] = {horizontal, vertical};
}
void ClearAlignable() { State().alignable.clear(); }

std::string ChildClassName(uint16_t baseClassId) {
    static const std::map<uint16_t, std::string> kOwnNames = {
        {kPrsClassTextBox, "ZUBCTRLTextBox"},     {kPrsClassCheckBox, "ZUBCTRLKVCheck"},
        {kPrsClassRadioButton, "ZUBCTRLKVRadio"}, {kPrsClassFrame, "ZUBCTRLKVFrame"},
        {kPrsClassKVCombo, "ZUBCTRLKVCombo"},     {kPrsClassKVGrid, "ZUBCTRLKVGrid"},
        {kPrsClassKVList, "ZUBCTRLKVList"},       {kPrsClassPushButton, "ZUBCTRLCommandButton"},
    };
    auto it = kOwnNames.find(PrsBaseClassId(baseClassId));
    if (it != kOwnNames.end()) return it->second;
    const char* name = PrsClassNameOf(baseClassId);
    return std::string("ZUBCTRL") + (name ? name : "Unknown");
}

int32_t TwipsToPixels(int32_t twips, bool vertical) {
    HDC screen = GetDC(0);
    int dpi = screen ? GetDeviceCaps(screen, vertical ? LOGPIXELSY : LOGPIXELSX) : 96;
    if (screen) ReleaseDC(0, screen);
    return static_cast<int32_t>(static_cast<int64_t>(twips) * dpi / kTwipsPerInch);
}

}  // namespace ryx

KV_EXPORT int16_t RyxCheckMemory(int16_t mode) {
    Log("RyxCheckMemory(" + std::to_string(mode) + ")");
    return static_cast<int16_t>(Result("RyxCheckMemory", 0));
}

KV_EXPORT int16_t RyxCreateForm(PrsRunBlock* form, uint16_t hostWindow, intptr_t, uint32_t loadFlags) {
    Log("RyxCreateForm(" + BlockName(form) + "," + std::to_string(hostWindow) + "," + std::to_string(loadFlags) + ")");
    int32_t forced = Result("RyxCreateForm", 1);
    if (forced != 1) return static_cast<int16_t>(forced);
    if (!form) return -1;
    return MakeWindow(form, kRyxFormClass, hostWindow);
}

KV_EXPORT int16_t RyxCreateChildWindow(PrsRunBlock* block, PrsRunBlock* parent) {
    Log("RyxCreateChildWindow(" + BlockName(block) + "," + BlockName(parent) + ")");
    int32_t forced = Result("RyxCreateChildWindow", 1);
    if (forced != 1) return static_cast<int16_t>(forced);
    if (!block || !parent || !parent->window) return -1;
    if (PrsBaseClassId(block->baseClassId) == kPrsClassSection)
        if (DesignMetrics* metrics = MetricsOf(block); metrics && metrics->SectionCreating)
            block->ChildId = metrics->SectionCreating;
    return MakeWindow(block, ryx::ChildClassName(static_cast<uint16_t>(block->baseClassId)), parent->window);
}

KV_EXPORT int16_t RyxDestroyObject(PrsRunBlock* block) {
    Log("RyxDestroyObject(" + BlockName(block) + ")");
    if (WindowObject* object = ObjectOf(block)) {
        SetWindowLong(object->hwnd, kObjectSlot, 0);
        DestroyWindow(object->hwnd);
        State().objects.erase(object);
        delete object;
        block->engineObject = nullptr;
        block->window = 0;
    }
    return static_cast<int16_t>(Result("RyxDestroyObject", 0));
}

KV_EXPORT int16_t RyxGo(PrsRunBlock* form) {
    Log("RyxGo(" + BlockName(form) + ")");
    return static_cast<int16_t>(Result("RyxGo", 0));
}

KV_EXPORT int16_t RyxRegisterVBX(PrsRunBlock* form) {
    Log("RyxRegisterVBX(" + BlockName(form) + ")");
    return static_cast<int16_t>(Result("RyxRegisterVBX", 0));
}

KV_EXPORT int16_t RyxReadCell(PrsRunBlock* block, char* buffer, int16_t size) {
    Log("RyxReadCell(" + BlockName(block) + ")");
    WindowObject* object = ObjectOf(block);
    if (!object || !buffer || size <= 0) return static_cast<int16_t>(Result("RyxReadCell", -1));
    size_t n = std::min(object->cell.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, object->cell.data(), n);
    buffer[n] = '\0';
    return static_cast<int16_t>(Result("RyxReadCell", static_cast<int32_t>(n)));
}

KV_EXPORT int16_t RyxWriteCell(PrsRunBlock* block, const char* text) {
    Log("RyxWriteCell(" + BlockName(block) + "," + (text ? text : "") + ")");
    WindowObject* object = ObjectOf(block);
    if (!object) return static_cast<int16_t>(Result("RyxWriteCell", -1));
    object->cell = text ? text : "";
    return static_cast<int16_t>(Result("RyxWriteCell", 0));
}

KV_EXPORT int32_t RyxSendMessage(PrsRunBlock* block, uint16_t message, uint16_t wParam, intptr_t lParam) {
    std::string line =
        "RyxSendMessage(" + BlockName(block) + "," + std::to_string(message) + "," + std::to_string(wParam);
    Engine& e = State();
    int32_t own = 0;
    switch (message) {
    case kRyxMsgPropertyChanged:
        ++e.refreshes;
        line += "," + std::to_string(lParam);
        if (WindowObject* object = ObjectOf(block)) ApplyRefresh(object, static_cast<int32_t>(lParam));
        break;
    case kRyxMsgInheritedResolved:
        line += "," + std::to_string(lParam);
        if (WindowObject* object = ObjectOf(block)) Repaint(object);
        break;
    case kRyxMsgValueLive:
        if (PrsFlagsHead* head = ValueHead(lParam)) {
            // The value is packed: its fields are copied, never bound by reference.
            uint32_t id = e.nextId++;
            head->Resolved = id;
            e.live.insert(id);
            line += ",id=" + std::to_string(id);
        }
        break;
    case kRyxMsgValueReleased:
        if (PrsFlagsHead* head = ValueHead(lParam)) {
            uint32_t id = head->Resolved;
            line += ",id=" + std::to_string(id);
            if (e.live.erase(id)) {
                head->Resolved = 0;
            } else {
                line += ",unknown";
            }
        }
        break;
    case kRyxMsgAlignHorizontal:
    case kRyxMsgAlignVertical: {
        auto it = e.alignable.find(BlockName(block));
        if (it != e.alignable.end())
            own = (message == kRyxMsgAlignHorizontal ? it->second.first : it->second.second) ? 0 : -1;
        break;
    }
    case kRyxMsgGetLayout:
        if (block && lParam) *reinterpret_cast<PrsLayoutValue*>(lParam) = block->Layout;
        break;
    case kRyxMsgFindSection: {
        line += "," + std::to_string(lParam ? 1 : 0);
        auto** out = reinterpret_cast<PrsRunBlock**>(lParam);
        if (!out) break;
        for (PrsRunBlock* section : SectionsBeside(block))
            if (section->ChildId == static_cast<int16_t>(wParam)) *out = section;
        own = *out ? 0 : -1;
        break;
    }
    case kRyxMsgMoveGroupRow: {
        auto from = static_cast<int16_t>(lParam & 0xFFFF), to = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        line += "," + std::to_string(from) + "->" + std::to_string(to);
        RenumberGroups(block, [&](int16_t row) -> int16_t {
            if (row == from) return to;
            if (from < to && row > from && row <= to) return static_cast<int16_t>(row - 1);
            if (to < from && row >= to && row < from) return static_cast<int16_t>(row + 1);
            return row;
        });
        break;
    }
    case kRyxMsgDeleteGroupRow: {
        auto deleted = static_cast<int16_t>(wParam);
        RenumberGroups(block,
                       [&](int16_t row) -> int16_t { return row > deleted ? static_cast<int16_t>(row - 1) : row; });
        break;
    }
    case kRyxMsgPrintSetup: {
        PRINTDLG pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = block ? block->window : 0;
        pd.Flags = PD_PRINTSETUP;
        own = PrintDlg(&pd) ? 1 : 0;
        break;
    }
    default:
        break;
    }
    Log(line + ")");
    return Result("RyxSendMessage", own);
}

KV_EXPORT int16_t RyxSetEventHandler(PrsRunBlock* block, void*) {
    Log("RyxSetEventHandler(" + BlockName(block) + ")");
    return static_cast<int16_t>(Result("RyxSetEventHandler", 0));
}
