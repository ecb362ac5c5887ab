// CTraceWindow, the debug window of one application: a frame window that shows
// the application's trace lines from its line store (fixed 100-byte records,
// so any number of lines scrolls without being held in memory), with commands
// to clear the trace, load and save trace files, dump the application's objects
// and show memory usage.
#pragma once

#include <cstdint>
#include <string>

#include "app_parts.h"
#include "kvcommon/textbuf.h"
#include "kvlib/trace.h"
#include "trace_store.h"
#include "win/windef.h"

class CRtApplication;

// Menu "DebugMenu" command ids.
inline constexpr UINT kCmdTraceSaveAs = 104;
inline constexpr UINT kCmdTraceExit = 105;
inline constexpr UINT kCmdTraceClearAll = 109;
inline constexpr UINT kCmdTraceStartLog = 111;
inline constexpr UINT kCmdTraceStopLog = 112;
inline constexpr UINT kCmdTraceDumpMemory = 113;
inline constexpr UINT kCmdTraceDumpOnError = 114;
inline constexpr UINT kCmdTraceOpen = 117;
inline constexpr UINT kCmdTraceSave = 118;
inline constexpr UINT kCmdTraceNew = 120;
inline constexpr UINT kCmdTraceMemoryUsage = 121;
inline constexpr UINT kCmdTraceHelp = 65535;
inline constexpr WORD kTraceIconId = 101;

inline constexpr const char kTraceTitleSuffix[] = " - Orvanta Debug Window";
inline constexpr size_t kTraceTitleModuleMax = 16;
inline constexpr const char kTraceErrorCaption[] = "Trace Error";
inline constexpr const char kTraceCreateStoreFailed[] = "File create failed";
inline constexpr const char kTraceReadFailed[] = "Read from file failed";
inline constexpr const char kTraceOpenFailed[] = "Open eile failed";
inline constexpr const char kTraceCreateFileFailed[] = "Create file failed";
inline constexpr int16_t kTraceErrRead = -1000;
inline constexpr int16_t kTraceErrOpen = -1002;
inline constexpr int16_t kTraceErrCreate = -1003;
inline constexpr int32_t kTraceMaxRecords = 32000;
inline constexpr int16_t kTraceColumns = 102;     // characters a line can show
inline constexpr size_t kTraceShownMax = 120;     // characters taken from a record
inline constexpr COLORREF kTraceBlue = 0xFF0000;  // RGB(0, 0, 255)
inline constexpr COLORREF kTraceRed = 0x0000FF;   // RGB(255, 0, 0)
inline constexpr COLORREF kTraceGrey = 0x808080;  // RGB(128, 128, 128)

class CTraceWindow : public RtAppPart {
public:
    // Creates the line store; failure shows "File create failed".
    explicit CTraceWindow(CRtApplication& app);
    ~CTraceWindow() override;

    // Creates and shows the frame window titled "<module> - Orvanta Debug
    // Window" on the right half of the screen. The window handle, or 0 when it
    // exists already or cannot be made.
    HWND Create(const char* moduleName);
    // Makes record `index` visible after it was written.
    void ShowLine(int32_t index);
    // Loads a trace file into the store. 1, or -1002 / -1000.
    int16_t Open(const char* path);
    // Writes the store to a trace file. 0, or -1003 / -1000.
    int16_t SaveAs(const char* path);
    // The menu commands by id.
    void OnCommand(UINT id);

    HWND Frame() const { return frame_; }
    TraceStore& Store() { return store_; }
    // Whether "Dump On Error" shows its check mark.
    bool DumpOnErrorChecked() const;

    // Trace state shared with the trace writer.
    int32_t startTime = 0;
    int32_t lineNumber = 0;
    int32_t recordCount = 0;
    int16_t dumpOnError = 0;
    int16_t dumping = 0;

    // Scroll state.
    int32_t firstLine = 0;
    int32_t verticalMax = 0;
    double verticalScale = 1.0;
    int16_t horizontalPos = 0;
    int16_t horizontalMax = 0;
    int16_t charWidth = 1;
    int16_t lineHeight = 1;
    int16_t clientWidth = 0;
    int16_t clientHeight = 0;
    TextBuf fileName;

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnSize(int16_t width, int16_t height);
    void OnPaint();
    void OnVScroll(WPARAM code, int16_t thumb);
    void OnHScroll(WPARAM code, int16_t thumb);
    void OnDestroy();
    void ClearAll();
    void DumpMemory();
    void MemoryUsage();
    void ToggleDumpOnError();
    void Recompute();
    void UpdateVerticalBar(bool redraw = true);
    int32_t WholeLines() const;
    void Error(const char* text) const;

    CRtApplication& app_;
    HWND frame_ = 0;
    HMENU menu_ = 0;
    bool storeOk_ = false;
    bool checked_ = false;  // the check mark, where the menu cannot keep one
    TraceStore store_;
};

// The application's debug window, null while it has none.
CTraceWindow* AppTraceWindow(CRtApplication& app);
