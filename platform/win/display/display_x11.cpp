// The X11 display driver: each visible top-level window becomes an X window
// showing its surface (XPutImage), and X key, button, motion, focus, expose,
// configure and close events become the window system's input. Xlib's headers
// stay inside this file, since their macros clash with Windows names.
#include <poll.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "../user/user_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace {

using WinWindow = win::detail::Window;

// The X side of one top-level window. Position and size are the last ones sent to or reported by
// the server, and are compared so that unchanged values cause no request.
struct XWin {
    ::Window xid = 0;
    bool mapped = false;
    // Set when the pixels on the server are out of date; DisplayFlush sends them and clears it.
    bool dirty = true;
    int x = 0, y = 0, w = 0, h = 0;
    std::string title;
};

// Everything about the one X connection. While dpy is null there is no connection, and the other
// handles mean nothing.
struct XState {
    Display* dpy = nullptr;
    // Stops a failed connection from being tried again at each call; UseDisplay(true) and Close
    // reset it.
    bool tried = false;
    int mode = -1;  // -1: automatic, 0: off, 1: on
    GC gc{};
    Visual* visual = nullptr;
    int depth = 0;
    Atom wmDelete = 0, wmProtocols = 0;
    // The CLIPBOARD selection: a window of our own that owns it and
    // receives the text asked from other owners.
    ::Window clipWin = 0;
    Atom clipboard = 0, targets = 0, utf8 = 0, textAtom = 0, property = 0;
    bool ownsClipboard = false;
    std::string clipText;
    std::map<HWND, XWin> wins;
    // From X window to HWND, the reverse of wins. The two are changed together, so an event for a
    // window already gone finds no entry.
    std::map<::Window, HWND> back;
    // The mapped windows from the top, as last stacked on the X server.
    std::vector<::Window> stacked;
    // Cursors made so far (stock shapes by name, others by handle), the one
    // shown and what it was.
    std::map<std::string, Cursor> shapes;
    // By handle, with the object it was made from: a handle used again for
    // another cursor gets a new X cursor.
    std::map<HCURSOR, std::pair<const void*, Cursor>> images;
    Cursor shown = 0;
    std::string shownName;
};

XState& X() {
    static XState state;
    return state;
}

// Forced on, it ignores KV_HEADLESS but still needs DISPLAY; in automatic mode KV_HEADLESS wins.
bool Wanted() {
    XState& x = X();
    if (x.mode == 0) return false;
    if (x.mode == 1) return std::getenv("DISPLAY") != nullptr;
    return std::getenv("DISPLAY") && !std::getenv("KV_HEADLESS");
}

// Connects on first need and returns true at once when already connected, so callers may use it as
// a plain check.
bool Open() {
    XState& x = X();
    if (x.dpy) return true;
    if (x.tried || !Wanted()) return false;
    x.tried = true;
    x.dpy = XOpenDisplay(nullptr);
    if (!x.dpy) return false;
    int screen = DefaultScreen(x.dpy);
    x.visual = DefaultVisual(x.dpy, screen);
    x.depth = DefaultDepth(x.dpy, screen);
    x.gc = DefaultGC(x.dpy, screen);
    x.wmDelete = XInternAtom(x.dpy, "WM_DELETE_WINDOW", False);
    x.wmProtocols = XInternAtom(x.dpy, "WM_PROTOCOLS", False);
    x.clipboard = XInternAtom(x.dpy, "CLIPBOARD", False);
    x.targets = XInternAtom(x.dpy, "TARGETS", False);
    x.utf8 = XInternAtom(x.dpy, "UTF8_STRING", False);
    x.textAtom = XInternAtom(x.dpy, "TEXT", False);
    x.property = XInternAtom(x.dpy, "KV_CLIPBOARD", False);
    // Never mapped: it exists to own the selection and to receive properties. It is not in back,
    // so Handle deals with selection events before looking there.
    x.clipWin = XCreateSimpleWindow(x.dpy, DefaultRootWindow(x.dpy), 0, 0, 1, 1, 0, 0, 0);
    return true;
}

