// Table Design and Index Design: the statements are built from the fields
// and columns the user arranged, logged, and run on the application's
// database; an alter moves the rows through the temporary table QX_ALTER.
#include "table_design.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "data_objects.h"
#include "data_view.h"
#include "design_dialogs.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "resources.h"
#include "transfer.h"
#include "type_map.h"
#include "win/controls.h"
#include "win/dialogs.h"

namespace narvel {

namespace {

// The first three constants tell the run-time what a request text is: a list of tables, a list of
// columns or an SQL statement. Catalog requests go with kCatalogOptions, statements with
// kStatementOptions.
constexpr int16_t kKindTables = 1, kKindColumns = 2, kKindStatement = 4;
constexpr int32_t kCatalogOptions = 8, kStatementOptions = 0x1000;
constexpr int16_t kFetchLast = 2;
// FieldLine pads a line to this width, which leaves room for its last column, at 58.
constexpr size_t kLineWidth = 256;
// These are the widths a field's type name, length and decimals are cut to when they go into a
// ColumnDefinition.
constexpr size_t kTypeWidth = 30, kLengthWidth = 6, kScaleWidth = 2;
// The catalog text of every table and view: the run-time takes no empty text.
constexpr const char kAllTables[] = " ";

// The type list is sorted, so a position in it says nothing about the position in the type map,
// and FillTypeList keeps the map index as item data. The field list box has no sort style because
// its order is the column order of the table.
const DLGITEMTEMPLATE kTableDesignItems[] = {
    {"STATIC", "&Table:", static_cast<WORD>(kIdTdTableLabel), WS_VISIBLE | SS_LEFT, 8, 9, 30, 9},
    {"EDIT", "", static_cast<WORD>(kIdTdTable), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 120, 12},
    {"STATIC", "&Schema:", static_cast<WORD>(kIdTdSchemaLabel), WS_VISIBLE | SS_LEFT, 176, 9, 32, 9},
    {"COMBOBOX", "", static_cast<WORD>(kIdTdSchema),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 210, 7, 140, 80},
    {"BUTTON", "Field Description", static_cast<WORD>(kIdTdGroup), WS_VISIBLE | BS_GROUPBOX, 6, 24, 350, 46},
    {"STATIC", "&Name:", static_cast<WORD>(kIdTdNameLabel), WS_VISIBLE | SS_LEFT, 12, 37, 26, 9},
    {"EDIT", "", static_cast<WORD>(kIdTdName), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 35, 120, 12},
    {"STATIC", "T&ype:", 0xFFFF, WS_VISIBLE | SS_LEFT, 176, 37, 24, 9},
    {"COMBOBOX", "", static_cast<WORD>(kIdTdType),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 210, 35, 100, 100},
    {"STATIC", "&Length:", static_cast<WORD>(kIdTdLengthLabel), WS_VISIBLE | SS_LEFT, 12, 54, 26, 9},
    {"EDIT", "", static_cast<WORD>(kIdTdLength), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 52, 34, 12},
    {"STATIC", "Dec:", 0xFFFF, WS_VISIBLE | SS_LEFT, 84, 54, 18, 9},
    {"EDIT", "", static_cast<WORD>(kIdTdScale), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 104, 52, 22, 12},
    {"BUTTON", "N&ot Null", static_cast<WORD>(kIdTdNotNull), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 176, 53, 54,
     10},
    {"BUTTON", "Uni&que", static_cast<WORD>(kIdTdUnique), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 240, 53, 54, 10},
    {"BUTTON", "Retain existing data", static_cast<WORD>(kIdTdRetain), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 75,
     100, 10},
    {"STATIC", "&Field Name", static_cast<WORD>(kIdTdHeadName), WS_VISIBLE | SS_LEFT, 8, 90, 60, 9},
    {"STATIC", "Field Type", static_cast<WORD>(kIdTdHeadType), WS_VISIBLE | SS_LEFT, 90, 90, 60, 9},
    {"STATIC", "Length", static_cast<WORD>(kIdTdHeadLength), WS_VISIBLE | SS_LEFT, 170, 90, 30, 9},
    {"STATIC", "Dec", static_cast<WORD>(kIdTdHeadScale), WS_VISIBLE | SS_LEFT, 200, 90, 20, 9},
    {"STATIC", "Null Values", static_cast<WORD>(kIdTdHeadNull), WS_VISIBLE | SS_LEFT, 220, 90, 44, 9},
    {"STATIC", "Unique", static_cast<WORD>(kIdTdHeadUnique), WS_VISIBLE | SS_LEFT, 266, 90, 30, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdTdFields),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 6, 100, 350, 104},
    {"BUTTON", "&Append", static_cast<WORD>(kIdTdAppend), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 364, 7, 52, 14},
    {"BUTTON", "&Insert", static_cast<WORD>(kIdTdInsert), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 25, 52, 14},
    {"BUTTON", "&Delete", static_cast<WORD>(kIdTdDelete), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 43, 52, 14},
    {"BUTTON", "&Create", static_cast<WORD>(kIdTdCreate), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 61, 52, 14},
    {"BUTTON", "&Index", static_cast<WORD>(kIdTdIndex), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 79, 52, 14},
    {"BUTTON", "Move &Up", static_cast<WORD>(kIdTdMoveUp), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 110, 52, 14},
    {"BUTTON", "&Move Dn", static_cast<WORD>(kIdTdMoveDown), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 128, 52, 14},
    {"BUTTON", "E&xit", static_cast<WORD>(kIdTdExit), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 364, 190, 52, 14},
};
const DLGTEMPLATE kTableDesignDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     0,
                                     0,
                                     424,
                                     212,
                                     "Table Design",
                                     "MS Sans Serif",
                                     8,
                                     kTableDesignItems};

// Both list boxes carry LBS_SORT, yet the index columns must keep the order the user gives them.
// They are therefore put in with InsertString, which ignores the sort style; AddString would
// reorder them.
const DLGITEMTEMPLATE kIndexDesignItems[] = {
    {"STATIC", "&Index:", 111, WS_VISIBLE | SS_LEFT, 8, 9, 30, 9},
    {"EDIT", "", static_cast<WORD>(kIdIxIndex), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 100, 12},
    {"STATIC", "&Table:", 0xFFFF, WS_VISIBLE | SS_LEFT, 152, 9, 26, 9},
    {"COMBOBOX", "", static_cast<WORD>(kIdIxTable),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 180, 7, 100, 80},
    {"STATIC", "Ta&ble Columns:", 0xFFFF, WS_VISIBLE | SS_LEFT, 8, 28, 80, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdIxTableColumns),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 8, 38, 100, 96},
    {"BUTTON", "&Add >", static_cast<WORD>(kIdIxAdd), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 116, 44, 56, 14},
    {"BUTTON", " < &Remove", static_cast<WORD>(kIdIxRemove), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 116, 62, 56, 14},
    {"BUTTON", "Move&Up", static_cast<WORD>(kIdIxMoveUp), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 116, 90, 56, 14},
    {"BUTTON", "Move&Dn", static_cast<WORD>(kIdIxMoveDown), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 116, 108, 56, 14},
    {"STATIC", "&Columns to Index:", 0xFFFF, WS_VISIBLE | SS_LEFT, 180, 28, 80, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdIxColumns),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 180, 38, 100, 96},
    {"BUTTON", "Allow Du&plicates", static_cast<WORD>(kIdIxDuplicates), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8,
     142, 80, 10},
    {"BUTTON", "OK", static_cast<WORD>(kIdIxCreate), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 170, 140, 52, 14},
    {"BUTTON", "Close", static_cast<WORD>(kIdIxClose), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 228, 140, 52, 14},
};
const DLGTEMPLATE kIndexDesignDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     0,
                                     0,
                                     288,
                                     162,
                                     "Index Design",
                                     "MS Sans Serif",
                                     8,
                                     kIndexDesignItems};

// The application object must exist before a call here, since its pointer is dereferenced without
// a test.
CNarvelApp& App() { return *NarvelApp(); }

// Compares two names byte by byte in upper case. Lengths are compared first and no blanks are
// trimmed, so "ID" equals "id" but not "id ". The casts to unsigned char are needed because
// toupper is undefined for negative char values.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Takes the first `width` characters and then drops trailing blanks, so the result can be shorter
// than the width: "ab cd" cut to 3 gives "ab". A shorter text loses nothing but its trailing
// blanks.
std::string Cut(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    TrimTrailingBlanks(&out);
    return out;
}

// The longest column name the driver takes (255 when it does not say).
size_t NameWidth() {
    // Zero and negative values both count as not said.
    int16_t n = App().m_info.maxColumnName;
    return n > 0 ? static_cast<size_t>(n) : 255;
}

std::string DriverQuote() { return IdentifierQuote(App().m_appObject.database.GetName()); }
// Names that go into statement text pass through here, while catalog requests take them as
// written. Quoting a name twice would make it a different name, so AlterTable expects plain table
// names but column names that are already quoted.
std::string Quote(const std::string& name) { return QuoteCatalogPart(name, App().m_info.quote, DriverQuote()); }

