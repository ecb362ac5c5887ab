// The library object of KVUTL30: constructed when the library loads, it
// announces the module to the window system and reads the international
// settings; the trace switches are decided at the first trace request.
#include <cstring>

#include "kvutl/library.h"
#include "kvutl/testing.h"
#include "utl_state.h"
#include "win/kernel.h"

namespace {

constinit UtlIntlProfile g_intl = {};

void Read(const char* key, const char* def, char* buf, int size) {
    GetProfileString("Intl", key, def, buf, size);
    buf[size - 1] = 0;
}

class CUtlApp {
public:
    explicit CUtlApp(const char* name) : name_(name) {
        instance_ = win::RegisterModule(kUtlModuleName);
        InitInstance();
    }
    ~CUtlApp() {
        if (instance_) win::UnregisterModule(instance_);
    }
    CUtlApp(const CUtlApp&) = delete;
    CUtlApp& operator=(const CUtlApp&) = delete;

    // The date, time and number settings come first: every conversion of the
    // library reads them. The library registers no window class.
    bool InitInstance() {
        ReadIntlProfile(&g_intl);
        return true;
    }
    uint16_t instance() const { return instance_; }
    const char* name() const { return name_; }

private:
    const char* name_;
    uint16_t instance_ = 0;
};

CUtlApp& App() {
    static CUtlApp app("KVUTL30.DLL");
    return app;
}

// Constructing the object at load rather than at first use keeps "read once
// per load" true for every caller.
[[maybe_unused]] CUtlApp& g_loaded = App();

}  // namespace

uint16_t UtlInstance() { return App().instance(); }

const UtlIntlProfile& UtlIntlSettings() { return g_intl; }

void ReadIntlProfile(UtlIntlProfile* out) {
    try {
        Read("sShortDate", "MM/DD/YY", out->shortDate, sizeof out->shortDate);
        Read("sTime", ":", out->timeSep, sizeof out->timeSep);
        out->clock24 = static_cast<int16_t>(GetProfileInt("Intl", "iTime", 0));
        Read("s1159", "AM", out->am, sizeof out->am);
        Read("s2359", "PM", out->pm, sizeof out->pm);
        Read("sCountry", "United States", out->country, sizeof out->country);
    } catch (...) {
        // The settings keep what was read; a load never fails on them.
    }
}

namespace kvutl::testing {
KV_EXPORT_CPP void ReloadSettings() {
    TrcResetSwitches();
    ReadIntlProfile(&g_intl);
}
}  // namespace kvutl::testing
