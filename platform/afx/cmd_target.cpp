// Run-time classes, command targets and their handler tables, and the
// update objects of menu items.
#include "afx/afx_core.h"

// Gives objects a run-time class that can be followed along its bases, and routes commands by id
// to the handlers in a target's tables. CCmdUI::DoUpdate sends itself through OnCmdMsg to
// DispatchOwn, so that an update handler can set the item's state, and then probes for a command
// handler if none did.
const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

bool CCmdTarget::DispatchOwn(UINT id, int code, CCmdUI* ui, bool probe) {
    if (code == CN_UPDATE_COMMAND_UI) {
        auto it = m_updates.find(id);
        if (it == m_updates.end()) return false;
        if (probe) return true;
        if (!ui) return false;
        // The item counts as handled unless the update handler sets this flag again.
        ui->m_bContinueRouting = false;
        it->second(ui);
        return !ui->m_bContinueRouting;
    }
    auto it = m_commands.find(id);
    if (it == m_commands.end()) return false;
    if (probe) return true;
    // The handler may destroy this target; copy it first.
    CommandHandler fn = it->second;
    fn(id);
    return true;
}

bool CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) { return DispatchOwn(id, code, ui, probe); }

void CCmdUI::Enable(bool on) {
    m_bEnableChanged = true;
    if (m_hMenu) EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check) {
    if (m_hMenu) CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
    if (!m_hMenu || !text) return;
    UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
    if (state == kMenuStateError) return;
    // ModifyMenu replaces the item's flags along with its text, so the grey and check states read
    // above are passed back in.
    ModifyMenu(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID,
               text);
}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler) {
    if (!target) return false;
    m_bEnableChanged = false;
    bool handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    // The probe only asks whether a handler exists and does not run it.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, true));
    return handled;
}
