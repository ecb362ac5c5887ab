// The record form view's generated form: a caption and a bound text box per
// column of the result, sized from the measured widths of its font.
#include <cctype>
#include <cstring>
#include <string>

#include "narvel_app.h"
#include "result_window.h"
#include "win/gdi.h"
#include "win/user.h"

namespace narvel {

namespace {

constexpr uint16_t kClassStaticText = 0x6088, kClassTextBox = 0x6050;
// These lengths are in twips, 1440 to the inch, so a row of 285 is 19 pixels high at 96 pixels per
// inch. Rows follow each other at exactly this height, with no gap between them.
constexpr int32_t kFieldLeft = 48, kFieldTop = 120, kFieldHeight = 285, kLabelGap = 24;
constexpr int16_t kMaxFieldCharacters = 30;
constexpr int32_t kRecordSelectMode = 0x00111847;
constexpr uint32_t kFormLoadFlags = 0x200;
constexpr uint32_t kBuildInserts = 0x2;

// Copies the first font offered over the record and stops.
int CopyFirstFontProc(const LOGFONT* font, const TEXTMETRIC*, int, LPARAM data) {
    if (font) *reinterpret_cast<LOGFONT*>(data) = *font;
    // Returning 0 ends the enumeration, so a later variant of the same family cannot overwrite the
    // first one.
    return 0;
}

}  // namespace

// In ODBC's numbering 2 to 8 are numeric types and 9 to 11 date and time types, all shown mainly
// as digits. Character types such as 1 and 12 fall outside and are measured by the average width.
int16_t IsDigitSqlType(int16_t sqlType) { return sqlType >= 2 && sqlType <= 11 ? 1 : 0; }

void CreateFontFromDesc(FontDesc* desc) {
    if (!desc || !desc->faceName[0]) return;
    if (desc->font) {
        DeleteObject(desc->font);
        desc->font = 0;
    }
    LOGFONT lf{};
    // The copy stops one byte short of the smaller array, and the record starts zeroed, so the
    // face name stays terminated however long it is.
    std::memcpy(lf.lfFaceName, desc->faceName, std::min(sizeof lf.lfFaceName, sizeof desc->faceName) - 1);
    HDC dc = GetDC(0);
    EnumFontFamilies(dc, desc->faceName, CopyFirstFontProc, reinterpret_cast<LPARAM>(&lf));
    int ppiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(0, dc);
    // A negative height asks for the character height without internal leading. Adding 36 rounds
    // to the nearest pixel: 10 points at 96 per inch give (960 + 36) / 72 = 13.
    lf.lfHeight = -((desc->pointSize * ppiY + 36) / 72);
    // The enumeration may have copied the width of one particular size; zero lets the width follow
    // from the new height.
    lf.lfWidth = 0;
    lf.lfWeight = desc->bold ? 700 : 400;
    lf.lfItalic = desc->italic ? 1 : 0;
    lf.lfUnderline = desc->underline ? 1 : 0;
    lf.lfStrikeOut = desc->strikeOut ? 1 : 0;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    desc->font = CreateFontIndirect(&lf);
}

void ReleaseFontOfDesc(FontDesc* desc) {
    if (desc && desc->font) {
        DeleteObject(desc->font);
        desc->font = 0;
    }
}

int32_t MeasureFontWidths(FontDesc* desc, int32_t* average, int32_t* digit) {
    CreateFontFromDesc(desc);
    HDC dc = GetDC(0);
    HGDIOBJ old = desc && desc->font ? SelectObject(dc, desc->font) : 0;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SIZE nine{};
    GetTextExtentPoint(dc, "9", 1, &nine);
    double ppi = RuntimeContext().pixelsX > 0 ? RuntimeContext().pixelsX : 96;
    // Takes the midpoint of average and maximum character width, then converts pixels to twips:
    // widths of 7 and 17 give 12 pixels, which at 96 per inch are 180 twips.
    int32_t avg = static_cast<int32_t>((tm.tmAveCharWidth + tm.tmMaxCharWidth) / 2.0 / ppi * 1440);
    int32_t dig = static_cast<int32_t>(nine.cx / ppi * 1440);
    // The old font goes back first, because a font must not be deleted while a device context
    // still has it selected.
    if (old) SelectObject(dc, old);
    ReleaseFontOfDesc(desc);
    ReleaseDC(0, dc);
    if (average) *average = avg;
    if (digit) *digit = dig;
    return avg;
}

// Turns a column name into words: "ORDER_no" becomes "Order No". Each separator gives one space,
// even in a run, and a null name gives an empty caption.
int16_t CCursFrmView::MakeCaption(std::string* caption, const char* columnName) {
    caption->clear();
    bool wordStart = true;
    for (const char* p = columnName ? columnName : ""; *p; ++p) {
        char c = *p;
        if (c == '_' || c == '-' || c == ' ') {
            *caption += ' ';
            wordStart = true;
            continue;
        }
        // toupper and tolower are undefined for negative values, which a plain char above 127 may
        // have.
        auto u = static_cast<unsigned char>(c);
        *caption += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = false;
    }
    return static_cast<int16_t>(caption->size());
}

int32_t CCursFrmView::GetFieldWidth(int16_t characters, int16_t* cut, int16_t digit) {
    int16_t flag = 0;
    if (characters > kMaxFieldCharacters) {
        characters = kMaxFieldCharacters;
        flag = 1;
    }
    if (cut) *cut = flag;
    // A negative average means not measured yet. Both widths are kept afterwards, so a changed
    // font takes effect only once the average is negative again.
    if (m_averageWidth < 0) MeasureFontWidths(&m_fontDesc, &m_averageWidth, &m_digitWidth);
    return static_cast<int32_t>(characters) * (digit ? m_digitWidth : m_averageWidth);
}

int16_t CCursFrmView::AddFieldControls(const std::string& caption, const char* binding, int32_t fieldWidth,
                                       TwipsRect* position, int16_t labelCharacters) {
    int16_t cut = 0;
    int32_t labelWidth = GetFieldWidth(labelCharacters, &cut, 0);
    TwipsRect label{position->x, position->y, labelWidth, kFieldHeight};
    PrsObPtr labelObject = nullptr;
    m_form.CreateControlObject(nullptr, kClassStaticText, &label, nullptr, kSectionDetail, nullptr, &labelObject);
    if (labelObject) CDataObject::SetObjectProperty(labelObject, "Caption", caption.c_str(), false);
    position->x += labelWidth + kLabelGap;
    TwipsRect box{position->x, position->y, fieldWidth, kFieldHeight};
    PrsObPtr boxObject = nullptr;
    m_form.CreateControlObject(nullptr, kClassTextBox, &box, nullptr, kSectionDetail, nullptr, &boxObject);
    if (boxObject && binding) CDataObject::SetObjectProperty(boxObject, "BindList", binding, false);
    return 0;
}

void CCursFrmView::GenerateForm() {
    CSplitDoc* doc = GetSplitDoc();
    CNarvelApp* app = NarvelApp();
    if (!doc || !app) return;
    if (m_recordStream.BuildSelect(doc->m_stream.GetNamePtr().c_str(), "*", kRecordSelectMode) < 0) return;
    std::string second, cursorName;
    int32_t records = 0;
    int16_t columns = 0;
    m_recordStream.GetCursorDescription(&second, &cursorName, &records, &columns);
    int16_t labelCharacters = 0;
    // A first pass finds the longest column name, because every label gets the same width and the
    // text boxes then line up in one column.
    for (int16_t i = 1; i <= columns; ++i) {
        std::string name;
        int16_t type = 0, scale = 0;
        int32_t precision = 0, length = 0;
        m_recordStream.GetColumnDescription(i, &name, &type, &precision, &scale, &length);
        labelCharacters = std::max<int16_t>(labelCharacters, static_cast<int16_t>(name.size()));
    }
    if (labelCharacters > kMaxFieldCharacters) labelCharacters = kMaxFieldCharacters;
    RECT client{};
    GetClientRect(&client);
    TwipsRect layout{};
    PixelsRectToTwips(client, &layout);
    layout.x = 0;
    layout.y = 0;
    m_form.CreateObject(&app->m_appObject, m_formName.c_str(), nullptr, &layout);
    TwipsRect position{kFieldLeft, kFieldTop, 0, kFieldHeight};
    for (int16_t i = 1; i <= columns; ++i) {
        std::string name;
        int16_t type = 0, scale = 0;
        int32_t precision = 0, length = 0;
        m_recordStream.GetColumnDescription(i, &name, &type, &precision, &scale, &length);
        // The range test comes before the narrowing to 16 bits, so a huge or negative length
        // becomes 30 characters instead of wrapping.
        int16_t characters =
            length > kMaxFieldCharacters || length < 0 ? kMaxFieldCharacters : static_cast<int16_t>(length);
        int16_t cut = 0;
        int32_t width = GetFieldWidth(characters, &cut, IsDigitSqlType(type));
        std::string caption;
        MakeCaption(&caption, name.c_str());
        caption += " :";
        std::string binding = "bind=\"" + cursorName + "." + std::to_string(i) + "\"";
        AddFieldControls(caption, binding.c_str(), width, &position, labelCharacters);
        position.y += kFieldHeight;
        // AddFieldControls moved x past the label to the box, so each row has to start again at
        // the left edge.
        position.x = kFieldLeft;
    }
    PrsObPtr section = m_form.GetChildHandle(kSectionDetail, 0, true);
    // Counts one row more than there are columns as bottom margin: 5 columns need 120 + 285 * 6 =
    // 1830 twips. The section is enlarged only if this exceeds the window.
    layout.height = kFieldTop + kFieldHeight * (columns + 1);
    RECT needed{};
    TwipsRectToPixels(layout, &needed);
    if (section && needed.bottom > client.bottom) {
        PrsLayoutValue value{layout.x, layout.y, layout.width, layout.height};
        CDataObject::SetObjectProperty(section, "LayOut", &value, true);
    }
    m_form.LoadForm(m_hWnd, kFormLoadFlags);
}

void CCursFrmView::OnUpdateNewRecord(CCmdUI* ui) {
    CSplitDoc* doc = GetSplitDoc();
    ui->Enable(doc && doc->HasResult() && (doc->m_buildMode & kBuildInserts) != 0);
}

void CCursFrmView::OnUpdateSaveRecord(CCmdUI* ui) {
    ui->Enable(HasRecordCursor() && (m_recordStream.GetStatus() & 0x100000) != 0);
}

void CCursFrmView::OnUpdateDocumentBit(CCmdUI* ui) {
    CSplitDoc* doc = GetSplitDoc();
    // The bit to test comes from the command's own number, so one handler can serve several
    // commands.
    ui->Enable(doc && (doc->m_stream.GetStatus() & BrowseCommandBit(ui->m_nID)) != 0);
}

}  // namespace narvel
