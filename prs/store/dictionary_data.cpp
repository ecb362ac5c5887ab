// The 24 classes of property sets and their property definitions. A
// definition is shared by every class whose list points to it; its offset is
// the place of the value in the run block (flag 0x40), in the class's extra
// record, or inside its parent value.
#include <cstddef>

#include "dictionary.h"

namespace {

// An RB offset counts from the start of the run block and goes with flag 0x40. An AT offset goes
// without that flag and counts from the class's extra record or, for a sub-property, from its
// parent value. A definition that mixes the two would point to the wrong place, and nothing at
// compile time would show it.
#define RB(field) static_cast<uint16_t>(offsetof(PrsRunBlock, field))
#define AT(record, field) static_cast<uint16_t>(offsetof(record, field))
// Fills a definition by position. `dflt` and `list` are addresses that lose their type here, so
// the compiler accepts a default of the wrong width or a list of the wrong kind. The type must
// match: an Enum takes a text, a BitMask an array of bit fields, a structured type an array of
// sub-properties, and PrsDefBitFields and PrsDefSubProperties cast on the strength of it. What is
// pointed to has to be declared above the definition.
#define DEF(var, name, type, flags, offset, refresh, dflt, list) \
    const PrsPropertyDef var = {name, type, flags, offset, 0, 0, refresh, nullptr, dflt, list}

// ---------------------------------------------------------------- defaults
const int16_t kOne = 1, kTwo = 2, kThree = 3, kFive = 5, kFillet = 360;
// This is 32 bits wide because dwStyle is a Long; the 16-bit constants above serve Boolean, Enum
// and Short properties. Those constants are shared: kTwo is Text for DataType, Pointer for
// RowHeaders and Inset for InnerBevel. A different default for one property needs another
// constant, not a changed one.
const int32_t kDefaultStyle = 0x00B40000;
// Reached through kLayoutForm, so forms, reports and sections default to 8000 by 4400 at the
// origin. A layout definition with a null default falls back to the 1000 by 300 of kTypeLayout.
const PrsLayoutValue kFormLayout = {0, 0, 8000, 4400};
// Reached through kLayoutBox, which frames, panels and picture boxes list. This default is higher
// than it is wide: 2000 by 3000.
const PrsLayoutValue kBoxLayout = {0, 0, 2000, 3000};
// The number of Folder in kFromText. It needs no shift because kFieldFrom puts From at bit 0 of
// each flag word that has it.
constexpr uint32_t kFromFolder = 1;
// Adds no bit to a flag word, so a default written with it has an empty From field, which reads as
// Self.
constexpr uint32_t kFromSelf = 0;
// The shifts repeat the bit positions of kFieldThreeDStyle (3) and kFieldShadowWidth3D (7). Inset
// is 2 << 3 = 16, Raised is 1 << 3 = 8 and a shadow width of 2 is 2 << 7 = 256. Moving a field
// without changing these would put the defaults into other fields.
constexpr uint32_t kThreeDStyleInset = 2 << 3, kThreeDStyleRaised = 1 << 3, kThreeDWidth2 = 2 << 7;
// Bold is bit 3 and the size starts at bit 7, as in kFieldBold and kFieldFontSize, which gives 8
// and 8 << 7 = 1024. The size field is 8 bits wide, so a default size above 255 would spill out of
// it.
constexpr uint32_t kFontBold = 1 << 3, kFontSize8 = 8 << 7;
// From says Folder, yet the value also holds a grey of its own beside it. The three bytes of
// C0C0C0 are equal, so the order of red, green and blue does not matter for this default.
const PrsColorValue kBackFolderGrey = {{kFromFolder, 0, 0, 0}, 0xC0C0C0};
// White with From set to Self, used through kBackColorWhite by the text box, combo, list and grid.
const PrsColorValue kBackSelfWhite = {{kFromSelf, 0, 0, 0}, 0xFFFFFF};
// The same grey as kBackFolderGrey; the two differ just in the From bits. Push buttons, radio
// buttons and check boxes get this one through kBackColorGrey.
const PrsColorValue kBackSelfGrey = {{kFromSelf, 0, 0, 0}, 0xC0C0C0};
// The flag word is 1 + 8 + 1024 = 1033: From Folder, bold, size 8. The font name fills a Name
// member, so a longer one has to fit its fixed size.
const PrsFontValue kCaptionFontDefault = {
    {kFromFolder | kFontBold | kFontSize8, 0, 0, 0}, "MS Sans Serif", 0, 0, 0, 0, 0};
// The caption font without its bold bit: 1 + 1024 = 1025.
const PrsFontValue kTextFontDefault = {{kFromFolder | kFontSize8, 0, 0, 0}, "MS Sans Serif", 0, 0, 0, 0, 0};
// The flag word is 1 + 16 + 256 = 273: From Folder, Inset, shadow width 2. The three colours are
// left empty, so their own flag words are 0 and their From reads Self, whatever the outer From
// says.
const PrsThreeDValue kThreeDDefault = {
    {kFromFolder | kThreeDStyleInset | kThreeDWidth2, 0, 0, 0}, {}, {}, 0, 0, 0, 0, {}};
// The flag word is 0 + 8 + 256 = 264: From Self, Raised, shadow width 2. Panels and picture boxes
// use it through kThreeDRaised.
const PrsThreeDValue kThreeDRaisedSelf = {
    {kFromSelf | kThreeDStyleRaised | kThreeDWidth2, 0, 0, 0}, {}, {}, 0, 0, 0, 0, {}};
// 4 << 3 is Stretch in the Mode field, so the flag word is 1 + 32 = 33. The bitmap name is empty
// and the handle 0, so the default names no picture.
const PrsBitMapValue kWallPaperSection = {{kFromFolder | (4 << 3), 0, 0, 0}, "", {}, 0, 0};
// From Self with Mode 3, Center: the flag word is 3 << 3 = 24.
const PrsBitMapValue kWallPaperPicture = {{kFromSelf | (3 << 3), 0, 0, 0}, "", {}, 0, 0};
// The array has the full size of a Name, and the bytes behind "DataBase" are zero. A copy of a
// whole Name value therefore stays inside the array, which it would not with an array sized by the
// literal.
const char kConnectionDefault[kPrsNameSize] = "DataBase";
// From Folder with bits 3 to 5 clear, so PrintBorder, PrintSpecialFX and PrintBackground are off
// in the value itself.
const PrsPrintMaskValue kPrintMaskDefault = {{kFromFolder, 0, 0, 0}, 0, 0, 0};

// ---------------------------------------------------------------- enumeration texts
const char kFromText[] = "0 - Self,1 - Folder,2 - Form";
// Like the other texts of this part, a list of "number - label" entries with commas between them,
// numbered from 0 without a gap and with no comma inside a label. The number is what a property
// stores: the default kOne of kBackGroundClear means Transparent for static texts. Renumbering a
// text changes the meaning of stored values and of such defaults.
const char kBackGroundText[] = "0 - Opaque,1 - Transparent";
const char kDisplayWhenText[] = "0 - Always,1 - Print only,2 - Screen only";
// The numbers fit the two bits of kFieldVAlign, where 3 is left without a label. A fifth choice
// would need a wider field and would move the fields behind it.
const char kVAlignText[] = "0 - Top,1 - Center,2 - Bottom";
// Used twice, for the two-bit HorizontalAlign field of a caption and for TextAlign, which is a
// whole value in the text box record. An added label reaches both, though the bit field has room
// for just four.
const char kHAlignText[] = "0 - Left,1 - Center,2 - Right";
// The labels of the caption's 3DStyle. The field is 4 bits wide, so numbers up to 15 would fit.
const char kCaption3DText[] = "0 - None,1 - Raised Light,2 - Raised Heavy,3 - Sunken Light,4 - Sunken Heavy";
// kThreeDStyleRaised and kThreeDStyleInset are built from these numbers. The caption has a 3DStyle
// as well, with other meanings: 2 is Inset here but Raised Heavy in kCaption3DText.
const char kThreeDStyleText[] = "0 - None,1 - Raised,2 - Inset";
// The wallpaper defaults rest on 3, Center, for the picture box and 4, Stretch, for the section.
// The Mode field has 4 bits.
const char kBitMapModeText[] = "0 - None,1 - Graded,2 - Tile,3 - Center,4 - Stretch,5 - No Stretch";
const char kFolderTypeText[] = "0 - Forms and Reports,1 - Forms Only,2 - Reports Only";
// The default of ResourceType is kTwo, so a resource counts as Stock BitMap Resource until it is
// told otherwise.
const char kResourceTypeText[] = "0 - Binary File,1 - BMP File Resource,2 - Stock BitMap Resource";
// Text boxes default to 2, Text. With a null default the type would fall back to 0 and they would
// be Numeric.
const char kDataTypeText[] = "0 - Numeric,1 - Currency,2 - Text,3 - Date,4 - Time,5 - DateTime";
const char kRadioShapeText[] = "0 - Round,1 - Diamond";
const char kCheckShapeText[] = "0 - Diagonal,1 - Check mark";
// Radio buttons and check boxes default to 1, so the label reads Right.
const char kPlacementText[] = "0 - Left,1 - Right";
// The push button's operations, numbered as its class procedure carries them out.
const char kOperationText[] =
    "0 - None,1 - Clear Form,2 - Clear Query Fields,3 - Close Cursor,4 - Delete Record,5 - Fetch Current Record,"
    "6 - Fetch First Record,7 - Fetch Last Record,8 - Fetch Next Record,9 - Fetch Previous Record,"
    "10 - Insert Record,11 - Open Cursor,12 - Query by Form,13 - Update Record,14 - Execute Chain,15 - New Record,"
    "16 - Load Form,17 - Load Modal form,18 - Unload Form,19 - Run Report,20 - Save Record,21 - Report Preview";
// These actions serve the combo, the list and the grid alike, since the three classes share the
// one definition kGridAction.
const char kComboActionText[] =
    "0 - None,1 - Refresh,2 - Clear,3 - Drop List,4 - Close List,5 - Select Row,6 - Next Selection,"
    "7 - Set Column Width,8 - Set Row Height,9 - Set Bitmap,10 - Set Font,11 - Redraw,12 - Sort,13 - Find";
// The numbers add up: Horizontal 1 plus Vertical 2 is Both 3, which is also the default through
// kThree.
const char kGridLinesText[] = "0 - None,1 - Horizontal,2 - Vertical,3 - Both";
// Combos and lists default to 2, Pointer, while the grid has a definition of its own that falls
// back to 0, None.
const char kRowHeadersText[] = "0 - None,1 - Numbers,2 - Pointer";
const char kDropStyleText[] = "0 - Drop Down,1 - Drop List";
const char kBackColorModeText[] =
    "0 - Normal,1 - Row,2 - Column,3 - Cell,4 - Selection,5 - Header,6 - Current Row,7 - Alternate Rows,"
    "8 - Alternate Columns,9 - Host";
const char kRowResizeText[] = "0 - None,1 - Single,2 - All";
const char kSelTypeText[] = "0 - None,1 - Cells,2 - Rows,3 - Columns";
// The numbers are sums of Update 1, Insert 2 and Delete 4: Update Delete is 1 + 4 = 5 and All is 1
// + 2 + 4 = 7. A further right would have to start at 8 and bring its combinations with it. The
// query's AccessMode is a separate BitMask property and does not use this text.
const char kGridAccessText[] =
    "0 - Read Only,1 - Update,2 - Insert,3 - Update Insert,4 - Delete,5 - Update Delete,6 - Insert Delete,"
    "7 - All";
const char kColSelText[] = "0 - None,1 - Single,2 - Multiple";
// The same labels as kThreeDStyleText, but for InnerBevel, which is a whole Enum value and not a
// bit field. The two defaults of kTwo mean Inset here.
const char kInnerBevelText[] = "0 - None,1 - Raised,2 - Inset";
const char kLoadModeText[] = "0 - None,1 - Load Resource on dblclick,2 - Load Bitmap File on dblclick";
const char kLineSlantText[] = "0 - Down,1 - Up";
// The ends add up as well: Start 1 plus End 2 is Both 3.
const char kArrowStyleText[] = "0 - None,1 - Start,2 - End,3 - Both";
const char kBorderStyleText[] = "0 - Transparent,1 - Solid,2 - Dash,3 - Dot,4 - Dash Dot,5 - Dash Dot Dot";
const char kShapeText[] = "0 - Rectangle,1 - Rounded Rectangle,2 - Ellipse,3 - Circle";
// Solid is 0 and Transparent 1, the reverse of kBorderStyleText above. With their null defaults a
// shape therefore starts with a solid fill and a transparent border.
const char kFillStyleText[] =
    "0 - Solid,1 - Transparent,2 - Horizontal,3 - Vertical,4 - Upward Diagonal,5 - Downward Diagonal,"
    "6 - Cross,7 - Diagonal Cross";
// The kinds of statement, numbered as the query's class procedure builds them.
const char kStatementTypeText[] =
    "0 - SQL SELECT,1 - SQL Tables,2 - SQL Columns,3 - SQL Special Columns,4 - SQL Statistics,5 - SQL Type Info,"
    "6 - SQL Generic Statement,7 - SQL Lookup Table,8 - Import File,9 - Export File,10 - Memory Cursor,"
    "11 - Stored Procedure,12 - Procedure List,13 - Procedure Columns";
// Queries default to 3 through kThree, the most complete of the four choices.
const char kInitialActionText[] = "0 - None,1 - Build,2 - Build and Bind,3 - Build Bind and Execute";
const char kQueryTypeText[] = "0 - ODBC Cursor,1 - Cursor View,2 - Crosstab Query,3 - Crosstab View";
// The levels of a query and of a folder agree from 0 to 6 and part at 7, which is All here but
// Actions in kFolderDebugText. A level cannot be carried from one class to the other by number
// alone.
const char kQueryDebugText[] =
    "0 - Off,1 - Errors,2 - Statements,3 - Fetches,4 - Columns,5 - Bindings,6 - Events,7 - All";
// All is 9 here, because Actions and Objects stand before it.
const char kFolderDebugText[] =
    "0 - Off,1 - Errors,2 - Statements,3 - Fetches,4 - Columns,5 - Bindings,6 - Events,7 - Actions,"
    "8 - Objects,9 - All";
const char kKeepTogetherText[] = "0 - No,1 - Whole Group,2 - With First Detail";
const char kForceNewPageText[] = "0 - None,1 - Before Section,2 - After Section,3 - Before and After";
// Has the same labels as kForceNewPageText but belongs to NewRowOrCol, so the two properties can
// change apart from each other.
const char kNewRowOrColText[] = "0 - None,1 - Before Section,2 - After Section,3 - Before and After";
const char kGroupHeaderText[] = "0 - No,1 - Yes";
// 3 joins Errors and Statements, but 4 does not go on with that pattern: Log File is a choice of
// its own. The value has to be compared as a number, not tested bit by bit.
const char kErrorsAndStmtsText[] = "0 - None,1 - Errors,2 - Statements,3 - Errors and Statements,4 - Log File";
// The folder's DateDisplayFmt has a null default, which gives 0 and thereby the entry Default, not
// a fixed pattern. A new format belongs at the end, behind 14, so that stored numbers keep their
// meaning.
const char kDateDisplayText[] =
    "0 - Default,1 - MM/DD/YY,2 - DD/MM/YY,3 - YY/MM/DD,4 - MM/DD/YYYY,5 - DD/MM/YYYY,6 - YYYY/MM/DD,"
    "7 - MM-DD-YY,8 - DD-MM-YY,9 - YY-MM-DD,10 - MM-DD-YYYY,11 - DD-MM-YYYY,12 - YYYY-MM-DD,"
    "13 - DD.MM.YYYY,14 - Mon DD YYYY";
// PageHeader and PageFooter share this text, so a label must make sense for both.
const char kPageHeaderText[] = "0 - All Pages,1 - Not First Page,2 - Not Last Page,3 - Not First and Last";

// ---------------------------------------------------------------- sub-properties
DEF(kFrom, "From", kPrsTypeEnum, 0, 0, 0, nullptr, kFromText);
// This and the following kBit definitions describe bits, not whole values. Their offset stays 0
// because Walk hands a bit field the offset of its flag word and does not read the one in the
// definition; position and width come from the PrsBitFieldDef that points here.
DEF(kBitPrintBorder, "PrintBorder", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitPrintSpecialFX, "PrintSpecialFX", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitPrintBackground, "PrintBackground", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitVAlign, "VerticalAlign", kPrsTypeEnum, 0, 0, 0, nullptr, kVAlignText);
DEF(kBitHAlign, "HorizontalAlign", kPrsTypeEnum, 0, 0, 0, nullptr, kHAlignText);
// The name 3DStyle occurs twice among the bits. The dotted names keep them apart,
// CaptionAttr.Flags.3DStyle and ThreeD.Flags.3DStyle, and each has its own text.
DEF(kBitCaption3D, "3DStyle", kPrsTypeEnum, 0, 0, 0, nullptr, kCaption3DText);
DEF(kBit3DOffset, "3DOffset", kPrsTypeUShort, 0, 0, 0, nullptr, nullptr);
DEF(kBitFontBold, "FontBold", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitFontUnderline, "FontUnderline", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitFontStrike, "FontStrike", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitFontItalic, "FontItalic", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
// UShort is the type of the value once it is taken out. In the flag word it has just the 8 bits of
// kFieldFontSize, so the range is 0 to 255.
DEF(kBitFontSize, "FontSize", kPrsTypeUShort, 0, 0, 0, nullptr, nullptr);
DEF(kBitThreeDStyle, "3DStyle", kPrsTypeEnum, 0, 0, 0, nullptr, kThreeDStyleText);
DEF(kBitShadowWidth3D, "3DShadowWidth", kPrsTypeUShort, 0, 0, 0, nullptr, nullptr);
DEF(kBitDropShadow, "DropShadow", kPrsTypeBoolean, 0, 0, 0, nullptr, nullptr);
DEF(kBitShadowWidth, "ShadowWidth", kPrsTypeUShort, 0, 0, 0, nullptr, nullptr);
DEF(kBitMode, "Mode", kPrsTypeEnum, 0, 0, 0, nullptr, kBitMapModeText);
// A field called Flags inside a flag word called Flags, so its full name is
// DataSource.Flags.Flags, while DataSource.Flags is the word around it.
DEF(kBitDataSourceFlags, "Flags", kPrsTypeULong, 0, 0, 0, nullptr, nullptr);

// First bit, width, definition. This one object stands in six of the seven field lists, so From
// has the same three bits in each of those flag words and packs to 3 x 100 + 0 = 300 in the index.
// Moving it moves From for all of them at once.
const PrsBitFieldDef kFieldFrom = {0, 3, &kFrom};
// The null marks the end: Walk runs through a field list until it meets one, so a list without it
// would be read past its end.
const PrsBitFieldDef* const kColorFields[] = {&kFieldFrom, nullptr};
// Three single bits right behind From. In the index they become 103, 104 and 105, that is width 1
// and positions 3 to 5.
const PrsBitFieldDef kFieldPrintBorder = {3, 1, &kBitPrintBorder}, kFieldPrintSpecialFX = {4, 1, &kBitPrintSpecialFX},
                     kFieldPrintBackground = {5, 1, &kBitPrintBackground};
const PrsBitFieldDef* const kPrintMaskFields[] = {&kFieldFrom, &kFieldPrintBorder, &kFieldPrintSpecialFX,
                                                  &kFieldPrintBackground, nullptr};
// The caption's fields follow each other without a gap: From in bits 0 to 2, VerticalAlign 3 to 4,
// HorizontalAlign 5 to 6, 3DStyle 7 to 10, 3DOffset 11 to 18. Widening one means moving those
// behind it, or two fields would share bits. 3DOffset packs to 8 x 100 + 11 = 811.
const PrsBitFieldDef kFieldVAlign = {3, 2, &kBitVAlign}, kFieldHAlign = {5, 2, &kBitHAlign},
                     kFieldCaption3D = {7, 4, &kBitCaption3D}, kField3DOffset = {11, 8, &kBit3DOffset};
const PrsBitFieldDef* const kCaptionFields[] = {&kFieldFrom,      &kFieldVAlign,   &kFieldHAlign,
                                                &kFieldCaption3D, &kField3DOffset, nullptr};
// Four style bits from 3 to 6, then FontSize in bits 7 to 14. The constants kFontBold and
// kFontSize8 repeat two of these positions and have to move with them.
const PrsBitFieldDef kFieldBold = {3, 1, &kBitFontBold}, kFieldUnderline = {4, 1, &kBitFontUnderline},
                     kFieldStrike = {5, 1, &kBitFontStrike}, kFieldItalic = {6, 1, &kBitFontItalic},
                     kFieldFontSize = {7, 8, &kBitFontSize};
const PrsBitFieldDef* const kFontFields[] = {&kFieldFrom,   &kFieldBold,     &kFieldUnderline, &kFieldStrike,
                                             &kFieldItalic, &kFieldFontSize, nullptr};
// 3DStyle takes bits 3 to 6, 3DShadowWidth 7 to 14, DropShadow bit 15 and ShadowWidth 16 to 23.
// The two widths are different fields with similar names: kThreeDWidth2 sets the first. DropShadow
// packs to 115 and ShadowWidth to 816.
const PrsBitFieldDef kFieldThreeDStyle = {3, 4, &kBitThreeDStyle}, kFieldShadowWidth3D = {7, 8, &kBitShadowWidth3D},
                     kFieldDropShadow = {15, 1, &kBitDropShadow}, kFieldShadowWidth = {16, 8, &kBitShadowWidth};
const PrsBitFieldDef* const kThreeDFields[] = {&kFieldFrom,       &kFieldThreeDStyle, &kFieldShadowWidth3D,
                                               &kFieldDropShadow, &kFieldShadowWidth, nullptr};
// Mode takes bits 3 to 6, which is why the wallpaper defaults shift their mode by 3.
const PrsBitFieldDef kFieldMode = {3, 4, &kBitMode};
const PrsBitFieldDef* const kBitMapFields[] = {&kFieldFrom, &kFieldMode, nullptr};
// One field of 31 bits from bit 0, packed as 3100. Because it starts where From would be, a data
// source has no From field.
const PrsBitFieldDef kFieldDataSourceFlags = {0, 31, &kBitDataSourceFlags};
const PrsBitFieldDef* const kDataSourceFields[] = {&kFieldDataSourceFlags, nullptr};

// The seven flag words have offset 0, so each value record must begin with its flag word. A member
// placed in front of it would make From, styles and sizes read the wrong bytes. The words share
// the name "Flags", which FindByNameWithFlags relies on when it inserts that part into a short
// name.
DEF(kColorFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kColorFields);
DEF(kPrintMaskFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kPrintMaskFields);
DEF(kCaptionFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kCaptionFields);
DEF(kFontFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kFontFields);
DEF(kThreeDFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kThreeDFields);
DEF(kBitMapFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kBitMapFields);
DEF(kDataSourceFlags, "Flags", kPrsTypeBitMask, 0, 0, 0, nullptr, kDataSourceFields);

// The list around it gives a colour three nested entries: Flags, Flags.From and Color. The hex
// flag asks for the number to be written as hexadecimal text.
DEF(kColorColor, "Color", kPrsTypeULong, kPrsPropHexText, AT(PrsColorValue, Color), 0, nullptr, nullptr);
const PrsPropertyDef* const kColorSubs[] = {&kColorFlags, &kColorColor, nullptr};
// Just the flag word is named. The further members of the value, zero in kPrintMaskDefault, cannot
// be reached by a property name.
const PrsPropertyDef* const kPrintMaskSubs[] = {&kPrintMaskFlags, nullptr};
// A colour inside a caption. Walk descends into kColorSubs again and adds the offset of HighLight,
// so CaptionAttr alone yields ten nested entries: the flag word, its five fields, the highlight
// and the three of its colour.
DEF(kCaptionHighLight, "3DHighLight", kPrsTypeColor, 0, AT(PrsCaptionValue, HighLight), 0, nullptr, kColorSubs);
const PrsPropertyDef* const kCaptionSubs[] = {&kCaptionFlags, &kCaptionHighLight, nullptr};
// A font has eight nested entries: the flag word, six fields and this name. Bold, size and the
// like are bits, so "CaptionFont.FontSize" is found through the inserted Flags, while
// "CaptionFont.FontName" is found directly.
DEF(kFontName, "FontName", kPrsTypeName, 0, AT(PrsFontValue, FontName), 0, nullptr, nullptr);
const PrsPropertyDef* const kFontSubs[] = {&kFontFlags, &kFontName, nullptr};
DEF(kBitmapName, "BitmapName", kPrsTypeName, 0, AT(PrsBitMapValue, BitmapName), 0, nullptr, nullptr);
// The flag marks the handle as a run-time value, unlike the bitmap's name just above, which has no
// flags.
DEF(kBitmapHandle, "Handle", kPrsTypeLong, kPrsPropRunTimeOnly, AT(PrsBitMapValue, Handle), 0, nullptr, nullptr);
const PrsPropertyDef* const kBitMapSubs[] = {&kBitMapFlags, &kBitmapName, &kBitmapHandle, nullptr};
// The three colours of a ThreeD value share kColorSubs and differ in their offsets. Each has its
// own From, separate from ThreeD.Flags.From. With the flag word and its five fields the value has
// 6 + 3 x 4 = 18 nested entries, more than the other structured types.
DEF(kThreeDHL, "3DHLColor", kPrsTypeColor, 0, AT(PrsThreeDValue, HLColor), 0, nullptr, kColorSubs);
DEF(kThreeDShadow3D, "3DShadowColor", kPrsTypeColor, 0, AT(PrsThreeDValue, ShadowColor3D), 0, nullptr, kColorSubs);
DEF(kThreeDShadow, "ShadowColor", kPrsTypeColor, 0, AT(PrsThreeDValue, ShadowColor), 0, nullptr, kColorSubs);
const PrsPropertyDef* const kThreeDSubs[] = {&kThreeDFlags, &kThreeDHL, &kThreeDShadow3D, &kThreeDShadow, nullptr};
// The row is a Long and the column a Short, the same widths as Row and Col of the grid classes.
DEF(kDataSourceRow, "RowNum", kPrsTypeLong, 0, AT(PrsDataSourceValue, RowNum), 0, nullptr, nullptr);
DEF(kDataSourceCol, "ColNum", kPrsTypeShort, 0, AT(PrsDataSourceValue, ColNum), 0, nullptr, nullptr);
const PrsPropertyDef* const kDataSourceSubs[] = {&kDataSourceFlags, &kDataSourceRow, &kDataSourceCol, nullptr};
// A layout has no flag word and therefore no From: its values belong to the object itself. Its
// definitions also lack the structured flag, so FindByNameWithFlags ends at the head when a name
// such as Layout.X is not found exactly.
DEF(kLayoutLeft, "Left", kPrsTypeLong, 0, AT(PrsLayoutValue, Left), 0, nullptr, nullptr);
DEF(kLayoutTop, "Top", kPrsTypeLong, 0, AT(PrsLayoutValue, Top), 0, nullptr, nullptr);
DEF(kLayoutWidth, "Width", kPrsTypeLong, 0, AT(PrsLayoutValue, Width), 0, nullptr, nullptr);
DEF(kLayoutHeight, "Height", kPrsTypeLong, 0, AT(PrsLayoutValue, Height), 0, nullptr, nullptr);
const PrsPropertyDef* const kLayoutSubs[] = {&kLayoutLeft, &kLayoutTop, &kLayoutWidth, &kLayoutHeight, nullptr};

// ---------------------------------------------------------------- run-block properties
constexpr uint16_t kStructFlags =
    kPrsPropStructured | kPrsPropInRunBlock | kPrsPropReservedSpace | kPrsPropRefreshOnChange;        // 0x164
// For events whose text is in the run block; kExtraEvent further down is the same without that
// flag. kStructFlags above also carries kPrsPropReservedSpace, which makes the UserContext
// constructor add the size of the value to the class's reservedSize.
constexpr uint16_t kEventFlags = kPrsPropEventAction | kPrsPropInRunBlock | kPrsPropRefreshOnChange;  // 0x844

// Each list that has properties begins with this definition, so the name of an object has id 0 in
// those classes.
DEF(kName, "Name", kPrsTypeName, 0x54, RB(Name), 0, nullptr, nullptr);
// The four Layout definitions share name and slot and differ in default or flags. A class lists
// exactly one of them, as its second property, so Layout has id 1 wherever a class has properties.
// With the null default this one takes the size from kTypeLayout.
DEF(kLayout, "Layout", kPrsTypeLayout, 0x44, RB(Layout), kPrsRefreshLayout, nullptr, kLayoutSubs);
DEF(kLayoutForm, "Layout", kPrsTypeLayout, 0x44, RB(Layout), kPrsRefreshLayout, &kFormLayout, kLayoutSubs);
DEF(kLayoutBox, "Layout", kPrsTypeLayout, 0x44, RB(Layout), kPrsRefreshLayout, &kBoxLayout, kLayoutSubs);
// For folders and projects. Compared with 0x44 the bit 0x04, refresh on change, is missing, so the
// refresh mask stands here without the flag that goes with it elsewhere.
DEF(kLayoutFolder, "Layout", kPrsTypeLayout, 0x240, RB(Layout), kPrsRefreshLayout, nullptr, kLayoutSubs);
DEF(kDwStyle, "dwStyle", kPrsTypeLong, 0x254, RB(dwStyle), 0, &kDefaultStyle, nullptr);
DEF(kChildId, "ChildId", kPrsTypeShort, 0x244, RB(ChildId), kPrsRefreshChildId, nullptr, nullptr);
DEF(kCaption, "Caption", kPrsTypeString, 0x44, RB(Caption), kPrsRefreshCaption, nullptr, nullptr);
// The query's version of Caption: the same slot as kCaption with one more flag, 0x200.
DEF(kCaptionHidden, "Caption", kPrsTypeString, 0x244, RB(Caption), kPrsRefreshCaption, nullptr, nullptr);
// With the null default PrsTypeDefault supplies kTypeCaption, which has From set to Folder and the
// alignments at 0, Top and Left.
DEF(kCaptionAttr, "CaptionAttr", kPrsTypeCaption, kStructFlags, RB(CaptionAttr), kPrsRefreshCaption, nullptr,
    kCaptionSubs);
// The text box's content. Projects and extents use the same slot for their Description and
// BlobData, so a class may list just one of the three.
DEF(kText, "Text", kPrsTypeString, 0x46, RB(Text), kPrsRefreshText, nullptr, nullptr);
DEF(kDataSource, "DataSource", kPrsTypeDataSource, 0x64, RB(DataSource), 0, nullptr, kDataSourceSubs);
// A null default reads as 0 and would mean off. Properties that start switched on, like this one,
// Visible and TabStop, therefore need &kOne.
DEF(kEnabled, "Enabled", kPrsTypeBoolean, 0x44, RB(Enabled), kPrsRefreshEnabled, &kOne, nullptr);
DEF(kVisible, "Visible", kPrsTypeBoolean, 0x44, RB(Visible), kPrsRefreshVisible, &kOne, nullptr);
DEF(kTabStop, "TabStop", kPrsTypeBoolean, 0x54, RB(TabStop), 0, &kOne, nullptr);
DEF(kTabIndex, "TabIndex", kPrsTypeShort, 0x254, RB(TabIndex), 0, nullptr, nullptr);
// The null default leads to kTypeColor: From Folder with colour 0.
DEF(kForeColor, "ForeColor", kPrsTypeColor, kStructFlags, RB(ForeColor), kPrsRefreshForeColor, nullptr, kColorSubs);
// The general BackColor, for forms, static texts, frames, panels, picture boxes, shapes, sections
// and folders. The two definitions after it share its name and slot and change the default. A
// class takes one of the three, since two would give the index the same name twice.
DEF(kBackColor, "BackColor", kPrsTypeColor, kStructFlags, RB(BackColor), kPrsRefreshBackColor, &kBackFolderGrey,
    kColorSubs);
DEF(kBackColorWhite, "BackColor", kPrsTypeColor, kStructFlags, RB(BackColor), kPrsRefreshBackColor, &kBackSelfWhite,
    kColorSubs);
DEF(kBackColorGrey, "BackColor", kPrsTypeColor, kStructFlags, RB(BackColor), kPrsRefreshBackColor, &kBackSelfGrey,
    kColorSubs);
// The null default is 0, Opaque.
DEF(kBackGround, "BackGround", kPrsTypeEnum, 0x44, RB(BackGround), kPrsRefreshBackGround, nullptr, kBackGroundText);
// Listed by static texts, which default to 1, Transparent, so that what lies behind the text shows
// through.
DEF(kBackGroundClear, "BackGround", kPrsTypeEnum, 0x44, RB(BackGround), kPrsRefreshBackGround, &kOne, kBackGroundText);
// The two fonts of an object are separate values with separate refresh masks. Captions default to
// bold and the text font below does not; both take From as Folder.
DEF(kCaptionFont, "CaptionFont", kPrsTypeFont, kStructFlags, RB(CaptionFont), kPrsRefreshCaptionFont,
    &kCaptionFontDefault, kFontSubs);
DEF(kTextFont, "TextFont", kPrsTypeFont, kStructFlags, RB(TextFont), kPrsRefreshTextFont, &kTextFontDefault, kFontSubs);
DEF(kReadOnly, "ReadOnly", kPrsTypeBoolean, 0x44, RB(ReadOnly), 0, nullptr, nullptr);
DEF(kDisplayWhen, "DisplayWhen", kPrsTypeEnum, 0x54, RB(DisplayWhen), 0, nullptr, kDisplayWhenText);
// Forms and reports use this version; sections and controls use kDisplayWhen. Slot, text and
// default agree, and the flags differ in 0x200.
DEF(kDisplayWhenForm, "DisplayWhen", kPrsTypeEnum, 0x254, RB(DisplayWhen), 0, nullptr, kDisplayWhenText);
DEF(kThreeD, "ThreeD", kPrsTypeThreeD, kStructFlags, RB(ThreeD), kPrsRefreshThreeD, &kThreeDDefault, kThreeDSubs);
// Panels and picture boxes start raised with a style of their own, where the other classes with a
// ThreeD property start inset and take it from the folder.
DEF(kThreeDRaised, "ThreeD", kPrsTypeThreeD, kStructFlags, RB(ThreeD), kPrsRefreshThreeD, &kThreeDRaisedSelf,
    kThreeDSubs);
// PrsTypeDefault has no case for bitmaps, so the null default means zero bytes: the flag word is
// 0, which is From Self and Mode None. That differs from the other structured types, whose type
// defaults say Folder.
DEF(kWallPaper, "WallPaper", kPrsTypeBitMap, kStructFlags, RB(WallPaper), kPrsRefreshWallPaper, nullptr, kBitMapSubs);
DEF(kWallPaperSect, "WallPaper", kPrsTypeBitMap, kStructFlags, RB(WallPaper), kPrsRefreshWallPaper, &kWallPaperSection,
    kBitMapSubs);
DEF(kWallPaperPict, "WallPaper", kPrsTypeBitMap, kStructFlags, RB(WallPaper), kPrsRefreshWallPaper, &kWallPaperPicture,
    kBitMapSubs);
DEF(kBindList, "BindList", kPrsTypeString, 0x40, RB(BindList), 0, nullptr, nullptr);
// Value, LongVal and StrVal are three separate slots for a Short, a Long and a String. Setting one
// does not convert or change the others.
DEF(kValue, "Value", kPrsTypeShort, 0x4C, RB(Value), kPrsRefreshValue, nullptr, nullptr);
DEF(kLongVal, "LongVal", kPrsTypeLong, 0x4C, RB(LongVal), 0, nullptr, nullptr);
DEF(kStrVal, "StrVal", kPrsTypeString, 0x4C, RB(StrVal), 0, nullptr, nullptr);
DEF(kTagVal, "TagVal", kPrsTypeString, 0x44, RB(TagVal), 0, nullptr, nullptr);
// Shared by forms, combos, lists, grids and resources. It is a plain Short without a text, unlike
// the Action property of the grid classes.
DEF(kActionCode, "ActionCode", kPrsTypeShort, 0x4C, RB(ActionCode), 0, nullptr, nullptr);
DEF(kCanGrow, "CanGrow", kPrsTypeBoolean, 0x44, RB(CanGrow), 0, nullptr, nullptr);
DEF(kCanShrink, "CanShrink", kPrsTypeBoolean, 0x44, RB(CanShrink), 0, nullptr, nullptr);
// Sections grow and shrink by default. Text boxes and grids use the two definitions above, which
// are off until set.
DEF(kCanGrowSect, "CanGrow", kPrsTypeBoolean, 0x44, RB(CanGrow), 0, &kOne, nullptr);
DEF(kCanShrinkSect, "CanShrink", kPrsTypeBoolean, 0x44, RB(CanShrink), 0, &kOne, nullptr);
DEF(kHideDuplicates, "HideDuplicates", kPrsTypeBoolean, 0x40, RB(HideDuplicates), 0, nullptr, nullptr);
// A class that lists this shares one definition of what is printed, and its default takes the
// choice from the folder.
DEF(kPrintMask, "PrintMask", kPrsTypePrintMask, kStructFlags, RB(PrintMask), kPrsRefreshPrintMask, &kPrintMaskDefault,
    kPrintMaskSubs);
DEF(kOnEnterObject, "OnEnterObject", kPrsTypeString, kEventFlags, RB(OnEnterObject), kPrsRefreshEventAction, nullptr,
    nullptr);
DEF(kOnLeaveObject, "OnLeaveObject", kPrsTypeString, kEventFlags, RB(OnLeaveObject), kPrsRefreshEventAction, nullptr,
    nullptr);
DEF(kOnClicked, "OnClicked", kPrsTypeString, kEventFlags, RB(OnClicked), kPrsRefreshEventAction, nullptr, nullptr);
DEF(kOnDblClicked, "OnDblClicked", kPrsTypeString, kEventFlags, RB(OnDblClicked), kPrsRefreshEventAction, nullptr,
    nullptr);
// The grid's name for the OnClicked slot, as the next definition is for OnDblClicked. The grid
// lists these two in place of kOnClicked and kOnDblClicked. Listing both forms would give two
// property names and ids to one stored value.
DEF(kOnGridClicked, "OnGridClicked", kPrsTypeString, kEventFlags, RB(OnClicked), kPrsRefreshEventAction, nullptr,
    nullptr);
DEF(kOnGridDblClicked, "OnGridDblClicked", kPrsTypeString, kEventFlags, RB(OnDblClicked), kPrsRefreshEventAction,
    nullptr, nullptr);
DEF(kOnHotKey, "OnHotKey", kPrsTypeString, kEventFlags, RB(OnHotKey), kPrsRefreshEventAction, nullptr, nullptr);
DEF(kSetFocus, "SetFocus", kPrsTypeBoolean, 0x4C, RB(SetFocus), kPrsRefreshSetFocus, nullptr, nullptr);
DEF(kHelpText, "HelpText", kPrsTypeString, 0x40, RB(HelpText), 0, nullptr, nullptr);
// Projects keep the help module in the HelpText slot, which is free there because they do not list
// HelpText.
DEF(kHelpModule, "HelpModule", kPrsTypeString, 0x40, RB(HelpText), 0, nullptr, nullptr);
DEF(kObjectHandle, "ObjectHandle", kPrsTypeLong, 0x58, RB(ObjectHandle), 0, nullptr, nullptr);
// From here on, projects, folders, resources and extents reuse slots whose usual properties they
// lack. StrVal holds the file name of a project. Before one of these classes gets another
// run-block property, check that its slot is not already taken under a different name.
DEF(kProjectFileName, "ProjectFileName", kPrsTypeString, 0x452, RB(StrVal), 0, nullptr, nullptr);
DEF(kProjectDescription, "Description", kPrsTypeString, 0x40, RB(Text), 0, nullptr, nullptr);
// Kept in the TabIndex slot of a project; the default is 2.
DEF(kVersionCount, "VersionCount", kPrsTypeShort, 0x54, RB(TabIndex), 0, &kTwo, nullptr);
// The folder's list of bound objects, in the StrVal slot. BindList has a slot of its own and is
// not part of the folder's list.
DEF(kBindObjects, "BindObjects", kPrsTypeString, 0x40, RB(StrVal), 0, nullptr, nullptr);
// Also in the TabIndex slot, which does not clash with VersionCount because a project and a
// resource are different classes.
DEF(kResourceType, "ResourceType", kPrsTypeEnum, 0x50, RB(TabIndex), 0, &kTwo, kResourceTypeText);
// Sits in the dwStyle slot, which is 32 bits wide and so fits the Long. The extent uses the same
// slot for its Offset.
DEF(kResourceSize, "ResourceSize", kPrsTypeLong, 0x250, RB(dwStyle), 0, nullptr, nullptr);
// The slot is the 16-bit window handle, so the bitmap handle is 16 bits wide.
DEF(kResourceBitmap, "BitmapHandle", kPrsTypeUShort, 0x58, RB(window), 0, nullptr, nullptr);
// The slot is that of Text, but the type is Blob, so the contents have to be read by the
// definition's type and not by the name of the slot.
DEF(kBlobData, "BlobData", kPrsTypeBlob, 0x50, RB(Text), 0, nullptr, nullptr);
DEF(kExtentOffset, "Offset", kPrsTypeLong, 0x50, RB(dwStyle), 0, nullptr, nullptr);

// ---------------------------------------------------------------- extra areas
constexpr uint16_t kExtraEvent = kPrsPropEventAction | kPrsPropRefreshOnChange;  // 0x804
// A short form for the definitions below. The slots it marks hold state of the running object,
// such as the current row or page, as opposed to settings like FixedRows.
constexpr uint16_t kRunOnly = kPrsPropRunTimeOnly;

// Form and Report.
DEF(kFormPage, "Page", kPrsTypePage, 0, AT(PrsFormExtra, Page), 0, nullptr, nullptr);
// A reference by name: the value is the fixed-size name of a query, not a pointer or id.
DEF(kFormMasterQuery, "MasterQuery", kPrsTypeName, 0, AT(PrsFormExtra, MasterQuery), 0, nullptr, nullptr);
DEF(kFormType, "FormType", kPrsTypeShort, 0x210, AT(PrsFormExtra, FormType), 0, nullptr, nullptr);
// The event texts of this record have no run-block flag, so they are found through the form's
// extra record, while OnClicked and its kind are in the run block.
DEF(kFormOnOpen, "OnOpen", kPrsTypeString, kExtraEvent, AT(PrsFormExtra, OnOpen), kPrsRefreshEventAction, nullptr,
    nullptr);
DEF(kFormOnClose, "OnClose", kPrsTypeString, kExtraEvent, AT(PrsFormExtra, OnClose), kPrsRefreshEventAction, nullptr,
    nullptr);
DEF(kFormGridX, "GridX", kPrsTypeShort, 0x200, AT(PrsFormExtra, GridX), 0, nullptr, nullptr);
DEF(kFormGridY, "GridY", kPrsTypeShort, 0x200, AT(PrsFormExtra, GridY), 0, nullptr, nullptr);
// Form and Report share one property list and one extra record. A form therefore has page
// properties such as TotalPages, and a report has GridX and GridY. An added property shows up in
// both classes.
DEF(kFormReport, "Report", kPrsTypeBoolean, 0x200, AT(PrsFormExtra, Report), 0, nullptr, nullptr);
// Three classes have a Description, each with its own place: the form and the folder in their
// extra records, the project in the run block's Text slot.
DEF(kFormDescription, "Description", kPrsTypeString, 0, AT(PrsFormExtra, Description), 0, nullptr, nullptr);
DEF(kFormPageNumber, "PageNumber", kPrsTypeLong, kRunOnly, AT(PrsFormExtra, PageNumber), 0, nullptr, nullptr);
DEF(kFormTotalPages, "TotalPages", kPrsTypeLong, kRunOnly, AT(PrsFormExtra, TotalPages), 0, nullptr, nullptr);
// One pass unless set. The type default would have been 0, so this needs its own default.
DEF(kFormPassCount, "PassCount", kPrsTypeShort, 0, AT(PrsFormExtra, PassCount), 0, &kOne, nullptr);
DEF(kFormShowPrintDialog, "ShowPrintDialog", kPrsTypeBoolean, 0, AT(PrsFormExtra, ShowPrintDialog), 0, &kOne, nullptr);
// With the null default the value is 0, and the header appears on all pages; the footer below
// works the same way.
DEF(kFormPageHeader, "PageHeader", kPrsTypeEnum, 0, AT(PrsFormExtra, PageHeader), 0, nullptr, kPageHeaderText);
DEF(kFormPageFooter, "PageFooter", kPrsTypeEnum, 0, AT(PrsFormExtra, PageFooter), 0, nullptr, kPageHeaderText);
// Begin and end of a page are events of the form or report as a whole. Those of a single section,
// OnFormat and OnPrint, are in the section's record.
DEF(kFormOnBeginPage, "OnBeginPageFormat", kPrsTypeString, kExtraEvent, AT(PrsFormExtra, OnBeginPageFormat),
    kPrsRefreshEventAction, nullptr, nullptr);
DEF(kFormOnEndPage, "OnEndPageFormat", kPrsTypeString, kExtraEvent, AT(PrsFormExtra, OnEndPageFormat),
    kPrsRefreshEventAction, nullptr, nullptr);
// Not part of the page properties above in the list either: it comes last in kFormProps, behind
// ObjectHandle, and so does not move the ids before it.
DEF(kFormCurrLabel, "CurrLabel", kPrsTypeShort, kRunOnly, AT(PrsFormExtra, CurrLabel), 0, nullptr, nullptr);

// TextBox.
DEF(kTextBorder, "Border", kPrsTypeBoolean, 0x04, AT(PrsTextBoxExtra, Border), 0, &kOne, nullptr);
// Off by default, like WordWrap, since both have a null default; Border above starts switched on.
DEF(kTextMultiLine, "MultiLine", kPrsTypeBoolean, 0x04, AT(PrsTextBoxExtra, MultiLine), 0, nullptr, nullptr);
DEF(kTextAlign, "TextAlign", kPrsTypeEnum, 0x04, AT(PrsTextBoxExtra, TextAlign), 0, nullptr, kHAlignText);
DEF(kTextWordWrap, "WordWrap", kPrsTypeBoolean, 0x04, AT(PrsTextBoxExtra, WordWrap), 0, nullptr, nullptr);
// Decides how the text is understood, with 2, Text, as the default.
DEF(kTextDataType, "DataType", kPrsTypeEnum, 0, AT(PrsTextBoxExtra, DataType), 0, &kTwo, kDataTypeText);
DEF(kTextInputMask, "InputMask", kPrsTypeString, 0, AT(PrsTextBoxExtra, InputMask), 0, nullptr, nullptr);
// Marked as computed and run-time only: it stands beside Text, which is the stored content in the
// run block.
DEF(kTextRawText, "RawText", kPrsTypeString, kPrsPropComputed | kRunOnly, AT(PrsTextBoxExtra, RawText), 0, nullptr,
    nullptr);
// On by default, but InputMask defaults to an empty string, so a text box starts with the mask
// enabled and none given.
DEF(kTextMaskEnable, "MaskEnable", kPrsTypeBoolean, 0, AT(PrsTextBoxExtra, MaskEnable), 0, &kOne, nullptr);
DEF(kTextOnDataChange, "OnDataChange", kPrsTypeString, kExtraEvent, AT(PrsTextBoxExtra, OnDataChange),
    kPrsRefreshEventAction, nullptr, nullptr);

// PushButton.
constexpr uint16_t kPictureFlags = kPrsPropStructured | kPrsPropRefreshOnChange;
// TwoState, HasPicture and Operation have null defaults, so a push button starts as a plain button
// without picture or operation.
DEF(kButtonTwoState, "TwoState", kPrsTypeBoolean, 0, AT(PrsPushButtonExtra, TwoState), 0, nullptr, nullptr);
DEF(kButtonHasPicture, "HasPicture", kPrsTypeBoolean, 0, AT(PrsPushButtonExtra, HasPicture), 0, nullptr, nullptr);
// The four pictures lie whole inside the extra record. kPictureFlags therefore leaves out the
// run-block and reserved-space flags, and the UserContext constructor does not count them in
// reservedSize. It keeps the structured flag, so a short name such as PictureUp.Mode resolves to
// PictureUp.Flags.Mode.
DEF(kButtonPictureUp, "PictureUp", kPrsTypeBitMap, kPictureFlags, AT(PrsPushButtonExtra, PictureUp),
    kPrsRefreshWallPaper, nullptr, kBitMapSubs);
DEF(kButtonPictureDown, "PictureDown", kPrsTypeBitMap, kPictureFlags, AT(PrsPushButtonExtra, PictureDown),
    kPrsRefreshWallPaper, nullptr, kBitMapSubs);
DEF(kButtonPictureFocus, "PictureFocus", kPrsTypeBitMap, kPictureFlags, AT(PrsPushButtonExtra, PictureFocus),
    kPrsRefreshWallPaper, nullptr, kBitMapSubs);
DEF(kButtonPictureDisabled, "PictureDisabled", kPrsTypeBitMap, kPictureFlags, AT(PrsPushButtonExtra, PictureDisabled),
    kPrsRefreshWallPaper, nullptr, kBitMapSubs);
// Stores a number from kOperationText; ActionString and CursorName below are separate strings
// beside it.
DEF(kButtonOperation, "Operation", kPrsTypeEnum, 0, AT(PrsPushButtonExtra, Operation), 0, nullptr, kOperationText);
DEF(kButtonActionString, "ActionString", kPrsTypeString, 0, AT(PrsPushButtonExtra, ActionString), 0, nullptr, nullptr);
DEF(kButtonCursorName, "CursorName", kPrsTypeString, 0, AT(PrsPushButtonExtra, CursorName), 0, nullptr, nullptr);
// 32 bits wide for the BitMask that points to it. The value 2 has bit 1 set and the others clear.
const uint32_t kModifierDefault = 2;
// A bit mask without a field list. Walk adds nothing below it, and its bits can be reached just as
// one number.
DEF(kButtonModifier, "Modifier", kPrsTypeBitMask, 0, AT(PrsPushButtonExtra, Modifier), 0, &kModifierDefault, nullptr);
// The pair is separate from OnClicked, which the push button lists as well, so a button has three
// events around a click, each with its own text.
DEF(kButtonOnPreAction, "OnButtonPreAction", kPrsTypeString, kExtraEvent, AT(PrsPushButtonExtra, OnButtonPreAction),
    kPrsRefreshEventAction, nullptr, nullptr);
DEF(kButtonOnPostAction, "OnButtonPostAction", kPrsTypeString, kExtraEvent, AT(PrsPushButtonExtra, OnButtonPostAction),
    kPrsRefreshEventAction, nullptr, nullptr);

// RadioButton and CheckBox.
DEF(kRadioShape, "Shape", kPrsTypeEnum, 0x04, AT(PrsButtonShapeExtra, Shape), 0, nullptr, kRadioShapeText);
// Uses the slot of kRadioShape with another text, because both button classes share
// PrsButtonShapeExtra. A stored 1 is Diamond for a radio button and Check mark for a check box.
DEF(kCheckShape, "Shape", kPrsTypeEnum, 0x04, AT(PrsButtonShapeExtra, Shape), 0, nullptr, kCheckShapeText);
// One definition for both classes, since the labels suit both.
DEF(kCaptionPlacement, "CaptionPlacement", kPrsTypeEnum, 0x04, AT(PrsButtonShapeExtra, CaptionPlacement), 0, &kOne,
    kPlacementText);

// KVCombo, KVList and KVGrid.
#define GX(field) AT(PrsGridExtra, field)
// Columns are Short and rows Long throughout this record, so a row number must not be cut to 16
// bits on its way here.
DEF(kGridCol, "Col", kPrsTypeShort, kRunOnly, GX(Col), 0, nullptr, nullptr);
DEF(kGridCol2, "Col2", kPrsTypeShort, kRunOnly, GX(Col2), 0, nullptr, nullptr);
DEF(kGridRow, "Row", kPrsTypeLong, kRunOnly, GX(Row), 0, nullptr, nullptr);
DEF(kGridRow2, "Row2", kPrsTypeLong, kRunOnly, GX(Row2), 0, nullptr, nullptr);
// The combo does not list FixedRows, though its extra record has room for it; the list and the
// grid do.
DEF(kGridFixedRows, "FixedRows", kPrsTypeShort, 0x04, GX(FixedRows), 0, nullptr, nullptr);
DEF(kGridFixedCols, "FixedCols", kPrsTypeShort, 0x04, GX(FixedCols), 0, nullptr, nullptr);
DEF(kGridRowHdrWidth, "RowHdrWidth", kPrsTypeShort, 0x04, GX(RowHdrWidth), 0, nullptr, nullptr);
DEF(kGridColHdrHeight, "ColHdrHeight", kPrsTypeShort, 0x04, GX(ColHdrHeight), 0, nullptr, nullptr);
// ColWidth, BitmapHandle, Action and VisualObject are four names for one 16-bit slot, ColumnValue.
// The slot has no memory of which name was used last, so a number left under one name cannot be
// told from one given under another. A fifth property of this kind has to fit 16 bits too.
DEF(kGridColWidth, "ColWidth", kPrsTypeShort, kRunOnly | 0x04, GX(ColumnValue), 0, nullptr, nullptr);
// Has a slot of its own and lacks the run-time flag, so unlike the column width it is an ordinary
// setting.
DEF(kGridRowHeight, "RowHeight", kPrsTypeShort, 0x04, GX(RowHeight), 0, nullptr, nullptr);
// HdrFont and hFont are plain Long values, not the structured Font type. They have no
// sub-properties and no From; the structured fonts of these classes are CaptionFont and TextFont.
DEF(kGridHdrFont, "HdrFont", kPrsTypeLong, 0x04, GX(HdrFont), 0, nullptr, nullptr);
DEF(kGridhFont, "hFont", kPrsTypeLong, 0x04, GX(hFont), 0, nullptr, nullptr);
DEF(kGridBitmapHandle, "BitmapHandle", kPrsTypeShort, kRunOnly | 0x04, GX(ColumnValue), 0, nullptr, nullptr);
DEF(kGridAction, "Action", kPrsTypeEnum, kRunOnly | 0x04, GX(ColumnValue), 0, nullptr, kComboActionText);
DEF(kGridVisualObject, "VisualObject", kPrsTypeShort, kRunOnly | 0x04, GX(ColumnValue), 0, nullptr, nullptr);
DEF(kGridBoundColumn, "BoundColumn", kPrsTypeShort, 0, GX(BoundColumn), 0, nullptr, nullptr);
// Like SelBackColor and SelForeColor, a bare Long and not a Color value, so it has no From and
// cannot follow the folder.
DEF(kGridHdrFrColor, "HdrFrColor", kPrsTypeLong, 0x04, GX(HdrFrColor), 0, nullptr, nullptr);
DEF(kGridCallBack, "CallBack", kPrsTypeLong, kRunOnly, GX(CallBack), 0, nullptr, nullptr);
// The grid's LongVal lies in its extra record. Combos and lists take kLongVal in the run block
// instead, so code that goes by the slot and not by the definition would miss one of them.
DEF(kGridLongVal, "LongVal", kPrsTypeLong, 0x0C, GX(LongVal), 0, nullptr, nullptr);
DEF(kGridSelBackColor, "SelBackColor", kPrsTypeLong, 0x04, GX(SelBackColor), 0, nullptr, nullptr);
DEF(kGridSelForeColor, "SelForeColor", kPrsTypeLong, 0x04, GX(SelForeColor), 0, nullptr, nullptr);
DEF(kGridItemData, "ItemData", kPrsTypeLong, kRunOnly, GX(ItemData), 0, nullptr, nullptr);
// All three classes start with both directions of lines.
DEF(kGridLines, "GridLines", kPrsTypeEnum, 0x04, GX(GridLines), 0, &kThree, kGridLinesText);
// The version for combos and lists, with the default 2, Pointer. The grid uses the next
// definition, where the null default gives None.
DEF(kGridRowHeadersList, "RowHeaders", kPrsTypeEnum, 0x04, GX(RowHeaders), 0, &kTwo, kRowHeadersText);
DEF(kGridRowHeadersGrid, "RowHeaders", kPrsTypeEnum, 0x04, GX(RowHeaders), 0, nullptr, kRowHeadersText);
DEF(kGridRowResize, "RowResize", kPrsTypeEnum, 0x04, GX(RowResize), 0, nullptr, kRowResizeText);
DEF(kGridSelType, "SelType", kPrsTypeEnum, 0x04, GX(SelType), 0, nullptr, kSelTypeText);
// Starts at 0, Read Only, because the default is null; writing has to be allowed explicitly.
DEF(kGridAccessMode, "AccessMode", kPrsTypeEnum, 0x04, GX(AccessMode), 0, nullptr, kGridAccessText);
DEF(kGridBackColorMode, "BackColorMode", kPrsTypeEnum, 0x04, GX(BackColorMode), 0, nullptr, kBackColorModeText);
DEF(kGridColSel, "ColSel", kPrsTypeEnum, 0x04, GX(ColSel), 0, nullptr, kColSelText);
DEF(kGridSizeToParent, "SizeToParent", kPrsTypeBoolean, 0x04, GX(SizeToParent), 0, nullptr, nullptr);
DEF(kGridInputMask, "InputMask", kPrsTypeString, 0x04, GX(InputMask), 0, nullptr, nullptr);
DEF(kGridButtonCaption, "ButtonCaption", kPrsTypeString, 0x04, GX(ButtonCaption), 0, nullptr, nullptr);
// The grid starts with column headers, while combos and lists use the definition below and start
// without. Name and slot are the same.
DEF(kGridColHeadersOn, "ColHeaders", kPrsTypeBoolean, 0x04, GX(ColHeaders), 0, &kOne, nullptr);
DEF(kGridColHeadersOff, "ColHeaders", kPrsTypeBoolean, 0x04, GX(ColHeaders), 0, nullptr, nullptr);
DEF(kGridColResize, "ColResize", kPrsTypeBoolean, 0x04, GX(ColResize), 0, &kOne, nullptr);
DEF(kGridRowSel, "RowSel", kPrsTypeBoolean, 0x04, GX(RowSel), 0, nullptr, nullptr);
DEF(kGridBlockSel, "BlockSel", kPrsTypeBoolean, 0x04, GX(BlockSel), 0, nullptr, nullptr);
DEF(kGridShowCurRow, "ShowCurRow", kPrsTypeBoolean, 0x04, GX(ShowCurRow), 0, &kOne, nullptr);
DEF(kGridListBoxMode, "ListBoxMode", kPrsTypeBoolean, 0x04, GX(ListBoxMode), 0, nullptr, nullptr);
DEF(kGridMaskEnable, "MaskEnable", kPrsTypeBoolean, 0x04, GX(MaskEnable), 0, &kOne, nullptr);
DEF(kGridMaxAlign, "MaxAlign", kPrsTypeBoolean, 0x04, GX(MaxAlign), 0, nullptr, nullptr);
// Combos and lists call the slot Sort. The grid calls it AllowSort, as defined just below. No
// class lists both names.
DEF(kGridSort, "Sort", kPrsTypeBoolean, 0x04, GX(Sort), 0, nullptr, nullptr);
DEF(kGridAllowSort, "AllowSort", kPrsTypeBoolean, 0x04, GX(Sort), 0, nullptr, nullptr);
DEF(kGridAutoExpand, "AutoExpand", kPrsTypeBoolean, 0x04, GX(AutoExpand), 0, nullptr, nullptr);
// Listed by the combo alone, with a default of 5 rows; the type default would have been 0.
DEF(kGridDisplayRows, "DisplayRows", kPrsTypeShort, 0x04, GX(DisplayRows), 0, &kFive, nullptr);
DEF(kGridDropStyle, "DropStyle", kPrsTypeEnum, 0x04, GX(DropStyle), 0, nullptr, kDropStyleText);
// The combo's Text, kept in the extra record. The text box has its Text in the run block, so the
// same property name leads to two places depending on the class.
DEF(kGridText, "Text", kPrsTypeString, 0x06, GX(Text), kPrsRefreshText, nullptr, nullptr);
DEF(kGridColAttr, "ColAttr", kPrsTypeString, 0x04, GX(ColAttr), 0, nullptr, nullptr);
// Stringing a new event needs the variable, the property name and the member of PrsGridExtra;
// type, flags and refresh mask are fixed here. The macro expands to DEF and GX, so both must be
// defined above its first use.
#define GRID_EVENT(var, name, field) \
    DEF(var, name, kPrsTypeString, kExtraEvent, GX(field), kPrsRefreshEventAction, nullptr, nullptr)
// Goes with the combo and the list. The two OnCombo events that follow are listed by the combo,
// and the OnGrid events by the grid.
GRID_EVENT(kOnListSelChange, "OnListSelChange", OnListSelChange);
GRID_EVENT(kOnComboEditChange, "OnComboEditChange", OnComboEditChange);
GRID_EVENT(kOnComboDropList, "OnComboDropList", OnComboDropList);
GRID_EVENT(kOnGridButtonClicked, "OnGridButtonClicked", OnGridButtonClicked);
GRID_EVENT(kOnGridColChange, "OnGridColChange", OnGridColChange);
GRID_EVENT(kOnGridDataChange, "OnGridDataChange", OnGridDataChange);
GRID_EVENT(kOnGridEnterCell, "OnGridEnterCell", OnGridEnterCell);
GRID_EVENT(kOnGridEnterEdit, "OnGridEnterEdit", OnGridEnterEdit);
GRID_EVENT(kOnGridEnterRow, "OnGridEnterRow", OnGridEnterRow);
GRID_EVENT(kOnGridExitNext, "OnGridExitNext", OnGridExitNext);
GRID_EVENT(kOnGridExitPrev, "OnGridExitPrev", OnGridExitPrev);
GRID_EVENT(kOnGridLeaveCell, "OnGridLeaveCell", OnGridLeaveCell);
GRID_EVENT(kOnGridLeaveRow, "OnGridLeaveRow", OnGridLeaveRow);
GRID_EVENT(kOnGridRbDblClick, "OnGridRbDblClick", OnGridRbDblClick);
GRID_EVENT(kOnGridRbDown, "OnGridRbDown", OnGridRbDown);
GRID_EVENT(kOnGridRbUp, "OnGridRbUp", OnGridRbUp);
GRID_EVENT(kOnGridRowUnDo, "OnGridRowUnDo", OnGridRowUnDo);
GRID_EVENT(kOnGridSelection, "OnGridSelection", OnGridSelection);
GRID_EVENT(kOnGridViewChange, "OnGridViewChange", OnGridViewChange);

// Panel and PictureBox.
DEF(kPanelInnerBevel, "InnerBevel", kPrsTypeEnum, 0x04, AT(PrsPanelExtra, InnerBevel), 0, &kTwo, kInnerBevelText);
// With the null default the inner width is 0 even though the inner bevel defaults to Inset.
DEF(kPanelInner3DWidth, "Inner3DWidth", kPrsTypeUShort, 0x04, AT(PrsPanelExtra, Inner3DWidth), 0, nullptr, nullptr);
// The same property as the panel's, defined again because the picture box has its own record.
// Using the panel's definition would take the offset from PrsPanelExtra and hit another member if
// the two records differ.
DEF(kPictInnerBevel, "InnerBevel", kPrsTypeEnum, 0x04, AT(PrsPictureBoxExtra, InnerBevel), 0, &kTwo, kInnerBevelText);
DEF(kPictInner3DWidth, "Inner3DWidth", kPrsTypeUShort, 0x04, AT(PrsPictureBoxExtra, Inner3DWidth), 0, nullptr, nullptr);
// Starts at 0, None, so a double click loads nothing until a mode is set.
DEF(kPictLoadMode, "LoadMode", kPrsTypeEnum, 0, AT(PrsPictureBoxExtra, LoadMode), 0, nullptr, kLoadModeText);
DEF(kPictFileName, "FileName", kPrsTypeString, 0x04, AT(PrsPictureBoxExtra, FileName), 0, nullptr, nullptr);

// Line and Shape.
DEF(kLineSlant, "LineSlant", kPrsTypeEnum, 0x04, AT(PrsLineExtra, LineSlant), 0, nullptr, kLineSlantText);
// Line and Shape share PrsLineExtra, but each lists part of it: the slant and the arrows belong to
// the line; Shape, FillStyle and the corner properties belong to the shape.
DEF(kLineArrowStyle, "ArrowStyle", kPrsTypeEnum, 0x04, AT(PrsLineExtra, ArrowStyle), 0, nullptr, kArrowStyleText);
// A structured colour inside the extra record, so it has From and the short name BorderColor.From.
// The null default means From Folder with colour 0.
DEF(kLineBorderColor, "BorderColor", kPrsTypeColor, kPictureFlags, AT(PrsLineExtra, BorderColor), 0, nullptr,
    kColorSubs);
DEF(kLineBorderStyle, "BorderStyle", kPrsTypeEnum, 0x04, AT(PrsLineExtra, BorderStyle), 0, nullptr, kBorderStyleText);
// One unit wide by default; the type default of 0 would leave the border without a width.
DEF(kLineBorderWidth, "BorderWidth", kPrsTypeShort, 0x04, AT(PrsLineExtra, BorderWidth), 0, &kOne, nullptr);
DEF(kShapeShape, "Shape", kPrsTypeEnum, 0x04, AT(PrsLineExtra, Shape), 0, nullptr, kShapeText);
DEF(kShapeFillStyle, "FillStyle", kPrsTypeEnum, 0x04, AT(PrsLineExtra, FillStyle), 0, nullptr, kFillStyleText);
DEF(kShapeRoundedCorner, "RoundedCorner", kPrsTypeBoolean, 0x04, AT(PrsLineExtra, RoundedCorner), 0, nullptr, nullptr);
// The default radius of 360 is present even when RoundedCorner is off, which is its own default.
DEF(kShapeFilletRadius, "FilletRadius", kPrsTypeShort, 0x04, AT(PrsLineExtra, FilletRadius), 0, &kFillet, nullptr);

// Query.
#define QX(field) AT(PrsQueryExtra, field)
// The same shape as GRID_EVENT for the query's record. The text of each event is a String in the
// extra record and asks for the event-action refresh when it changes.
#define QUERY_EVENT(var, name, field) \
    DEF(var, name, kPrsTypeString, kExtraEvent, QX(field), kPrsRefreshEventAction, nullptr, nullptr)
// A BitMask without a field list, so it is handled as one number. It shares just its name with the
// grid's AccessMode, which is an Enum with labels.
DEF(kQryAccessMode, "AccessMode", kPrsTypeBitMask, 0, QX(AccessMode), 0, nullptr, nullptr);
DEF(kQryConnection, "Connection", kPrsTypeString, 0, QX(Connection), 0, nullptr, nullptr);
DEF(kQryStatement, "Statement", kPrsTypeString, 0, QX(Statement), 0, nullptr, nullptr);
DEF(kQryStatementType, "StatementType", kPrsTypeEnum, 0, QX(StatementType), 0, nullptr, kStatementTypeText);
// Starts at 3, so a query builds, binds and executes unless a smaller step is chosen.
DEF(kQryInitialAction, "InitialAction", kPrsTypeEnum, 0, QX(InitialAction), 0, &kThree, kInitialActionText);
DEF(kQryTriggerList, "TriggerList", kPrsTypeString, 0, QX(TriggerList), 0, nullptr, nullptr);
// The query and the grid each have a ColAttr string in their own record; a change to one does not
// touch the other.
DEF(kQryColAttr, "ColAttr", kPrsTypeString, 0, QX(ColAttr), 0, nullptr, nullptr);
DEF(kQryActionString, "ActionString", kPrsTypeString, 0, QX(ActionString), 0, nullptr, nullptr);
DEF(kQryDebugLevel, "DebugLevel", kPrsTypeEnum, 0, QX(DebugLevel), 0, nullptr, kQueryDebugText);
DEF(kQryQueryType, "QueryType", kPrsTypeEnum, 0, QX(QueryType), 0, nullptr, kQueryTypeText);
DEF(kQryExpColumns, "ExpColumns", kPrsTypeString, 0, QX(ExpColumns), 0, nullptr, nullptr);
DEF(kQryGroupedColumns, "GroupedColumns", kPrsTypeString, 0, QX(GroupedColumns), 0, nullptr, nullptr);
DEF(kQryValidationExp, "ValidationExp", kPrsTypeString, 0, QX(ValidationExp), 0, nullptr, nullptr);
// From Status to Command the query reports or receives run-time state, which is why these share
// the run-time flag while the properties above describe the query itself.
DEF(kQryStatus, "Status", kPrsTypeShort, kRunOnly, QX(Status), 0, nullptr, nullptr);
DEF(kQryErrorCount, "ErrorCount", kPrsTypeLong, kRunOnly, QX(ErrorCount), 0, nullptr, nullptr);
DEF(kQryLastAction, "LastAction", kPrsTypeShort, kRunOnly, QX(LastAction), 0, nullptr, nullptr);
DEF(kQryReturnValue, "ReturnValue", kPrsTypeLong, kRunOnly, QX(ReturnValue), 0, nullptr, nullptr);
DEF(kQryRow, "Row", kPrsTypeLong, kRunOnly, QX(Row), 0, nullptr, nullptr);
DEF(kQryColData, "ColData", kPrsTypeString, kRunOnly, QX(ColData), 0, nullptr, nullptr);
// The one run-time property of the query that also carries refresh on change, 0x04, so setting it
// is meant to have an effect at once.
DEF(kQryCommand, "Command", kPrsTypeShort, kRunOnly | 0x04, QX(Command), 0, nullptr, nullptr);
QUERY_EVENT(kOnQryBeforeGroupOf, "OnQryBeforeGroupOf", OnQryBeforeGroupOf);
QUERY_EVENT(kOnQryAfterGroupOf, "OnQryAfterGroupOf", OnQryAfterGroupOf);
QUERY_EVENT(kOnQryPreOpen, "OnQryPreOpen", OnQryPreOpen);
QUERY_EVENT(kOnQryPostOpen, "OnQryPostOpen", OnQryPostOpen);
QUERY_EVENT(kOnQryClose, "OnQryClose", OnQryClose);
QUERY_EVENT(kOnQryExecute, "OnQryExecute", OnQryExecute);
QUERY_EVENT(kOnQryFetch, "OnQryFetch", OnQryFetch);
QUERY_EVENT(kOnQryLastRecord, "OnQryLastRecord", OnQryLastRecord);
QUERY_EVENT(kOnQryRowSel, "OnQryRowSel", OnQryRowSel);
// Insert, update and delete come as pairs of a Pre and a Post event. Each has its own slot, so a
// query can react before the change, after it, or both.
QUERY_EVENT(kOnQryPreInsert, "OnQryPreInsert", OnQryPreInsert);
QUERY_EVENT(kOnQryPostInsert, "OnQryPostInsert", OnQryPostInsert);
QUERY_EVENT(kOnQryPreUpdate, "OnQryPreUpdate", OnQryPreUpdate);
QUERY_EVENT(kOnQryPostUpdate, "OnQryPostUpdate", OnQryPostUpdate);
QUERY_EVENT(kOnQryPreDelete, "OnQryPreDelete", OnQryPreDelete);
QUERY_EVENT(kOnQryPostDelete, "OnQryPostDelete", OnQryPostDelete);
// Off by default, because the default is null.
DEF(kQrySyncWithParent, "SyncWithParent", kPrsTypeBoolean, 0, QX(SyncWithParent), 0, nullptr, nullptr);
DEF(kQryCrossTabSpec, "CrossTabSpec", kPrsTypeString, 0, QX(CrossTabSpec), 0, nullptr, nullptr);
DEF(kQryQueryPath, "QueryPath", kPrsTypeString, 0, QX(QueryPath), 0, nullptr, nullptr);

// Section.
#define SX(field) AT(PrsSectionExtra, field)
// The first four choices of a section have null defaults and so start at 0, which each text labels
// as No or None.
DEF(kSectKeepTogether, "KeepTogether", kPrsTypeEnum, 0, SX(KeepTogether), 0, nullptr, kKeepTogetherText);
DEF(kSectForceNewPage, "ForceNewPage", kPrsTypeEnum, 0, SX(ForceNewPage), 0, nullptr, kForceNewPageText);
DEF(kSectNewRowOrCol, "NewRowOrCol", kPrsTypeEnum, 0, SX(NewRowOrCol), 0, nullptr, kNewRowOrColText);
DEF(kSectGroupHeader, "GroupHeader", kPrsTypeEnum, 0, SX(GroupHeader), 0, nullptr, kGroupHeaderText);
// Also off by default, while CanGrow and CanShrink of a section start switched on.
DEF(kSectCanSplit, "CanSplit", kPrsTypeBoolean, 0, SX(CanSplit), 0, nullptr, nullptr);
// These three events exist for sections; the page events of the form belong to another record.
DEF(kSectOnFormat, "OnFormat", kPrsTypeString, kExtraEvent, SX(OnFormat), kPrsRefreshEventAction, nullptr, nullptr);
DEF(kSectOnPrint, "OnPrint", kPrsTypeString, kExtraEvent, SX(OnPrint), kPrsRefreshEventAction, nullptr, nullptr);
DEF(kSectOnRetrace, "OnRetrace", kPrsTypeString, kExtraEvent, SX(OnRetrace), kPrsRefreshEventAction, nullptr, nullptr);

// Folder.
#define FX(field) AT(PrsFolderExtra, field)
// A Name with a default of full Name size, see kConnectionDefault. ConnectionString below is a
// String with no default of its own and starts empty.
DEF(kFoldConnectionName, "ConnectionName", kPrsTypeName, 0, FX(ConnectionName), 0, kConnectionDefault, nullptr);
DEF(kFoldConnectionString, "ConnectionString", kPrsTypeString, 0, FX(ConnectionString), 0, nullptr, nullptr);
// A bit mask handled as one number, like the query's AccessMode: without a list it has no named
// bits.
DEF(kFoldDBMode, "DBMode", kPrsTypeBitMask, 0, FX(DBMode), 0, nullptr, nullptr);
DEF(kFoldErrorsAndStmts, "ErrorsAndStmts", kPrsTypeEnum, 0, FX(ErrorsAndStmts), 0, nullptr, kErrorsAndStmtsText);
DEF(kFoldDateDisplayFmt, "DateDisplayFmt", kPrsTypeEnum, 0, FX(DateDisplayFmt), 0, nullptr, kDateDisplayText);
// Names a form by its fixed-size Name, as SplashForm does; both start empty.
DEF(kFoldStartUpForm, "StartUpForm", kPrsTypeName, 0, FX(StartUpForm), 0, nullptr, nullptr);
// Uses the folder's own levels, in which 7 is Actions and not All.
DEF(kFoldDebugLevel, "DebugLevel", kPrsTypeEnum, 0, FX(DebugLevel), 0, nullptr, kFolderDebugText);
DEF(kFoldHotKey, "HotKey", kPrsTypeLong, 0, FX(HotKey), 0, nullptr, nullptr);
DEF(kFoldBlankBMP, "BlankBMP", kPrsTypeLong, 0x18, FX(BlankBMP), 0, nullptr, nullptr);
DEF(kFoldDescription, "Description", kPrsTypeString, 0, FX(Description), 0, nullptr, nullptr);
DEF(kFoldSplashForm, "SplashForm", kPrsTypeName, 0, FX(SplashForm), 0, nullptr, nullptr);
DEF(kFoldFolderType, "FolderType", kPrsTypeEnum, 0x210, FX(FolderType), 0, nullptr, kFolderTypeText);
DEF(kFoldHelpBase, "HelpBase", kPrsTypeLong, 0, FX(HelpBase), 0, nullptr, nullptr);
// A window handle of the running program, kept as a Long with the run-time flag.
DEF(kFoldStatusWnd, "StatusWnd", kPrsTypeLong, kRunOnly, FX(StatusWnd), 0, nullptr, nullptr);

// ---------------------------------------------------------------- property lists
const PrsPropertyDef* const kFormProps[] = {&kName,
                                            &kLayoutForm,
                                            &kDwStyle,
                                            &kChildId,
                                            &kCaption,
                                            &kCaptionAttr,
                                            &kEnabled,
                                            &kVisible,
                                            &kTabIndex,
                                            &kForeColor,
                                            &kBackColor,
                                            &kBackGround,
                                            &kCaptionFont,
                                            &kTextFont,
                                            &kReadOnly,
                                            &kDisplayWhenForm,
                                            &kThreeD,
                                            &kWallPaper,
                                            &kValue,
                                            &kLongVal,
                                            &kStrVal,
                                            &kTagVal,
                                            &kActionCode,
                                            &kFormPage,
                                            &kFormMasterQuery,
                                            &kFormType,
                                            &kFormOnOpen,
                                            &kFormOnClose,
                                            &kFormGridX,
                                            &kFormGridY,
                                            &kFormReport,
                                            &kPrintMask,
                                            &kFormDescription,
                                            &kFormPageNumber,
                                            &kFormTotalPages,
                                            &kFormPassCount,
                                            &kFormShowPrintDialog,
                                            &kFormPageHeader,
                                            &kFormPageFooter,
                                            &kFormOnBeginPage,
                                            &kFormOnEndPage,
                                            &kObjectHandle,
                                            &kFormCurrLabel,
                                            nullptr};

// The place in the list is the id of the property, as BuildIndex counts it: here Name is 0,
// Caption 2 and ObjectHandle 18. Inserting, removing or swapping a line renumbers what follows, so
// a new property belongs just before the null. The same name may have another id in another class;
// in kFormProps Caption is 4. The null ends the loops in BuildIndex and in the UserContext
// constructor.
const PrsPropertyDef* const kStaticTextProps[] = {
    &kName,          &kLayout,          &kCaption,      &kCaptionAttr, &kVisible,      &kTabIndex, &kForeColor,
    &kBackColor,     &kBackGroundClear, &kCaptionFont,  &kDisplayWhen, &kEnabled,      &kTagVal,   &kOnEnterObject,
    &kOnLeaveObject, &kOnClicked,       &kOnDblClicked, &kPrintMask,   &kObjectHandle, nullptr};

// 40 properties, ids 0 to 39. The text box takes its BackColor as white with From Self, and has
// CaptionFont and TextFont side by side. It does not list CaptionAttr, so a short name such as
// CaptionAttr.3DStyle finds nothing here.
const PrsPropertyDef* const kTextBoxProps[] = {
    &kName,          &kLayout,           &kCaption,        &kDwStyle,        &kTextBorder,
    &kText,          &kBindList,         &kEnabled,        &kVisible,        &kTabStop,
    &kTabIndex,      &kForeColor,        &kBackColorWhite, &kBackGround,     &kCaptionFont,
    &kTextFont,      &kReadOnly,         &kDisplayWhen,    &kThreeD,         &kTagVal,
    &kTextMultiLine, &kTextAlign,        &kTextWordWrap,   &kTextDataType,   &kTextInputMask,
    &kTextRawText,   &kCanGrow,          &kCanShrink,      &kHideDuplicates, &kOnEnterObject,
    &kOnLeaveObject, &kOnClicked,        &kOnDblClicked,   &kPrintMask,      &kTextMaskEnable,
    &kOnHotKey,      &kTextOnDataChange, &kSetFocus,       &kHelpText,       &kObjectHandle,
    nullptr};

// 24 properties. TextFont stands at the very end with id 23, away from CaptionFont at 10, so the
// order of the list says nothing about how properties belong together.
const PrsPropertyDef* const kFrameProps[] = {
    &kName,      &kLayoutBox,    &kCaption,       &kCaptionAttr,   &kEnabled,   &kVisible,      &kTabIndex,
    &kForeColor, &kBackColor,    &kBackGround,    &kCaptionFont,   &kReadOnly,  &kDisplayWhen,  &kThreeD,
    &kWallPaper, &kTagVal,       &kOnEnterObject, &kOnLeaveObject, &kOnClicked, &kOnDblClicked, &kPrintMask,
    &kBindList,  &kObjectHandle, &kTextFont,      nullptr};

// 36 properties, ids 0 to 35. The four pictures are ids 17 to 20. A push button lists neither
// BackGround nor ReadOnly, which the radio button and the check box do.
const PrsPropertyDef* const kPushButtonProps[] = {&kName,
                                                  &kLayout,
                                                  &kCaption,
                                                  &kCaptionAttr,
                                                  &kEnabled,
                                                  &kVisible,
                                                  &kTabStop,
                                                  &kTabIndex,
                                                  &kForeColor,
                                                  &kBackColorGrey,
                                                  &kCaptionFont,
                                                  &kDisplayWhen,
                                                  &kThreeD,
                                                  &kValue,
                                                  &kTagVal,
                                                  &kButtonTwoState,
                                                  &kButtonHasPicture,
                                                  &kButtonPictureUp,
                                                  &kButtonPictureDown,
                                                  &kButtonPictureFocus,
                                                  &kButtonPictureDisabled,
                                                  &kButtonOperation,
                                                  &kButtonActionString,
                                                  &kButtonCursorName,
                                                  &kButtonModifier,
                                                  &kPrintMask,
                                                  &kOnEnterObject,
                                                  &kOnLeaveObject,
                                                  &kOnClicked,
                                                  &kOnDblClicked,
                                                  &kButtonOnPreAction,
                                                  &kButtonOnPostAction,
                                                  &kOnHotKey,
                                                  &kSetFocus,
                                                  &kHelpText,
                                                  &kObjectHandle,
                                                  nullptr};

// Radio button and check box differ in one definition, so the macro takes just that one. Both
// lists have 28 properties with equal ids, Shape at 17 and CaptionPlacement at 18, and code can
// use the same ids for the two classes. A property added here reaches both.
#define BUTTON_LIST(var, shape)                                                                                 \
    const PrsPropertyDef* const var[] = {&kName,          &kLayout,        &kCaption,          &kCaptionAttr,   \
                                         &kEnabled,       &kVisible,       &kTabStop,          &kTabIndex,      \
                                         &kForeColor,     &kBackColorGrey, &kBackGround,       &kCaptionFont,   \
                                         &kReadOnly,      &kDisplayWhen,   &kThreeD,           &kValue,         \
                                         &kTagVal,        &shape,          &kCaptionPlacement, &kOnEnterObject, \
                                         &kOnLeaveObject, &kOnClicked,     &kOnDblClicked,     &kBindList,      \
                                         &kOnHotKey,      &kSetFocus,      &kHelpText,         &kObjectHandle,  \
                                         nullptr}
// The list needs nothing after it: the macro already ends it with the null.
BUTTON_LIST(kRadioButtonProps, kRadioShape);
BUTTON_LIST(kCheckBoxProps, kCheckShape);

// Combo, list and grid are laid out alike up to CallBack at id 40. In that range the names differ
// at 6, where the combo has DataSource and the others TabStop, at 13, where the grid has WallPaper
// and the others OnHotKey, and at 25, where the combo has TabStop and the others FixedRows. From
// 41 on the combo goes its own way, with GridLines first.
const PrsPropertyDef* const kComboProps[] = {&kName,
                                             &kLayout,
                                             &kCaption,
                                             &kBackColorWhite,
                                             &kCaptionAttr,
                                             &kBindList,
                                             &kDataSource,
                                             &kEnabled,
                                             &kVisible,
                                             &kBackGround,
                                             &kCaptionFont,
                                             &kReadOnly,
                                             &kDisplayWhen,
                                             &kOnHotKey,
                                             &kTextFont,
                                             &kActionCode,
                                             &kTabIndex,
                                             &kValue,
                                             &kTagVal,
                                             &kThreeD,
                                             &kForeColor,
                                             &kLongVal,
                                             &kStrVal,
                                             &kGridCol,
                                             &kGridCol2,
                                             &kTabStop,
                                             &kGridFixedCols,
                                             &kGridRowHdrWidth,
                                             &kGridColHdrHeight,
                                             &kGridColWidth,
                                             &kGridRowHeight,
                                             &kGridHdrFont,
                                             &kGridhFont,
                                             &kGridBitmapHandle,
                                             &kGridAction,
                                             &kGridVisualObject,
                                             &kGridBoundColumn,
                                             &kGridHdrFrColor,
                                             &kGridRow,
                                             &kGridRow2,
                                             &kGridCallBack,
                                             &kGridLines,
                                             &kGridRowHeadersList,
                                             &kGridColHeadersOff,
                                             &kGridDisplayRows,
                                             &kGridSort,
                                             &kGridDropStyle,
                                             &kGridItemData,
                                             &kGridBackColorMode,
                                             &kGridAutoExpand,
                                             &kOnListSelChange,
                                             &kOnComboEditChange,
                                             &kOnEnterObject,
                                             &kOnLeaveObject,
                                             &kOnComboDropList,
                                             &kSetFocus,
                                             &kHelpText,
                                             &kGridText,
                                             &kObjectHandle,
                                             nullptr};

// List and grid agree by name from id 0 to 61, except at 13. Id 62 is Sort here and AllowSort in
// the grid, which is the same slot. Code that uses ids for both classes depends on this, so a line
// added in the middle of one list has to be added to the other.
const PrsPropertyDef* const kListProps[] = {&kName,
                                            &kLayout,
                                            &kCaption,
                                            &kBackColorWhite,
                                            &kCaptionAttr,
                                            &kBindList,
                                            &kTabStop,
                                            &kEnabled,
                                            &kVisible,
                                            &kBackGround,
                                            &kCaptionFont,
                                            &kReadOnly,
                                            &kDisplayWhen,
                                            &kOnHotKey,
                                            &kTextFont,
                                            &kActionCode,
                                            &kTabIndex,
                                            &kValue,
                                            &kTagVal,
                                            &kThreeD,
                                            &kForeColor,
                                            &kLongVal,
                                            &kStrVal,
                                            &kGridCol,
                                            &kGridCol2,
                                            &kGridFixedRows,
                                            &kGridFixedCols,
                                            &kGridRowHdrWidth,
                                            &kGridColHdrHeight,
                                            &kGridColWidth,
                                            &kGridRowHeight,
                                            &kGridHdrFont,
                                            &kGridhFont,
                                            &kGridBitmapHandle,
                                            &kGridAction,
                                            &kGridVisualObject,
                                            &kGridBoundColumn,
                                            &kGridHdrFrColor,
                                            &kGridRow,
                                            &kGridRow2,
                                            &kGridCallBack,
                                            &kGridSelBackColor,
                                            &kGridSelForeColor,
                                            &kGridItemData,
                                            &kGridLines,
                                            &kGridRowHeadersList,
                                            &kGridRowResize,
                                            &kGridSelType,
                                            &kGridAccessMode,
                                            &kGridBackColorMode,
                                            &kGridColSel,
                                            &kGridSizeToParent,
                                            &kGridInputMask,
                                            &kGridButtonCaption,
                                            &kGridColHeadersOff,
                                            &kGridColResize,
                                            &kGridRowSel,
                                            &kGridBlockSel,
                                            &kGridShowCurRow,
                                            &kGridListBoxMode,
                                            &kGridMaskEnable,
                                            &kGridMaxAlign,
                                            &kGridSort,
                                            &kGridAutoExpand,
                                            &kOnListSelChange,
                                            &kOnEnterObject,
                                            &kOnLeaveObject,
                                            &kOnClicked,
                                            &kOnDblClicked,
                                            &kSetFocus,
                                            &kHelpText,
                                            &kObjectHandle,
                                            nullptr};

// The grid swaps in its own definitions for LongVal, RowHeaders, ColHeaders, OnGridClicked and
// OnGridDblClicked. They come from the grid record or carry another default, so copying a line
// over from kListProps can change where a value lies. From id 63 on the grid's events begin.
const PrsPropertyDef* const kGridProps[] = {&kName,
                                            &kLayout,
                                            &kCaption,
                                            &kBackColorWhite,
                                            &kCaptionAttr,
                                            &kBindList,
                                            &kTabStop,
                                            &kEnabled,
                                            &kVisible,
                                            &kBackGround,
                                            &kCaptionFont,
                                            &kReadOnly,
                                            &kDisplayWhen,
                                            &kWallPaper,
                                            &kTextFont,
                                            &kActionCode,
                                            &kTabIndex,
                                            &kValue,
                                            &kTagVal,
                                            &kThreeD,
                                            &kForeColor,
                                            &kGridLongVal,
                                            &kStrVal,
                                            &kGridCol,
                                            &kGridCol2,
                                            &kGridFixedRows,
                                            &kGridFixedCols,
                                            &kGridRowHdrWidth,
                                            &kGridColHdrHeight,
                                            &kGridColWidth,
                                            &kGridRowHeight,
                                            &kGridHdrFont,
                                            &kGridhFont,
                                            &kGridBitmapHandle,
                                            &kGridAction,
                                            &kGridVisualObject,
                                            &kGridBoundColumn,
                                            &kGridHdrFrColor,
                                            &kGridRow,
                                            &kGridRow2,
                                            &kGridCallBack,
                                            &kGridSelBackColor,
                                            &kGridSelForeColor,
                                            &kGridItemData,
                                            &kGridLines,
                                            &kGridRowHeadersGrid,
                                            &kGridRowResize,
                                            &kGridSelType,
                                            &kGridAccessMode,
                                            &kGridBackColorMode,
                                            &kGridColSel,
                                            &kGridSizeToParent,
                                            &kGridInputMask,
                                            &kGridButtonCaption,
                                            &kGridColHeadersOn,
                                            &kGridColResize,
                                            &kGridRowSel,
                                            &kGridBlockSel,
                                            &kGridShowCurRow,
                                            &kGridListBoxMode,
                                            &kGridMaskEnable,
                                            &kGridMaxAlign,
                                            &kGridAllowSort,
                                            &kOnGridButtonClicked,
                                            &kOnGridClicked,
                                            &kOnGridColChange,
                                            &kOnGridDataChange,
                                            &kOnGridDblClicked,
                                            &kOnGridEnterCell,
                                            &kOnGridEnterEdit,
                                            &kOnGridEnterRow,
                                            &kOnGridExitNext,
                                            &kOnGridExitPrev,
                                            &kOnEnterObject,
                                            &kOnGridLeaveCell,
                                            &kOnGridLeaveRow,
                                            &kOnLeaveObject,
                                            &kOnGridRbDblClick,
                                            &kOnGridRbDown,
                                            &kOnGridRbUp,
                                            &kOnGridRowUnDo,
                                            &kOnGridSelection,
                                            &kOnGridViewChange,
                                            &kOnHotKey,
                                            &kCanShrink,
                                            &kCanGrow,
                                            &kPrintMask,
                                            &kGridColAttr,
                                            &kSetFocus,
                                            &kHelpText,
                                            &kObjectHandle,
                                            nullptr};

// 26 properties. The first sixteen ids, 0 to 15, have the same names as in kFrameProps; at 16 the
// panel has InnerBevel and the frame OnEnterObject. The Layout and the raised ThreeD are the
// variants with their own defaults.
const PrsPropertyDef* const kPanelProps[] = {
    &kName,      &kLayoutBox, &kCaption,           &kCaptionAttr,   &kEnabled,       &kVisible,     &kTabIndex,
    &kForeColor, &kBackColor, &kBackGround,        &kCaptionFont,   &kReadOnly,      &kDisplayWhen, &kThreeDRaised,
    &kWallPaper, &kTagVal,    &kPanelInnerBevel,   &kOnEnterObject, &kOnLeaveObject, &kOnClicked,   &kOnDblClicked,
    &kPrintMask, &kBindList,  &kPanelInner3DWidth, &kObjectHandle,  &kTextFont,      nullptr};

// 27 properties, with the names of the panel up to InnerBevel at id 16. WallPaper uses the picture
// box's own default, centred and with From Self. There is no TextFont here, unlike in the panel
// and the frame.
const PrsPropertyDef* const kPictureBoxProps[] = {
    &kName,          &kLayoutBox, &kCaption,        &kCaptionAttr,      &kEnabled,      &kVisible,      &kTabIndex,
    &kForeColor,     &kBackColor, &kBackGround,     &kCaptionFont,      &kReadOnly,     &kDisplayWhen,  &kThreeDRaised,
    &kWallPaperPict, &kTagVal,    &kPictInnerBevel, &kPictInner3DWidth, &kPictLoadMode, &kPictFileName, &kOnEnterObject,
    &kOnLeaveObject, &kOnClicked, &kOnDblClicked,   &kPrintMask,        &kBindList,     &kObjectHandle, nullptr};

// A line has 12 properties and no BackColor, ForeColor or Enabled; its colour is BorderColor from
// the extra record. None of its properties reserves space, so its reservedSize comes out as 0.
const PrsPropertyDef* const kLineProps[] = {
    &kName,           &kLayout,          &kCaption,         &kVisible,         &kDisplayWhen, &kLineSlant,
    &kLineArrowStyle, &kLineBorderColor, &kLineBorderStyle, &kLineBorderWidth, &kOnClicked,   &kObjectHandle,
    nullptr};

// Begins like the line with Name, Layout, Caption, Visible and DisplayWhen and then differs:
// BorderColor is id 8 here and 7 there. The two classes share the record but not the ids.
const PrsPropertyDef* const kShapeProps[] = {&kName,
                                             &kLayout,
                                             &kCaption,
                                             &kVisible,
                                             &kDisplayWhen,
                                             &kBackColor,
                                             &kForeColor,
                                             &kShapeShape,
                                             &kLineBorderColor,
                                             &kLineBorderStyle,
                                             &kLineBorderWidth,
                                             &kShapeFillStyle,
                                             &kShapeRoundedCorner,
                                             &kShapeFilletRadius,
                                             &kOnClicked,
                                             &kObjectHandle,
                                             nullptr};

// 47 properties, ids 0 to 46. A query has no colours, fonts or other structured run-block values,
// so its reservedSize is 0 as well. The events start at id 29, behind the run-time state, and
// three more settings follow them at 44 to 46.
const PrsPropertyDef* const kQueryProps[] = {&kName,
                                             &kLayout,
                                             &kTagVal,
                                             &kBindList,
                                             &kLongVal,
                                             &kValue,
                                             &kStrVal,
                                             &kQryAccessMode,
                                             &kQryConnection,
                                             &kQryStatement,
                                             &kQryStatementType,
                                             &kQryInitialAction,
                                             &kQryTriggerList,
                                             &kQryColAttr,
                                             &kQryActionString,
                                             &kQryDebugLevel,
                                             &kQryQueryType,
                                             &kQryExpColumns,
                                             &kQryGroupedColumns,
                                             &kQryValidationExp,
                                             &kCaptionHidden,
                                             &kObjectHandle,
                                             &kQryStatus,
                                             &kQryErrorCount,
                                             &kQryLastAction,
                                             &kQryReturnValue,
                                             &kQryRow,
                                             &kQryColData,
                                             &kQryCommand,
                                             &kOnQryBeforeGroupOf,
                                             &kOnQryAfterGroupOf,
                                             &kOnQryPreOpen,
                                             &kOnQryPostOpen,
                                             &kOnQryClose,
                                             &kOnQryExecute,
                                             &kOnQryFetch,
                                             &kOnQryLastRecord,
                                             &kOnQryRowSel,
                                             &kOnQryPreInsert,
                                             &kOnQryPostInsert,
                                             &kOnQryPreUpdate,
                                             &kOnQryPostUpdate,
                                             &kOnQryPreDelete,
                                             &kOnQryPostDelete,
                                             &kQrySyncWithParent,
                                             &kQryCrossTabSpec,
                                             &kQryQueryPath,
                                             nullptr};

// The names at ids 0 to 17 are those of the form, from Name to WallPaper, but DisplayWhen and
// WallPaper use other definitions here. Behind them the two lists part: TagVal is 18 here and 21
// in the form. A section has no ObjectHandle.
const PrsPropertyDef* const kSectionProps[] = {
    &kName,          &kLayoutForm,       &kDwStyle,          &kChildId,         &kCaption,         &kCaptionAttr,
    &kEnabled,       &kVisible,          &kTabIndex,         &kForeColor,       &kBackColor,       &kBackGround,
    &kCaptionFont,   &kTextFont,         &kReadOnly,         &kDisplayWhen,     &kThreeD,          &kWallPaperSect,
    &kTagVal,        &kSectKeepTogether, &kSectForceNewPage, &kSectNewRowOrCol, &kSectGroupHeader, &kCanGrowSect,
    &kCanShrinkSect, &kPrintMask,        &kSectCanSplit,     &kSectOnFormat,    &kSectOnPrint,     &kSectOnRetrace,
    nullptr};

// The order is the folder's own: Caption is id 8 and CaptionAttr 7. The folder lists at least one
// property of each type that has a From field, namely colours, fonts, ThreeD, CaptionAttr,
// WallPaper and PrintMask. ForeColor and ThreeD here use the same definitions as in the controls,
// so their own default also says Folder.
const PrsPropertyDef* const kFolderProps[] = {&kName,
                                              &kLayoutFolder,
                                              &kForeColor,
                                              &kBackColor,
                                              &kCaptionFont,
                                              &kTextFont,
                                              &kThreeD,
                                              &kCaptionAttr,
                                              &kCaption,
                                              &kWallPaper,
                                              &kFoldConnectionName,
                                              &kFoldConnectionString,
                                              &kFoldDBMode,
                                              &kFoldErrorsAndStmts,
                                              &kFoldDateDisplayFmt,
                                              &kBindObjects,
                                              &kFoldStartUpForm,
                                              &kFoldDebugLevel,
                                              &kFoldHotKey,
                                              &kPrintMask,
                                              &kFoldBlankBMP,
                                              &kFoldDescription,
                                              &kFoldSplashForm,
                                              &kFoldFolderType,
                                              &kFoldHelpBase,
                                              &kFoldStatusWnd,
                                              nullptr};

// A small list built on reused slots: the file name is in StrVal, the description in Text, the
// count in TabIndex and the help module in HelpText. The names of the slots must not be added here
// as properties of their own.
const PrsPropertyDef* const kProjectProps[] = {
    &kName, &kLayoutFolder, &kProjectFileName, &kProjectDescription, &kVersionCount, &kHelpModule, nullptr};

// TabIndex, dwStyle and the window slot are taken by ResourceType, ResourceSize and BitmapHandle.
// LongVal, StrVal and TagVal have their usual meaning, so unlike in a project StrVal is not
// available for something else.
const PrsPropertyDef* const kResourceProps[] = {&kName,       &kLayout,         &kResourceType, &kResourceSize,
                                                &kWallPaper,  &kLongVal,        &kStrVal,       &kTagVal,
                                                &kActionCode, &kResourceBitmap, nullptr};

// Two reused slots: the data in Text and the Offset in dwStyle. The extent lists four properties
// in all, with ids 0 to 3.
const PrsPropertyDef* const kExtentProps[] = {&kName, &kLayout, &kBlobData, &kExtentOffset, nullptr};

// Six properties, all in the run block, so the class needs no extra record.
const PrsPropertyDef* const kDummyProps[] = {&kName, &kLayout, &kEnabled, &kVisible, &kTabStop, &kTabIndex, nullptr};

// A list with just its end mark. A class that uses it has a propertyCount of 0, and each lookup of
// a property in it fails. A null in place of the list would not do, because the loops read the
// first element before they test it.
const PrsPropertyDef* const kNoProps[] = {nullptr};

// ---------------------------------------------------------------- classes
constexpr uint16_t kFolder = kPrsClassFolder, kSection = kPrsClassSection, kForm = kPrsClassForm,
                   kFrame = kPrsClassFrame, kPanel = kPrsClassPanel, kReport = kPrsClassReport;

// The stored id is the class constant plus 1, the exact id, while p0 to p3 stay the plain
// constants. Comparing one with the other needs PrsExactClassId first. The 0 behind p3 ends the
// row of class ids even when all four are given. The macro sets no propertyCount, reservedSize or
// tableIndex; those are filled in by the UserContext constructor.
#define CLASS(id, name, extra, props, p0, p1, p2, p3, bitmap, cursor) \
    { static_cast<uint16_t>(id + 1), 0, 0, extra, name, props, {p0, p1, p2, p3, 0}, bitmap, cursor, nullptr, 0 }

// Not const, because the UserContext constructor writes its counts into the rows. The place of a
// row is its tableIndex and the order in which DumpText prints. A missing row would still compile
// but leave a zeroed class with a null property list, which the loops cannot take, so
// kPrsClassCount has to change together with the rows. The extra size must belong to the record
// that the AT offsets of the list refer to.
PrsClassDef gClasses[kPrsClassCount] = {
    CLASS(kPrsClassForm, "Form", sizeof(PrsFormExtra), kFormProps, kFolder, kSection, 0, 0, 0, 0),
    CLASS(kPrsClassReport, "Report", sizeof(PrsFormExtra), kFormProps, kFolder, kSection, 0, 0, 0, 0),
    CLASS(kPrsClassStaticText, "StaticText", 0, kStaticTextProps, kForm, kSection, kFrame, kPanel, 120, 607),
    CLASS(kPrsClassTextBox, "TextBox", sizeof(PrsTextBoxExtra), kTextBoxProps, kForm, kSection, kFrame, kPanel, 107,
          121),
    CLASS(kPrsClassFrame, "Frame", 0, kFrameProps, kForm, kSection, kFrame, kPanel, 104, 125),
    CLASS(kPrsClassPushButton, "PushButton", sizeof(PrsPushButtonExtra), kPushButtonProps, kForm, kFrame, kPanel,
          kSection, 105, 124),
    CLASS(kPrsClassRadioButton, "RadioButton", sizeof(PrsButtonShapeExtra), kRadioButtonProps, kForm, kFrame, kPanel,
          kSection, 106, 123),
    CLASS(kPrsClassCheckBox, "CheckBox", sizeof(PrsButtonShapeExtra), kCheckBoxProps, kForm, kFrame, kPanel, kSection,
          102, 122),
    CLASS(kPrsClassKVCombo, "KVCombo", sizeof(PrsGridExtra), kComboProps, kForm, kSection, kFrame, kPanel, 112, 609),
    CLASS(kPrsClassKVList, "KVList", sizeof(PrsGridExtra), kListProps, kForm, kSection, kFrame, kPanel, 113, 610),
    CLASS(kPrsClassKVGrid, "KVGrid", sizeof(PrsGridExtra), kGridProps, kForm, kSection, kFrame, kPanel, 110, 611),
    CLASS(kPrsClassPanel, "Panel", sizeof(PrsPanelExtra), kPanelProps, kForm, kSection, kFrame, kPanel, 111, 126),
    CLASS(kPrsClassPictureBox, "PictureBox", sizeof(PrsPictureBoxExtra), kPictureBoxProps, kForm, kSection, kFrame,
          kPanel, 121, 608),
    CLASS(kPrsClassLine, "Line", sizeof(PrsLineExtra), kLineProps, kForm, kSection, kFrame, kPanel, 133, 132),
    CLASS(kPrsClassShape, "Shape", sizeof(PrsLineExtra), kShapeProps, kForm, kSection, kFrame, kPanel, 131, 130),
    CLASS(kPrsClassQuery, "Query", sizeof(PrsQueryExtra), kQueryProps, kForm, kSection, 0, 0, 109, 612),
    CLASS(kPrsClassSection, "Section", sizeof(PrsSectionExtra), kSectionProps, kForm, kReport, 0, 0, 0, 0),
    CLASS(kPrsClassFolder, "Folder", sizeof(PrsFolderExtra), kFolderProps, kPrsClassMasterBlock, kPrsClassProject, 0, 0,
          0, 0),
    CLASS(kPrsClassProject, "Project", 0, kProjectProps, kPrsClassMasterBlock, 0, 0, 0, 0, 0),
    CLASS(kPrsClassResource, "Resource", 0, kResourceProps, kPrsClassProject, 0, 0, 0, 0, 0),
    CLASS(kPrsClassExtent, "Extent", 0, kExtentProps, kPrsClassResource, 0, 0, 0, 0, 0),
    CLASS(kPrsClassDummy, "Dummy", 0, kDummyProps, kForm, 0, 0, 0, 0, 0),
    CLASS(kPrsClassMasterBlock, "MasterBlock", 0, kNoProps, 0, 0, 0, 0, 0, 0),
    CLASS(kPrsClassEndOfFile, "EndOfFile", 0, kNoProps, 0, 0, 0, 0, 0, 0),
};

// ---------------------------------------------------------------- type defaults
const PrsLayoutValue kTypeLayout = {0, 0, 1000, 300};
// From Folder with colour 0, used by the definitions without a default of their own, such as
// ForeColor and BorderColor.
const PrsColorValue kTypeColor = {{kFromFolder, 0, 0, 0}, 0};
// From Folder; the nested highlight colour is empty, so its own From reads Self.
const PrsCaptionValue kTypeCaption = {{kFromFolder, 0, 0, 0}, 0, 0, 0, {}, 0};
// An empty name and size 0. CaptionFont and TextFont bring their own defaults, so this one serves
// a font definition that has none.
const PrsFontValue kTypeFont = {{kFromFolder, 0, 0, 0}, "", 0, 0, 0, 0, 0};
// From Folder, style None and widths 0, in contrast to kThreeDDefault with its inset look.
const PrsThreeDValue kTypeThreeD = {{kFromFolder, 0, 0, 0}, {}, {}, 0, 0, 0, 0, {}};
// An empty blob is still a value: one 32-bit word that holds 4, which is also its own size in
// bytes. Zero bytes would not be the same.
const uint32_t kEmptyBlob = 4;
// The default for the types without a case in PrsTypeDefault. It reads as 0 for numbers, off for a
// Boolean, the first entry for an Enum and an empty text for a String or Name.
const uint8_t kZeros[64] = {};

}  // namespace

// Gives null for an index below 0 or from kPrsClassCount on. The class is returned as writable for
// the UserContext constructor, which fills in its counts; a change made through it is seen by
// every user of the table.
PrsClassDef* PrsClassAt(int32_t index) { return index >= 0 && index < kPrsClassCount ? &gClasses[index] : nullptr; }

// Works on the static table alone, so it needs no UserContext, unlike UserContext::ClassDef. The
// counts in the class it returns are still 0 until a first context has been built.
const PrsClassDef* PrsFindClassDef(uint16_t id) {
    // Brings a base id to the exact form the rows store; without it, a class constant such as
    // kPrsClassForm would not match its own row.
    uint16_t exact = PrsExactClassId(id);
    // A plain search through the rows, ended by the first match. An id without a row falls through
    // to null, which callers have to test.
    for (const PrsClassDef& c : gClasses)
        if (c.id == exact) return &c;
    return nullptr;
}

// Returns the address of static data that many definitions share, so the caller must neither
// change nor free it. PrsDefaultValue comes here when a definition has no default. A new
// structured type needs a case of its own if its default is to say Folder, since zero bytes mean
// Self.
const void* PrsTypeDefault(uint16_t type) {
    switch (type) {
    case kPrsTypeLayout:
        return &kTypeLayout;
    case kPrsTypeColor:
        return &kTypeColor;
    case kPrsTypeCaption:
        return &kTypeCaption;
    case kPrsTypeFont:
        return &kTypeFont;
    case kPrsTypeThreeD:
        return &kTypeThreeD;
    case kPrsTypeBlob:
        return &kEmptyBlob;
    // Bitmaps, data sources, print masks, numbers and texts end up here. The result is an address,
    // not null, so a caller cannot tell from it whether the type has a default of its own.
    default:
        return kZeros;
    }
}
