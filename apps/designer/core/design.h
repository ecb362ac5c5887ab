// Form and report design: the design documents (a Form or Report of a
// project, opened by the project view) and their frames, whose whole client
// area is the form window the visual-object engine makes in design mode; the
// commands around it (clipboard, alignment, sections, undo checkpoints,
// builders, sorting and grouping) and the design events the engine raises.
#pragma once

#include <cstdint>
#include <string>

#include "kv/events.h"
#include "kv/ryx_engine.h"
#include "kvprs/prs.h"

namespace kvdesign {

class CProjectDoc;
class CFrmDesign;

// Undo kinds of design changes (the project document offers them).
inline constexpr int16_t kUndoDragDrop = 0, kUndoMove = 2, kUndoResize = 3, kUndoLayout = 4;
// The design frame's own: record the undo kind in wParam (a palette drop).
inline constexpr UINT kMsgCommitStep = WM_USER + 103;
inline constexpr UINT kCmdPrintSetup = 57606;
// Section codes of the engine (header and footer pairs).
inline constexpr int16_t kSectionHeader = 1, kSectionFooter = 1000, kSectionPageHeader = 2, kSectionPageFooter = 999;
// Load flag of PRSLOADFORM for a design window.
inline constexpr uint32_t kLoadDesign = 1;

class CFrmDoc : public KVDocument {
    DECLARE_DYNCREATE(CFrmDoc)
public:
    CFrmDoc();
    // Design documents are only opened (for the project's pending object).
    bool OnNewDocument() override { return false; }
    bool OnOpenDocument(const char* path) override;
    void SetPathName(const std::string& path, bool addToMRU = true) override;
    void OnCloseDocument() override;
    CFrmDesign* Frame() const;

    CProjectDoc* m_pProject = nullptr;
    PrsObPtr m_object = nullptr;
    PrsObPtr m_folder = nullptr;

protected:
    void OnFileSave();
    void OnFileSaveAs();
    void OnRun();
    void OnUpdateRun(CCmdUI* ui);
    void OnUpdateFolderCommand(CCmdUI* ui);
    void OnObjectProperties();
    void OnAppProperties();
    void OnFolderProperties();
    void OnPrintSetup();
};

class CRptDoc : public CFrmDoc {
    DECLARE_DYNCREATE(CRptDoc)
};

class CFrmDesign : public CViewlessFrame {
    DECLARE_DYNCREATE(CFrmDesign)
public:
    CFrmDesign();
    // The first activation loads the form into this frame's window.
    void OnFirstActivate() override;
    CFrmDoc* Doc() const { return static_cast<CFrmDoc*>(m_pDocument); }
    // The prefix of the header and footer sections' names: "Form" or "Report".
    virtual const char* SectionPrefix() const { return "Form"; }
    // A design-window message to the engine, which answers for this frame.
    LRESULT Engine(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessage(m_hWnd, msg, wParam, lParam);
    }
    int32_t SelectedCount() { return static_cast<int32_t>(Engine(kRyxDwmSelectedCount)); }
    // Cut (8801), copy (8802) or delete (8805) of the selected controls.
    void EditControls(uint16_t command);
    void SendLayoutCommand(UINT msg);
    void OnCommitStep(int16_t kind);
    void OnPaste();
    // The header and footer pair of `first` (1 or 2) and `second`.
    void ToggleSections(int16_t first, int16_t second);

protected:
    void OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnUndo();
    void OnUpdateUndo(CCmdUI* ui);
    void OnUpdateSelection(CCmdUI* ui);
    void OnUpdatePaste(CCmdUI* ui);
    void OnLayoutCommand(UINT id);
    void OnUpdateLayout(CCmdUI* ui);
    void OnUpdateSections(CCmdUI* ui);
    void OnBuilder();
    void OnSorting();
    void OnHelpSearch();
    bool m_settingText = false;
};

class CRptDesign : public CFrmDesign {
    DECLARE_DYNCREATE(CRptDesign)
public:
    CRptDesign();
    const char* SectionPrefix() const override { return "Report"; }

protected:
    // Reports have no tab order.
    void OnTabOrder() {}
};

// The design events (7200 to 7208) of the forms and reports in design and,
// with the project view as user object, of the project (7205, passed on to
// the project view's part). Installed for the project's root as the
// designer's event handler when the program starts.
int32_t DesignerEventProc(int16_t event, void* user, int32_t userValue, KVGENEVENT* record);

}  // namespace kvdesign