// Returns 0 when the run-time creates no stream. A stream that is returned belongs to the caller,
// who must end it with KVDELETEDATASTREAM.
RtHandle CreateStream(const char* name) {
    RtHandle stream = 0;
    if (KVCREATEDATASTREAM(KVGETAPPHAND(), name, 0, 0, &stream) < 0) return 0;
    return stream;
}

// Shows the hourglass for the life of the object and puts the earlier cursor back on whichever
// path leaves the scope. It cannot be copied, because a copy would restore the cursor a second
// time.
class WaitCursor {
public:
    WaitCursor() : m_old(SetCursor(LoadCursor(0, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_old); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_old;
};

// KVREADRECORD takes a row number as two 16-bit halves. Row 70000 is 0x11170, so the high half is
// 1 and the low half 4464. The shift is done on the unsigned value so that no sign bit is carried
// in.
int16_t RowHigh(int32_t row) { return static_cast<int16_t>(static_cast<uint32_t>(row) >> 16); }
// A low half above 32767 turns negative here, but its bits are kept: row 40000 goes out as -25536.
int16_t RowLow(int32_t row) { return static_cast<int16_t>(row & 0xFFFF); }

// The rows a built and opened stream holds: it is read to its last row.
int32_t RowCount(RtHandle stream) {
    // The fetch of the last row has to come before the cursor information is asked for, because
    // the count covers the rows read so far. A failed query counts as no rows.
    KVFETCH(stream, nullptr, 0, 0, kFetchLast);
    KVCURSORINFO info{};
    return KVGETCURSORINFO(stream, &info) >= 0 && info.recordCount > 0 ? info.recordCount : 0;
}

// The statement is logged before it runs, so the log also shows the ones that fail. The result is
// the run-time's own code, and callers take a negative one as failure.
int16_t RunStatement(RtHandle stream, const std::string& statement, const std::string& database) {
    App().LogStatement(statement);
    return KVBUILDBINDEXEC(stream, nullptr, statement.c_str(), kKindStatement, kStatementOptions, database.c_str());
}

// The tables and views of the data source whose name is `name`, other than
// `except` itself (compared as written).
bool TableExists(const std::string& database, const std::string& name, const std::string& except) {
    // The answer stays false when the stream, the request or the opening fails; true needs a row
    // that was read and matched.
    RtHandle stream = CreateStream("ListTables");
    if (!stream) return false;
    bool found = false;
    if (KVBUILD(stream, kAllTables, kKindTables, database.c_str(), kCatalogOptions, nullptr, nullptr) >= 0 &&
        KVOPEN(stream, "") >= 0) {
        char table[256] = {};
        int32_t indicator = 0;
        // The buffer is bound once and each KVREADRECORD fills it anew, so it has to outlive the
        // loop.
        KVBINDCOLUMN(stream, 3, kBindChar, table, sizeof table, &indicator);
        int32_t count = RowCount(stream);
        for (int32_t row = 1; row <= count && !found; ++row) {
            table[0] = '\0';
            if (KVREADRECORD(stream, RowHigh(row), RowLow(row)) < 0) break;
            // Bit 0x01 of the indicator marks a value that is missing, and the buffer is then not
            // used.
            std::string t = indicator & 0x01 ? "" : table;
            TrimTrailingBlanks(&t);
            // The match with `name` ignores case, the exception does not. When "Orders" is renamed
            // to "ORDERS", the catalog's "Orders" matches the new name but is the excepted table
            // itself, so nothing is found and the alter may go on.
            found = SameNoCase(t, name) && t != except;
        }
        KVCLOSE(stream);
    }
    KVDELETEDATASTREAM(stream);
    return found;
}

}  // namespace

// ---------------------------------------------------------------- the matrix

bool TypeChangeAllowed(int16_t source, int16_t candidate) {
    // Source 0 stands for a field with no data in the table, so there is nothing to convert and
    // any type will do.
    if (source == 0) return true;
    // Both codes must lie between -7 and 12, and a candidate of 0 is refused once there is a
    // source.
    if (candidate == 0 || source < -7 || source > 12 || candidate < -7 || candidate > 12) return false;
    auto in = [candidate](std::initializer_list<int16_t> types) {
        for (int16_t t : types)
            if (t == candidate) return true;
        return false;
    };
    constexpr int16_t kLongVarchar = -1, kChar = 1, kVarchar = 12;
    // Each row lists the codes a source type may turn into. Every row holds the source itself and
    // the three text types, so a change to text is possible from all of them. The relation is not
    // symmetric: -5 may become 4, but 4 may not become -5, and 9 and 10 both go to 11 but not to
    // each other.
    switch (source) {
    case -7:
        return in({-7, kLongVarchar, kChar, kVarchar});
    case -6:
    case -5:
        return in({-6, -5, kLongVarchar, kChar, 2, 3, 4, 5, 6, 7, 8, kVarchar});
    case -4:
    case -3:
    case -2:
        return in({-4, -3, -2, kLongVarchar, kChar, kVarchar});
    case -1:
    case 1:
    case 12:
        return in({kLongVarchar, kChar, kVarchar});
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        return in({kLongVarchar, kChar, 2, 3, 4, 5, 6, 7, 8, kVarchar});
    case 9:
        return in({kLongVarchar, kChar, 9, 11, kVarchar});
    case 10:
        return in({kLongVarchar, kChar, 10, 11, kVarchar});
    case 11:
        return in({kLongVarchar, kChar, 9, 10, 11, kVarchar});
    default:
        return false;
    }
}

// Builds the list box line of a field in fixed character columns. The offsets 0, 20, 37, 44, 48
// and 58 are repeated in PlaceHeadings and must be changed in both places. The line is for display
// alone: statements are built from the record, so text that is overlaid here is not lost.
std::string FieldLine(const ColumnDefinition& field) {
    std::string line(kLineWidth, ' ');
    auto put = [&line](size_t at, const std::string& text) {
        // As many characters are replaced as are put in, and no more than fit, so the line keeps
        // its width. "Not Null" at 48 takes the place of exactly eight blanks.
        if (at < line.size()) line.replace(at, std::min(text.size(), line.size() - at), text, 0, line.size() - at);
    };
    put(0, field.name);
    put(20, field.typeName);
    put(37, field.length);
    put(44, field.scale);
    if (field.notNull) put(48, "Not Null");
    if (field.unique) put(58, "Unique");
    return line;
}

// ---------------------------------------------------------------- alter

int16_t CreateAndCopyTable(RtHandle source, RtHandle target, const std::string& database,
                           const std::string& targetTable, const std::string& sourceTable,
                           const std::vector<AlterColumn>& columns, bool retain, int side, bool* created) {
    (void)source;
    *created = false;
    // One pass over the columns builds three lists: the definitions for CREATE TABLE, and the
    // matching source and target names for the copy. The select and insert lists grow together,
    // because the copy pairs them by position.
    std::string definitions, selectList, insertList;
    for (const AlterColumn& c : columns) {
        // A column without a previous name is new. It has no source to read from, so it is defined
        // in the table but left out of the copy.
        if (!c.previousName.empty()) {
            if (!selectList.empty()) {
                selectList += ", ";
                insertList += ", ";
            }
            // On side 0 the source is the user's table, which still has the old names; on side 1
            // it is the temporary table, already built with the new ones. For a field renamed from
            // qty to amount, the first copy inserts amount from qty and the second inserts amount
            // from amount.
            selectList += side == 0 ? c.previousName : c.name;
            insertList += c.name;
        }
        if (!definitions.empty()) definitions += " , ";
        definitions += c.name + " " + c.typeName;
        // Length 10 with 2 decimals gives "( 10,2 )", and length 20 with none gives "( 20 )",
        // since decimals of 0 are not written.
        if (c.hasParams) {
            definitions += "( " + std::to_string(c.length);
            if (c.scale != 0) definitions += "," + std::to_string(c.scale);
            definitions += " )";
        }
        if (!c.nullable) definitions += " NOT NULL ";
        if (c.unique) definitions += " UNIQUE ";
    }
    // When the create fails, `created` stays false, which tells the caller that a table of this
    // name is not its own and must not be dropped.
    if (RunStatement(target, "CREATE TABLE " + targetTable + " ( " + definitions + " )", database) < 0) return -2;
    *created = true;
    // Without retained data, or when every column is new, the empty table is the finished result.
    if (!retain || selectList.empty()) return 0;
    // The rows move inside the data source, every value whole and in its
    // own type; a row the new layout refuses fails the statement.
    std::string copy =
        "INSERT INTO " + targetTable + " ( " + insertList + " ) SELECT " + selectList + " FROM " + sourceTable;
    // When the copy fails, the table exists and `created` is true, so that the caller can remove
    // it.
    int16_t rc = RunStatement(target, copy, database);
    return rc < 0 ? rc : 0;
}

// Alters by two copies: the old table goes into the temporary one, is dropped, and is built again
// in the new layout from there. The detour lets the new table have the old one's name. The result
// is 0 on success, -1 when the run stopped before the old table was dropped, and -2 when it
// stopped after. A stream that cannot be created returns the run-time's own code before any
// statement has run.
int16_t AlterTable(const std::string& database, const std::string& newTable, const std::string& alteredTable,
                   const std::vector<AlterColumn>& columns, bool retain) {
    // A new name that another table has would be dropped by a failed run.
    if (newTable != alteredTable && TableExists(database, newTable, alteredTable)) {
        AfxMessageBox(("Table " + newTable + " already exists").c_str(), MB_OK | MB_ICONSTOP);
        return -1;
    }
    // The suffix goes on every DROP TABLE of this run, and is empty for other data sources.
    std::string suffix = IsMakerDbms(App().m_info.dbmsName) ? " CASCADE " : "";
    // The names are quoted once here, and from this point they are used as statement text.
    std::string temporary = Quote(kAlterTable), fresh = Quote(newTable), old = Quote(alteredTable);
    RtHandle source = 0, target = 0;
    int16_t rc = KVCREATEDATASTREAM(KVGETAPPHAND(), "QXAlter1", 0, 0, &source);
    if (rc < 0) return rc;
    // The first stream has to be deleted by hand if the second cannot be created.
    rc = KVCREATEDATASTREAM(KVGETAPPHAND(), "QXAlter2", 0, 0, &target);
    if (rc < 0) {
        KVDELETEDATASTREAM(source);
        return rc;
    }
    // CreateAndCopyTable sets this flag anew on each call. It speaks of the temporary table after
    // the first call and of the new table after the second.
    bool created = false;
    int16_t result = CreateAndCopyTable(source, target, database, temporary, old, columns, retain, 0, &created);
    // The old table goes only after the create and the copy have both succeeded. Until this
    // statement it is untouched, so any earlier failure can be undone by dropping the temporary
    // table.
    if (result >= 0) result = RunStatement(target, "DROP TABLE " + old + suffix, database);
    if (result < 0) {
        // Only a temporary table of this run goes: one left by an earlier
        // failed alter holds that table's rows.
        if (created) RunStatement(target, "DROP TABLE " + temporary + suffix, database);
        result = -1;
    } else {
        result = CreateAndCopyTable(source, target, database, fresh, temporary, columns, retain, 1, &created);
        // The old table is gone by now and the temporary one holds any rows that were kept. So
        // only the half-built new table is dropped here, and the temporary table has to stay.
        if (result < 0) {
            if (created) RunStatement(target, "DROP TABLE " + fresh + suffix, database);
            result = -2;
        } else {
            // The new table is complete at this point, so the result of this drop does not change
            // what is returned.
            RunStatement(target, "DROP TABLE " + temporary + suffix, database);
        }
    }
    KVDELETEDATASTREAM(source);
    KVDELETEDATASTREAM(target);
    return result;
}

// ---------------------------------------------------------------- Table Design

CTableDesignDlg::CTableDesignDlg(bool alterMode, CWnd* parent)
    : CDialog(kTableDesignTemplate, parent), m_alterMode(alterMode) {
    // The dialog template is looked up under this instance, the one RegisterTableDesignDialogs
    // registers it for.
    m_hInstance = kInstance;
    // This one stream serves the schema list, the column list and the create statement in turn, so
    // each reader closes it before the next use. The destructor deletes it.
    m_stream = CreateStream("CreateTable");
    OnControlNotify(kIdTdFields, LBN_SELCHANGE, [this] { OnSelchangeFields(); });
    // A double click has no action of its own; the selection change has already loaded the field.
    OnControlNotify(kIdTdFields, LBN_DBLCLK, [] {});
    OnControlNotify(kIdTdType, CBN_SELCHANGE, [this] { OnSelchangeType(); });
    OnControlNotify(kIdTdName, EN_KILLFOCUS, [this] { OnKillfocusFieldName(); });
    OnControlNotify(kIdTdTable, EN_KILLFOCUS, [this] { OnKillfocusTableName(); });
    for (int id : {kIdTdLength, kIdTdScale})
        OnControlNotify(static_cast<UINT>(id), EN_KILLFOCUS, [this] {
            // WriteControls sets m_writing while it fills the controls. Without the test, a notice
            // raised during the filling would read half-written controls back into the members.
            if (!m_writing) UpdateData(true);
        });
    // The names are read at each keystroke because Append, Create and Insert are enabled by
    // whether they are empty.
    for (int id : {kIdTdName, kIdTdTable})
        OnControlNotify(static_cast<UINT>(id), EN_CHANGE, [this] {
            if (m_writing) return;
            UpdateData(true);
            UpdateButtonStates();
        });
    MapCommand(kIdTdCreate, &CTableDesignDlg::OnCreate);
    MapCommand(kIdTdDelete, &CTableDesignDlg::OnDeleteField);
    MapCommand(kIdTdExit, &CTableDesignDlg::OnExit);
    MapCommand(kIdTdIndex, &CTableDesignDlg::OnIndex);
    MapCommand(kIdTdAppend, &CTableDesignDlg::OnAppend);
    MapCommand(kIdTdUnique, &CTableDesignDlg::OnUnique);
    MapCommand(kIdTdNotNull, &CTableDesignDlg::OnNotNull);
    MapCommand(kIdTdMoveUp, &CTableDesignDlg::OnMoveUp);
    MapCommand(kIdTdMoveDown, &CTableDesignDlg::OnMoveDown);
    MapCommand(kIdTdInsert, &CTableDesignDlg::OnInsert);
    MapCommand(kIdTdRetain, &CTableDesignDlg::OnRetain);
}

// The stream may be 0 if its creation failed in the constructor.
CTableDesignDlg::~CTableDesignDlg() {
    if (m_stream) KVDELETEDATASTREAM(m_stream);
}

// Moves values both ways: UpdateData(true) reads the controls into the members, UpdateData(false)
// writes the members out. Handlers read before they decide anything and write when they have
// changed members.
void CTableDesignDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kIdTdFields, m_fields);
    DDX_Control(dx, kIdTdType, m_types);
    DDX_Control(dx, kIdTdSchema, m_schemas);
    DDX_Text(dx, kIdTdTable, m_table);
    // An empty schema is not written out, so the selection FillSchemas made in the list stays.
    if (dx->m_bSaveAndValidate || !m_schema.empty()) DDX_CBString(dx, kIdTdSchema, m_schema);
    DDX_Text(dx, kIdTdName, m_fieldName);
    DDX_Text(dx, kIdTdLength, m_length);
    DDX_Text(dx, kIdTdScale, m_scale);
    DDX_Check(dx, kIdTdNotNull, m_notNull);
    DDX_Check(dx, kIdTdUnique, m_unique);
    DDX_Check(dx, kIdTdRetain, m_retain);
    // The type is chosen by its whole name: a prefix would take "int2" for "int".
    if (dx->m_bSaveAndValidate) {
        // With no type selected, m_type becomes empty.
        int sel = m_types.GetCurSel();
        m_type = sel >= 0 ? m_types.GetLBText(sel) : "";
    } else {
        // A type name the current list does not offer leaves the list without a selection, since
        // the search then gives -1.
        m_types.SetCurSel(m_type.empty() ? -1 : m_types.FindStringExact(-1, m_type.c_str()));
    }
}

