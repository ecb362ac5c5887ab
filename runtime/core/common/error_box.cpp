// Error texts and error boxes of framework objects.
#include "kvcommon/error_box.h"

#include <cstdio>
#include <cstring>

#include "kvcommon/farstr.h"
#include "kvcommon/module.h"
#include "kvcommon/named_object.h"
#include "win/kernel.h"

namespace {

// Turns an error code into text from the module's string table, shows it in a message box when the
// application's flags ask for boxes, and traces it. ShowError drives the rest: it asks the
// installed procedure for the owner window, has LoadErrorText fill the message, adds the object's
// stored information text and returns the code or the user's cancel.
ErrorBoxOwnerProc gOwnerProc = nullptr;

constexpr int32_t kMinErrorTextSize = 20;
// Both reserves leave room for what AppendString writes after the loaded text: two line-end
// characters and a terminator.
constexpr int32_t kErrorGroupReserve = 10;
constexpr int32_t kErrorDetailReserve = 6;
constexpr const char* kLineEnd = "\n\r";

// Appends string `id` of the module's table, at most `chars` characters.
int32_t AppendString(HINSTANCE module, UINT id, char* buffer, int32_t length, int32_t chars) {
    if (chars > 0) length += LoadString(module, id, buffer + length, chars + 1);
    // The third byte is the terminator; the returned length leaves it out, so a following call
    // overwrites it.
    std::memcpy(buffer + length, kLineEnd, 3);
    return length + 2;
}

}  // namespace

void LoadErrorText(int32_t code, char* buffer, int32_t size) {
    if (!buffer) return;
    int32_t first = kCommonModule.errorFirst, last = kCommonModule.errorLast;
    int32_t id = (code <= first && code >= last) ? first - code : 0;
    // With a range from -16000 to -17700, code -16157 gives 157 and then 150, so strings 100 and
    // 150 are loaded; -16123 keeps its own detail string 123.
    if (id % 100 >= 50) id -= id % 10;
    buffer[0] = '\0';
    if (size <= kMinErrorTextSize) return;
    HINSTANCE module = GetModuleHandle(kCommonModule.name);
    int32_t length = AppendString(module, static_cast<UINT>(id / 100 * 100), buffer, 0, size - kErrorGroupReserve);
    // A long group text can use up the buffer, and the detail text is then left out.
    if (size - length > kErrorGroupReserve)
        AppendString(module, static_cast<UINT>(id), buffer, length, size - length - kErrorDetailReserve);
}

void SetErrorBoxOwnerProc(ErrorBoxOwnerProc proc) { gOwnerProc = proc; }

HWND ErrorBoxOwner() { return gOwnerProc ? gOwnerProc() : 0; }

int16_t CNamedObject::ShowError(int16_t code, const char* information) {
    // The -500 of a cancelled box falls in this range, so a caller that reports it again opens no
    // second box.
    if (code >= 0 || code == kTextNotFound || (code <= -500 && code >= -599)) return code;
    TextBuf* info = ErrorInfoText();
    if (info && information) TextBufSet(info, information);
    HWND ownerWindow = ErrorBoxOwner();

    char message[kErrorMessageSize];
    LoadErrorText(code, message, kErrorMessageSize);
    char text[kErrorMessageSize + kErrorBoxTextLimit + 64];
    const char* infoText = "";
    if (info && info->text) {
        info->length = static_cast<int16_t>(StrTrim(info->text));
        infoText = info->text;
    }
    if (*infoText) {
        // Only the end of a long information text is kept, so that message and
        // information together stay within the box's limit.
        int32_t keep = kErrorBoxTextLimit - StrLength(message);
        if (keep < 0) keep = 0;
        int32_t infoLength = StrLength(infoText);
        // After a message of 100 characters 60 remain, so a 90-character information text loses
        // its first 30. Only the pointer moves; the stored text stays whole.
        if (infoLength > keep) infoText += infoLength - keep;
        std::snprintf(text, sizeof text, "Error No %d - %s \n\r Error Info: %s", code, message, infoText);
    } else {
        std::snprintf(text, sizeof text, "Error No %d - %s ", code, message);
    }

    int16_t result = code;
    AppEnvBlock* env = AppEnv();
    if (env && (env->Flags & kAppFlagErrorBoxes)) {
        if (MessageBox(ownerWindow, text, kErrorBoxCaption, MB_ICONSTOP | MB_OKCANCEL) == IDCANCEL)
            result = kErrUserCancelled;
    }
    Trace(text, "", 1);
    return result;
}
