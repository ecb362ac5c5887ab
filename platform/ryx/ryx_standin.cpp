// The visual-object engine stand-in. It makes real windows for forms and
// controls from their run blocks (size from Layout in twips, visibility,
// caption or text), paints each with its effective background colour, a frame
// and (controls) its caption, keeps a cell text per window, and answers the store's
// messages: property changes, repaints, and values made live and released.
// Every call is logged so that tests can follow the calling order.
#include "kvryx/standin.h"

#include "standin_state.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "kv/app_env.h"
#include "kv/combo.h"
#include "kv/design_metrics.h"
#include "kv/events.h"
#include "kv/grid.h"
#include "report_pages.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace ryx::detail {

constexpr int32_t kTwipsPerInch = 1440;
constexpr int32_t kNewSectionHeight = kTwipsPerInch / 2;
constexpr COLORREF kDefaultBackColor = 0xC0C0C0;
constexpr COLORREF kFrameColor = 0x000000;
constexpr const char kGridLibrary[] = "kvgrd30.DLL";
constexpr const char kComboLibrary[] = "KVCmb30.DLL";
constexpr HINSTANCE kLoadFailureLimit = 32;
// The low load bits with which a report stays loaded after it ran.
constexpr uint32_t kLoadKeepMask = 0x0F, kLoadKeep = 3;
// The class-procedure messages of a control's value (the window messages of
// the same numbers reach the object through them).
constexpr uint16_t kMsgPropertyId = 3901;
constexpr uint16_t kMsgStoreQuiet = 3854;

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

// The object of a window; a window being made takes the object waiting for it.
WindowObject* ObjectOfWindow(HWND hwnd) {
    Engine& e = State();
    auto it = e.windows.find(hwnd);
    if (it != e.windows.end()) return it->second;
    if (e.creating && !e.creating->hwnd) {
        e.creating->hwnd = hwnd;
        e.windows[hwnd] = e.creating;
        return e.creating;
    }
    return nullptr;
}

const char* WindowText(const PrsRunBlock* block) {
    if (block->Caption && *block->Caption) return block->Caption;
    if (block->Text) return block->Text;
    return "";
}

COLORREF EffectiveColor(const PrsColorValue* color, COLORREF otherwise) {
    if (!color) return otherwise;
    // A resolved value carries the effective colour; before resolution the
    // value's own colour stands for it.
    return color->head.State == kPrsValueLive ? color->head.Effective : color->Color;
}

COLORREF EffectiveBackColor(const PrsRunBlock* block) { return EffectiveColor(block->BackColor, kDefaultBackColor); }

RECT PixelRect(const PrsLayoutValue& layout) {
    RECT rc;
    rc.left = static_cast<int16_t>(ryx::TwipsToPixels(layout.Left, false));
    rc.top = static_cast<int16_t>(ryx::TwipsToPixels(layout.Top, true));
    rc.right = static_cast<int16_t>(rc.left + ryx::TwipsToPixels(layout.Width, false));
    rc.bottom = static_cast<int16_t>(rc.top + ryx::TwipsToPixels(layout.Height, true));
    return rc;
}

LRESULT CallBase(WindowObject* object, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!object->baseProc) return DefWindowProc(object->hwnd, msg, wParam, lParam);
    ++object->inBase;
    LRESULT result = CallWindowProc(object->baseProc, object->hwnd, msg, wParam, lParam);
    --object->inBase;
    return result;
}

bool IsButtonLike(Base base) { return base == Base::kCheck || base == Base::kRadio || base == Base::kPush; }

// The text an object of the engine's own drawing shows: its caption, else its cell.
std::string ShownText(const WindowObject* object) {
    const PrsRunBlock* block = object->block;
    if (block->Caption && *block->Caption) return block->Caption;
    return object->cell;
}

HFONT FontOf(WindowObject* object);

