// The editors the grid lays over its current cell: the two edits and the
// three owner-drawn buttons, each bound to one of the grid's children.
#pragma once

#include <cstdint>
#include <string>

#include "afx/afx_wnd.h"
#include "win/controls.h"

namespace kvgrid {

class CGridWindow;

// Sent by the grid to an editor child: the character that opened it and the
// cell's text.
inline constexpr UINT kGridEditorBegin = 2024;

class CCellEdit : public CWnd {
public:
    explicit CCellEdit(CGridWindow* grid) : m_grid(grid) {}
    virtual std::string GetValue() = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void Begin(UINT ch, const char* text) = 0;
    // The formatted edit's own handling in front of the edit keys; true when
    // the message was handled, with its result.
    virtual bool FormattedMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
    void EndEdit(HWND next);
    void PendIfTyped();
    CGridWindow* m_grid;
};

// The edits 12341 and 12342. Without a display format the text is edited as
// it is and handed back as it is.
class CCellFormatEdit : public CCellEdit {
public:
    using CCellEdit::CCellEdit;
    std::string GetValue() override;

protected:
    void Begin(UINT ch, const char* text) override;
    bool FormattedMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The edit runs the formatting engine: its column has a display format
    // and the value it opened with fits it.
    bool Masked() const;
    bool IsDateTime() const;
    // The present date, time or timestamp in the stored form of the column's type.
    std::string Now() const;
    // Runs the engine on the input at the selection and shows an accepted result.
    bool FeedInput(const std::string& input, uint32_t selection, bool whole);
    uint32_t Selection();
    bool m_plain = false;  // this edit's value does not fit its format
};

class CCellButton : public CWnd {
public:
    explicit CCellButton(CGridWindow* grid) : m_grid(grid) {}
    virtual void DrawItem(const DRAWITEMSTRUCT& di);
    virtual std::string GetValue() = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool m_changed = false;

protected:
    // Answers whether the key was handled.
    bool HandleKeyDown(UINT key, LPARAM lParam);
    void EndEdit(HWND next);
    CGridWindow* m_grid;
};

class CCellPushButton : public CCellButton {
public:
    using CCellButton::CCellButton;
    std::string GetValue() override { return "0"; }
};

// The two-state button (kind word 0) and the check box (kind word 1); the on
// state is the button's highlight state.
class CCellCheckButton : public CCellButton {
public:
    CCellCheckButton(CGridWindow* grid, int kindWord) : CCellButton(grid), m_kindWord(kindWord) {}
    void DrawItem(const DRAWITEMSTRUCT& di) override;
    std::string GetValue() override { return On() ? "1" : "0"; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool On();
    void Toggle();
    int m_kindWord;
    bool m_spaceHeld = false;
    int16_t m_alignment = 0;
};

}  // namespace kvgrid