// The base class comes first, because it attaches the control members that everything after it
// uses. The font and headings follow, then the schemas, the type list and, in alter mode, the
// columns of the table with the first one loaded for editing.
bool CTableDesignDlg::OnInitDialog() {
    m_writing = true;
    CDialog::OnInitDialog();
    m_writing = false;
    CenterWindowOnParent(m_hWnd);
    SetAppMode(1);
    // FieldLine lines its columns up by character count, which works only in a fixed-pitch font.
    m_fields.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), TRUE);
    PlaceHeadings();
    if (IsMakerDbms(App().m_info.dbmsName))
        FillSchemas();
    else
        m_schemas.EnableWindow(false);
    if (m_alterMode) {
        ::SetDlgItemText(m_hWnd, kIdTdCreate, "A&lter");
        ::SetDlgItemText(m_hWnd, kIdTdInsert, "&New");
        m_lastCreated = m_table;
    } else {
        ::ShowWindow(::GetDlgItem(m_hWnd, kIdTdRetain), SW_HIDE);
    }
    // No field is loaded yet, so the list starts with all types.
    FillTypeList(0);
    m_editIndex = -1;
    m_editRecord = nullptr;
    m_notNull = m_unique = 0;
    WriteControls();
    if (m_alterMode) {
        LoadColumns();
        if (m_fields.GetCount() > 0) {
            m_fields.SetCurSel(0);
            // Setting the selection from code raises no notice, so the handler is called directly
            // to load the first field.
            OnSelchangeFields();
        }
    }
    // This keeps the name the table has in the database while the user may type another into
    // m_table. Alter passes both on, and OnKillfocusTableName compares them to see a rename.
    m_altered = m_lastCreated;
    WriteControls();
    UpdateButtonStates();
    App().UpdateAppMode();
    return true;
}

