// narvel: the database manager. It shows its windows on the X display and
// has no command line.
#include <cstdio>
#include <cstdlib>

#include "narvel_app.h"
#include "win/user.h"

int main() {
    // Before anything that touches a file: without a display there is
    // nothing to show.
    const char* display = std::getenv("DISPLAY");
    if (display && *display) win::UseDisplay(true);
    if (!display || !*display || !win::DisplayConnected()) {
        std::fputs(
            "narvel: no X display (DISPLAY is not set or cannot be opened); run it on an X display or under "
            "xvfb-run\n",
            stderr);
        return 1;
    }
    narvel::CNarvelApp app;
    return app.RunProgram();
}
