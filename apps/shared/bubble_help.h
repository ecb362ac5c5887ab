// The bubble help of both programs: a tip beside the mouse while it rests on
// a tool bar or palette button of the main window, with the button's prompt
// in the status bar. Every message passes it first; it only watches.
#pragma once

#include <string>

#include "afx/afx.h"

// The tip text request to the owner: wParam the command id, lParam a text
// buffer (kBubbleTipBufferSize bytes) whose first byte is 0.
inline constexpr UINT kMsgBubbleTipText = 0x2B10;
inline constexpr int kBubbleTipBufferSize = 256;
inline constexpr UINT kBubbleTimer = 1;
inline constexpr UINT kBubbleDelay = 800, kBubbleFastDelay = 50;
inline constexpr UINT kBubbleIdleText = 57345;
inline constexpr COLORREF kBubbleColour = RGB(255, 255, 128);

class CBubbleHelpWnd : public CWnd {
public:
    // `whileMinimized`: also look for a button while the owner is minimised
    // (the manager does, the designer does not).
    explicit CBubbleHelpWnd(bool whileMinimized = false);
    ~CBubbleHelpWnd() override;
    void RelayEvent(CWnd* main, const MSG* msg);
    // Hides the tip (destroying its window); with `endFast` fast mode ends.
    void Hide(bool endFast);
    static const char* ClassName();

    UINT m_command = 0;
    CWnd* m_owner = nullptr;
    bool m_fast = false;
    bool m_busy = false;

protected:
    void TrackPoint(POINT screen);
    UINT CommandAt(POINT screen) const;
    void ShowAt(POINT screen);
    void OnPaint() override;
    void OnTimer(UINT id) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool m_whileMinimized;
};