void CTableDesignDlg::PlaceHeadings() {
    // The headings stand over the columns of the fixed-pitch lines.
    HDC dc = GetDC(m_fields.m_hWnd);
    // The width has to be measured in the list's own font. The earlier font is selected back
    // before the device context is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(m_fields.m_hWnd, dc);
    int width = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
    RECT list{};
    // Window rectangles come in screen coordinates, while MoveWindow wants those of the dialog,
    // hence the conversions.
    m_fields.GetWindowRect(&list);
    POINT origin{list.left, list.top};
    ScreenToClient(m_hWnd, &origin);
    // These are the character offsets that FieldLine writes at.
    const std::pair<int, int> headings[] = {{kIdTdHeadName, 0},   {kIdTdHeadType, 20}, {kIdTdHeadLength, 37},
                                            {kIdTdHeadScale, 44}, {kIdTdHeadNull, 48}, {kIdTdHeadUnique, 58}};
    for (auto [id, column] : headings) {
        HWND label = ::GetDlgItem(m_hWnd, id);
        RECT r{};
        ::GetWindowRect(label, &r);
        POINT top{r.left, r.top};
        ScreenToClient(m_hWnd, &top);
        // With characters 8 pixels wide, the type heading at column 20 stands 162 pixels right of
        // the list's left edge: 2 for the margin and 160 for the columns.
        int x = origin.x + 2 + column * width;
        // The null heading gets the ten characters between columns 48 and 58, so it ends where the
        // next one begins. The other headings but the last keep the width of the template.
        int w = id == kIdTdHeadUnique ? 8 * width : (id == kIdTdHeadNull ? 10 * width : r.right - r.left);
        ::MoveWindow(label, x, top.y, w, r.bottom - r.top, TRUE);
    }
}

void CTableDesignDlg::FillSchemas() {
    CNarvelApp& app = App();
    // There is no list of schemas to ask for, so the tables of all owners are listed and their
    // owner column, the second, is collected.
    std::string request = app.m_info.database + ",'%',";
    if (KVBUILD(m_stream, request.c_str(), kKindTables, app.m_appObject.database.GetName().c_str(), kCatalogOptions,
                nullptr, nullptr) >= 0 &&
        KVOPEN(m_stream, "") >= 0) {
        char owner[128] = {};
        int32_t indicator = 0;
        KVBINDCOLUMN(m_stream, 2, kBindChar, owner, sizeof owner, &indicator);
        int32_t count = RowCount(m_stream);
        // The list is cleared only when there are rows to replace it.
        if (count > 0) m_schemas.ResetContent();
        for (int32_t row = 1; row <= count; ++row) {
            owner[0] = '\0';
            if (KVREADRECORD(m_stream, RowHigh(row), RowLow(row)) < 0) break;
            std::string text = indicator & 0x01 ? "" : owner;
            TrimTrailingBlanks(&text);
            // An owner comes back once for each of its tables but is listed once.
            if (m_schemas.FindStringExact(-1, text.c_str()) < 0) m_schemas.AddString(text.c_str());
        }
        KVCLOSE(m_stream);
    }
    if (app.m_info.schema.empty() && m_schemas.GetCount() > 0) m_schemas.SetCurSel(0);
    // A new table starts in the schema of the connection. In alter mode the schema set before the
    // dialog opened is kept.
    if (!m_alterMode) m_schema = app.m_info.schema;
    if (!m_schema.empty())
        m_schemas.SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_schema.c_str()));
}

// Reads the columns of the table into the field list. Each row becomes a ColumnDefinition on the
// heap whose pointer is the item data of its line; the list owns it until OnDeleteField or
// ReleaseFields deletes it.
void CTableDesignDlg::LoadColumns() {
    CNarvelApp& app = App();
    std::string request =
        IsMakerDbms(app.m_info.dbmsName) ? "," + m_schema + "," + m_altered + "," : ",," + m_lastCreated + ",";
    if (KVBUILD(m_stream, request.c_str(), kKindColumns, app.m_appObject.database.GetName().c_str(), kCatalogOptions,
                nullptr, nullptr) < 0)
        return;
    if (KVOPEN(m_stream, "") < 0) return;
    // The name buffer holds the driver's longest column name.
    std::vector<char> name(NameWidth() + 1);
    // The numeric catalog columns are bound as text too. Length and decimals are edited as text
    // anyway, and the type code and null flag are converted below.
    char type[11] = {}, typeName[129] = {}, precision[12] = {}, scale[12] = {}, nullable[6] = {};
    int32_t ind[6] = {};
    KVBINDCOLUMN(m_stream, 4, kBindChar, name.data(), static_cast<int32_t>(name.size()), &ind[0]);
    KVBINDCOLUMN(m_stream, 5, kBindChar, type, sizeof type, &ind[1]);
    KVBINDCOLUMN(m_stream, 6, kBindChar, typeName, sizeof typeName, &ind[2]);
    KVBINDCOLUMN(m_stream, 7, kBindChar, precision, sizeof precision, &ind[3]);
    KVBINDCOLUMN(m_stream, 9, kBindChar, scale, sizeof scale, &ind[4]);
    KVBINDCOLUMN(m_stream, 11, kBindChar, nullable, sizeof nullable, &ind[5]);
    const CTypeMap& types = app.m_typeMap;
    // There is no count here: rows are read until a read fails, which is how the end shows.
    for (int32_t row = 1;; ++row) {
        // The buffers are emptied before each read, so a value the read does not supply shows as
        // empty and not as that of the row before.
        name[0] = type[0] = typeName[0] = precision[0] = scale[0] = nullable[0] = '\0';
        if (KVREADRECORD(m_stream, RowHigh(row), RowLow(row)) < 0) break;
        // The nothrow form returns null on lack of memory, so the loop can end with a message and
        // keep the fields already listed.
        auto* field = new (std::nothrow) ColumnDefinition;
        if (!field) {
            AfxMessageBox("No memory", MB_OK);
            break;
        }
        std::string t = typeName;
        TrimTrailingBlanks(&t);
        CTypeInfo info;
        // The catalog may spell a type otherwise than the type list does.
        bool found = types.FindByName(t, &info);
        // The type list's spelling is taken over because the type box finds a field's type by its
        // exact name.
        if (found) t = info.typeName;
        // A declared type such as "varchar(20)" is listed under its name.
        if (!found && t.find('(') != std::string::npos) {
            // "varchar(20)" has its bracket at position 7, so "varchar" is looked up. If that is
            // unknown as well, the field keeps the declared text.
            std::string bare = t.substr(0, t.find('('));
            TrimTrailingBlanks(&bare);
            if (types.FindByName(bare, &info)) {
                found = true;
                t = info.typeName;
            }
        }
        field->name = Cut(name.data(), NameWidth());
        field->typeName = Cut(t, kTypeWidth);
        // Length and decimals are kept only for a type known to take them. Kind 2 takes a length
        // alone, so its decimals are cleared.
        if (found && info.paramKind != 0) {
            field->length = Cut(precision, kLengthWidth);
            field->scale = Cut(scale, kScaleWidth);
            if (info.paramKind == 2) field->scale.clear();
        }
        // "0" means the column refuses nulls. An empty text must be tested for first, because atoi
        // would turn it into 0 as well and make the field Not Null.
        field->notNull = nullable[0] != '\0' && std::atoi(nullable) == 0;
        // The two codes start equal. currentType follows the user's edits, while databaseType
        // stays with the stored data and decides which types that data may be converted to.
        field->databaseType = field->currentType = static_cast<int16_t>(std::atoi(type));
        // A filled previous name marks a column that exists in the table. Alter passes it on as
        // the name to copy from.
        field->previousName = field->name;
        int at = m_fields.AddString(FieldLine(*field).c_str());
        m_fields.SetItemData(at, reinterpret_cast<LPARAM>(field));
    }
    KVCLOSE(m_stream);
}

// Offers the types that data of `sourceType` can be changed into, or all of them for 0. Refilling
// loses the selection, so callers that want to keep a type must select it again afterwards.
void CTableDesignDlg::FillTypeList(int16_t sourceType) {
    m_types.ResetContent();
    const std::vector<CTypeInfo>& types = App().m_typeMap.Types();
    std::string preferred;
    for (size_t i = 0; i < types.size(); ++i) {
        const CTypeInfo& t = types[i];
        if (!TypeChangeAllowed(sourceType, t.sqlType)) continue;
        // A name the data source lists under two codes is offered once.
        if (m_types.FindStringExact(-1, t.typeName.c_str()) >= 0) continue;
        int at = m_types.AddString(t.typeName.c_str());
        // The box is sorted, so the index into the type map travels with the entry; SelectedType
        // uses it to get back to the type.
        m_types.SetItemData(at, static_cast<LPARAM>(i));
        // The last offered type with code 1 or 12 becomes the preselection. Without one it is the
        // first entry, and an empty list gets no selection.
        if (t.sqlType == 1 || t.sqlType == 12) preferred = t.typeName;
    }
    int sel = preferred.empty() ? 0 : m_types.FindStringExact(-1, preferred.c_str());
    m_types.SetCurSel(m_types.GetCount() > 0 ? sel : -1);
}

// An index outside the list, such as the -1 of no selection, gives null, so callers can pass
// GetCurSel straight in. The record still belongs to the list.
ColumnDefinition* CTableDesignDlg::Record(int index) const {
    if (index < 0 || index >= m_fields.GetCount()) return nullptr;
    return reinterpret_cast<ColumnDefinition*>(m_fields.GetItemData(index));
}

