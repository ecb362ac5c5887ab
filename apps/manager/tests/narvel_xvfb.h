// The manager's programs under xvfb-run run one narvel each, shut down as
// File Exit would with the display settled afterwards.
#pragma once

#include "kvtest/xvfb.h"
#include "narvel_app.h"

namespace narvel::test {

// What `run` answers for a narvel made for it.
template <typename Run>
int RunNarvel(Run&& run) {
    CNarvelApp app;
    const int result = run(app);
    app.ExitInstance();
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
    kvtest::Settle();
    return result;
}

}  // namespace narvel::test
