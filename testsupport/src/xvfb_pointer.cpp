// The X pointer's position, in a file of its own because Xlib's macros clash
// with the window system's names.
#include <X11/Xlib.h>

namespace kvtest {

bool PointerPosition(int* x, int* y) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    bool ok = XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
    XCloseDisplay(dpy);
    if (ok) *x = rx, *y = ry;
    return ok;
}

}  // namespace kvtest