// The list order is the column order of the statement. The pointers are borrowed and last until a
// field is deleted or the list is released.
std::vector<const ColumnDefinition*> CTableDesignDlg::Fields() const {
    std::vector<const ColumnDefinition*> out;
    for (int i = 0; i < m_fields.GetCount(); ++i) out.push_back(Record(i));
    return out;
}

// Copies out the whole type behind the selected entry. It returns false and leaves `out` alone
// when nothing is selected or the stored index is beyond the type map.
bool CTableDesignDlg::SelectedType(CTypeInfo* out) const {
    int sel = m_types.GetCurSel();
    if (sel < 0) return false;
    auto index = static_cast<size_t>(m_types.GetItemData(sel));
    const std::vector<CTypeInfo>& types = App().m_typeMap.Types();
    if (index >= types.size()) return false;
    *out = types[index];
    return true;
}

// A name that is not in the list leaves the present selection as it is.
void CTableDesignDlg::SelectType(const std::string& name) {
    int at = name.empty() ? -1 : m_types.FindStringExact(-1, name.c_str());
    if (at >= 0) m_types.SetCurSel(at);
}

// `except` is the field being edited, which may keep its own name. Null checks against all fields,
// as OnAppend needs for a new one.
bool CTableDesignDlg::NameTaken(const std::string& name, const ColumnDefinition* except) const {
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        const ColumnDefinition* f = Record(i);
        if (f && f != except && SameNoCase(f->name, name)) return true;
    }
    return false;
}

// Brings the buttons in line with the members and the list selection, so callers read the controls
// first. It also changes values: it applies the rule for Unique and empties length and decimals
// that the selected type does not take.
void CTableDesignDlg::UpdateButtonStates() {
    auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); };
    int sel = m_fields.GetCurSel(), count = m_fields.GetCount();
    enable(kIdTdAppend, !m_fieldName.empty());
    enable(kIdTdCreate, !m_table.empty() && count > 0);
    enable(kIdTdDelete, sel >= 0);
    enable(kIdTdInsert, sel >= 0 && !m_fieldName.empty());
    // A unique field is also Not Null. Clearing Not Null while Unique is checked therefore sets it
    // again at once.
    if (m_unique) {
        m_notNull = 1;
        ::CheckDlgButton(m_hWnd, kIdTdNotNull, 1);
    }
    CTypeInfo type;
    // Kind 0 takes no length, kind 1 a length and decimals, kind 2 a length alone. No selected
    // type counts as kind 0.
    int16_t kind = SelectedType(&type) ? type.paramKind : 0;
    if (kind == 0) {
        m_length.clear();
        m_scale.clear();
        ::SetDlgItemText(m_hWnd, kIdTdLength, "");
        ::SetDlgItemText(m_hWnd, kIdTdScale, "");
    } else if (kind == 2) {
        m_scale.clear();
        ::SetDlgItemText(m_hWnd, kIdTdScale, "");
    }
    enable(kIdTdLength, kind != 0);
    enable(kIdTdScale, kind == 1);
    // An index needs a table that exists, so one must have been created here or opened for
    // altering.
    enable(kIdTdIndex, m_created || m_alterMode);
    enable(kIdTdMoveUp, sel > 0);
    // With three fields, the one at index 2 is the last and cannot move further down.
    enable(kIdTdMoveDown, sel >= 0 && sel < count - 1);
    if (m_alterMode) ::CheckDlgButton(m_hWnd, kIdTdRetain, m_retain ? 1 : 0);
}

// The edits go into the record of the field being edited; false when its
// name is another field's.
bool CTableDesignDlg::StoreEditedField() {
    // Nothing is being edited, which counts as success so that the caller goes on.
    if (m_editIndex < 0 || !m_editRecord) return true;
    // A field without a name is not stored: its record keeps the earlier values, and the caller
    // still goes on.
    if (m_fieldName.empty()) {
        ::SetFocus(::GetDlgItem(m_hWnd, kIdTdName));
        return true;
    }
    // A change of case alone passes without a search, since it is still the field's own name.
    if (!SameNoCase(m_fieldName, m_editRecord->name) && NameTaken(m_fieldName, m_editRecord)) {
        AfxMessageBox("Duplicate FieldName", MB_OK);
        return false;
    }
    CTypeInfo type;
    ColumnDefinition& f = *m_editRecord;
    f.name = Cut(m_fieldName, NameWidth());
    f.typeName = Cut(m_type, kTypeWidth);
    f.length = Cut(m_length, kLengthWidth);
    f.scale = Cut(m_scale, kScaleWidth);
    f.notNull = m_notNull != 0;
    f.unique = m_unique != 0;
    // Without a selected type the record keeps the code it had.
    if (SelectedType(&type)) f.currentType = type.sqlType;
    // A list box line cannot be rewritten in place, so it is deleted and inserted again, which
    // loses its item data and the selection. Both are put back. The selection may be another row
    // than the edited one: on a selection change it is already the row just clicked.
    int sel = m_fields.GetCurSel();
    m_fields.DeleteString(m_editIndex);
    m_fields.InsertString(m_editIndex, FieldLine(f).c_str());
    m_fields.SetItemData(m_editIndex, reinterpret_cast<LPARAM>(&f));
    m_fields.SetCurSel(sel);
    return true;
}

// Makes the field at `index` the edited one and fills the members from its record. The controls do
// not change until the caller runs WriteControls. An index without a record ends the editing and
// leaves the members as they were.
void CTableDesignDlg::LoadField(int index) {
    m_editIndex = index;
    m_editRecord = Record(index);
    if (!m_editRecord) {
        m_editIndex = -1;
        return;
    }
    const ColumnDefinition& f = *m_editRecord;
    // With the data kept, a field of the table offers what its data converts into.
    if (m_alterMode && m_retain) FillTypeList(f.databaseType);
    m_fieldName = f.name;
    m_type = f.typeName;
    m_length = f.length;
    m_scale = f.scale;
    m_notNull = f.notNull ? 1 : 0;
    m_unique = f.unique ? 1 : 0;
}

// The controls still hold the field edited before, while the list already points at the new one.
// So the old edits are read and stored first, and only then is the new field loaded and written
// out. Redrawing is off in between, so the rewritten lines do not flicker.
void CTableDesignDlg::OnSelchangeFields() {
    UpdateData(true);
    m_fields.SendMessage(WM_SETREDRAW, FALSE);
    m_types.SendMessage(WM_SETREDRAW, FALSE);
    if (!StoreEditedField()) {
        // With a duplicate name the selection goes back to the field whose edits were refused, and
        // its controls stay as typed.
        m_fields.SetCurSel(m_editIndex);
        m_fields.SendMessage(WM_SETREDRAW, TRUE);
        m_types.SendMessage(WM_SETREDRAW, TRUE);
        return;
    }
    LoadField(m_fields.GetCurSel());
    WriteControls();
    m_fields.SendMessage(WM_SETREDRAW, TRUE);
    m_types.SendMessage(WM_SETREDRAW, TRUE);
    m_fields.Invalidate();
    m_types.Invalidate();
    UpdateButtonStates();
}

void CTableDesignDlg::OnSelchangeType() {
    UpdateData(true);
    // A changed design makes OnExit ask before the dialog closes.
    m_changed = true;
    // This may clear the length and decimals for the new type, so it runs before the members are
    // written out.
    UpdateButtonStates();
    WriteControls();
}

// UpdateButtonStates does the real work here: checking Unique also checks Not Null.
void CTableDesignDlg::OnUnique() {
    UpdateData(true);
    UpdateButtonStates();
}

void CTableDesignDlg::OnNotNull() {
    UpdateData(true);
    UpdateButtonStates();
}

void CTableDesignDlg::OnKillfocusFieldName() {
    if (m_writing) return;
    UpdateData(true);
    // An edited field may not be left without a name, so the focus goes back to it. The message is
    // posted because the focus is still changing while this notice is handled. TRUE says that the
    // first parameter is a window handle.
    if (m_fieldName.empty() && m_editIndex >= 0)
        ::PostMessage(m_hWnd, WM_NEXTDLGCTL, static_cast<WPARAM>(::GetDlgItem(m_hWnd, kIdTdName)), TRUE);
    UpdateButtonStates();
}

void CTableDesignDlg::OnKillfocusTableName() {
    if (m_writing) return;
    UpdateData(true);
    // A name that differs only in case does not count as a change of the design.
    if (!SameNoCase(m_table, m_altered)) m_changed = true;
    UpdateButtonStates();
}

// Ends the editing of a listed field and empties the entry controls. m_type is left alone, so the
// next field starts with the type of the last one. The record itself is not touched.
void CTableDesignDlg::ClearFieldEdits() {
    m_editIndex = -1;
    m_editRecord = nullptr;
    m_fieldName.clear();
    m_length.clear();
    m_scale.clear();
    m_notNull = m_unique = 0;
}

