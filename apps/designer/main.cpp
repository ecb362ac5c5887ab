// kvdesign: the application designer. It shows its windows on the X
// display; the command line names project files and switches.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "designer.h"
#include "win/user.h"

int main(int argc, char** argv) {
    // Before anything that touches a file: without a display there is
    // nothing to show.
    const char* display = std::getenv("DISPLAY");
    if (display && *display) win::UseDisplay(true);
    if (!display || !*display || !win::DisplayConnected()) {
        std::fputs(
            "kvdesign: no X display (DISPLAY is not set or cannot be opened); run it on an X display or under "
            "xvfb-run\n",
            stderr);
        return 1;
    }
    kvdesign::CDesignerApp app;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    app.m_lpCmdLine = line;
    return app.RunProgram();
}
