// The records of the property-set store that cross deliverables: the class
// information handed to callers, the class and property dictionary records, the
// run block of an object (read by the visual-object engine and the class
// procedures), the extra area of each class, and the change record of message
// 3848. Records with pointers keep their field order with native pointers;
// every party reads them by field name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/prs_values.h"

class PrsOb;
struct PrsRunBlock;

// ---------------------------------------------------------------- class ids
// A class is named by its base id (a multiple of 8); records store base + 1.
enum PrsClassId : uint16_t {
    kPrsClassEndOfFile = 0x1000,
    kPrsClassMasterBlock = 0x1C00,
    kPrsClassProject = 0x2000,
    kPrsClassFolder = 0x2400,
    kPrsClassForm = 0x3C00,
    kPrsClassReport = 0x4000,
    kPrsClassSection = 0x4400,
    kPrsClassFrame = 0x4800,
    kPrsClassPanel = 0x4850,
    kPrsClassResource = 0x5000,
    kPrsClassExtent = 0x5050,
    kPrsClassQuery = 0x5800,
    kPrsClassTextBox = 0x6050,
    kPrsClassCheckBox = 0x6058,
    kPrsClassRadioButton = 0x6060,
    kPrsClassPushButton = 0x6068,
    kPrsClassKVGrid = 0x6070,
    kPrsClassKVCombo = 0x6078,
    kPrsClassKVList = 0x6080,
    kPrsClassStaticText = 0x6088,
    kPrsClassPictureBox = 0x6090,
    kPrsClassLine = 0x6098,
    kPrsClassShape = 0x60A0,
    kPrsClassDummy = 0x60A8,
};

inline constexpr uint16_t kPrsClassIdStep = 8;
inline constexpr uint16_t PrsBaseClassId(uint16_t id) { return static_cast<uint16_t>(id - id % kPrsClassIdStep); }
// The id that lookups take: an id that is a multiple of 8 counts as id + 1.
inline constexpr uint16_t PrsExactClassId(uint16_t id) {
    return static_cast<uint16_t>(id % kPrsClassIdStep == 0 ? id + 1 : id);
}

inline constexpr int32_t kPrsClassCount = 24;
inline constexpr int32_t kPrsClassNameSize = 32;
inline constexpr int32_t kPrsParentSlots = 5;

// ---------------------------------------------------------------- class procedures
// A class procedure: (run block, window, message, 16-bit parameter, 32-bit
// parameter, which carries a pointer where the message passes one).
using PrsClassProc = int32_t (*)(PrsRunBlock* block, uint16_t window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam);

// Refresh codes of changed properties.
enum PrsRefreshCode : uint16_t {
    kPrsRefreshRename = 8000,
    kPrsRefreshLayout = 8001,
    kPrsRefreshCaption = 8002,
    kPrsRefreshCaptionFont = 8003,
    kPrsRefreshThreeD = 8004,
    kPrsRefreshForeColor = 8005,
    kPrsRefreshBackColor = 8006,
    kPrsRefreshBackGround = 8007,
    kPrsRefreshVisible = 8008,
    kPrsRefreshEnabled = 8009,
    kPrsRefreshText = 8010,
    kPrsRefreshChildId = 8011,
    kPrsRefreshTextFont = 8012,
    kPrsRefreshWallPaper = 8013,
    kPrsRefreshEventAction = 8030,
    kPrsRefreshPrintMask = 8032,
    kPrsRefreshSetFocus = 8036,
    kPrsRefreshValue = 8037,
};

// ---------------------------------------------------------------- dictionary records
// Property definition flags.
inline constexpr uint16_t kPrsPropIndexed = 0x0001;
inline constexpr uint16_t kPrsPropComputed = 0x0002;
inline constexpr uint16_t kPrsPropRefreshOnChange = 0x0004;
inline constexpr uint16_t kPrsPropRunTimeOnly = 0x0008;
inline constexpr uint16_t kPrsPropReadOnlyAtRun = 0x0010;
inline constexpr uint16_t kPrsPropReservedSpace = 0x0020;
inline constexpr uint16_t kPrsPropInRunBlock = 0x0040;
inline constexpr uint16_t kPrsPropHexText = 0x0080;
inline constexpr uint16_t kPrsPropStructured = 0x0100;
inline constexpr uint16_t kPrsPropWindowHint = 0x0200;
inline constexpr uint16_t kPrsPropTextHint = 0x0400;
inline constexpr uint16_t kPrsPropEventAction = 0x0800;
inline constexpr uint16_t kPrsPropExtraHint = 0x1000;

struct PrsPropertyDef;