// Checks the typed field, makes a record for it and puts it into the list. Any refusal comes
// before the record is created, so an early return has nothing to free. The new record gets no
// previous name, and so an alter treats it as a column without old data.
void CTableDesignDlg::OnAppend() {
    UpdateData(true);
    if (m_fieldName.empty()) return;
    if (NameTaken(m_fieldName, nullptr)) {
        AfxMessageBox("Duplicate FieldName", MB_OK);
        return;
    }
    CTypeInfo type;
    bool typed = SelectedType(&type);
    if (typed && type.paramKind != 0) {
        // An empty or non-numeric text converts to 0 and is refused as an invalid length. With a
        // type size of 255, a length of 300 is refused as too large.
        long length = std::atol(m_length.c_str());
        const char* refusal = length <= 0          ? "Invalid Length Specified "
                              : length > type.size ? "Field Length greater than Max Length"
                                                   : nullptr;
        if (refusal) {
            AfxMessageBox(refusal, MB_OK);
            ::SetFocus(::GetDlgItem(m_hWnd, kIdTdLength));
            return;
        }
        long scale = std::atol(m_scale.c_str());
        // Decimals are checked for kind 1 only, the one kind that takes them.
        if (type.paramKind == 1 && (scale < 0 || scale > type.size)) {
            AfxMessageBox("Invalid Decimals Specified", MB_OK);
            ::SetFocus(::GetDlgItem(m_hWnd, kIdTdScale));
            return;
        }
    }
    auto* field = new (std::nothrow) ColumnDefinition;
    if (!field) {
        AfxMessageBox("No memory", MB_OK);
        return;
    }
    field->name = Cut(m_fieldName, NameWidth());
    field->typeName = Cut(m_type, kTypeWidth);
    field->length = Cut(m_length, kLengthWidth);
    field->scale = Cut(m_scale, kScaleWidth);
    field->notNull = m_notNull != 0;
    field->unique = m_unique != 0;
    field->currentType = typed ? type.sqlType : 0;
    // OnInsert sets m_insert to have the field put before the selected one. Without a selection it
    // goes to the end like any other.
    int sel = m_fields.GetCurSel();
    int at = m_insert && sel >= 0 ? m_fields.InsertString(sel, FieldLine(*field).c_str())
                                  : m_fields.AddString(FieldLine(*field).c_str());
    m_fields.SetItemData(at, reinterpret_cast<LPARAM>(field));
    m_insert = false;
    // The earlier selection stays on its field.
    if (sel >= 0) m_fields.SetCurSel(at <= sel ? sel + 1 : sel);
    int top = static_cast<int>(m_fields.SendMessage(LB_GETTOPINDEX));
    // A field that lands above the visible part of the list is scrolled into view.
    if (at < top) m_fields.SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(at));
    ClearFieldEdits();
    WriteControls();
    UpdateButtonStates();
    ::SetFocus(::GetDlgItem(m_hWnd, kIdTdName));
}

// When a table is being created, this puts the typed field before the selected one by way of
// OnAppend. In alter mode the button reads New and just empties the entry controls, with all types
// on offer because a new field has no data to convert. Append then adds it.
void CTableDesignDlg::OnInsert() {
    UpdateData(true);
    if (!m_alterMode) {
        m_insert = true;
        OnAppend();
    } else {
        ClearFieldEdits();
        FillTypeList(0);
        WriteControls();
        UpdateButtonStates();
        ::SetFocus(::GetDlgItem(m_hWnd, kIdTdName));
    }
    m_changed = true;
}

void CTableDesignDlg::OnDeleteField() {
    UpdateData(true);
    int sel = m_fields.GetCurSel();
    if (sel < 0) return;
    // The record is fetched before its line goes, because the line holds the only list reference
    // to it.
    ColumnDefinition* field = Record(sel);
    m_fields.DeleteString(sel);
    // The edit state must not point at the deleted record, or the next StoreEditedField would
    // write into freed memory. If the edited field stands further down, its index drops by one:
    // editing 4 and deleting 1 leaves 3.
    if (field == m_editRecord) {
        m_editIndex = -1;
        m_editRecord = nullptr;
    } else if (m_editIndex > sel) {
        --m_editIndex;
    }
    delete field;
    UpdateButtonStates();
}

// Moving a line means deleting it and inserting it one place up with the same record as its item
// data. The edit index goes along, since StoreEditedField uses it to find the line to rewrite.
void CTableDesignDlg::OnMoveUp() {
    UpdateData(true);
    int sel = m_fields.GetCurSel();
    if (sel <= 0) return;
    auto* field = Record(sel);
    m_fields.DeleteString(sel);
    m_fields.InsertString(sel - 1, FieldLine(*field).c_str());
    m_fields.SetItemData(sel - 1, reinterpret_cast<LPARAM>(field));
    m_fields.SetCurSel(sel - 1);
    m_editIndex = sel - 1;
    m_editRecord = field;
    m_changed = true;
    UpdateButtonStates();
}

// The mirror of OnMoveUp. After the delete the following line has moved up into `sel`, so
// inserting at sel + 1 puts the field just behind it.
void CTableDesignDlg::OnMoveDown() {
    UpdateData(true);
    int sel = m_fields.GetCurSel();
    if (sel < 0 || sel >= m_fields.GetCount() - 1) return;
    auto* field = Record(sel);
    m_fields.DeleteString(sel);
    m_fields.InsertString(sel + 1, FieldLine(*field).c_str());
    m_fields.SetItemData(sel + 1, reinterpret_cast<LPARAM>(field));
    m_fields.SetCurSel(sel + 1);
    m_editIndex = sel + 1;
    m_editRecord = field;
    m_changed = true;
    UpdateButtonStates();
}

void CTableDesignDlg::OnRetain() {
    UpdateData(true);
    // The name is saved because refilling the list replaces the selection.
    std::string type = m_type;
    int sel = m_fields.GetCurSel();
    ColumnDefinition* field = Record(sel);
    // With the data kept, the selected field offers only the types its stored data converts into.
    // Otherwise, or without a selected field, all types are offered.
    FillTypeList(m_retain && field ? field->databaseType : 0);
    // The field keeps its type when the new list still offers it.
    SelectType(type);
    // The old type may be missing from the new list, so m_type is read again from what is selected
    // now.
    UpdateData(true);
    UpdateButtonStates();
}

void CTableDesignDlg::OnCreate() {
    UpdateData(true);
    // The field being edited is in the controls alone until it is stored, and the statement is
    // built from the records. A duplicate name stops here, before anything is run.
    if (!StoreEditedField()) return;
    if (m_table.empty()) {
        AfxMessageBox("TableName must be specified ", MB_OK);
        ::SetFocus(::GetDlgItem(m_hWnd, kIdTdTable));
        return;
    }
    if (m_alterMode)
        Alter();
    else
        CreateTable();
}

void CTableDesignDlg::CreateTable() {
    CNarvelApp& app = App();
    std::string statement = "Create Table ";
    // The schema is written before the table name only for this kind of data source, and each part
    // is quoted by itself.
    if (IsMakerDbms(app.m_info.dbmsName) && !m_schema.empty()) statement += Quote(m_schema) + ".";
    statement += Quote(m_table) + "  (  ";
    std::vector<const ColumnDefinition*> fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const ColumnDefinition& f = *fields[i];
        if (i > 0) statement += " , ";
        statement += Quote(f.name) + "        " + f.typeName;
        CTypeInfo type;
        // The type map decides whether the type takes a length. Kind 1 gives " ( 10,2 ) ", with 0
        // written for missing decimals; kind 2 gives " ( 20 ) ". A type the map does not know is
        // written without brackets.
        if (app.m_typeMap.FindByName(f.typeName, &type) && type.paramKind != 0) {
            statement += " ( " + f.length;
            if (type.paramKind == 1) statement += "," + (f.scale.empty() ? std::string(" 0 ") : f.scale);
            statement += " ) ";
        }
        if (f.notNull) statement += " Not Null ";
        if (f.unique) statement += " Unique ";
    }
    statement += " ) ";
    app.LogStatement(statement);
    if (KVBUILD(m_stream, statement.c_str(), kKindStatement, app.m_appObject.database.GetName().c_str(),
                kStatementOptions, nullptr, nullptr) >= 0) {
        m_created = true;
        // OnIndex needs the name later, and m_table is emptied for the next table just below.
        m_lastCreated = m_table;
        app.SetStatusText("Table " + m_table + " Created ");
        m_table.clear();
        // The design is finished, so its records are freed and the dialog is ready for another
        // table. After a failure they stay, and the user can correct them and try again.
        ReleaseFields();
        ClearFieldEdits();
        m_changed = false;
    } else {
        m_created = false;
        app.SetStatusText("Table creation failed");
    }
    UpdateButtonStates();
    WriteControls();
}

