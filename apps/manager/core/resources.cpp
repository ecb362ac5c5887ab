// The manager's resources as tables.
#include "resources.h"

#include <iterator>
#include <map>
#include <string>

#include "data_view.h"
#include "design_dialogs.h"
#include "table_design.h"
#include "transfer.h"
#include "win/pictures.h"

namespace narvel {

namespace {

// Menu 2: the program while not connected.
const MENUITEMTEMPLATE kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, kCmdConnect, "&Connect..."},
    {MF_GRAYED, kCmdDisconnect, "&Disconnect"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_MRU_FILE1, "Recent Data Source"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&View"},
    {0, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    {MF_POPUP, 0, "&Options"},
    {MF_END, kCmdShowSql, "Show &SQL Statements"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {0, ID_HELP_INDEX, "&Index"},
    {0, kCmdHelpSearch, "&Search for Help On..."},
    {0, ID_HELP_USING, "&How to Use Help"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kCmdAbout, "&About Narvel..."},
};

// The File menu of a connection's windows.
#define NARVEL_FILE_MENU_WITH(odbcExport, dbaseExport, odbcWorkspace, ...)                                           \
    {MF_POPUP, 0, "&File"}, {0, kCmdConnect, "&Connect..."}, {0, kCmdDisconnect, "&Disconnect"},                     \
        {MF_SEPARATOR, 0, nullptr}, {0, ID_FILE_OPEN, "&Open...\tCtrl+O"}, {0, ID_FILE_SAVE, "&Save\tCtrl+S"},       \
        {0, ID_FILE_SAVE_AS, "Save &As..."}, {0, ID_FILE_CLOSE, "&Close"}, {MF_SEPARATOR, 0, nullptr},               \
        {MF_POPUP, 0, "Import to &Table..."}, {0, kCmdImportTableOdbc, "ODBC Datasource..."},                        \
        {MF_END, kCmdImportTableFiles, "External Files..."}, {MF_POPUP, 0, "&Import to WorkSpace..."},               \
        {0, kCmdImportWorkspaceOdbc, "ODBC Datasource..."}, {MF_END, kCmdImportWorkspaceFiles, "External Files..."}, \
        {MF_POPUP, 0, "Ex&port from Table"}, {0, kCmdExportTableOdbc, odbcExport},                                   \
        {0, kCmdExportTableCdf, "CDF File..."}, {0, kCmdExportTableDbase, dbaseExport},                              \
        {0, kCmdExportTableSdf, "SDF File..."}, {MF_END, kCmdExportTableLotus, "Lotus-123 File..."},                 \
        {MF_POPUP, 0, "&Export from WorkSpace"}, {0, kCmdExportWorkspaceOdbc, odbcWorkspace},                        \
        {0, kCmdExportWorkspaceCdf, "CDF File..."}, {0, kCmdExportWorkspaceDbase, "dBASE File..."},                  \
        {0, kCmdExportWorkspaceSdf, "SDF File..."}, {MF_END, kCmdExportWorkspaceLotus, "Lotus-123 File..."},         \
        __VA_ARGS__{MF_SEPARATOR, 0, nullptr}, {0, ID_FILE_MRU_FILE1, "Recent File"}, {MF_SEPARATOR, 0, nullptr},    \
        {MF_END, ID_APP_EXIT, "E&xit"}, {MF_POPUP, 0, "&Edit"}, {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},                  \
        {MF_SEPARATOR, 0, nullptr}, {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"}, {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},            \
        {0, ID_EDIT_PASTE, "&Paste\tCtrl+V"}, {MF_SEPARATOR, 0, nullptr},                                            \
        {MF_END, kCmdClearWorkspace, "Clear Work&Space"}, {MF_POPUP, 0, "&View"}, {0, ID_VIEW_TOOLBAR, "&Toolbar"},  \
        {0, ID_VIEW_STATUS_BAR, "&Status Bar"}, {MF_SEPARATOR, 0, nullptr},                                          \
        {0, kCmdListTables, "&Tables...\tCtrl+F4"}, {0, kCmdListColumns, "C&olumns...\tCtrl+F3"},                    \
        {0, kCmdListIndexes, "&Indexes...\tCtrl+F2"}, {0, kCmdListDataTypes, "&Data Types"},                         \
        {0, kCmdListSpecialColumns, "&Special Columns..."}, {0, kCmdListProcedures, "&Procedures..."}, {             \
        MF_END, kCmdListProcedureColumns, "Procedure&Columns..."                                                     \
    }

// The entries expand without a comma at the end; the table using them supplies it. MF_END on
// Rollback closes the popup, so an item added below it must take the flag over. The popup line
// itself has no MF_END, because further menus follow it on the bar.
#define NARVEL_OPTIONS_MENU                                                                                       \
    {MF_POPUP, 0, "&Options"}, {0, kCmdAutoCommit, "&Auto Commit"}, {0, kCmdConfirmUpdate, "Confirm On &Update"}, \
        {0, kCmdConfirmDelete, "Confirm On &Delete"}, {0, kCmdMapDatatypes, "&Map Datatypes"},                    \
        {0, kCmdShowSql, "Show &SQL Statements"}, {0, kCmdPause, "&Pause"}, {MF_SEPARATOR, 0, nullptr},           \
        {0, kCmdLogOn, "&Log On"}, {0, kCmdSetLogFile, "Set Log &File..."}, {MF_SEPARATOR, 0, nullptr},           \
        {0, kCmdSetDatabaseMode, "Set Database &Mode..."}, {0, kCmdSetDateFormat, "Set Date &Format..."},         \
        {MF_SEPARATOR, 0, nullptr}, {0, kCmdCommit, "C&ommit"}, {                                                 \
        MF_END, kCmdRollback, "&Rollback"                                                                         \
    }

// Help carries MF_END together with MF_POPUP, which ends the menu bar itself. This macro must
// therefore stand last in a table; a popup placed after it would lie beyond the end of the menu.
// The MF_END flags on Arrange Icons and About close only their own popups.
#define NARVEL_WINDOW_HELP_MENUS                                                                                      \
    {MF_POPUP, 0, "&Window"}, {0, ID_WINDOW_CASCADE, "&Cascade"}, {0, ID_WINDOW_TILE_HORZ, "&Tile"},                  \
        {MF_END, ID_WINDOW_ARRANGE, "&Arrange Icons"}, {MF_POPUP | MF_END, 0, "&Help"}, {0, ID_HELP_INDEX, "&Index"}, \
        {0, kCmdHelpSearch, "&Search for Help On..."}, {0, ID_HELP_USING, "&How to Use Help"},                        \
        {MF_SEPARATOR, 0, nullptr}, {                                                                                 \
        MF_END, kCmdAbout, "&About Narvel..."                                                                         \
    }

// The text after the tab is merely shown. The keys themselves work through the accelerator tables,
// F5 through kMainAccel and F2, F3 and F4 through kConnectedAccel, so changing one of them takes
// an edit in both places.
#define NARVEL_COMMANDS_MENU                                                                                   \
    {MF_POPUP, 0, "&Commands"}, {0, kCmdExecute, "&Execute\tF5"}, {0, kCmdContinueScript, "&Continue Script"}, \
        {0, kCmdNextCommand, "&Next Command\tF3"}, {0, kCmdPrevCommand, "&Prev Command\tF4"},                  \
        {0, kCmdMoreResults, "&More Results\tF6"}, {MF_SEPARATOR, 0, nullptr}, {                               \
        MF_END, kCmdBuildQuery, "&Build Query\tF2"                                                             \
    }

// The three texts label, in this order, the ODBC and dBASE entries of Export from Table and the
// ODBC entry of Export from WorkSpace. No extra entries are passed, so the recent files follow
// directly after the exports; the result window's variant puts its Print entry there.
#define NARVEL_FILE_MENU NARVEL_FILE_MENU_WITH("ODBC Datasource...", "dBASE File...", "ODBC Datasource...")
// The result window prints its rows.
#define NARVEL_RESULT_FILE_MENU                                                                                    \
    NARVEL_FILE_MENU_WITH("ODBC Datasource...", "dBASE File...", "ODBC Datasource...", {MF_SEPARATOR, 0, nullptr}, \
                          {0, ID_FILE_PRINT, "P&rint..."}, )

// Menu 3: the SQL window; menu 5, the Data Objects window's, spells three
// transfers its own way.
const MENUITEMTEMPLATE kSqlMenu[] = {NARVEL_FILE_MENU, NARVEL_COMMANDS_MENU, NARVEL_OPTIONS_MENU,
                                     NARVEL_WINDOW_HELP_MENUS};
// Only labels differ from kSqlMenu; the command numbers and their order come from the same macros.
// A command added to one of the macros thus appears in this menu, the SQL window's and the result
// window's together.
const MENUITEMTEMPLATE kDataMenu[] = {
    NARVEL_FILE_MENU_WITH("&ODBC Datasource...", "dBASEFile...", "ODBC DataSource..."), NARVEL_COMMANDS_MENU,
    NARVEL_OPTIONS_MENU, NARVEL_WINDOW_HELP_MENUS};

// Menu 4: the result window, with its Browse menu.
const MENUITEMTEMPLATE kResultMenu[] = {
    NARVEL_RESULT_FILE_MENU,
    NARVEL_COMMANDS_MENU,
    NARVEL_OPTIONS_MENU,
    {MF_POPUP, 0, "&Browse"},
    {0, kCmdNewRecord, "&New Record"},
    {0, kCmdSaveRecord, "&Save Record"},
    {0, kCmdQueryByForm, "&Query By Form"},
    {MF_SEPARATOR, 0, nullptr},
    {0, kCmdFirstRecord, "&First"},
    {0, kCmdPrevRecord, "&Previous"},
    {0, kCmdNextRecord, "Ne&xt"},
    {0, kCmdLastRecord, "&Last"},
    {MF_SEPARATOR, 0, nullptr},
    {0, kCmdDeleteRecord, "&Delete Record\tCtrl+D"},
    {0, kCmdClearForm, "&Clear Form"},
    {MF_END, kCmdFind, "F&ind...\tAlt+F3"},
    NARVEL_WINDOW_HELP_MENUS,
};

// Menu 2000: the query window.
const MENUITEMTEMPLATE kQueryMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FILE_NEW, "&New\tCtrl+N"},
    {0, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {0, ID_FILE_CLOSE, "&Close"},
    {0, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {0, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Query"},
    {0, kCmdQueryAddTable, "Add &Table..."},
    {0, kCmdQueryExpression, "&Expression..."},
    {0, kCmdQueryShowSql, "&SQL"},
    {0, kCmdQueryOptions, "&Options..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kCmdExecute, "&Run\tF5"},
    NARVEL_WINDOW_HELP_MENUS,
};

// With FVIRTKEY the letters are virtual key codes, which equal the capital letters, so the keys
// work whatever the state of Shift Lock. kAccelLast marks the end of the table, and an entry
// appended here must take it over from F5.
const ACCEL kQueryAccel[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | kAccelLast, VK_F5, kCmdExecute},
};

// These keys apply in the connection's windows beside those of kConnectedAccel, so a combination
// must be unique over both tables. F3 shows how close they lie: with Alt it finds a value here,
// while there it lists columns with Ctrl and shows the next command when pressed alone.
const ACCEL kMainAccel[] = {
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY, VK_F5, kCmdExecute},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'J', kCmdNextRecord},
    {FVIRTKEY | FCONTROL, 'K', kCmdPrevRecord},
    {FVIRTKEY | FCONTROL, 'T', kCmdFirstRecord},
    {FVIRTKEY | FCONTROL, 'B', kCmdLastRecord},
    {FVIRTKEY | FCONTROL, 'D', kCmdDeleteRecord},
    {FVIRTKEY | FALT | kAccelLast, VK_F3, kCmdFind},
};

// The windows of a connection add the catalog listings and Build Query; the
// main window's keys stay theirs too.
const ACCEL kConnectedAccel[] = {
    {FVIRTKEY | FCONTROL, VK_F4, kCmdListTables},
    {FVIRTKEY | FCONTROL, VK_F3, kCmdListColumns},
    {FVIRTKEY | FCONTROL, VK_F2, kCmdListIndexes},
    {FVIRTKEY | FCONTROL, VK_F1, kCmdListDataTypes},
    {FVIRTKEY, VK_F3, kCmdNextCommand},
    {FVIRTKEY, VK_F4, kCmdPrevCommand},
    {FVIRTKEY | kAccelLast, VK_F2, kCmdBuildQuery},
};

// For a command, MFC shows the part before the line break in the status bar and the part after it
// as the button's tip; an entry without a break has no tip. The entries of the window templates
// are instead lists of fields told apart by position, beginning with window title and document
// name, so the line breaks of empty fields must stay. The template numbers also identify the menus
// and accelerators registered below.
const StringEntry kStrings[] = {
    {kMainResource, "Narvel"},
    {kSqlTemplate, "SQL Window\nNarvel\nNARVEL Document"},
    {kResultTemplate, "Result Window\n\n\n"},
    {kDataTemplate, "Data Objects\n\n\n"},
    {kQueryTemplate, "Query\nQuery\n\n"},
    {ID_FILE_NEW, "Open a new query window\nNew Query"},
    {kCmdQueryAddTable, "Add a table to the query\nAdd Table"},
    {kCmdQueryExpression, "Add an expression to the query\nExpression"},
    {kCmdBuildQuery, "Build a query in a new query window\nBuild Query"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {kCmdConnect, "Connect to a data source\nConnect"},
    {kCmdDisconnect, "Disconnect from the data source\nDisconnect"},
    {ID_FILE_OPEN, "Open a script file\nOpen"},
    {ID_FILE_SAVE, "Append the statement to a script file\nSave"},
    {ID_FILE_SAVE_AS, "Append the statement to a script file of your choice\nSave As"},
    {ID_FILE_CLOSE, "Close the active Query/Script file\nClose"},
    {ID_EDIT_CUT, "Cut the selection to the Clipboard\nCut"},
    {ID_EDIT_COPY, "Copy the selection to the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "Insert the Clipboard contents\nPaste"},
    {ID_FILE_PRINT, "Print\nPrint"},
    {kCmdAbout, "Program information and version\nAbout"},
    {kCmdExecute, "Execute the statement of the SQL window\nExecute"},
    {kCmdContinueScript, "Run the rest of the script\nContinue Script"},
    {kCmdNextCommand, "Show the next statement of the history\nNext Command"},
    {kCmdPrevCommand, "Show the previous statement of the history\nPrev Command"},
    {kCmdLogOn, "Log executed statements to the log file\nLog On"},
    {kCmdChangeDbPath, "Change database path"},
    {kCmdSetLogFile, "Choose the log file\nSet Log File"},
    {kCmdShowSql, "Show each statement before it runs\nShow SQL"},
    {kCmdNewRecord, "New record\nNew Record"},
    {kCmdSaveRecord, "Save the record\nSave Record"},
    {kCmdQueryByForm, "Query by form\nQuery By Form"},
    {kCmdFirstRecord, "First record\nFirst"},
    {kCmdPrevRecord, "Previous record\nPrevious"},
    {kCmdNextRecord, "Next record\nNext"},
    {kCmdLastRecord, "Last record\nLast"},
    {kCmdDeleteRecord, "Delete the record\nDelete Record"},
    {kCmdClearForm, "Clear the record form\nClear Form"},
    {kCmdFind, "Find a value in the result\nFind"},
    {kCmdClearWorkspace, "Clear the result window\nClear WorkSpace"},
};

using Glyph = std::array<const char*, 15>;

// The buttons' pictures, 16 x 15 on the toolbar's grey.
const std::map<UINT, Glyph>& Glyphs() {
    // Each string is one pixel row from top to bottom and each character one pixel, with '+' as
    // the background. The table is built at the first call and then shared. A glyph needs all
    // fifteen rows: the array type would accept fewer but fill the rest with null pointers, from
    // which RegisterStrip cannot make strings.
    static const std::map<UINT, Glyph> glyphs = {
        {kCmdConnect,
         {"++++++++++++++++", "+++++++++++#+#++", "++++++++++##+##+", "+++++++++###+##+", "+++++++++#####++",
          "++++++++#####+++", "++++++#######+++", "+++++#######++++", "++++#-#####+++++", "+++#-+-###++++++",
          "++#-+++#++++++++", "+#-+++++++++++++", "+#++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {ID_FILE_OPEN,
         {"++++++++++++++++", "++++++++++###+++", "+++++++++#+++#+#", "++++++++++++++##", "+###+++++++++###",
          "#YGY#########+++", "#GYGYGYGYGY#++++", "#YGYGYGYGYG#++++", "#GYGY##########+", "#YGY#yyyyyyyyy#+",
          "#GY#yyyyyyyyy#++", "#Y#yyyyyyyyy#+++", "##yyyyyyyyy#++++", "###########+++++", "++++++++++++++++"}},
        {ID_FILE_SAVE,
         {"++++++++++++++++", "+##############+", "+#-#........#-#+", "+#-#........###+", "+#-#........#-#+",
          "+#-#........#-#+", "+#-##########-#+", "+#------------#+", "+#---#######--#+", "+#---#++##+#--#+",
          "+#---#++##+#--#+", "+#---#++##+#--#+", "++############++", "++++++++++++++++", "++++++++++++++++"}},
        {ID_EDIT_CUT,
         {"++++++++++++++++", "+++#+++++#++++++", "+++#+++++#++++++", "+++#+++++#++++++", "+++##+++##++++++",
          "++++#+++#+++++++", "++++##+##+++++++", "+++++###++++++++", "++++++#+++++++++", "+++++###++++++++",
          "++++bb+bbb++++++", "+++b++b+b+b+++++", "+++b++b+b+b+++++", "++++bb+++bb+++++", "++++++++++++++++"}},
        {ID_EDIT_COPY,
         {"++++++++++++++++", "######++++++++++", "#....##+++++++++", "#.##.#.#++++++++", "#....######+++++",
          "#.###....##+++++", "#....#.##.#.#+++", "#.##.#....####++", "#....#.###...#++", "######.......#++",
          "+++++#.#####.#++", "+++++#.......#++", "+++++#.#####.#++", "+++++#########++", "++++++++++++++++"}},
        {ID_EDIT_PASTE,
         {"++++++++++++++++", "++++####++++++++", "+####YY####+++++", "#yyy#..#yyy#++++", "#yy########++++",
          "#yy#+++++++++++", "#yy#.######+++++", "#yy#.#....##++++", "#yy#.#.##.#.#+++", "#yy#.#....####++",
          "#yy#.#.####..#++", "+####.#......#++", "++++#.#.####.#++", "++++#.########++", "++++++++++++++++"}},
        {ID_FILE_PRINT,
         {"++++++++++++++++", "++++#########+++", "++++#.......#+++", "++++#.#####.#+++", "++++#.......#+++",
          "++###########+++", "+#.........#.#++", "###############+", "#.............##", "#.........GGG.##",
          "###############+", "#.............#+", "+###########.#++", "++#.........#+++", "++###########+++"}},
        {kCmdAbout,
         {"++++++++++++++++", "+++++######+++++", "++++##bbbb##++++", "+++##bb++bb##+++", "+++#bb++++bb#+++",
          "+++++++++bb#++++", "++++++++bb#+++++", "+++++++bb#++++++", "++++++bb#+++++++", "++++++bb#+++++++",
          "++++++###+++++++", "++++++++++++++++", "++++++bb#+++++++", "++++++bb#+++++++", "++++++###+++++++"}},
        {kCmdExecute,
         {"++++++++++++++++", "++++++++++++++++", "+++++#++++++++++", "+++++##+++++++++", "+++++#G#++++++++",
          "+++++#GG#+++++++", "+++++#GGG#++++++", "+++++#GGGG#+++++", "+++++#GGG#++++++", "+++++#GG#+++++++",
          "+++++#G#++++++++", "+++++##+++++++++", "+++++#++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdNextCommand,
         {"++++++++++++++++", "+++++#####++++++", "+++++#bbb#++++++", "+++++#bbb#++++++", "+++++#bbb#++++++",
          "+++++#bbb#++++++", "++####bbb####+++", "+++#bbbbbbb#++++", "++++#bbbbb#+++++", "+++++#bbb#++++++",
          "++++++#b#+++++++", "+++++++#++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdPrevCommand,
         {"++++++++++++++++", "++++++++++++++++", "+++++++#++++++++", "++++++#b#+++++++", "+++++#bbb#++++++",
          "++++#bbbbb#+++++", "+++#bbbbbbb#++++", "++####bbb####+++", "+++++#bbb#++++++", "+++++#bbb#++++++",
          "+++++#bbb#++++++", "+++++#bbb#++++++", "+++++#####++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdNewRecord,
         {"++++++++++++++++", "+Y+++Y++++++++++", "++Y+Y###########", "+++Y+#........#+", "++Y+Y#.bbbbbb.#+",
          "+Y+++#........#+", "+++++#.bbbbbb.#+", "+++++#........#+", "+++++#.bbbbbb.#+", "+++++#........#+",
          "+++++#.bbbbbb.#+", "+++++#........#+", "+++++##########+", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdQueryByForm,
         {"++++++++++++++++", "+##########+++++", "+#........#+++++", "+#.bbbb...#+++++", "+#......###+++++",
          "+#.bbb.#...#++++", "+#....#.....#+++", "+#.bb.#.....#+++", "+#....#.....#+++", "+######.....#+++",
          "+++++++#...###++", "++++++++###+###+", "+++++++++++++###", "++++++++++++++#+", "++++++++++++++++"}},
        {kCmdFirstRecord,
         {"++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "+++bb++++bb+++++", "+++bb+++bbb+++++",
          "+++bb++bbbb+++++", "+++bb+bbbbb+++++", "+++bbbbbbbb+++++", "+++bb+bbbbb+++++", "+++bb++bbbb+++++",
          "+++bb+++bbb+++++", "+++bb++++bb+++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdPrevRecord,
         {"++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "+++++++++bb+++++", "++++++++bbb+++++",
          "+++++++bbbb+++++", "++++++bbbbb+++++", "+++++bbbbbb+++++", "++++++bbbbb+++++", "+++++++bbbb+++++",
          "++++++++bbb+++++", "+++++++++bb+++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdNextRecord,
         {"++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "+++++bb+++++++++", "+++++bbb++++++++",
          "+++++bbbb+++++++", "+++++bbbbb++++++", "+++++bbbbbb+++++", "+++++bbbbb++++++", "+++++bbbb+++++++",
          "+++++bbb++++++++", "+++++bb+++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdLastRecord,
         {"++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "+++++bb++++bb+++", "+++++bbb+++bb+++",
          "+++++bbbb++bb+++", "+++++bbbbb+bb+++", "+++++bbbbbbbb+++", "+++++bbbbb+bb+++", "+++++bbbb++bb+++",
          "+++++bbb+++bb+++", "+++++bb++++bb+++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {ID_FILE_NEW,
         {"++++++++++++++++", "+++#######++++++", "+++#.....##+++++", "+++#.....#.#++++", "+++#.....####+++",
          "+++#........#+++", "+++#........#+++", "+++#........#+++", "+++#........#+++", "+++#........#+++",
          "+++#........#+++", "+++#........#+++", "+++##########+++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdQueryAddTable,
         {"++++++++++++++++", "+###########++++", "+#bbbbbbbbb#++++", "+###########++++", "+#...#.....#++++",
          "+###########++++", "+#...#.....#++++", "+###########++++", "+#...#...#GG#+++", "+#########GG#+++",
          "++++++#GGGGGGG#+", "++++++#GGGGGGG#+", "++++++####GG###+", "+++++++++#GG#+++", "+++++++++####+++"}},
        {kCmdQueryExpression,
         {"++++++++++++++++", "++++++++++++++++", "++++++###+++++++", "+++++##++#++++++", "+++++##+++++++++",
          "++++#####+++++++", "+++++##+++++++++", "+++++##++##++##+", "+++++##+++##+#++", "+++++##++++##+++",
          "+++++##+++#+##++", "++++###++##++##+", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdQueryShowSql,
         {"++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++###++###++#+++",
          "+#++++#+++#+#+++", "+#++++#+++#+#+++", "++##++#+++#+#+++", "++++#+#+#+#+#+++", "++++#+#++#++#+++",
          "+###+++##+#+####", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
    };
    return glyphs;
}

// A command without a picture of its own shows a framed sheet.
const Glyph kPlainGlyph = {"++++++++++++++++", "+++#########++++", "+++#.......##+++", "+++#.......#.#++",
                           "+++#.......####+", "+++#..........#+", "+++#.bbbbbbb..#+", "+++#..........#+",
                           "+++#.bbbbbbb..#+", "+++#..........#+", "+++#.bbbbbbb..#+", "+++#..........#+",
                           "+++############+", "++++++++++++++++", "++++++++++++++++"};

// The picture strip of a set: the glyphs of its buttons side by side.
void RegisterStrip(UINT set) {
    // Static, because the pointers gathered below refer to the characters of these strings and
    // would dangle once the function returned. Each set has its own entry, and adding a set to the
    // map does not move the entries of the others.
    static std::map<UINT, std::vector<std::string>> rows;
    std::vector<std::string>& strip = rows[set];
    // Starts again with fifteen empty rows, so registering a set a second time rebuilds its strip
    // instead of appending the same pictures once more.
    strip.assign(15, "");
    for (UINT id : ToolbarButtons(set)) {
        // A 0 separates groups of buttons and gets no picture. Positions in the strip therefore
        // count buttons only: set 3 has twelve entries, two of them 0, which makes ten pictures
        // and a strip 160 pixels wide.
        if (id == 0) continue;
        // Save Record shows the disc of Save, which its set does not hold.
        auto it = Glyphs().find(id == kCmdSaveRecord ? static_cast<UINT>(ID_FILE_SAVE) : id);
        // The buttons in the current sets all have a picture or borrow one, so the plain sheet
        // serves a button that is added to a set without a glyph.
        const Glyph& g = it != Glyphs().end() ? it->second : kPlainGlyph;
        // Each row is brought to exactly 16 pixels: a row of 18 characters loses its last two, a
        // row of 14 gets two '+' at its right. Without this, one row of the wrong length would
        // shift that row in all the buttons to the right of it.
        for (int y = 0; y < 15; ++y)
            strip[y] +=
                std::string(g[y]).substr(0, 16).append(16 - std::min<size_t>(16, std::string(g[y]).size()), '+');
    }
    static std::map<UINT, std::vector<const char*>> pointers;
    std::vector<const char*>& p = pointers[set];
    // The pointers are gathered anew, and only after the last glyph, because appending to a string
    // may move its characters and leave earlier pointers invalid.
    p.clear();
    for (const std::string& r : strip) p.push_back(r.c_str());
    // The number comes from ToolbarBitmap, so the strip is found under the same number that a
    // toolbar gets when it asks for the bitmap of its set.
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(ToolbarBitmap(set)), p);
}

// The product's name in capitals of five by seven cells.
const char* const kNameLetters[][7] = {
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
};

// The logo: the product's name in white on a blue ground above a white
// rule; the name's cells are `cell` pixels square (none when 0).
std::vector<std::string> LogoRows(int width, int height, int cell) {
    // Everything starts as ground colour, and the rule and the letters are then set pixel by pixel
    // without bounds checks. The height must be at least 14, and with a cell above 0 the name must
    // fit too: 36 * cell - cell pixels across, and 7 * cell within the height less 14.
    std::vector<std::string> rows(height, std::string(width, 'b'));
    // The rule keeps 8 pixels free on either side: in a picture of 320 by 160 it runs from column
    // 8 to column 311 in row 146.
    for (int x = 8; x < width - 8; ++x) rows[height - 14][x] = '.';
    if (cell <= 0) return rows;
    int letters = static_cast<int>(std::size(kNameLetters));
    // A letter takes six cells, five for itself and one as a gap, and the gap after the last
    // letter is dropped. Six letters with cells of 5 pixels are 6 * 6 * 5 - 5 = 175 pixels wide.
    int nameWidth = letters * 6 * cell - cell;
    // Centres the name across the width, and vertically in the space above the rule. For 320 by
    // 160 with cells of 5 this gives left 72 and top (160 - 14 - 35) / 2 = 55; for 64 by 48 with
    // cells of 1 it gives 14 and 13.
    int left = (width - nameWidth) / 2, top = (height - 14 - 7 * cell) / 2;
    for (int i = 0; i < letters; ++i)
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                if (kNameLetters[i][r][c] != '#') continue;
                // Fills one cell as a square. With cells of 5 in the large logo, the first mark in
                // the top row of the A (i = 1, r = 0, c = 1) covers columns 72 + 7 * 5 = 107 to
                // 111 and rows 55 to 59.
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) rows[top + r * cell + y][left + (i * 6 + c) * cell + x] = '.';
            }
    return rows;
}

// The result owns no text: its pointers are good only while the given rows exist unchanged.
// Passing a temporary would leave them all dangling as soon as the statement ends.
std::vector<const char*> Pointers(const std::vector<std::string>& rows) {
    std::vector<const char*> out;
    for (const std::string& r : rows) out.push_back(r.c_str());
    return out;
}

}  // namespace

// These lists set the order of the buttons and, through RegisterStrip, the order of the pictures,
// so moving an entry here moves both. A 0 stands for a gap between groups. The lists are static,
// so the returned reference stays good after the call.
const std::vector<UINT>& ToolbarButtons(UINT set) {
    static const std::vector<UINT> set2 = {kCmdConnect,   ID_FILE_OPEN, ID_FILE_SAVE,  0,
                                           ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE, 0,
                                           ID_FILE_PRINT, kCmdAbout};
    static const std::vector<UINT> set3 = {kCmdConnect, ID_FILE_OPEN,    ID_FILE_SAVE,    0,
                                           ID_EDIT_CUT, ID_EDIT_COPY,    ID_EDIT_PASTE,   0,
                                           kCmdExecute, kCmdNextCommand, kCmdPrevCommand, kCmdAbout};
    // Twelve buttons and three gaps, which makes a strip of 192 pixels. Save Record stands here in
    // place of Save and borrows its picture in RegisterStrip.
    static const std::vector<UINT> set4 = {kCmdNewRecord,   ID_FILE_OPEN,
                                           kCmdSaveRecord,  0,
                                           ID_EDIT_CUT,     ID_EDIT_COPY,
                                           ID_EDIT_PASTE,   0,
                                           kCmdQueryByForm, kCmdFirstRecord,
                                           kCmdPrevRecord,  kCmdNextRecord,
                                           kCmdLastRecord,  0,
                                           kCmdAbout};
    // Two zeros in a row are two separate entries. They add nothing to the strip, which holds the
    // eight buttons in 128 pixels, but they do count as positions in this list.
    static const std::vector<UINT> set2000 = {
        ID_FILE_NEW, ID_FILE_OPEN,     ID_FILE_SAVE, 0, 0, kCmdQueryAddTable, kCmdQueryExpression, 0,
        0,           kCmdQueryShowSql, kCmdExecute,  0, 0, kCmdAbout};
    switch (set) {
    case 2:
        return set2;
    case 4:
        return set4;
    case 2000:
        return set2000;
    // Any other number gets the SQL window's buttons, so a window kind without a toolbar of its
    // own needs no entry here.
    default:
        return set3;
    }
}

// Names the same exceptions as the switch in ToolbarButtons, and a set with a list of its own must
// be added to both. Otherwise its buttons would be shown with the pictures of set 3, as set 5 is
// meant to do with set 3's buttons and bitmap alike.
UINT ToolbarBitmap(UINT set) { return set == 2 || set == 4 || set == 2000 ? set : 3; }

// The logo's dialog is empty: its bitmap button is made at run time.
const DLGTEMPLATE kLogoDialog{WS_POPUP | WS_BORDER, 0, 0, 10, 10, ""};

// Registers the dialogs of the other modules first, then the logo's dialog, the strings, menus,
// accelerators and pictures of this file. One number may name a menu, an accelerator table and a
// string at once, because resources are told apart by type as well as by number.
void RegisterResources() {
    RegisterImportDialogs();
    RegisterExportDialogs();
    RegisterDataViewTemplate();
    RegisterDesignDialogs();
    RegisterTableDesignDialogs();
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kLogoTemplate), &kLogoDialog, sizeof kLogoDialog);
    win::RegisterStringTable(kInstance, kStrings);
    // sizeof has to see the array itself to give the length of the whole table. If a table were
    // reached through a pointer, it would yield only the size of that pointer.
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kMainResource), kMainMenu, sizeof kMainMenu);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kSqlTemplate), kSqlMenu, sizeof kSqlMenu);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kDataTemplate), kDataMenu, sizeof kDataMenu);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kResultTemplate), kResultMenu, sizeof kResultMenu);
    win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(kMainResource), kMainAccel, sizeof kMainAccel);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kQueryTemplate), kQueryMenu, sizeof kQueryMenu);
    // The query window has an accelerator table of its own and is left out of the loop below, so a
    // key added to kConnectedAccel does not reach it.
    win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(kQueryTemplate), kQueryAccel, sizeof kQueryAccel);
    // One table is registered under three numbers, which gives the SQL, result and data windows
    // the same additional keys.
    for (UINT id : {kSqlTemplate, kResultTemplate, kDataTemplate})
        win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(id), kConnectedAccel, sizeof kConnectedAccel);
    // These are all the numbers ToolbarBitmap can return, so every set, including those that fall
    // back to 3, leads to a registered strip. A new set with its own bitmap must be added here as
    // well.
    for (UINT set : {2u, 3u, 4u, 2000u}) RegisterStrip(set);
    // Made once: a program started again in the same process registers the
    // same pictures.
    static const std::vector<std::string> logo = LogoRows(320, 160, 5), about = LogoRows(64, 48, 1);
    // Must come after the strings in the line above, since the pointers lead into them. Both are
    // static, so the pointers stay good after this function returns.
    static const std::vector<const char*> logoRows = Pointers(logo), aboutRows = Pointers(about);
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(kLogoBitmap), logoRows);
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(kAboutBitmap), aboutRows);
}

}  // namespace narvel