// Another client asks for the selection: the text as STRING, UTF8_STRING or
// TEXT, or the list of those targets; anything else is refused.
void AnswerSelectionRequest(const XSelectionRequestEvent& req) {
    XState& x = X();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    // None means refusal, so the reply stays a refusal unless a branch below has stored the data.
    reply.property = None;
    // Older clients may leave the property unset; the convention is then to use the target's atom.
    Atom property = req.property == None ? req.target : req.property;
    if (x.ownsClipboard && req.selection == x.clipboard) {
        if (req.target == x.targets) {
            // Xlib takes format 32 data as an array of long, which Atom matches even where long
            // has 64 bits.
            Atom list[] = {x.targets, x.utf8, XA_STRING, x.textAtom};
            XChangeProperty(x.dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 4);
            reply.property = property;
        } else if (req.target == x.utf8 || req.target == XA_STRING || req.target == x.textAtom) {
            // TEXT lets the owner pick the encoding, so the answer must name a concrete type.
            Atom type = req.target == x.textAtom ? XA_STRING : req.target;
            XChangeProperty(x.dpy, req.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(x.clipText.data()),
                            static_cast<int>(x.clipText.size()));
            reply.property = property;
        }
    }
    // Sent for a refusal too, or the asking client would wait until its own timeout.
    XSendEvent(x.dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(x.dpy);
}

// Frees cursors and windows while the connection is still open, then forgets it. Clearing the maps
// matters because their ids belong to that connection.
void Close() {
    XState& x = X();
    if (!x.dpy) return;
    for (auto& [name, c] : x.shapes) XFreeCursor(x.dpy, c);
    for (auto& [h, c] : x.images) XFreeCursor(x.dpy, c.second);
    x.shapes.clear();
    x.images.clear();
    x.shown = 0;
    x.shownName.clear();
    for (auto& [h, xw] : x.wins) XDestroyWindow(x.dpy, xw.xid);
    x.wins.clear();
    if (x.clipWin) XDestroyWindow(x.dpy, x.clipWin);
    x.clipWin = 0;
    x.ownsClipboard = false;
    x.back.clear();
    XCloseDisplay(x.dpy);
    x.dpy = nullptr;
    x.tried = false;
}

// Sends one window's pixels to the server, with the caret added. An unmapped window or one without
// a surface is left alone.
void Put(HWND hwnd, XWin& xw) {
    XState& x = X();
    WinWindow* w = win::detail::W(hwnd);
    if (!w || !w->surface || !xw.mapped) return;
    const win::Surface& s = *w->surface;
    // Surface and X window can differ in size during a resize, so the part they share is drawn.
    int width = std::min(s.width, xw.w), height = std::min(s.height, xw.h);
    if (width <= 0 || height <= 0) return;
    // The caret shows on the screen only, inverted, as the display drew it.
    win::Surface copy = s;
    auto& caret = win::detail::U().caret;
    if (caret.hwnd && caret.hidden == 0) {
        // The caret may belong to a child; it is drawn when that child's top-level window is the
        // one being sent.
        if (WinWindow* cw = win::detail::W(caret.hwnd); cw && win::detail::RootOf(cw) == w) {
            POINT off = win::detail::SurfaceOffset(cw);
            for (int yy = 0; yy < caret.height; ++yy)
                for (int xx = 0; xx < caret.width; ++xx) {
                    // From caret to surface: with offset 10, client left 4 and caret at 20, the
                    // caret's second column falls on 35.
                    int px = off.x + cw->client.l + caret.pos.x + xx, py = off.y + cw->client.t + caret.pos.y + yy;
                    if (px >= 0 && py >= 0 && px < copy.width && py < copy.height) copy.At(px, py) ^= 0xFFFFFF;
                }
        }
    }
    // Here the visual stores colours just as the surface does, so the pixels go out unconverted.
    if (x.depth >= 24 && x.visual->red_mask == 0xFF0000 && x.visual->blue_mask == 0xFF) {
        XImage* img = XCreateImage(x.dpy, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                                   reinterpret_cast<char*>(copy.pixels.data()), static_cast<unsigned>(copy.width),
                                   static_cast<unsigned>(copy.height), 32, copy.width * 4);
        if (!img) return;
        XPutImage(x.dpy, xw.xid, x.gc, img, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // XDestroyImage would otherwise free memory that the vector owns.
        img->data = nullptr;  // the pixels belong to the copy
        XDestroyImage(img);
        return;
    }
    // Other visuals: pixel by pixel through the colour map.
    XImage* img =
        XGetImage(x.dpy, xw.xid, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return;
    Colormap cmap = DefaultColormap(x.dpy, DefaultScreen(x.dpy));
    // XAllocColor waits for the server, so each colour is asked for once per call.
    std::map<uint32_t, unsigned long> cache;
    for (int yy = 0; yy < height; ++yy)
        for (int xx = 0; xx < width; ++xx) {
            uint32_t p = copy.At(xx, yy);
            auto it = cache.find(p);
            if (it == cache.end()) {
                XColor c{};
                // Spreads 8 bits over X's 16: 255 * 257 = 65535, and 128 becomes 32896.
                c.red = static_cast<unsigned short>(((p >> 16) & 0xFF) * 257);
                c.green = static_cast<unsigned short>(((p >> 8) & 0xFF) * 257);
                c.blue = static_cast<unsigned short>((p & 0xFF) * 257);
                XAllocColor(x.dpy, cmap, &c);
                it = cache.emplace(p, c.pixel).first;
            }
            XPutPixel(img, xx, yy, it->second);
        }
    XPutImage(x.dpy, xw.xid, x.gc, img, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XDestroyImage(img);
}

// The X cursor font's shape for each stock cursor.
struct FontShape {
    const char* stock;
    const char* name;
    unsigned shape;
};
const FontShape kFontShapes[] = {
    {"IDC_ARROW", "XC_left_ptr", XC_left_ptr},
    {"IDC_IBEAM", "XC_xterm", XC_xterm},
    {"IDC_WAIT", "XC_watch", XC_watch},
    {"IDC_CROSS", "XC_crosshair", XC_crosshair},
    {"IDC_UPARROW", "XC_sb_up_arrow", XC_sb_up_arrow},
    {"IDC_SIZE", "XC_fleur", XC_fleur},
    {"IDC_ICON", "XC_icon", XC_icon},
    {"IDC_SIZENWSE", "XC_bottom_right_corner", XC_bottom_right_corner},
    {"IDC_SIZENESW", "XC_bottom_left_corner", XC_bottom_left_corner},
    {"IDC_SIZEWE", "XC_sb_h_double_arrow", XC_sb_h_double_arrow},
    {"IDC_SIZENS", "XC_sb_v_double_arrow", XC_sb_v_double_arrow},
};

// A cursor of a module: its image and AND mask as two bitmaps. Pixels that
// invert the screen show black, which X cannot invert.
Cursor ImageCursor(const win::detail::IconObj& icon, std::string* name) {
    XState& x = X();
    int w = icon.image.width, h = icon.image.height;
    // One bit per pixel with rows padded to whole bytes: a width of 33 takes 5.
    int stride = (w + 7) / 8;
    std::vector<char> source(size_t(stride) * size_t(h), 0), mask(source.size(), 0);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            bool transparent = icon.mask[size_t(yy * w + xx)];
            uint32_t p = icon.image.At(xx, yy);
            size_t at = size_t(yy * stride + xx / 8);
            // In X bitmap data the lowest bit is the leftmost pixel: column 10 is bit 2 of byte 1.
            char bit = static_cast<char>(1 << (xx % 8));
            // Transparent and black leaves the screen as it is, so the pixel stays out of the X
            // mask.
            if (transparent && p == 0) continue;
            mask[at] = static_cast<char>(mask[at] | bit);
            // White from about half of the greatest sum, 765: (200, 100, 90) adds up to 390 and
            // counts as white. An inverting pixel is never white.
            bool white = !transparent && ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) >= 384;
            // A set source bit takes the foreground, passed below as black; a clear bit inside the
            // mask shows white.
            if (!white) source[at] = static_cast<char>(source[at] | bit);
        }
    ::Window root = DefaultRootWindow(x.dpy);
    Pixmap src = XCreateBitmapFromData(x.dpy, root, source.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    Pixmap msk = XCreateBitmapFromData(x.dpy, root, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    Cursor c = XCreatePixmapCursor(x.dpy, src, msk, &black, &white, static_cast<unsigned>(icon.hotX),
                                   static_cast<unsigned>(icon.hotY));
    // The server has the cursor by now, so the bitmaps can go.
    XFreePixmap(x.dpy, src);
    XFreePixmap(x.dpy, msk);
    *name = "image " + std::to_string(w) + "x" + std::to_string(h) + " hot " + std::to_string(icon.hotX) + "," +
            std::to_string(icon.hotY);
    return c;
}

// Applies the current cursor to the existing windows; ones created later take it in
// DisplayWindowChanged. With none chosen, each window falls back to its parent's cursor.
void DefineCursor() {
    XState& x = X();
    for (auto& [h, xw] : x.wins) {
        if (x.shown)
            XDefineCursor(x.dpy, xw.xid, x.shown);
        else
            XUndefineCursor(x.dpy, xw.xid);
    }
    XFlush(x.dpy);
}

// Maps an X keysym to a Windows virtual key, or 0 for a key with no match, which Handle drops.
UINT VkFromKeysym(KeySym k) {
    // Both sides number these ranges in sequence, so an offset is enough: XK_c is 2 past XK_a and
    // gives 'C'. Small and capital letters give the same key.
    if (k >= XK_a && k <= XK_z) return static_cast<UINT>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return static_cast<UINT>('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9) return static_cast<UINT>('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F12) return static_cast<UINT>(VK_F1 + (k - XK_F1));
    if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (k - XK_KP_0));
    switch (k) {
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    // Left and right modifiers share one virtual key.
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Page_Up:
        return VK_PRIOR;
    case XK_Page_Down:
        return VK_NEXT;
    case XK_End:
        return VK_END;
    case XK_Home:
        return VK_HOME;
    case XK_Left:
        return VK_LEFT;
    case XK_Up:
        return VK_UP;
    case XK_Right:
        return VK_RIGHT;
    case XK_Down:
        return VK_DOWN;
    case XK_Insert:
        return VK_INSERT;
    case XK_Delete:
        return VK_DELETE;
    // Punctuation is matched by its unshifted sign, since Handle looks keys up without modifiers:
    // Shift with the semicolon key arrives here as XK_semicolon.
    case XK_semicolon:
        return 0xBA;
    case XK_equal:
        return 0xBB;
    case XK_comma:
        return 0xBC;
    case XK_minus:
        return 0xBD;
    case XK_period:
        return 0xBE;
    case XK_slash:
        return 0xBF;
    case XK_grave:
        return 0xC0;
    case XK_bracketleft:
        return 0xDB;
    case XK_backslash:
        return 0xDC;
    case XK_bracketright:
        return 0xDD;
    case XK_apostrophe:
        return 0xDE;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

// Turns one X event into window system input. Selection events come first because they belong to
// clipWin; the others need a window found in back.
void Handle(XEvent& ev) {
    XState& x = X();
    if (ev.type == SelectionRequest) {
        AnswerSelectionRequest(ev.xselectionrequest);
        return;
    }
    if (ev.type == SelectionClear) {
        // Another client took the clipboard, so later requests are no longer answered from
        // clipText.
        if (ev.xselectionclear.selection == x.clipboard) x.ownsClipboard = false;
        return;
    }
    auto it = x.back.find(ev.xany.window);
    if (it == x.back.end()) return;
    HWND hwnd = it->second;
    switch (ev.type) {
    case Expose:
        // count tells how many expose events are still to follow, so the window is marked once, at
        // the last. DisplayFlush does the drawing.
        if (ev.xexpose.count == 0) x.wins[hwnd].dirty = true;
        break;
    case ButtonPress:
    case ButtonRelease: {
        // X numbers left, middle and right 1, 2 and 3; the window system wants 0 for left, 1 for
        // right and 2 for middle. Other buttons, such as the wheel's 4 and 5, are dropped.
        int button = ev.xbutton.button == 1 ? 0 : ev.xbutton.button == 3 ? 1 : ev.xbutton.button == 2 ? 2 : -1;
        if (button < 0) break;
        // Root coordinates are screen coordinates, so the window's own position plays no part.
        POINT pt{static_cast<int16_t>(ev.xbutton.x_root), static_cast<int16_t>(ev.xbutton.y_root)};
        win::detail::InjectMouse(pt, ev.type == ButtonPress ? 1 : 2, button);
        break;
    }
    case MotionNotify: {
        POINT pt{static_cast<int16_t>(ev.xmotion.x_root), static_cast<int16_t>(ev.xmotion.y_root)};
        win::detail::InjectMouse(pt, 0, 0);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        // Index 0 is the key's unshifted symbol; the modifiers arrive as key events of their own.
        UINT vk = VkFromKeysym(XLookupKeysym(&ev.xkey, 0));
        if (vk) win::detail::InjectKey(vk, ev.type == KeyPress);
        break;
    }
    case FocusIn:
        // A disabled window is not activated even if the window manager gives it focus.
        if (WinWindow* w = win::detail::W(hwnd); w && !(w->style & WS_DISABLED)) win::detail::Activate(hwnd, WA_ACTIVE);
        break;
    case ConfigureNotify: {
        XWin& xw = x.wins[hwnd];
        WinWindow* w = win::detail::W(hwnd);
        if (!w) break;
        int width = ev.xconfigure.width, height = ev.xconfigure.height;
        if (width != xw.w || height != xw.h) {
            // Stored before SetWindowPos, so that if the change comes back through
            // DisplayWindowChanged the size already matches and no resize is sent to X again.
            xw.w = width;
            xw.h = height;
            SetWindowPos(hwnd, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    }
    case ClientMessage:
        // The window manager's close button becomes a posted system command, so the window itself
        // decides whether to close.
        if (static_cast<Atom>(ev.xclient.data.l[0]) == x.wmDelete) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

}  // namespace

namespace win::detail {

// True when at least one window is mapped, which is more than being connected.
bool DisplayActive() {
    XState& x = X();
    if (!x.dpy) return false;
    for (auto& [h, xw] : x.wins)
        if (xw.mapped) return true;
    return false;
}

// Brings the X window in line with the top-level window: creates it if needed, then updates title,
// place, size and visibility. Repeated calls are cheap, as each part is compared with what was
// last sent.
void DisplayWindowChanged(HWND top) {
    if (!Open()) return;
    XState& x = X();
    WinWindow* w = W(top);
    // The desktop is the screen itself, never a window of its own: a DC of it
    // (GetDC(0), as controls take to measure text) must not map one.
    if (!w || (w->style & WS_CHILD) || top == GetDesktopWindow()) return;
    bool visible = (w->style & WS_VISIBLE) != 0;
    auto it = x.wins.find(top);
    if (it == x.wins.end()) {
        // A window never shown gets no X window until it first becomes visible.
        if (!visible) return;
        XWin xw;
        xw.x = w->rect.l;
        xw.y = w->rect.t;
        // X rejects a window of zero width or height, so an empty rectangle becomes one pixel.
        xw.w = std::max(1, w->rect.r - w->rect.l);
        xw.h = std::max(1, w->rect.b - w->rect.t);
        XSetWindowAttributes attrs{};
        // A popup without a caption bypasses the window manager, so it gets no frame and stays
        // where it was put.
        attrs.override_redirect = (w->style & WS_POPUP) && !(w->style & WS_CAPTION) ? True : False;
        attrs.background_pixel = WhitePixel(x.dpy, DefaultScreen(x.dpy));
        xw.xid = XCreateWindow(x.dpy, DefaultRootWindow(x.dpy), xw.x, xw.y, static_cast<unsigned>(xw.w),
                               static_cast<unsigned>(xw.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attrs);
        XSelectInput(x.dpy, xw.xid,
                     ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         PointerMotionMask | StructureNotifyMask | FocusChangeMask);
        // Without this protocol a window manager typically closes by cutting the client's
        // connection; with it, a ClientMessage comes to Handle.
        XSetWMProtocols(x.dpy, xw.xid, &x.wmDelete, 1);
        XSizeHints hints{};
        // Asks the window manager to keep the position given instead of placing the window itself.
        hints.flags = PPosition | USPosition;
        hints.x = xw.x;
        hints.y = xw.y;
        XSetWMNormalHints(x.dpy, xw.xid, &hints);
        if (x.shown) XDefineCursor(x.dpy, xw.xid, x.shown);
        it = x.wins.emplace(top, xw).first;
        x.back[xw.xid] = top;
    }
    XWin& xw = it->second;
    if (xw.title != w->text) {
        xw.title = w->text;
        XStoreName(x.dpy, xw.xid, xw.title.c_str());
    }
    int nx = w->rect.l, ny = w->rect.t, nw = std::max(1, w->rect.r - w->rect.l),
        nh = std::max(1, w->rect.b - w->rect.t);
    if (nx != xw.x || ny != xw.y || nw != xw.w || nh != xw.h) {
        xw.x = nx;
        xw.y = ny;
        xw.w = nw;
        xw.h = nh;
        XMoveResizeWindow(x.dpy, xw.xid, nx, ny, static_cast<unsigned>(nw), static_cast<unsigned>(nh));
    }
    if (visible && !xw.mapped) {
        XMapRaised(x.dpy, xw.xid);
        xw.mapped = true;
    } else if (!visible && xw.mapped) {
        XUnmapWindow(x.dpy, xw.xid);
        xw.mapped = false;
    }
    // Pixels are not sent here; the next DisplayFlush does that, so several changes cost one
    // transfer.
    xw.dirty = true;
}

void DisplayWindowDestroyed(HWND top) {
    XState& x = X();
    if (!x.dpy) return;
    auto it = x.wins.find(top);
    if (it == x.wins.end()) return;
    // Erased first, while the id is still at hand; events already queued for this window then find
    // no entry and are ignored.
    x.back.erase(it->second.xid);
    XDestroyWindow(x.dpy, it->second.xid);
    x.wins.erase(it);
    XFlush(x.dpy);
}

// The X server stacks the mapped windows as the desktop orders its
// children (an owned window above its owner, the active window above the
// others), so what is seen on top is also what the mouse hits.
void Restack(XState& x) {
    std::vector<::Window> order;
    if (WinWindow* desk = detail::W(GetDesktopWindow()))
        for (HWND h : desk->children) {
            auto it = x.wins.find(h);
            if (it != x.wins.end() && it->second.mapped) order.push_back(it->second.xid);
        }
    // An unchanged order sends nothing, since DisplayFlush calls this each time.
    if (order == x.stacked) return;
    x.stacked = order;
    // Raised from the bottom up, so the desktop's first child ends on top: for A, B, C the calls
    // are C, B, A.
    for (auto it = order.rbegin(); it != order.rend(); ++it) XRaiseWindow(x.dpy, *it);
}

// Sends what has piled up: first the stacking, then the pixels of windows both dirty and mapped.
// An unmapped window stays dirty and is drawn once it is shown.
void DisplayFlush() {
    XState& x = X();
    if (!x.dpy) return;
    Restack(x);
    for (auto& [h, xw] : x.wins)
        if (xw.dirty && xw.mapped) {
            Put(h, xw);
            xw.dirty = false;
        }
    XFlush(x.dpy);
}

void DisplaySetCursor(HCURSOR cursor) {
    if (!Open()) return;
    XState& x = X();
    // A null handle, or one that is not an icon object, ends in the default cursor.
    IconObj* icon = cursor ? GdiGet<IconObj>(cursor, GdiKind::Icon) : nullptr;
    if (!icon) {
        x.shown = 0;
        x.shownName.clear();
        DefineCursor();
        return;
    }
    std::string name;
    Cursor c = 0;
    // A stock cursor uses X's font shape, made once and kept by name. One missing from the table
    // leaves c at 0 and is built from its image below.
    if (icon->stock)
        for (const FontShape& f : kFontShapes)
            if (icon->name == f.stock) {
                name = f.name;
                auto it = x.shapes.find(name);
                c = it != x.shapes.end() ? it->second : (x.shapes[name] = XCreateFontCursor(x.dpy, f.shape));
            }
    if (!c) {
        auto it = x.images.find(cursor);
        // Handle and object must both match. The name is put together just as ImageCursor does, so
        // DisplayCursor reports the same text either way.
        if (it != x.images.end() && it->second.first == icon) {
            c = it->second.second;
            name = "image " + std::to_string(icon->image.width) + "x" + std::to_string(icon->image.height) + " hot " +
                   std::to_string(icon->hotX) + "," + std::to_string(icon->hotY);
        } else {
            // Windows may still show the old cursor; the server keeps a freed one until nothing
            // uses it.
            if (it != x.images.end()) XFreeCursor(x.dpy, it->second.second);
            c = ImageCursor(*icon, &name);
            x.images[cursor] = {icon, c};
        }
    }
    x.shown = c;
    x.shownName = name;
    DefineCursor();
}

void DisplayWarpPointer(POINT screen) {
    if (!Open()) return;
    XState& x = X();
    // With the root as destination, the coordinates are taken as screen positions.
    XWarpPointer(x.dpy, 0, DefaultRootWindow(x.dpy), 0, 0, 0, 0, screen.x, screen.y);
    XFlush(x.dpy);
}

// Handles the events that have arrived and tells whether there were any. With wait set it first
// sleeps up to timeoutMs for one.
bool DisplayPoll(bool wait, int timeoutMs) {
    XState& x = X();
    if (!x.dpy) return false;
    // Events may already sit in Xlib's own queue, where poll on the socket would not see them, so
    // XPending is asked first.
    if (wait && !XPending(x.dpy)) {
        // Shows finished drawing before sleeping; otherwise it would stay unseen until the next
        // event.
        DisplayFlush();
        pollfd fd{ConnectionNumber(x.dpy), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
    }
    bool any = false;
    while (XPending(x.dpy)) {
        XEvent ev;
        XNextEvent(x.dpy, &ev);
        Handle(ev);
        any = true;
    }
    return any;
}

// Claims the clipboard and keeps the text, because X hands it over later, request by request, in
// AnswerSelectionRequest.
void DisplayOwnClipboardText(const std::string& text) {
    XState& x = X();
    if (!x.dpy) return;
    x.clipText = text;
    XSetSelectionOwner(x.dpy, x.clipboard, x.clipWin, CurrentTime);
    // The server may not grant the claim, so ownership is read back instead of assumed.
    x.ownsClipboard = XGetSelectionOwner(x.dpy, x.clipboard) == x.clipWin;
    XFlush(x.dpy);
}

bool DisplayClipboardOwnedElsewhere() {
    XState& x = X();
    if (!x.dpy) return false;
    ::Window owner = XGetSelectionOwner(x.dpy, x.clipboard);
    // None means nobody owns the clipboard, which does not count as elsewhere.
    return owner != None && owner != x.clipWin;
}

// Asks the other owner for its text as UTF-8 and waits for it. Returns false, leaving *text alone,
// if we or nobody own the clipboard, or on refusal, timeout or a wrong format.
bool DisplayReadClipboardText(std::string* text) {
    XState& x = X();
    if (!DisplayClipboardOwnedElsewhere()) return false;
    // Removes any earlier answer, so old text cannot be taken for the new one.
    XDeleteProperty(x.dpy, x.clipWin, x.property);
    XConvertSelection(x.dpy, x.clipboard, x.utf8, x.property, x.clipWin, CurrentTime);
    XFlush(x.dpy);
    // Wait for the owner's answer; other events meanwhile go their way.
    for (int waited = 0; waited < 2000;) {
        XEvent ev;
        // Takes just this window's SelectionNotify out of the queue; other events stay there for
        // DisplayPoll.
        if (XCheckTypedWindowEvent(x.dpy, x.clipWin, SelectionNotify, &ev)) {
            if (ev.xselection.property == None) return false;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so up to 64 MiB is read. True deletes the property
            // once it has been read to the end.
            if (XGetWindowProperty(x.dpy, x.clipWin, x.property, 0, 0x1000000, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) != Success)
                return false;
            bool ok = format == 8 && data;
            if (ok) text->assign(reinterpret_cast<const char*>(data), count);
            // Xlib allocated the data, so it is freed even when the format was wrong.
            if (data) XFree(data);
            return ok;
        }
        pollfd fd{ConnectionNumber(x.dpy), POLLIN, 0};
        poll(&fd, 1, 20);
        // Each round counts as 20 ms even if poll woke sooner, so there are at most 100 rounds and
        // about two seconds of waiting.
        waited += 20;
    }
    return false;
}

}  // namespace win::detail

namespace win {

// Switches the display on or off while the program runs. Off closes the connection, and mode 0
// keeps Open from connecting again.
void UseDisplay(bool on) {
    XState& x = X();
    x.mode = on ? 1 : 0;
    if (!on) {
        Close();
        return;
    }
    // An explicit request deserves a new attempt even if an earlier one failed.
    x.tried = false;
    if (!Open()) return;
    // Windows already shown appear now.
    std::vector<HWND> tops;
    // A copy of the list, so the loop does not depend on the desktop's children staying unchanged.
    if (WinWindow* desk = detail::W(GetDesktopWindow())) tops = desk->children;
    for (HWND h : tops) detail::DisplayWindowChanged(h);
    detail::DisplayFlush();
}

// Tells whether a connection is open, without trying to open one and whether or not a window is
// mapped.
bool DisplayConnected() { return X().dpy != nullptr; }

std::string DisplayCursor() { return X().dpy ? X().shownName : std::string(); }

}  // namespace win