// Turns the field records into AlterColumn entries, runs AlterTable and, on success, makes the new
// layout the starting point for a further alter. Names and types go in as text, so the records are
// not shared with AlterTable.
void CTableDesignDlg::Alter() {
    CNarvelApp& app = App();
    if (AfxMessageBox("Altering the table will delete all indexes Continue", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<AlterColumn> columns;
    // The quoted names hold the driver's longest name with their quotes.
    size_t width = NameWidth() + 2 * std::max<size_t>(app.m_info.quote.size(), DriverQuote().size()) + 2;
    for (const ColumnDefinition* f : Fields()) {
        AlterColumn c;
        c.name = Quote(f->name).substr(0, width);
        // An empty previous name must stay empty and unquoted, because CreateAndCopyTable
        // recognises a new column by it.
        if (!f->previousName.empty()) c.previousName = Quote(f->previousName).substr(0, width);
        c.typeName = f->typeName.substr(0, kTypeWidth);
        c.length = std::atoi(f->length.c_str());
        c.scale = std::atoi(f->scale.c_str());
        CTypeInfo type;
        c.hasParams = app.m_typeMap.FindByName(f->typeName, &type) && type.paramKind != 0 ? 1 : 0;
        c.nullable = f->notNull ? 0 : 1;
        c.unique = f->unique ? 1 : 0;
        columns.push_back(c);
    }
    // The code is taken from the record and is used to refill the type list after the alter.
    const ColumnDefinition* selected = Record(m_fields.GetCurSel());
    int16_t selectedType = selected ? selected->currentType : 0;
    int16_t rc;
    {
        // The block ends the wait cursor as soon as the tables have been rebuilt.
        WaitCursor wait;
        rc = AlterTable(app.m_appObject.database.GetName(), m_table, m_altered, columns, m_retain != 0);
    }
    // The fields and m_altered are left as they are, so the design is still there after a failure.
    if (rc < 0) {
        app.SetStatusText("Error while altering table " + m_altered);
        return;
    }
    app.SetStatusText("Table " + m_altered + " Altered ");
    m_created = true;
    m_changed = false;
    m_altered = m_lastCreated = m_table;
    // The table now has the edited names and types. If the previous names were left, the next
    // alter would select columns that no longer exist.
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        ColumnDefinition* f = Record(i);
        f->previousName = f->name;
        f->databaseType = f->currentType;
    }
    std::string type = m_type;
    FillTypeList(selectedType);
    SelectType(type);
    UpdateData(true);
    UpdateButtonStates();
}

// With a table name already set, the index dialog skips its table list and loads the columns of
// this table at once.
int CTableDesignDlg::RunIndexDesign(const std::string& table) {
    CCreateIndexDlg dialog(this);
    dialog.m_table = table;
    return dialog.DoModal();
}

void CTableDesignDlg::OnIndex() {
    UpdateData(true);
    const ConnectionInfo& info = App().m_info;
    std::string table = m_lastCreated;
    // The index dialog takes schema and table as one text joined by a dot and splits it again. The
    // connection's schema goes before the one chosen here.
    if (IsMakerDbms(info.dbmsName)) table = (info.schema.empty() ? m_schema : info.schema) + "." + m_lastCreated;
    RunIndexDesign(table);
}

// An unsaved design is asked about first. Cancel returns before anything is freed, so the dialog
// goes on with its fields.
void CTableDesignDlg::OnExit() {
    UpdateData(true);
    if (m_changed) {
        std::string question = (m_alterMode ? "Alter table " : "Create table ") + m_table;
        int answer = AfxMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) OnCreate();
    }
    // The records hang on the list box lines, so they are freed while the window still exists.
    ReleaseFields();
    EndDialog(IDOK);
}

// Frees the records behind the lines and then the lines. The list is empty afterwards, so a second
// call, as when OnExit is followed by OnDestroy, finds nothing left to delete. Without a window
// there are no lines to go through.
void CTableDesignDlg::ReleaseFields() {
    if (!m_fields.m_hWnd) return;
    for (int i = 0; i < m_fields.GetCount(); ++i) delete Record(i);
    m_fields.ResetContent();
    m_editIndex = -1;
    m_editRecord = nullptr;
}

void CTableDesignDlg::OnDestroy() {
    // This catches a dialog that is closed without OnExit, and must come before the base class
    // lets go of the window.
    ReleaseFields();
    CDialog::OnDestroy();
}

// ---------------------------------------------------------------- Index Design

CCreateIndexDlg::CCreateIndexDlg(CWnd* parent) : CDialog(kIndexDesignTemplate, parent) {
    m_hInstance = kInstance;
    // The mode set here lasts until the destructor has the application work it out again.
    SetAppMode(1);
    MapCommand(kIdIxClose, &CCreateIndexDlg::OnClose);
    MapCommand(kIdIxMoveDown, &CCreateIndexDlg::OnMoveDown);
    MapCommand(kIdIxMoveUp, &CCreateIndexDlg::OnMoveUp);
    MapCommand(kIdIxRemove, &CCreateIndexDlg::OnRemove);
    MapCommand(kIdIxAdd, &CCreateIndexDlg::OnAdd);
    // The button has no use for the result of OnCreateIndex; OnClose calls it directly and does
    // look at it.
    MapCommand(kIdIxCreate, [this](UINT) { OnCreateIndex(); });
    OnControlNotify(kIdIxColumns, LBN_DBLCLK, [this] { OnRemove(); });
    OnControlNotify(kIdIxTableColumns, LBN_DBLCLK, [this] {
        OnAdd();
        UpdateButtonStates();
    });
    OnControlNotify(kIdIxColumns, LBN_SELCHANGE, [this] { OnSelchangeIndexColumns(); });
    OnControlNotify(kIdIxTableColumns, LBN_SELCHANGE, [this] { OnSelchangeTableColumns(); });
    OnControlNotify(kIdIxTable, CBN_SELCHANGE, [this] { OnSelchangeTable(); });
    // The index name is read while it is typed and again when the focus leaves it, because the OK
    // button depends on it.
    for (WORD code : {EN_KILLFOCUS, EN_CHANGE})
        OnControlNotify(kIdIxIndex, code, [this] {
            if (m_writing) return;
            UpdateData(true);
            UpdateButtonStates();
        });
}

CCreateIndexDlg::~CCreateIndexDlg() { App().UpdateAppMode(); }

void CCreateIndexDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kIdIxTableColumns, m_tableColumns);
    DDX_Control(dx, kIdIxColumns, m_indexColumns);
    DDX_Control(dx, kIdIxTable, m_tables);
    DDX_Text(dx, kIdIxIndex, m_index);
    // The combo box's own text is the table.
    if (dx->m_bSaveAndValidate)
        m_table = m_tables.GetWindowText();
    else
        m_tables.SetWindowText(m_table);
    DDX_Check(dx, kIdIxDuplicates, m_allowDuplicates);
}

bool CCreateIndexDlg::OnInitDialog() {
    m_writing = true;
    CDialog::OnInitDialog();
    m_writing = false;
    CenterWindowOnParent(m_hWnd);
    // A table handed in by the caller is used as it is. Otherwise the tables are listed and the
    // first becomes the current one.
    if (m_table.empty()) {
        FillTables();
        if (m_tables.GetCount() > 0) {
            m_tables.SetCurSel(0);
            // FillTables leaves the first row of the catalog in m_table, but the box is sorted and
            // its first entry can be another table. Taking the entry itself keeps selection and
            // member in step.
            m_table = m_tables.GetLBText(0);
        }
    }
    // The table name is written to its box before the columns are read, and the buttons come last
    // because they depend on both lists and the index name.
    WriteControls();
    FillColumns();
    UpdateButtonStates();
    return true;
}

void CCreateIndexDlg::FillTables() {
    CNarvelApp& app = App();
    const ConnectionInfo& info = app.m_info;
    bool maker = IsMakerDbms(info.dbmsName);
    // Owners are shown only when the connection is not tied to one schema. Tables of several
    // owners can then share a name, and the entry "owner.table" tells them apart.
    bool owners = maker && info.schema.empty();
    std::string request = kAllTables;
    // This form asks for tables alone, within the connection's database and schema.
    if (maker) request = info.database + "," + info.schema + ",,\"'TABLE'\"";
    RtHandle stream = CreateStream("IdxDesign");
    if (!stream) return;
    if (KVBUILD(stream, request.c_str(), kKindTables, app.m_appObject.database.GetName().c_str(), kCatalogOptions,
                nullptr, nullptr) >= 0 &&
        KVOPEN(stream, "") >= 0) {
        char table[64] = {}, owner[64] = {};
        int32_t tableInd = 0, ownerInd = 0;
        KVBINDCOLUMN(stream, 3, kBindChar, table, sizeof table, &tableInd);
        if (owners) KVBINDCOLUMN(stream, 2, kBindChar, owner, sizeof owner, &ownerInd);
        int32_t count = RowCount(stream);
        // The lists are emptied only when there are tables to show. The columns go as well, since
        // they belong to the earlier table.
        if (count > 0) {
            m_tables.ResetContent();
            m_tableColumns.ResetContent();
            m_indexColumns.ResetContent();
        }
        bool first = true;
        for (int32_t row = 1; row <= count; ++row) {
            // The owner column is bound only when owners are shown; otherwise its buffer stays
            // empty and is not used.
            table[0] = owner[0] = '\0';
            if (KVREADRECORD(stream, RowHigh(row), RowLow(row)) < 0) break;
            std::string t = tableInd & 0x01 ? "" : table, o = ownerInd & 0x01 ? "" : owner;
            TrimTrailingBlanks(&t);
            TrimTrailingBlanks(&o);
            std::string entry = owners ? o + "." + t : t;
            m_tables.AddString(entry.c_str());
            if (first) m_table = entry;
            first = false;
        }
        KVCLOSE(stream);
    }
    KVDELETEDATASTREAM(stream);
}

