// What the engine stand-in keeps of its windows, shared by its run-mode part
// (ryx_standin.cpp) and its design mode (design_mode.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kv/design_metrics.h"
#include "kv/ryx_engine.h"
#include "win/gdi.h"
#include "win/user.h"

namespace ryx::detail {

// What a control's window is made over: the engine's own drawing, or a
// standard control or the grid library's windows, which it then operates.
enum class Base { kOwn, kEdit, kCheck, kRadio, kFrame, kPush, kGrid, kCombo };

struct DesignForm;

struct WindowObject {
    HWND hwnd = 0;
    PrsRunBlock* block = nullptr;
    bool form = false;
    Base base = Base::kOwn;
    WNDPROC baseProc = nullptr;
    HINSTANCE library = 0;
    // The cell of a window of the engine's own drawing.
    std::string cell;
    // Calls into the base procedure under way: what it sends its own window
    // meanwhile is its own business.
    int inBase = 0;
    HBRUSH brush = 0;
    COLORREF brushColor = 0;
    HFONT font = 0;
    // The design state of the form this window belongs to; null in run mode.
    DesignForm* design = nullptr;
};

struct Engine {
    std::vector<std::string> log;
    std::map<std::string, int32_t> nextResults;
    std::set<uint32_t> live;
    // Fonts made live: their Resolved is the font's handle.
    std::set<HFONT> liveFonts;
    uint32_t nextId = 1;
    std::set<WindowObject*> objects;
    std::map<HWND, WindowObject*> windows;
    WindowObject* creating = nullptr;
    int32_t refreshes = 0;
    std::map<std::string, std::pair<bool, bool>> alignable;
    std::set<DesignForm*> designForms;
};

Engine& State();
void Log(std::string line);
std::string BlockName(const PrsRunBlock* block);
WindowObject* ObjectOf(const PrsRunBlock* block);
RECT PixelRect(const PrsLayoutValue& layout);
COLORREF EffectiveBackColor(const PrsRunBlock* block);
LRESULT CallBase(WindowObject* object, UINT msg, WPARAM wParam, LPARAM lParam);
void Repaint(const WindowObject* object);
// The designer's metrics through the run-time's environment block of the
// object's application; null when no designer published them.
DesignMetrics* MetricsOf(const PrsRunBlock* block);
// The font a window draws with (made from its own font value), or 0.
HFONT FontOf(WindowObject* object);
// Paints a window of the engine's own drawing as run mode shows it.
void PaintOwn(HWND hwnd, WindowObject* object, HDC dc);

// Stores a property of the object through its class procedure (the store
// keeps it, and tells the engine again where the property asks for it).
void StoreThroughClass(PrsRunBlock* block, const char* name, const void* value);

// ---------------------------------------------------------------- design mode
// The load flag of a form window made for the designer.
inline constexpr uint32_t kLoadDesignMode = 0x0001;

// Starts the design state of a form window just made inside `host` (the
// design frame, whose client area it fills and whose design-window
// messages it answers).
void BeginDesign(WindowObject* form, HWND host);
// The design state a window made under `parent` belongs to.
DesignForm* DesignOfParent(HWND parent);
// Where a window of a design form goes in its parent's client area.
RECT DesignRect(const WindowObject* object, HWND parent);
// A window of a design form was made or moved: the sections are stacked
// again and the handles follow.
void DesignPlaced(WindowObject* object);
// The object's window goes: it leaves the selection (a form its design state).
void DesignForget(WindowObject* object);
// The window procedure's design part: true when it answered `msg`.
bool DesignWindowProc(WindowObject* object, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace ryx::detail
