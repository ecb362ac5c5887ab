// How a visual control's port column takes over its partner's attributes when
// it is bound, and the in- and out-expressions on the way into and out of the
// control.
#include <cstring>
#include <string>

#include "application.h"
#include "column.h"
#include "data_stream.h"
#include "eval_object.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "visual_control.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int16_t kErrBindToCursorOnly = -12210;     // "Control object can be bound to cursor only"
constexpr uint32_t kColumnAttributeLetters = 0x700;  // the I, U and Q letters
constexpr int16_t kSqlBit = -7;

// Evaluates the text with the column as its subject and stores the result in that same column. An
// empty text changes nothing and counts as success; a failed evaluation returns its code before
// the column is touched.
int16_t ApplyExpression(CVisualControl& control, CColumn* column, const std::string& text) {
    if (!column || text.empty()) return 0;
    TextBuf result;
    int16_t type = 0;
    int16_t rc = EvalExpressionText(text.c_str(), column, control.owner, &result, &type);
    if (rc != 0) return rc;
    // Only a bit result changes the binding type; with other results the column keeps the type it
    // has.
    if (type == kSqlBit) column->bindingType = kSqlBit;
    column->SetValue(result.c_str(), 0);
    return 0;
}

}  // namespace

int16_t CVisualControl::OnBind(CColumn* own, CColumn* partner) {
    // This test comes before the one for the own column, so a wrong partner is reported even when
    // there is nothing to copy into. A partner without an owner fails here too, since the cast of
    // a null pointer gives null.
    if (!partner || !dynamic_cast<CCursor*>(partner->columnOwner)) return kErrBindToCursorOnly;
    if (!own) return 0;
    own->precision = partner->precision;
    own->scale = partner->scale;
    own->sqlType = partner->sqlType;
    own->bindingType = partner->bindingType;
    own->SetName(partner->name);
    StrCopyN(own->typeName, partner->typeName, sizeof own->typeName);
    StrCopyN(own->displayDateFormat, partner->displayDateFormat, sizeof own->displayDateFormat);
    StrCopyN(own->driverDateFormat, partner->driverDateFormat, sizeof own->driverDateFormat);
    TextBufSet(&own->header, partner->header.c_str());
    TextBufSet(&own->defaultValue, partner->defaultValue.c_str());
    TextBufSet(&own->inputMask, partner->inputMask.c_str());
    own->alignment = partner->alignment;
    own->attributes = partner->attributes;
    own->displaySize = partner->displaySize;
    own->displayWidth = partner->displayWidth;
    // Only the three letter bits come from the partner, the rest stay the control's own: 0x1105
    // with a partner's 0x0602 gives 0x1605.
    own->columnFlags = (own->columnFlags & ~kColumnAttributeLetters) | (partner->columnFlags & kColumnAttributeLetters);
    TextBufSet(&own->twoStateValues, partner->twoStateValues.c_str());
    own->displayKind = partner->displayKind;
    // An expression the control already has wins; the partner's is only the fallback. Copying it
    // without the test would overwrite the control's own.
    if (own->inExpression.length == 0) TextBufSet(&own->inExpression, partner->inExpression.c_str());
    if (own->outExpression.length == 0) TextBufSet(&own->outExpression, partner->outExpression.c_str());
    return 0;
}

int16_t CVisualControl::ApplyInExpression(CColumn* column) {
    return column ? ApplyExpression(*this, column, kv::Trim(column->inExpression.c_str())) : 0;
}

int16_t CVisualControl::ApplyOutExpression(CColumn* column) {
    return column ? ApplyExpression(*this, column, column->outExpression.c_str()) : 0;
}

// Measures with the window's font if it has one. Otherwise the width is an estimate of 7 pixels a
// character, so "Orders" gives 42, while the height still comes from the device context.
int16_t CVisualControl::TextWidth(const char* text, int16_t* height) {
    constexpr int16_t kPixelsPerCharacter = 7;
    if (!text) text = "";
    auto length = static_cast<int>(std::strlen(text));
    auto font = static_cast<HFONT>(window ? SendMessage(window, WM_GETFONT, 0, 0) : 0);
    HDC dc = GetDC(window);
    HGDIOBJ old = font && dc ? SelectObject(dc, font) : 0;
    TEXTMETRIC metrics{};
    if (dc) GetTextMetrics(dc, &metrics);
    SIZE extent{};
    if (font && dc) GetTextExtentPoint(dc, text, length, &extent);
    // The former font must be back in the device context before it is released.
    if (old) SelectObject(dc, old);
    if (dc) ReleaseDC(window, dc);
    // The height of the font a window without one of its own draws with.
    if (height) *height = metrics.tmHeight;
    if (!font || !dc) return static_cast<int16_t>(kPixelsPerCharacter * length);
    return static_cast<int16_t>(extent.cx);
}
