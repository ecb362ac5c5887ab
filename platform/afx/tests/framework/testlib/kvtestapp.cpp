// A library with an application object of its own, for the framework tests:
// its InitInstance and ExitInstance count themselves in the environment (a
// refused library is gone before the test can ask it), KVTESTAPP_REFUSE makes
// InitInstance refuse.
#include <cstdlib>
#include <string>

#include "afx/afx.h"
#include "kv/export.h"

namespace {

void Count(const char* name) {
    const char* now = std::getenv(name);
    setenv(name, std::to_string((now ? std::atoi(now) : 0) + 1).c_str(), 1);
}

class CTestLibApp : public CWinApp {
public:
    CTestLibApp() : CWinApp("kvtestapp.dll") {}
    bool InitInstance() override {
        Count("KVTESTAPP_INITS");
        if (std::getenv("KVTESTAPP_REFUSE")) return false;
        SetDialogBkColor();
        return true;
    }
    int ExitInstance() override {
        Count("KVTESTAPP_EXITS");
        return CWinApp::ExitInstance();
    }
};

CTestLibApp theApp;

}  // namespace

KV_EXPORT int KVTESTAPPISLIBRARY() { return theApp.m_bIsLibrary ? 1 : 0; }
KV_EXPORT HINSTANCE KVTESTAPPINSTANCE() { return theApp.m_hInstance; }