// One field of a BitMask: its place in the 32-bit word and its definition.
struct PrsBitFieldDef {
    int16_t position;
    int16_t width;
    const PrsPropertyDef* definition;
};

struct PrsPropertyDef {
    char name[kPrsClassNameSize];
    uint16_t type;  // PrsDataType
    uint16_t flags;
    uint16_t offset;  // in the run block (flag 0x40), the extra area, or the parent value
    uint16_t valueLimit;
    uint16_t reserved;
    uint16_t refreshCode;
    const void* reserved2;
    const void* defaultValue;  // null: the type's default
    // Enum and Boolean: const char* text; BitMask: const PrsBitFieldDef* const*
    // (null-terminated); group 5: const PrsPropertyDef* const* (null-terminated).
    const void* list;
};

// The definitions' own record as the exports hand it out: its size, not 56.
inline constexpr size_t kPrsPropertyDefSize = sizeof(PrsPropertyDef);

struct PrsClassDef {
    uint16_t id;             // base + 1
    uint16_t propertyCount;  // computed with the dictionary
    uint16_t tableIndex;     // computed with the dictionary
    uint16_t extraSize;
    char name[kPrsClassNameSize];
    const PrsPropertyDef* const* properties;  // null-terminated
    uint16_t parents[kPrsParentSlots];        // base ids, 0-terminated
    uint16_t bitmapId;
    uint16_t cursorId;
    PrsClassProc classProc;  // from the class procedures that subsystem 9 installs
    uint16_t reservedSize;   // computed with the dictionary
};

#pragma pack(push, 1)
// The class information copied out to callers (50 bytes; PRSGETNEXTCHILD fills
// the first 44).
struct PrsClassInfo {
    char name[kPrsClassNameSize];
    uint16_t propertyCount;
    uint16_t parents[kPrsParentSlots];
    uint16_t bitmapId;
    uint16_t cursorId;
    uint16_t instance;
};
#pragma pack(pop)
static_assert(sizeof(PrsClassInfo) == 50);
static_assert(offsetof(PrsClassInfo, propertyCount) == 32 && offsetof(PrsClassInfo, parents) == 34 &&
              offsetof(PrsClassInfo, bitmapId) == 44 && offsetof(PrsClassInfo, cursorId) == 46 &&
              offsetof(PrsClassInfo, instance) == 48);
inline constexpr size_t kPrsClassInfoChildPart = offsetof(PrsClassInfo, bitmapId);

// ---------------------------------------------------------------- run block
inline constexpr uint32_t kPrsRunDesignMode = 0x1;

// The run-time block of an object, the first argument of every class procedure
// and of the engine's entries.
struct PrsRunBlock {
    PrsOb* object;  // set when prepared; null: not prepared
    PrsOb* form;    // the Form or Report whose windows hold this window
    char Name[kPrsNameSize];
    // The run-time object's handle (KVSETHCTL), or the back pointer of the
    // visual control attached to it: pointer-sized.
    intptr_t ObjectHandle;
    int16_t baseClassId;
    int16_t ChildId;
    int16_t indexArgument;
    uint16_t window;  // a Resource keeps its bitmap handle here
    int32_t dwStyle;  // dwStyle, ResourceSize or Offset
    char* Text;       // Text, Description or BlobData
    char* Caption;
    PrsCaptionValue* CaptionAttr;
    PrsDataSourceValue* DataSource;
    int16_t Enabled;
    int16_t Visible;
    int16_t TabStop;
    int16_t TabIndex;  // TabIndex, VersionCount or ResourceType
    PrsColorValue* ForeColor;
    PrsColorValue* BackColor;
    int16_t BackGround;
    PrsFontValue* CaptionFont;
    PrsFontValue* TextFont;
    int16_t ReadOnly;
    int16_t DisplayWhen;
    PrsLayoutValue Layout;
    PrsThreeDValue* ThreeD;
    PrsBitMapValue* WallPaper;
    uint32_t runFlags;  // kPrsRunDesignMode; a Resource's bitmap use count
    char* BindList;
    int16_t Value;
    int32_t LongVal;
    char* StrVal;  // StrVal, ProjectFileName or BindObjects
    char* TagVal;
    int16_t ActionCode;
    void* engineObject;  // the engine's window object, written by the engine
    PrsClassProc classProc;
    int32_t appHandle;
    void* extra;  // the class's extra area and its reserved part
    int16_t CanGrow;
    int16_t CanShrink;
    int16_t HideDuplicates;
    PrsPrintMaskValue* PrintMask;
    char* OnEnterObject;
    char* OnLeaveObject;
    char* OnClicked;
    char* OnDblClicked;
    char* OnHotKey;
    int16_t SetFocus;
    char* HelpText;  // HelpText or HelpModule
};

