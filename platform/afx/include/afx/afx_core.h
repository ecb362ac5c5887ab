// The root of the framework's objects: run-time class information with
// dynamic creation, and command targets with their tables of command and
// update handlers, which the routing by command id walks.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "afx/afx_ids.h"
#include "win/menus.h"

class CObject;
class CWnd;

struct AFX_API CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

#define DECLARE_DYNAMIC(cls)               \
public:                                    \
    static const CRuntimeClass class##cls; \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }
#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static CObject* CreateObject() { return new cls; }
#define IMPLEMENT_DYNAMIC(cls, base) \
    const CRuntimeClass cls::class##cls { #cls, &base::class##base, nullptr };
#define IMPLEMENT_DYNCREATE(cls, base) \
    const CRuntimeClass cls::class##cls { #cls, &base::class##base, &cls::CreateObject };
#define RUNTIME_CLASS(cls) (&cls::class##cls)

class AFX_API CObject {
public:
    static const CRuntimeClass classCObject;
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// What an update handler sets on a menu item, a tool bar button, a status
// bar pane or a dialog bar control.
class AFX_API CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;         // the menu position or the bar's item index
    HMENU m_hMenu = 0;         // the pop-up being initialised, or 0
    CWnd* m_pOther = nullptr;  // the bar or control, or null
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;

    virtual ~CCmdUI() = default;
    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1);  // 0 off, 1 on, 2 indeterminate
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = true; }
    // Routes the update to `target`; with no update handler anywhere, an item
    // without a command handler is greyed when `disableIfNoHandler`.
    bool DoUpdate(class CCmdTarget* target, bool disableIfNoHandler);
};

// A command target keeps its handlers in tables filled by its constructor;
// the tables are ordered by id, so that walking them is stable.
class AFX_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    using CommandHandler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* ui)>;

    // Answers a command (CN_COMMAND) or an update (CN_UPDATE_COMMAND_UI, with
    // `ui`). With `probe` only whether a handler exists is answered. True
    // when this target (or one it routes to) handled it.
    virtual bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false);

    // Handler tables ("message maps"), typed on the target's class.
    template <class T>
    void MapCommand(UINT id, void (T::*fn)()) {
        T* self = static_cast<T*>(this);
        m_commands[id] = [self, fn](UINT) { (self->*fn)(); };
    }
    template <class T>
    void MapCommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
        T* self = static_cast<T*>(this);
        for (UINT id = first; id <= last && id >= first; ++id) m_commands[id] = [self, fn](UINT i) { (self->*fn)(i); };
    }
    template <class T>
    void MapUpdate(UINT id, void (T::*fn)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        m_updates[id] = [self, fn](CCmdUI* ui) { (self->*fn)(ui); };
    }
    template <class T>
    void MapUpdateRange(UINT first, UINT last, void (T::*fn)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        for (UINT id = first; id <= last && id >= first; ++id)
            m_updates[id] = [self, fn](CCmdUI* ui) { (self->*fn)(ui); };
    }
    void MapCommand(UINT id, CommandHandler fn) { m_commands[id] = std::move(fn); }
    void MapUpdate(UINT id, UpdateHandler fn) { m_updates[id] = std::move(fn); }
    void RemoveCommand(UINT id) {
        m_commands.erase(id);
        m_updates.erase(id);
    }

protected:
    // This target's own tables only.
    bool DispatchOwn(UINT id, int code, CCmdUI* ui, bool probe);

private:
    std::map<UINT, CommandHandler> m_commands;
    std::map<UINT, UpdateHandler> m_updates;
};