// Lists the columns of m_table and drops the columns chosen for the index, which belonged to the
// table before.
void CCreateIndexDlg::FillColumns() {
    CNarvelApp& app = App();
    std::string table = m_table;
    TrimTrailingBlanks(&table);
    std::string request;
    if (IsMakerDbms(app.m_info.dbmsName)) {
        // "hr.staff" becomes the request ",hr,staff," and a plain "staff" becomes ",,staff,". The
        // parts are not quoted, as this is a catalog request and no statement.
        size_t dot = table.find('.');
        request = dot == std::string::npos ? ",," + table + ","
                                           : "," + table.substr(0, dot) + "," + table.substr(dot + 1) + ",";
    } else {
        request = ",," + table + ",";
    }
    RtHandle stream = CreateStream("IdxDesign");
    if (!stream) return;
    if (KVBUILD(stream, request.c_str(), kKindColumns, app.m_appObject.database.GetName().c_str(), kCatalogOptions,
                nullptr, nullptr) >= 0 &&
        KVOPEN(stream, "") >= 0) {
        char column[64] = {};
        int32_t indicator = 0;
        KVBINDCOLUMN(stream, 4, kBindChar, column, sizeof column, &indicator);
        int32_t count = RowCount(stream);
        if (count > 0) {
            m_tableColumns.ResetContent();
            m_indexColumns.ResetContent();
        }
        for (int32_t row = 1; row <= count; ++row) {
            column[0] = '\0';
            if (KVREADRECORD(stream, RowHigh(row), RowLow(row)) < 0) break;
            std::string c = indicator & 0x01 ? "" : column;
            TrimTrailingBlanks(&c);
            // The table's columns are shown in alphabetical order, because AddString follows the
            // list's sort style.
            m_tableColumns.AddString(c.c_str());
        }
        KVCLOSE(stream);
    }
    KVDELETEDATASTREAM(stream);
}

void CCreateIndexDlg::OnSelchangeTable() {
    int sel = m_tables.GetCurSel();
    // The name is taken from the list entry, because the text of a combo box still shows the old
    // choice while this notice is handled.
    if (sel >= 0) m_table = m_tables.GetLBText(sel);
    FillColumns();
    UpdateButtonStates();
}

// Works from m_index and the two list selections, so the index name must have been read first.
// OnClose relies on the state of the OK button set here to tell whether an index is waiting to be
// created.
void CCreateIndexDlg::UpdateButtonStates() {
    auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); };
    int count = m_indexColumns.GetCount(), sel = m_indexColumns.GetCurSel();
    enable(kIdIxCreate, !m_index.empty() && count > 0);
    enable(kIdIxAdd, m_tableColumns.GetCurSel() >= 0);
    enable(kIdIxRemove, sel >= 0);
    enable(kIdIxMoveUp, sel >= 0 && !(sel == 0 && count > 1));
    enable(kIdIxMoveDown, sel >= 0 && sel != count - 1);
}

void CCreateIndexDlg::OnSelchangeIndexColumns() {
    // Just one of the two lists has a selection after a click, so either Add or Remove is offered.
    // Clearing a selection from code raises no notice, so the two handlers do not call each other.
    m_tableColumns.SetCurSel(-1);
    UpdateButtonStates();
}

void CCreateIndexDlg::OnSelchangeTableColumns() {
    m_indexColumns.SetCurSel(-1);
    UpdateButtonStates();
}

// Copies the selected column into the index list, while the table's list keeps it. A column
// already chosen is passed over without a message.
void CCreateIndexDlg::OnAdd() {
    int sel = m_tableColumns.GetCurSel();
    if (sel < 0) return;
    std::string column = m_tableColumns.GetText(sel);
    // Whole names: a column ID may join an index that lists IDENT.
    for (int i = 0; i < m_indexColumns.GetCount(); ++i)
        if (SameNoCase(m_indexColumns.GetText(i), column)) return;
    // Position -1 inserts at the end and bypasses the sort style, so the columns stay in the order
    // they were added.
    int at = m_indexColumns.InsertString(-1, column.c_str());
    m_indexColumns.SetCurSel(at);
    UpdateButtonStates();
}

void CCreateIndexDlg::OnRemove() {
    int sel = m_indexColumns.GetCurSel();
    if (sel < 0) return;
    m_indexColumns.DeleteString(sel);
    if (m_indexColumns.GetCount() > 0) m_indexColumns.SetCurSel(sel > 0 ? sel - 1 : 0);
    UpdateButtonStates();
}

// InsertString keeps the chosen place although the list has a sort style. The first column, and no
// selection, are left alone.
void CCreateIndexDlg::OnMoveUp() {
    int sel = m_indexColumns.GetCurSel();
    if (sel <= 0) return;
    std::string column = m_indexColumns.GetText(sel);
    m_indexColumns.DeleteString(sel);
    m_indexColumns.InsertString(sel - 1, column.c_str());
    m_indexColumns.SetCurSel(sel - 1);
    UpdateButtonStates();
}

// After the delete the next column has moved up into `sel`, so the insert at sel + 1 lands behind
// it.
void CCreateIndexDlg::OnMoveDown() {
    int sel = m_indexColumns.GetCurSel();
    if (sel < 0 || sel >= m_indexColumns.GetCount() - 1) return;
    std::string column = m_indexColumns.GetText(sel);
    m_indexColumns.DeleteString(sel);
    m_indexColumns.InsertString(sel + 1, column.c_str());
    m_indexColumns.SetCurSel(sel + 1);
    UpdateButtonStates();
}

// Builds the statement from the controls and runs it; true means that the index was created. The
// dialog stays open either way, and OnClose decides by the result whether to end it.
bool CCreateIndexDlg::OnCreateIndex() {
    UpdateData(true);
    WaitCursor wait;
    CNarvelApp& app = App();
    RtHandle stream = CreateStream("CreateIndex");
    // Deletes the stream on every way out, including the early returns for a missing name or
    // missing columns.
    struct StreamEnd {
        RtHandle stream;
        ~StreamEnd() {
            if (stream) KVDELETEDATASTREAM(stream);
        }
    } end{stream};
    if (m_index.empty()) {
        AfxMessageBox("Index Name Not Specified ", MB_OK | MB_ICONSTOP);
        return false;
    }
    std::string statement = m_allowDuplicates ? "Create Index " : "Create Unique Index ";
    statement += Quote(m_index) + " on ";
    if (IsMakerDbms(app.m_info.dbmsName)) {
        // Schema and table are quoted one by one, because quoting "hr.staff" whole would name a
        // single table with a dot in it.
        size_t dot = m_table.find_last_of('.');
        statement += dot == std::string::npos ? Quote(m_table)
                                              : Quote(m_table.substr(0, dot)) + "." + Quote(m_table.substr(dot + 1));
    } else {
        statement += Quote(m_table);
    }
    statement += " ( ";
    int count = m_indexColumns.GetCount();
    // The last column also writes the closing bracket. With no columns the statement stays open,
    // and the test below returns before it is used.
    for (int i = 0; i < count; ++i)
        statement += " " + Quote(m_indexColumns.GetText(i)) + (i + 1 < count ? " , " : " ) ");
    if (count == 0) {
        AfxMessageBox("No Columns Selected for Indexing", MB_OK | MB_ICONSTOP);
        return false;
    }
    app.LogStatement(statement);
    if (!stream || KVBUILD(stream, statement.c_str(), kKindStatement, app.m_appObject.database.GetName().c_str(),
                           kStatementOptions, nullptr, nullptr) < 0)
        return false;
    app.SetStatusText("Index " + m_index + " Created ");
    // Clearing the name and the columns disables the OK button, so closing the dialog afterwards
    // asks no further question. The table and its column list stay for another index.
    m_index.clear();
    m_indexColumns.ResetContent();
    WriteControls();
    UpdateButtonStates();
    return true;
}

void CCreateIndexDlg::OnClose() {
    UpdateData(true);
    // A disabled OK button means that the name or the columns are missing, so nothing is pending
    // and the dialog ends without asking.
    if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, kIdIxCreate))) {
        EndDialog(IDCANCEL);
        return;
    }
    std::string question = "Create Index " + m_index;
    int answer = AfxMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDNO) {
        EndDialog(IDCANCEL);
        return;
    }
    // OnCreateIndex clears m_index when it succeeds. The name is saved and put back, so the member
    // still holds it after the dialog has ended.
    std::string index = m_index;
    // A failed statement keeps the dialog open, as OK does.
    if (!OnCreateIndex()) return;
    m_index = index;
    EndDialog(IDOK);
}

// Writing a text raises its change notice, whose handler would read the
// other controls back before they were written.
void CTableDesignDlg::WriteControls() {
    m_writing = true;
    UpdateData(false);
    m_writing = false;
}

void CCreateIndexDlg::WriteControls() {
    m_writing = true;
    UpdateData(false);
    m_writing = false;
}

// Has to run before either dialog is opened, since their constructors refer to these templates by
// number under kInstance. The templates are constants with static storage, so the registered
// addresses stay valid for the whole run.
void RegisterTableDesignDialogs() {
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kTableDesignTemplate), &kTableDesignDialog,
                          sizeof kTableDesignDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kIndexDesignTemplate), &kIndexDesignDialog,
                          sizeof kIndexDesignDialog);
}

}  // namespace narvel