// The record handed to the engine with message 3848 before a run-time store.
struct PrsChangeRecord {
    const void* newValue;
    int16_t propertyId;
    uint16_t oldSize;
    const void* oldValue;
    uint16_t newSize;
};

// ---------------------------------------------------------------- extra areas
// One record per class that has an extra area. String and Blob slots hold
// native pointers; every other value lies in place.
struct PrsFormExtra {
    PrsPageValue Page;
    char MasterQuery[kPrsNameSize];
    int16_t FormType;
    int16_t GridX;
    int16_t GridY;
    int16_t Report;
    char* OnOpen;
    char* OnClose;
    char* Description;
    int32_t PageNumber;
    int32_t TotalPages;
    int16_t PassCount;
    int16_t ShowPrintDialog;
    int16_t PageHeader;
    int16_t PageFooter;
    char* OnBeginPageFormat;
    char* OnEndPageFormat;
    int16_t CurrLabel;
};

struct PrsTextBoxExtra {
    int16_t MultiLine;
    int16_t TextAlign;
    int16_t WordWrap;
    int16_t DataType;
    char* InputMask;
    char* RawText;
    int16_t Border;
    int16_t MaskEnable;
    char* OnDataChange;
};

struct PrsPushButtonExtra {
    int16_t TwoState;
    int16_t HasPicture;
    PrsBitMapValue PictureUp;
    PrsBitMapValue PictureDown;
    PrsBitMapValue PictureFocus;
    PrsBitMapValue PictureDisabled;
    int16_t Operation;
    char* ActionString;
    char* CursorName;
    uint32_t Modifier;
    char* OnButtonPreAction;
    char* OnButtonPostAction;
};

struct PrsButtonShapeExtra {  // RadioButton and CheckBox
    int16_t Shape;
    int16_t CaptionPlacement;
};

// KVCombo, KVList and KVGrid share one record: the values of their
// properties and, apart from them, the run-time fields of the grid and combo
// actions.
struct PrsGridExtra {
    int16_t Col;
    int32_t Row;
    int16_t Col2;
    int32_t Row2;
    int32_t ItemData;
    int16_t GridLines;
    int16_t RowHeaders;
    int16_t RowResize;
    int16_t SelType;
    int16_t AccessMode;
    int16_t BackColorMode;
    int16_t ColSel;
    int16_t FixedRows;
    int16_t FixedCols;
    int16_t RowHdrWidth;
    int16_t ColHdrHeight;
    int16_t BoundColumn;
    int32_t SelBackColor;
    int32_t SelForeColor;
    int32_t HdrFrColor;
    int16_t ColHeaders;
    int16_t ColResize;
    int16_t RowSel;
    int16_t BlockSel;
    int16_t ListBoxMode;
    int16_t ShowCurRow;
    int16_t MaskEnable;
    int16_t MaxAlign;
    int16_t Sort;  // Sort, or AllowSort of the grid
    int16_t AutoExpand;
    // The bound grid window the control binding names: pointer-sized (the
    // store reads and writes it as a Long, its low four bytes).
    intptr_t CallBack;
    // The grid's LongVal, apart from CallBack: an action's result goes here and
    // leaves the bound-window reference that CallBack carries alone.
    int32_t LongVal;
    // ColWidth, BitmapHandle, Action and VisualObject are run-time values of
    // one moment each and share their slot.
    int16_t ColumnValue;
    char* InputMask;
    char* ButtonCaption;
    int32_t hFont;
    int32_t HdrFont;
    int16_t DisplayRows;
    int16_t DropStyle;
    int16_t RowHeight;
    int16_t SizeToParent;
    char* OnGridButtonClicked;
    char* OnGridColChange;
    char* OnGridDataChange;
    char* OnGridEnterCell;
    char* OnGridEnterEdit;
    char* OnGridEnterRow;
    char* OnGridLeaveRow;
    char* OnGridLeaveCell;
    char* OnGridExitNext;
    char* OnGridExitPrev;
    char* OnGridRbDblClick;
    char* OnGridRbDown;
    char* OnGridRbUp;
    char* OnGridRowUnDo;
    char* OnGridSelection;
    char* OnGridViewChange;
    char* OnListSelChange;
    char* OnComboEditChange;
    char* OnComboDropList;
    char* Text;
    char* ColAttr;
    // The run-time fields of the grid and combo actions, apart from every
    // property's storage.
    uint32_t styleWord;  // the grid style bits the properties 54 to 61 keep
    uint32_t backColor;
    uint32_t foreColor;
    void* window;
    int16_t created;
    void* layout;
    int16_t listFlag;
};