void PaintOwn(HWND hwnd, WindowObject* object, HDC dc) {
    if (object && object->block) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH back = CreateSolidBrush(EffectiveBackColor(object->block));
        FillRect(dc, &rc, back);
        DeleteObject(back);
        HBRUSH frame = CreateSolidBrush(kFrameColor);
        FrameRect(dc, &rc, frame);
        DeleteObject(frame);
        // A form's caption is its window's text, which its host shows as the
        // title, and a section's names its band for the designer; only the
        // controls show theirs on their face.
        if (object->form || PrsBaseClassId(static_cast<uint16_t>(object->block->baseClassId)) == kPrsClassSection)
            return;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kFrameColor);
        HFONT font = FontOf(object);
        HGDIOBJ old = font ? SelectObject(dc, font) : 0;
        std::string text = ShownText(object);
        DrawText(dc, text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (old) SelectObject(dc, old);
    }
}

void Paint(HWND hwnd, WindowObject* object) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintOwn(hwnd, object, dc);
    EndPaint(hwnd, &ps);
}

// A push button's face in its back colour, sunken while it is held down.
bool DrawPushButton(const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_BUTTON) return false;
    auto it = State().windows.find(item->hwndItem);
    if (it == State().windows.end() || it->second->base != Base::kPush || !it->second->block) return false;
    const PrsRunBlock* block = it->second->block;
    HDC dc = item->hDC;
    RECT rc = item->rcItem;
    HBRUSH back = CreateSolidBrush(EffectiveBackColor(block));
    FillRect(dc, &rc, back);
    DeleteObject(back);
    HBRUSH frame = CreateSolidBrush(kFrameColor);
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    bool pushed = (item->itemState & ODS_SELECTED) != 0;
    RECT inside = rc;
    InflateRect(&inside, -1, -1);
    win::DrawBevel(dc, inside, pushed);
    char text[256] = {};
    GetWindowText(item->hwndItem, text, sizeof text);
    RECT trc = inside;
    if (pushed) OffsetRect(&trc, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    bool enabled = (item->itemState & ODS_DISABLED) == 0;
    SetTextColor(dc, enabled ? EffectiveColor(block->ForeColor, kFrameColor) : GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text, -1, &trc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item->itemState & ODS_FOCUS) {
        RECT focus = inside;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
    return true;
}

// WM_CTLCOLOR from a control of the engine: its own back and fore colours.
HBRUSH ControlBrush(HDC dc, HWND control) {
    auto it = State().windows.find(control);
    if (it == State().windows.end() || !it->second->block) return 0;
    WindowObject* object = it->second;
    COLORREF back = EffectiveBackColor(object->block);
    if (!object->brush || object->brushColor != back) {
        if (object->brush) DeleteObject(object->brush);
        object->brush = CreateSolidBrush(back);
        object->brushColor = back;
    }
    SetBkColor(dc, back);
    SetTextColor(dc, EffectiveColor(object->block->ForeColor, kFrameColor));
    return object->brush;
}

HFONT MakeFont(const PrsFontValue* value) {
    HDC screen = GetDC(0);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(0, screen);
    int points = value->FontSize ? value->FontSize : 8;
    return CreateFont(-(points * dpi + 36) / 72, 0, 0, 0, value->FontBold ? FW_BOLD : FW_NORMAL,
                      value->FontItalic ? 1 : 0, value->FontUnderline ? 1 : 0, value->FontStrike ? 1 : 0, ANSI_CHARSET,
                      OUT_STRING_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, value->FontName);
}

// The font a window draws with, made from its own value (which holds the
// fields an inherited value resolved to): a text box's, grid's and combo's
// TextFont, the CaptionFont of the others; kept by the window's object.
HFONT FontOf(WindowObject* object) {
    const PrsRunBlock* block = object->block;
    if (!block) return 0;
    bool text = object->base == Base::kEdit || object->base == Base::kGrid || object->base == Base::kCombo;
    const PrsFontValue* value = text ? block->TextFont : block->CaptionFont;
    if (!value || !value->FontName[0]) return 0;
    if (!object->font) {
        object->font = MakeFont(value);
    }
    return object->font;
}

void ApplyFont(WindowObject* object) {
    if (object->font) {
        HFONT old = object->font;
        object->font = 0;
        HFONT font = FontOf(object);
        if (object->base != Base::kOwn) CallBase(object, WM_SETFONT, font, TRUE);
        DeleteObject(old);
        return;
    }
    HFONT font = FontOf(object);
    if (font && object->base != Base::kOwn) CallBase(object, WM_SETFONT, font, TRUE);
}

int32_t ClassProc(WindowObject* object, uint16_t message, uint16_t wParam, intptr_t lParam) {
    PrsRunBlock* block = object->block;
    return block->classProc(block, object->hwnd, message, wParam, lParam);
}

// The object's value messages go to its class procedure unless the base
// control sends them to itself.
bool Forwards(const WindowObject* object) {
    return !object->form && object->inBase == 0 && object->block && object->block->classProc;
}

// A check box's or radio button's state becomes its Value, stored without
// telling the engine again.
void StoreValue(WindowObject* object, int16_t value) {
    PrsRunBlock* block = object->block;
    if (!block || block->Value == value) return;
    if (!block->classProc) {
        block->Value = value;
        return;
    }
    int32_t id = ClassProc(object, kMsgPropertyId, 0, reinterpret_cast<intptr_t>("Value"));
    if (id < 0) {
        block->Value = value;
        return;
    }
    ClassProc(object, kMsgStoreQuiet, static_cast<uint16_t>(id), reinterpret_cast<intptr_t>(&value));
}

void SetCheck(WindowObject* object, bool on);

// A radio button checked clears the other radio buttons beside it.
void ClearOtherRadios(WindowObject* object) {
    HWND parent = GetParent(object->hwnd);
    std::vector<WindowObject*> others;
    for (WindowObject* o : State().objects)
        if (o != object && o->base == Base::kRadio && o->hwnd && GetParent(o->hwnd) == parent) others.push_back(o);
    for (WindowObject* o : others) SetCheck(o, false);
}

void SetCheck(WindowObject* object, bool on) {
    if ((CallBase(object, BM_GETCHECK, 0, 0) != 0) != on) CallBase(object, BM_SETCHECK, on ? 1 : 0, 0);
    StoreValue(object, on ? 1 : 0);
    if (on && object->base == Base::kRadio) ClearOtherRadios(object);
}

// User input becomes an event of the object: message 3856 to its class
// procedure with its action text in the record. The window may be gone when
// the procedure returns (an action list can unload the form).
void RaiseInput(HWND hwnd, int16_t event, char* PrsRunBlock::*action, int32_t second) {
    WindowObject* object = ObjectOfWindow(hwnd);
    if (!object || !object->block || !object->block->classProc) return;
    PrsRunBlock* block = object->block;
    const char* text = action ? block->*action : nullptr;
    Log("Input(" + BlockName(block) + "," + std::to_string(event) + "," + (text ? text : "") + ")");
    int32_t result = 0, first = 0, auxiliary = 0;
    KVGENEVENT record{&result, &first,  &second, &auxiliary, reinterpret_cast<RtHandle*>(const_cast<char*>(text)),
                      block,   nullptr, nullptr};
    block->classProc(block, hwnd, kRyxEventMessage, static_cast<uint16_t>(event), reinterpret_cast<intptr_t>(&record));
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
             static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
    return PtInRect(&rc, pt);
}

// The window procedure of every window of the engine: forms and controls of
// its own drawing, and controls over a base class, whose procedure does the
// rest.
LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* object = ObjectOfWindow(hwnd);
    if (!object) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (object->design) {
        LRESULT answer = 0;
        if (DesignWindowProc(object, hwnd, msg, wParam, lParam, &answer)) return answer;
    }
    const bool own = object->base == Base::kOwn;
    switch (msg) {
    case WM_NCDESTROY: {
        if (object->design) DesignForget(object);
        LRESULT result = CallBase(object, msg, wParam, lParam);
        State().windows.erase(hwnd);
        object->hwnd = 0;
        return result;
    }
    case WM_PAINT:
        if (!own) return CallBase(object, msg, wParam, lParam);
        Paint(hwnd, object);
        return 0;
    case WM_ERASEBKGND:
        if (!own) return CallBase(object, msg, wParam, lParam);
        return 1;
    case WM_CTLCOLOR:
        if (HBRUSH brush = ControlBrush(static_cast<HDC>(wParam), static_cast<HWND>(LOWORD(lParam)))) return brush;
        return CallBase(object, msg, wParam, lParam);
    case WM_DRAWITEM:
        if (DrawPushButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        return CallBase(object, msg, wParam, lParam);
    case WM_SETTEXT:
        if (!Forwards(object)) return CallBase(object, msg, wParam, lParam);
        ClassProc(object, WM_SETTEXT, 0, lParam);
        return TRUE;
    case WM_GETTEXT: {
        if (!Forwards(object)) return CallBase(object, msg, wParam, lParam);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        buffer[0] = '\0';
        ClassProc(object, WM_GETTEXT, static_cast<uint16_t>(wParam), lParam);
        return static_cast<LRESULT>(strnlen(buffer, wParam));
    }
    case WM_GETTEXTLENGTH:
        if (own && !object->form) return static_cast<LRESULT>(ShownText(object).size());
        return CallBase(object, msg, wParam, lParam);
    case WM_ENABLE: {
        LRESULT result = CallBase(object, msg, wParam, lParam);
        if (Forwards(object)) ClassProc(object, WM_ENABLE, static_cast<uint16_t>(wParam), 0);
        return result;
    }
    case BM_GETCHECK:
    case BM_SETCHECK:
        if ((object->base != Base::kCheck && object->base != Base::kRadio) || !Forwards(object))
            return CallBase(object, msg, wParam, lParam);
        return ClassProc(object, static_cast<uint16_t>(msg), static_cast<uint16_t>(wParam), 0);
    case WM_LBUTTONDOWN:
        if (own) {
            if (GetFocus() != hwnd) SetFocus(hwnd);
        } else {
            CallBase(object, msg, wParam, lParam);
        }
        if (IsWindow(hwnd) && !IsButtonLike(object->base))
            RaiseInput(hwnd, KVEVENT_CLICKED, &PrsRunBlock::OnClicked, 0);
        return 0;
    case WM_LBUTTONUP: {
        if (!IsButtonLike(object->base)) return CallBase(object, msg, wParam, lParam);
        bool clicked = GetCapture() == hwnd && Inside(hwnd, lParam);
        LRESULT before = CallBase(object, BM_GETCHECK, 0, 0);
        CallBase(object, msg, wParam, lParam);
        if (!IsWindow(hwnd)) return 0;
        if (object->base != Base::kPush) {
            LRESULT after = CallBase(object, BM_GETCHECK, 0, 0);
            if (after != before) SetCheck(object, after != 0);
        }
        if (clicked) RaiseInput(hwnd, KVEVENT_CLICKED, &PrsRunBlock::OnClicked, 0);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        if (!own) CallBase(object, msg, wParam, lParam);
        if (IsWindow(hwnd)) RaiseInput(hwnd, KVEVENT_DBLCLICKED, &PrsRunBlock::OnDblClicked, 0);
        return 0;
    case WM_SETFOCUS:
        if (!own) CallBase(object, msg, wParam, lParam);
        if (IsWindow(hwnd)) RaiseInput(hwnd, KVEVENT_ENTEROBJECT, &PrsRunBlock::OnEnterObject, 0);
        return 0;
    case WM_KILLFOCUS:
        if (!own) CallBase(object, msg, wParam, lParam);
        if (IsWindow(hwnd)) RaiseInput(hwnd, KVEVENT_LEAVEOBJECT, &PrsRunBlock::OnLeaveObject, 0);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        RaiseInput(hwnd, msg == WM_KEYDOWN ? KVEVENT_KEYDOWN : KVEVENT_KEYUP, nullptr, static_cast<int32_t>(wParam));
        if (own || !IsWindow(hwnd)) return 0;
        // The space bar toggles a check box or radio button as a click does.
        bool checkable = object->base == Base::kCheck || object->base == Base::kRadio;
        LRESULT before = checkable ? CallBase(object, BM_GETCHECK, 0, 0) : 0;
        CallBase(object, msg, wParam, lParam);
        if (checkable && IsWindow(hwnd)) {
            LRESULT after = CallBase(object, BM_GETCHECK, 0, 0);
            if (after != before) SetCheck(object, after != 0);
        }
        return 0;
    }
    default:
        return CallBase(object, msg, wParam, lParam);
    }
}

// Asks the window system, which forgets the classes of programs when it is
// reset (a second program in one process), rather than remembering.
void EnsureClass(const std::string& name) {
    WNDCLASS wc{};
    if (GetClassInfo(0, name.c_str(), &wc)) return;
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = name.c_str();
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    RegisterClass(&wc);
}

// The class `name` over the base class: the base's procedure, looked up for
// each window (the grid library may have been loaded again meanwhile).
WNDPROC EnsureSuperclass(const std::string& name, const char* baseName) {
    WNDCLASS base{};
    if (!GetClassInfo(0, baseName, &base) || !base.lpfnWndProc) return nullptr;
    WNDCLASS wc{};
    if (GetClassInfo(0, name.c_str(), &wc)) {
        // A class of the engine's own drawing by that name (made while the
        // base could not be had) has no room for the base's window bytes.
        if (wc.lpfnWndProc == WindowProc && wc.cbWndExtra < base.cbWndExtra) return nullptr;
    } else {
        wc = base;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = name.c_str();
        wc.hInstance = 0;
        wc.style |= CS_GLOBALCLASS | CS_DBLCLKS;
        if (!RegisterClass(&wc)) return nullptr;
    }
    return base.lpfnWndProc;
}

Base BaseOf(uint16_t baseClassId) {
    switch (PrsBaseClassId(baseClassId)) {
    case kPrsClassTextBox:
        return Base::kEdit;
    case kPrsClassCheckBox:
        return Base::kCheck;
    case kPrsClassRadioButton:
        return Base::kRadio;
    case kPrsClassFrame:
        return Base::kFrame;
    case kPrsClassPushButton:
        return Base::kPush;
    case kPrsClassKVGrid:
    case kPrsClassKVList:
        return Base::kGrid;
    case kPrsClassKVCombo:
        return Base::kCombo;
    default:
        return Base::kOwn;
    }
}

DWORD BaseStyle(const PrsRunBlock* block, Base base) {
    switch (base) {
    case Base::kEdit: {
        DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
        if (block->ReadOnly) style |= ES_READONLY;
        const auto* extra = static_cast<const PrsTextBoxExtra*>(block->extra);
        if (!extra || extra->Border) style |= WS_BORDER;
        if (extra) {
            if (extra->MultiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL;
            if (extra->TextAlign == 1) style |= ES_RIGHT;
            if (extra->TextAlign == 2) style |= ES_CENTER;
        }
        return style;
    }
    case Base::kCheck:
        return WS_TABSTOP | BS_AUTOCHECKBOX;
    case Base::kRadio:
        return WS_TABSTOP | BS_AUTORADIOBUTTON;
    case Base::kFrame:
        return BS_GROUPBOX;
    case Base::kPush:
        return WS_TABSTOP | BS_OWNERDRAW;
    case Base::kGrid:
        // The grid shows each bar only while its rows or columns pass the
        // window, and a result's length is learnt by dragging to its end.
        return WS_TABSTOP | WS_HSCROLL | WS_VSCROLL;
    case Base::kCombo:
        return WS_TABSTOP;
    default:
        return 0;
    }
}

// The text a window starts with: a text box its Text, the others their caption.
const char* InitialText(const PrsRunBlock* block, Base base) {
    switch (base) {
    case Base::kEdit:
        return block->Text ? block->Text : "";
    case Base::kGrid:
    case Base::kCombo:
        return "";
    default:
        return WindowText(block);
    }
}

int16_t MakeWindow(PrsRunBlock* block, const std::string& cls, HWND parent, bool form, bool design = false) {
    auto object = std::make_unique<WindowObject>();
    object->block = block;
    object->form = form;
    if (!form) object->design = DesignOfParent(parent);
    object->base = form ? Base::kOwn : BaseOf(static_cast<uint16_t>(block->baseClassId));
    const char* baseName = nullptr;
    switch (object->base) {
    case Base::kEdit:
        baseName = "EDIT";
        break;
    case Base::kGrid:
    case Base::kCombo: {
        // The grid library (which brings the combo's) is loaded while one of
        // its windows lives.
        HINSTANCE library = LoadLibrary(object->base == Base::kGrid ? kGridLibrary : kComboLibrary);
        if (library > kLoadFailureLimit) {
            object->library = library;
            baseName = object->base == Base::kGrid ? kGridClassName : kComboClassName;
        }
        break;
    }
    case Base::kOwn:
        break;
    default:
        baseName = "BUTTON";
        break;
    }
    if (baseName) object->baseProc = EnsureSuperclass(cls, baseName);
    if (!object->baseProc) {
        object->base = Base::kOwn;
        EnsureClass(cls);
    }
    RECT rc = PixelRect(block->Layout);
    if (design) {
        GetClientRect(parent, &rc);
    } else if (object->design) {
        rc = DesignRect(object.get(), parent);
    }
    // A design window shows every object, the invisible ones too, and lets
    // each be picked with the mouse, the disabled ones (and a Query) too.
    bool visible = block->Visible || object->design || design;
    bool enabled = block->Enabled || object->design || design;
    DWORD style = (parent ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0) | (enabled ? 0 : WS_DISABLED) |
                  BaseStyle(block, object->base);
    const char* text = form ? WindowText(block) : InitialText(block, object->base);
    if (object->base == Base::kOwn) object->cell = block->Text ? block->Text : "";
    State().creating = object.get();
    HWND hwnd = CreateWindow(cls.c_str(), text, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, parent,
                             0, 0, nullptr);
    State().creating = nullptr;
    if (!hwnd) {
        State().windows.erase(object->hwnd);
        if (object->library) FreeLibrary(object->library);
        return -1;
    }
    WindowObject* made = object.release();
    if (made->hwnd != hwnd) {
        State().windows.erase(made->hwnd);
        made->hwnd = hwnd;
        State().windows[hwnd] = made;
    }
    State().objects.insert(made);
    block->engineObject = made;
    block->window = hwnd;
    ApplyFont(made);
    if (made->base == Base::kCheck || made->base == Base::kRadio)
        if (block->Value) CallBase(made, BM_SETCHECK, 1, 0);
    if (design) BeginDesign(made, parent);
    if (made->design) DesignPlaced(made);
    return 0;
}

void DestroyObject(WindowObject* object) {
    if (object->design) DesignForget(object);
    if (object->hwnd && IsWindow(object->hwnd)) DestroyWindow(object->hwnd);
    State().windows.erase(object->hwnd);
    State().objects.erase(object);
    if (object->brush) DeleteObject(object->brush);
    if (object->font) DeleteObject(object->font);
    if (object->library) FreeLibrary(object->library);
    delete object;
}

void Repaint(const WindowObject* object) {
    InvalidateRect(object->hwnd, nullptr, TRUE);
    UpdateWindow(object->hwnd);
}

// Message 3843: the window follows the property named by the refresh code.
// The engine's own changes go to the base control directly.
void ApplyRefresh(WindowObject* object, int32_t code) {
    PrsRunBlock* block = object->block;
    switch (code) {
    case kPrsRefreshLayout: {
        if (object->design && object->form) break;
        RECT rc = object->design ? DesignRect(object, GetParent(object->hwnd)) : PixelRect(block->Layout);
        MoveWindow(object->hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        if (object->design) DesignPlaced(object);
        break;
    }
    case kPrsRefreshCaption:
    case kPrsRefreshText:
        if (object->base == Base::kOwn) {
            if (code == kPrsRefreshText) object->cell = block->Text ? block->Text : "";
            DefWindowProc(object->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowText(block)));
        } else if (object->base == Base::kEdit) {
            if (code == kPrsRefreshText)
                CallBase(object, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(block->Text ? block->Text : ""));
        } else if (object->base != Base::kGrid && object->base != Base::kCombo && code == kPrsRefreshCaption) {
            CallBase(object, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WindowText(block)));
        }
        Repaint(object);
        break;
    case kPrsRefreshValue:
        if (object->base == Base::kCheck || object->base == Base::kRadio) SetCheck(object, block->Value != 0);
        break;
    case kPrsRefreshTextFont:
    case kPrsRefreshCaptionFont:
        ApplyFont(object);
        Repaint(object);
        break;
    case kPrsRefreshVisible:
        if (!object->design) ShowWindow(object->hwnd, block->Visible ? SW_SHOW : SW_HIDE);
        break;
    case kPrsRefreshEnabled:
        if (!object->design) EnableWindow(object->hwnd, block->Enabled ? TRUE : FALSE);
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

}  // namespace ryx::detail

using namespace ryx::detail;

namespace ryx {

const std::vector<std::string>& CallLog() { return State().log; }
void ClearCallLog() { State().log.clear(); }
void AppendLog(const std::string& line) { Log(line); }
void SetNextResult(const std::string& entry, int32_t result) { State().nextResults[entry] = result; }
int32_t LiveValueCount() { return static_cast<int32_t>(State().live.size() + State().liveFonts.size()); }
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
    bool design = (loadFlags & kLoadDesignMode) && hostWindow && IsWindow(hostWindow);
    // A report of a running set loaded to stay (low bits 3) is a print
    // preview, whose low bit is not the designer's.
    if (design && PrsBaseClassId(static_cast<uint16_t>(form->baseClassId)) == kPrsClassReport &&
        (loadFlags & kLoadKeepMask) == kLoadKeep && !(form->runFlags & kPrsRunDesignMode))
        design = false;
    int16_t rc = MakeWindow(form, kRyxFormClass, hostWindow, true, design);
    if (rc >= 0 && !design) ryx::report::FormCreated(form, hostWindow, loadFlags);
    return rc;
}

KV_EXPORT int16_t RyxCreateChildWindow(PrsRunBlock* block, PrsRunBlock* parent) {
    Log("RyxCreateChildWindow(" + BlockName(block) + "," + BlockName(parent) + ")");
    int32_t forced = Result("RyxCreateChildWindow", 1);
    if (forced != 1) return static_cast<int16_t>(forced);
    if (!block || !parent || !parent->window) return -1;
    if (PrsBaseClassId(block->baseClassId) == kPrsClassSection)
        if (DesignMetrics* metrics = MetricsOf(block); metrics && metrics->SectionCreating) {
            // A section the designer makes: its code is kept by the store, and
            // it starts as wide as its form and half an inch high.
            int16_t code = metrics->SectionCreating;
            block->ChildId = code;
            StoreThroughClass(block, "ChildId", &code);
            PrsLayoutValue layout{0, 0, parent->Layout.Width > 0 ? parent->Layout.Width : block->Layout.Width,
                                  kNewSectionHeight};
            StoreThroughClass(block, "Layout", &layout);
        }
    int16_t rc =
        MakeWindow(block, ryx::ChildClassName(static_cast<uint16_t>(block->baseClassId)), parent->window, false);
    if (rc >= 0) ryx::report::ChildCreated(block, parent);
    return rc;
}

KV_EXPORT int16_t RyxDestroyObject(PrsRunBlock* block) {
    Log("RyxDestroyObject(" + BlockName(block) + ")");
    ryx::report::Destroyed(block);
    if (WindowObject* object = ObjectOf(block)) {
        // The window no longer speaks for the object while it goes (its base
        // control still hears its own destruction).
        if (object->design) DesignForget(object);
        object->block = nullptr;
        DestroyObject(object);
        block->engineObject = nullptr;
        block->window = 0;
    }
    return static_cast<int16_t>(Result("RyxDestroyObject", 0));
}

KV_EXPORT int16_t RyxGo(PrsRunBlock* form) {
    Log("RyxGo(" + BlockName(form) + ")");
    return static_cast<int16_t>(Result("RyxGo", ryx::report::Go(form)));
}

KV_EXPORT int16_t RyxRegisterVBX(PrsRunBlock* form) {
    Log("RyxRegisterVBX(" + BlockName(form) + ")");
    return static_cast<int16_t>(Result("RyxRegisterVBX", 0));
}

// The cell of a window of the engine's own drawing is a text of its own (read
// as what it shows: its caption, else the cell); the cell of a window over a
// base control is the control itself: a text
// box's text, a check box's or radio button's state ("True" or "False"
// written; the label read, which the button draws), the label of the others.
// A text longer than the buffer is cut.
KV_EXPORT int16_t RyxReadCell(PrsRunBlock* block, char* buffer, int16_t size) {
    Log("RyxReadCell(" + BlockName(block) + "," + std::to_string(size) + ")");
    WindowObject* object = ObjectOf(block);
    if (!object || !buffer || size <= 0) return static_cast<int16_t>(Result("RyxReadCell", -1));
    size_t n = 0;
    if (object->base == Base::kOwn) {
        // What the window shows: its caption, else its cell.
        std::string shown = object->block ? ShownText(object) : object->cell;
        n = std::min(shown.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, shown.data(), n);
        buffer[n] = '\0';
    } else {
        buffer[0] = '\0';
        CallBase(object, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
        n = strnlen(buffer, static_cast<size_t>(size));
    }
    return static_cast<int16_t>(Result("RyxReadCell", static_cast<int32_t>(n)));
}

KV_EXPORT int16_t RyxWriteCell(PrsRunBlock* block, const char* text) {
    Log("RyxWriteCell(" + BlockName(block) + "," + (text ? text : "") + ")");
    WindowObject* object = ObjectOf(block);
    if (!object) return static_cast<int16_t>(Result("RyxWriteCell", -1));
    const char* value = text ? text : "";
    switch (object->base) {
    case Base::kOwn:
        object->cell = value;
        if (object->hwnd) Repaint(object);
        break;
    case Base::kCheck:
    case Base::kRadio:
        if (strcasecmp(value, "True") == 0 || strcasecmp(value, "False") == 0) {
            SetCheck(object, strcasecmp(value, "True") == 0);
            break;
        }
        [[fallthrough]];
    default:
        CallBase(object, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value));
        break;
    }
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
        if (WindowObject* object = ObjectOf(block)) {
            if (lParam == kPrsRefreshTextFont || lParam == kPrsRefreshCaptionFont) ApplyFont(object);
            Repaint(object);
        }
        break;
    case kRyxMsgValueLive:
        if (PrsFlagsHead* head = ValueHead(lParam)) {
            // A font becomes a font object, whose handle the value carries
            // (the grid binding and the windows draw with it).
            if (wParam == kPrsTypeFont) {
                if (HFONT font = MakeFont(reinterpret_cast<const PrsFontValue*>(lParam))) {
                    head->Resolved = font;
                    e.liveFonts.insert(font);
                    line += ",font";
                    break;
                }
            }
            // The value is packed: its fields are copied, never bound by reference.
            uint32_t id = e.nextId++;
            head->Resolved = id;
            e.live.insert(id);
            line += ",id=" + std::to_string(id);
        }
        break;
    case kRyxMsgValueReleased:
        if (PrsFlagsHead* head = ValueHead(lParam)) {
            if (wParam == kPrsTypeFont && e.liveFonts.erase(static_cast<HFONT>(head->Resolved))) {
                DeleteObject(static_cast<HFONT>(head->Resolved));
                head->Resolved = 0;
                line += ",font";
                break;
            }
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
