// The action-list interpreter: one object per run of a list, which splits the
// list into actions and carries each out against the application's data
// streams, forms, memory variables and host, in "Abort" or "Continue" mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "action_table.h"
#include "control_services.h"
#include "rt_object.h"

class CRtApplication;

inline constexpr char kKindActionList[] = "AL";

// Action modes.
inline constexpr int16_t kModeAbort = 9;
inline constexpr int16_t kModeContinue = 0;

inline constexpr int16_t kErrNoActionName = -10265;
inline constexpr int16_t kErrUnknownAction = -1;
inline constexpr int16_t kErrExpectingCursor = -12160;
inline constexpr int16_t kErrInvalidCursor = -10211;
inline constexpr int16_t kErrInvalidFormName = -11560;
inline constexpr int16_t kErrSetNoArguments = -12162;
inline constexpr int16_t kErrSetNoTarget = -12163;
inline constexpr int16_t kErrSetNoExpression = -12164;
inline constexpr int16_t kErrExpectingTable = -10260;
inline constexpr int16_t kErrExpectingColumn = -10261;
inline constexpr int16_t kErrNewCodeNoConnection = -1;
inline constexpr int16_t kErrNoHost = -1;

// Host messages the actions send.
inline constexpr uint16_t kHostMsgLoadForm = 3902;
inline constexpr uint16_t kHostMsgResolve = 3913;
inline constexpr uint16_t kHostMsgSetPropertyText = 3907;

// The trace level of the interpreter's lines.
inline constexpr int16_t kActionTraceLevel = 1;

// The name of the temporary stream of GenerateNewCode.
inline constexpr char kNewCodeStream[] = "$_GENNEWCODE_";

class CActionList : public CRtObject, public RtActionList {
public:
    CActionList();
    void Destroy() override { delete this; }
    void Dump(std::ostream*, int16_t) override {}

    int16_t Run(const char* text, KVGENEVENT* record, void* hostObject) override;

private:
    int16_t RunItem(const std::string& item);
    int16_t CursorAction(const ActionEntry& entry, const char* group);
    int16_t GeneralAction(const ActionEntry& entry, const char* group);
    int16_t Assign(const char* group);
    int16_t AssignValue(const std::string& target, const std::string& value, int16_t type);
    int16_t GenerateNewCode(const char* group);
    int16_t SendHost(uint16_t message, uint16_t wParam, intptr_t lParam);
    std::string Resolve(const std::string& argument);
    void Trace(const std::string& text);
    void SetActionVar(const char* name, const std::string& value);

    CRtApplication* app_ = nullptr;
    void* host_ = nullptr;
    int16_t hostType_ = 0;
    KVGENEVENT* record_ = nullptr;
    int16_t mode_ = kModeAbort;
    int32_t started_ = 0;
};

// The items of a list split at the outer `separator`: quotes (' and ", a
// doubled quote stands for one) and groups in () and {} do not split.
std::vector<std::string> SplitOuter(const std::string& text, char separator);
