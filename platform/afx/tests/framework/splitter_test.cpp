// The static splitter of two rows: its panes, the row that starts at no
// size, the bar dragged with the mouse, the active pane, and its picture.
#include "framework_fixture.h"
#include "kvtest/golden.h"

using namespace afxtest;

namespace {

// A view that fills itself with its colour.
class ColourView : public CView {
    DECLARE_DYNCREATE(ColourView)
public:
    COLORREF colour = RGB(255, 255, 255);
    void OnDraw(CDC* dc) override {
        RECT rc;
        GetClientRect(&rc);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc->m_hDC, &rc, brush);
        DeleteObject(brush);
    }
};
IMPLEMENT_DYNCREATE(ColourView, CView)

class SplitFrame : public CFrameWnd {
public:
    CSplitterWnd splitter;
    int firstRow = 0;

protected:
    bool OnCreateClient(CREATESTRUCT*, CCreateContext* ctx) override {
        return splitter.CreateStatic(this, 2, 1) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(ColourView), SIZE{0, static_cast<int16_t>(firstRow)}, ctx) &&
               splitter.CreateView(1, 0, RUNTIME_CLASS(ColourView), SIZE{0, 0}, ctx);
    }
};

class SplitterTest : public FrameworkTest {
protected:
    SplitFrame* Make(int firstRow) {
        auto* frame = new SplitFrame;
        frame->firstRow = firstRow;
        RECT rc{0, 0, 300, 240};
        EXPECT_TRUE(frame->Create(nullptr, "Split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rc));
        win::test::PumpUntilIdle();
        return frame;
    }
    static RECT Within(CWnd* pane, CWnd* parent) {
        RECT r;
        pane->GetWindowRect(&r);
        MapWindowPoints(0, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static void Send(CWnd* w, UINT msg, int x, int y) {
        SendMessage(w->m_hWnd, msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELONG(x, y));
    }
};

TEST_F(SplitterTest, PanesRowsAndTheDraggedBar) {
    SplitFrame* frame = Make(0);
    CSplitterWnd& s = frame->splitter;
    EXPECT_EQ(s.GetRowCount(), 2);
    EXPECT_EQ(s.GetColumnCount(), 1);
    EXPECT_EQ(s.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    CWnd* top = s.GetPane(0, 0);
    CWnd* bottom = s.GetPane(1, 0);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(s.GetPane(2, 0), nullptr);
    EXPECT_EQ(top->GetDlgCtrlID(), s.IdFromRowCol(0, 0));
    EXPECT_EQ(bottom->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 16);
    // The splitter fills the frame's client area; the first row has no
    // size, the second takes what the bar leaves.
    RECT client, area;
    frame->GetClientRect(&client);
    s.GetClientRect(&area);
    EXPECT_EQ(area.right, client.right);
    EXPECT_EQ(area.bottom, client.bottom);
    RECT t = Within(top, &s), b = Within(bottom, &s);
    EXPECT_EQ(t.bottom - t.top, 0);
    EXPECT_EQ(b.top, CSplitterWnd::kBarSize);
    EXPECT_EQ(b.bottom, area.bottom);
    EXPECT_EQ(b.right, area.right);
    EXPECT_EQ(s.HitTest(POINT{10, 2}), 1);
    EXPECT_EQ(s.HitTest(POINT{10, 20}), 0);

    // Dragging the bar down gives the first row its height.
    Send(&s, WM_LBUTTONDOWN, 10, 2);
    Send(&s, WM_MOUSEMOVE, 10, 52);
    Send(&s, WM_LBUTTONUP, 10, 82);
    win::test::PumpUntilIdle();
    int current = 0, minimum = -1;
    s.GetRowInfo(0, &current, &minimum);
    EXPECT_EQ(current, 80);
    EXPECT_EQ(minimum, 0);
    t = Within(top, &s);
    b = Within(bottom, &s);
    EXPECT_EQ(t.bottom - t.top, 80);
    EXPECT_EQ(b.top, 80 + CSplitterWnd::kBarSize);
    // Past the end the first row takes all but the bar; the capture ended.
    Send(&s, WM_MOUSEMOVE, 10, 150);
    EXPECT_EQ(Within(top, &s).bottom, 80);
    Send(&s, WM_LBUTTONDOWN, 10, 82);
    Send(&s, WM_LBUTTONUP, 10, 5000);
    s.GetRowInfo(0, &current, nullptr);
    EXPECT_EQ(current, area.bottom - CSplitterWnd::kBarSize);
    EXPECT_EQ(Within(bottom, &s).bottom - Within(bottom, &s).top, 0);
    // A row below its minimum shows nothing.
    s.SetRowInfo(0, 20, 30);
    s.RecalcLayout();
    s.GetRowInfo(0, &current, nullptr);
    EXPECT_EQ(current, 0);
}

TEST_F(SplitterTest, TheActivePaneIsTheFramesActiveView) {
    SplitFrame* frame = Make(60);
    CSplitterWnd& s = frame->splitter;
    int row = -1, column = -1;
    s.SetActivePane(1, 0);
    EXPECT_EQ(s.GetActivePane(&row, &column), s.GetPane(1, 0));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(frame->GetActiveView(), s.GetPane(1, 0));
    // A click in the other pane makes it the active one.
    CWnd* top = s.GetPane(0, 0);
    SendMessage(top->m_hWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd),
                MAKELONG(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(s.GetActivePane(&row, nullptr), top);
    EXPECT_EQ(row, 0);
    frame->SetActiveView(nullptr, false);
    EXPECT_EQ(s.GetActivePane(), nullptr);
}

TEST_F(SplitterTest, LooksLikeTwoPanesWithARaisedBar) {
    SplitFrame* frame = Make(70);
    static_cast<ColourView*>(frame->splitter.GetPane(0, 0))->colour = RGB(255, 255, 224);
    static_cast<ColourView*>(frame->splitter.GetPane(1, 0))->colour = RGB(224, 240, 255);
    frame->splitter.GetPane(0, 0)->Invalidate();
    frame->splitter.GetPane(1, 0)->Invalidate();
    win::test::PumpUntilIdle();
    win::Surface picture = win::CaptureWindow(frame->splitter.m_hWnd);
    EXPECT_TRUE(kvtest::MatchesGolden(picture, std::string(KV_AFX_GOLDEN) + "/splitter_two_rows.png"));
}

}  // namespace