struct PrsPanelExtra {
    int16_t InnerBevel;
    uint16_t Inner3DWidth;
};

struct PrsPictureBoxExtra {
    int16_t InnerBevel;
    uint16_t Inner3DWidth;
    char* FileName;
    int16_t LoadMode;
};

struct PrsLineExtra {  // Line and Shape
    int16_t Shape;
    int16_t LineSlant;
    int16_t ArrowStyle;
    PrsColorValue BorderColor;
    int16_t BorderStyle;
    int16_t BorderWidth;
    int16_t FillStyle;
    int16_t RoundedCorner;
    int16_t FilletRadius;
};

struct PrsQueryExtra {
    uint32_t AccessMode;
    int32_t ReturnValue;
    int32_t Row;
    int32_t ErrorCount;
    char* Connection;
    char* Statement;
    char* TriggerList;
    char* QueryPath;
    char* ColAttr;
    char* ActionString;
    char* ColData;
    char* ExpColumns;
    char* GroupedColumns;
    char* ValidationExp;
    int16_t StatementType;
    int16_t Status;
    int16_t InitialAction;
    int16_t LastAction;
    int16_t DebugLevel;
    int16_t QueryType;
    int16_t Command;
    char* OnQryPreOpen;
    char* OnQryPostOpen;
    char* OnQryClose;
    char* OnQryPreInsert;
    char* OnQryPostInsert;
    char* OnQryPreUpdate;
    char* OnQryPostUpdate;
    char* OnQryPreDelete;
    char* OnQryPostDelete;
    char* OnQryExecute;
    char* OnQryRowSel;
    char* OnQryFetch;
    char* OnQryLastRecord;
    char* OnQryBeforeGroupOf;
    char* OnQryAfterGroupOf;
    int16_t SyncWithParent;
    char* CrossTabSpec;
};

struct PrsSectionExtra {
    int16_t CanSplit;
    int16_t KeepTogether;
    int16_t NewRowOrCol;
    int16_t GroupHeader;
    int16_t ForceNewPage;
    char* OnFormat;
    char* OnPrint;
    char* OnRetrace;
};

struct PrsFolderExtra {
    char ConnectionName[kPrsNameSize];
    char StartUpForm[kPrsNameSize];
    char* ConnectionString;
    uint32_t DBMode;
    int16_t DebugLevel;
    int16_t DateDisplayFmt;
    int32_t HotKey;
    int32_t BlankBMP;
    char* Description;
    int16_t ErrorsAndStmts;
    int16_t FolderType;
    char SplashForm[kPrsNameSize];
    int32_t HelpBase;
    int32_t StatusWnd;
};

// ---------------------------------------------------------------- class names
// The names of the classes by base id, for parties that know no dictionary
// (the engine names its windows after them).
struct PrsClassName {
    uint16_t baseId;
    const char* name;
};
inline constexpr PrsClassName kPrsClassNames[kPrsClassCount] = {
    {kPrsClassForm, "Form"},
    {kPrsClassReport, "Report"},
    {kPrsClassStaticText, "StaticText"},
    {kPrsClassTextBox, "TextBox"},
    {kPrsClassFrame, "Frame"},
    {kPrsClassPushButton, "PushButton"},
    {kPrsClassRadioButton, "RadioButton"},
    {kPrsClassCheckBox, "CheckBox"},
    {kPrsClassKVCombo, "KVCombo"},
    {kPrsClassKVList, "KVList"},
    {kPrsClassKVGrid, "KVGrid"},
    {kPrsClassPanel, "Panel"},
    {kPrsClassPictureBox, "PictureBox"},
    {kPrsClassLine, "Line"},
    {kPrsClassShape, "Shape"},
    {kPrsClassQuery, "Query"},
    {kPrsClassSection, "Section"},
    {kPrsClassFolder, "Folder"},
    {kPrsClassProject, "Project"},
    {kPrsClassResource, "Resource"},
    {kPrsClassExtent, "Extent"},
    {kPrsClassDummy, "Dummy"},
    {kPrsClassMasterBlock, "MasterBlock"},
    {kPrsClassEndOfFile, "EndOfFile"},
};

inline constexpr const char* PrsClassNameOf(uint16_t id) {
    for (const PrsClassName& c : kPrsClassNames)
        if (c.baseId == PrsBaseClassId(id)) return c.name;
    return nullptr;
}
