// The return step of the "box" exports.
#include "api_return.h"

int16_t PrsBoxReturn(CNamedObject* object, int16_t result) {
    if (!object) return result;
    // A Cancel in the box does not change what the caller gets.
    if (result < 0) object->ShowError(result, nullptr);
    if (TextBuf* info = object->ErrorInfoText()) TextBufSet(info, "");
    return result;
}
