// The run-time's object for one calling task: it owns the task's forms, data
// streams, queued host steps, ODBC globals, memory variables, trace window and
// project log, and carries the environment block shared with the callers.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "app_parts.h"
#include "kvcommon/textbuf.h"
#include "kvlib/app.h"
#include "rt_form_base.h"
#include "rt_object.h"

// Run-time flags of an application.
inline constexpr uint32_t kRtFlagLogStatements = 0x1;
inline constexpr uint32_t kRtFlagLogOpen = 0x4;
inline constexpr uint32_t kRtFlagModeSet = 0x10;
inline constexpr uint32_t kRtFlagShortCounts = 0x80;
inline constexpr uint32_t kRtFlagKnownClassesOnly = 0x100;
inline constexpr uint32_t kRtFlagBuildBindExec = 0x400;

inline constexpr int kTaskModuleNameSize = 10;
inline constexpr int16_t kMaxTraceLevel = 100;

class CRtApplication : public CRtObject {
public:
    CRtApplication();
    ~CRtApplication() override;

    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;

    int16_t CheckTask() const;
    int16_t SetMode(const char* projectFile, int16_t mode);
    int16_t GetMode() const { return static_cast<int16_t>(env.Flags & kAppFlagModeMask); }
    CRtObject* FindDataStream(const char* streamName, CRtFormBase* form);
    CRtFormBase* FindForm(const char* formName);
    int16_t MakeUniqueName(std::string* objectName);
    int16_t DeleteDataStream(CRtObject* stream);
    // Destroys every stream, form, ODBC connection and queued step.
    void DeleteObjects(bool destroyPending);
    // Forms: attach (0, -300, -10112, -10113, a name error or the window's
    // error) and detach (0).
    int16_t AttachForm(const char* formName, HWND window, RtHandle* out, int16_t scanAll);
    int16_t DetachForm(CRtFormBase* form);
    // Queued host-control steps: queue (0 or -10114), remove by target.
    int16_t AddHctl(intptr_t target, uint16_t message, int16_t type, int16_t hostSelector);
    int16_t RemoveHctl(intptr_t target);
    void ShowSqlStatement(const char* text);
    void ShowRecordCount(TextBuf* buf, int32_t count);

    bool LogOpen() const { return (runtimeFlags & kRtFlagLogOpen) != 0; }
    // Writes to the project log when it is open.
    void WriteLog(const char* text);
    void CloseLog();

    TextBuf projectFile;
    TextBuf currentObject;
    int16_t interfaceVersion;
    std::ofstream log;
    uint32_t runtimeFlags = 0;
    std::unique_ptr<RtAppPart> dbGlobal;
    uint32_t task = 0;
    int32_t majorState = 0;
    int32_t minorState = 0;
    RtObjList signalLists[kSignalLists];
    CRtFormBase* currentForm = nullptr;
    std::unique_ptr<RtAppPart> builderProcs;
    RtNameMap streams;
    RtNameMap forms;
    RtObjList pendingSteps;
    RtObjList keptSteps;
    int16_t traceLevel = 0;
    std::unique_ptr<RtAppPart> traceWindow;
    AppEnvBlock env{};
    char taskModuleName[kTaskModuleNameSize] = "";
    int32_t refs = 0;
    std::unique_ptr<RtMemVarTable> memVars;
};

// Writes `text` to the application's trace when its trace level is at least `level`.
void RtTrace(CRtApplication& app, int16_t level, const char* text);

// Finds or creates the calling task's application and stores its handle.
// Returns 0, -10110 or -10111.
int16_t AppCreateForTask(RtHandle* out);
