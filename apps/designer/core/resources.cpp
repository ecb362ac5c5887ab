// The designer's resources as tables.
#include "resources.h"

#include <array>
#include <map>
#include <string>

#include "win/commdlg.h"
#include "win/pictures.h"

namespace kvdesign {

namespace {

// Holds menus, accelerators, strings, dialog templates and toolbar pictures as constant data and
// hands them to the win layer under kInstance. RegisterResources is the entry point: it registers
// the tables as they stand, then builds the pictures, which are rows of characters with one
// character per pixel. RegisterStrip joins the glyphs of a button list into one bitmap, taking
// hand-drawn rows first and drawing the rest from boxes and lines. The button lists are exported,
// so a toolbar can number its pictures in the order the strip was built. Pictures are passed as
// pointers into text kept in function statics.
#define KVD_HELP_MENU                                                                                          \
    {MF_POPUP | MF_END, 0, "&Help"}, {0, kCmdHelpContents, "&Contents..."}, {0, kCmdHelpSearch, "&Search..."}, \
        {0, kCmdHelpUsing, "&Using Help"}, {MF_SEPARATOR, 0, nullptr}, {                                       \
        MF_END, kCmdAbout, "&About Kvdesign..."                                                                \
    }

// Opens the File popup and leaves it open: no entry here carries MF_END. KVD_FILE_TAIL has to
// follow in the same menu, or the next popup would be read as a submenu of File. The split lets
// kMenuReport put its print commands between Run and the recent files. Like the other menu macros,
// it ends without a comma, so the table supplies one.
#define KVD_FILE_HEAD                                                                                          \
    {MF_POPUP, 0, "&File"}, {0, ID_FILE_NEW, "&New\tCtrl+N"}, {0, ID_FILE_OPEN, "&Open...\tCtrl+O"},           \
        {0, ID_FILE_CLOSE, "&Close"}, {0, ID_FILE_SAVE, "&Save\tCtrl+S"}, {0, ID_FILE_SAVE_AS, "Save &As..."}, \
        {MF_SEPARATOR, 0, nullptr}, {                                                                          \
        0, kCmdRun, "&Run\tF5"                                                                                 \
    }

// Closes the popup that KVD_FILE_HEAD opened, with MF_END on Exit. The leading separator divides
// it from whatever came before, be it Run or the report's printer setup. ID_FILE_MRU_FILE1 is a
// placeholder entry that MFC replaces with the recent file names.
#define KVD_FILE_TAIL                                                                                \
    {MF_SEPARATOR, 0, nullptr}, {0, ID_FILE_MRU_FILE1, "Recent File"}, {MF_SEPARATOR, 0, nullptr}, { \
        MF_END, ID_APP_EXIT, "E&xit"                                                                 \
    }

// The two captions are parameters because the access keys differ by menu. The form menu gives F to
// Form Properties and so passes "F&older Properties", while the report menu can keep F for the
// folder and use R for the report. kMenuProject writes its Edit menu out in full, since it has no
// form entry.
#define KVD_EDIT_MENU(folder, form)                                                                                 \
    {MF_POPUP, 0, "&Edit"}, {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"}, {MF_SEPARATOR, 0, nullptr},                         \
        {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"}, {0, ID_EDIT_COPY, "&Copy\tCtrl+C"}, {0, ID_EDIT_PASTE, "&Paste\tCtrl+V"}, \
        {0, kCmdDelete, "&Delete\tDel"}, {MF_SEPARATOR, 0, nullptr},                                                \
        {0, kCmdAppProperties, "&Application Properties"}, {0, kCmdFolderProperties, folder},                       \
        {0, kCmdFormProperties, form}, {MF_SEPARATOR, 0, nullptr}, {                                                \
        MF_END, kCmdBindObjects, "&Bind Objects..."                                                                 \
    }

// A popup in the middle of a menu bar: the popup entry has no MF_END, only its last item does.
// KVD_HELP_MENU is the one that carries MF_END on the popup itself, which ends the whole bar. Help
// must therefore stay last, and a new popup goes in front of it.
#define KVD_WINDOW_MENU                                                                                \
    {MF_POPUP, 0, "&Window"}, {0, ID_WINDOW_CASCADE, "&Cascade"}, {0, ID_WINDOW_TILE_HORZ, "&Tile"}, { \
        MF_END, ID_WINDOW_ARRANGE, "&Arrange Icons"                                                    \
    }

// Menu 2: no document open.
const MENUITEMTEMPLATE kMenuNoDoc[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FILE_NEW, "&New\tCtrl+N"},
    {0, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&View"},
    {0, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    KVD_HELP_MENU,
};

// Menu 3: a project.
const MENUITEMTEMPLATE kMenuProject[] = {
    KVD_FILE_HEAD,
    KVD_FILE_TAIL,
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {0, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {0, kCmdDelete, "&Delete\tDel"},
    {MF_SEPARATOR, 0, nullptr},
    {0, kCmdAppProperties, "&Application Properties"},
    {0, kCmdFolderProperties, "&Folder Properties"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kCmdBindObjects, "&BindObjects..."},
    {MF_POPUP, 0, "&View"},
    {0, kCmdProperties, "&Properties\tF4"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_VIEW_TOOLBAR, "&Main Toolbar"},
    {MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    KVD_WINDOW_MENU,
    KVD_HELP_MENU,
};

// Menu 4: form design.
const MENUITEMTEMPLATE kMenuForm[] = {
    KVD_FILE_HEAD,
    KVD_FILE_TAIL,
    KVD_EDIT_MENU("F&older Properties", "&Form Properties"),
    {MF_POPUP, 0, "&View"},
    {0, kCmdRulers, "&Rulers"},
    {0, kCmdGrid, "&Grid"},
    {0, kCmdToolPalette, "&Tool Palette"},
    {0, kCmdProperties, "&Properties\tF4"},
    {MF_SEPARATOR, 0, nullptr},
    {0, kCmdTabOrder, "Tab &Order\tCtrl+D"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kCmdFormHeader, "&Form Header / Footer"},
    KVD_WINDOW_MENU,
    KVD_HELP_MENU,
};

// Menu 5: report design.
const MENUITEMTEMPLATE kMenuReport[] = {
    KVD_FILE_HEAD,
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {0, ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {0, ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    KVD_FILE_TAIL,
    KVD_EDIT_MENU("&Folder Properties", "&Report Properties"),
    {MF_POPUP, 0, "&View"},
    {0, kCmdSorting, "Sorting and Grouping..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, kCmdRulers, "&Rulers"},
    {0, kCmdGrid, "&Grid"},
    {0, kCmdToolPalette, "&Tool Palette"},
    {0, kCmdProperties, "&Properties\tF4"},
    {MF_SEPARATOR, 0, nullptr},
    {0, kCmdPageHeader, "Page &Header / Footer"},
    {MF_END, kCmdFormHeader, "&Report Header / Footer"},
    KVD_WINDOW_MENU,
    KVD_HELP_MENU,
};

// Menu 6: a running form.
const MENUITEMTEMPLATE kMenuRun[] = {
    {MF_POPUP, 0, "&File"},
    {0, kCmdDesignClose, "&Close"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {0, ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {0, ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&View"},
    {0, kCmdDesignClose, "&Design"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    KVD_HELP_MENU,
};

// Menu 7: a report preview.
const MENUITEMTEMPLATE kMenuPreview[] = {
    {MF_POPUP, 0, "&File"},
    {0, kCmdDesignClose, "&Close"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {0, ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    KVD_HELP_MENU,
};

// Letters are given as virtual keys, whose codes equal the capital letters, so Caps Lock makes no
// difference. Undo, cut, copy and paste have a second, older binding each: Alt+Backspace,
// Shift+Delete, Ctrl+Insert and Shift+Insert. Delete with and without Shift are separate entries,
// told apart by the modifier flags. kAccelLast marks the end of the table, so a new key goes above
// that entry or takes the flag over from it.
const ACCEL kMainAccel[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FALT, VK_F4, ID_APP_EXIT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'D', kCmdTabOrder},
    {FVIRTKEY, VK_DELETE, kCmdDelete},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY, VK_F6, kCmdNextPane},
    {FVIRTKEY | FSHIFT, VK_F6, kCmdPrevPane},
    {FVIRTKEY | FSHIFT, VK_F1, kCmdContextHelp},
    {FVIRTKEY | kAccelLast, VK_F1, kCmdHelp},
};

// The reduced set registered under kRunTemplate: printing, moving between panes and help. The keys
// for file commands, editing, deleting and tab order are left out, as kMenuRun has no such
// commands either. The last entry again has to carry kAccelLast.
const ACCEL kRunAccel[] = {
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT}, {FVIRTKEY, VK_F6, kCmdNextPane},
    {FVIRTKEY | FSHIFT, VK_F6, kCmdPrevPane},  {FVIRTKEY | FSHIFT, VK_F1, kCmdContextHelp},
    {FVIRTKEY | kAccelLast, VK_F1, kCmdHelp},
};

// Command ids double as string ids. MFC shows the part before the newline in the status bar and
// the part after it as the tooltip, so "Show or hide grid\nGrid" gives the tip "Grid". The
// kProjectTemplate string is a document template string of seven fields split by newlines, the
// first of them empty; the fields are found by position, so a newline must stay even where a field
// is blank. %1 in a message marks where the file name or argument goes.
const StringEntry kStrings[] = {
    {kStrAppTitle, "KVDesign"},
    {kMainResource, "Orvanta Designer"},
    {kProjectTemplate, "\nApp\nApp Document\nQOR Applications (*.vtp)\n.vtp\nQOR\nQOR"},
    {kStrIdle, "For Help, press F1"},
    {AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {kMsgCommandLine, "Command Line error at '%1'"},
    {kMsgDefaultsDamaged, "Error while reading Default Properties from file %1.\r\nCreate new file ?"},
    {kMsgDefaultsCreate, "Error while creating file %1"},
    {kMsgDeleteSections, "Deleting these sections will delete their children.\r\nContinue ?"},
    {kCmdRun, "Run the current Orvanta Application\nRun"},
    {kCmdToolPalette, "Show or hide tool palette\nTool Palette"},
    {kCmdProperties, "Show or hide properties window\nProperties"},
    {kCmdRulers, "Show or hide the ruler\nRuler"},
    {kCmdGrid, "Show or hide grid\nGrid"},
    {kCmdLeftAlign, "Align controls to the left\nLeft Align"},
    {kCmdTopAlign, "Align controls to the top\nTop Align"},
    {kCmdRightAlign, "Align controls to the right\nRight Align"},
    {kCmdBottomAlign, "Align controls to the bottom\nBottom Align"},
    {kCmdCenterHorz, "Center controls horizontally\nCenter Horizontally"},
    {kCmdCenterVert, "Center controls verically\nCenter Vertically"},
    {kCmdSpaceHorz, "Space controls horizontally\nSpace Horizontally"},
    {kCmdSpaceVert, "Space controls vertically\nSpace Vertically"},
    {kCmdSameWidth, "Make horizontal size same\nSize horizontally"},
    {kCmdSameHeight, "Make vertical size same\nSize vertically"},
    {kCmdSameSize, "Make vertical and horizontal sizes same\nSame size"},
    {kCmdToFront, "Bring control to front\nBring to front"},
    {kCmdToBack, "Send control to back\nSend to back"},
    {kCmdSnapToGrid, "Snap control to grid\nSnap to grid"},
    {kCmdAppProperties, "Display properties of Application Object"},
    {kCmdPageHeader, "Add or remove Page Header and Footer"},
    {kCmdFormHeader, "Add or remove Form Header and Footer"},
    {kCmdBuilder, "Invoke Form / Report builder\nForm/Report Builder"},
    {kCmdHelpSearch, "Search for help on a specific topic\\nSearch for Help"},
    {kCmdBindObjects, "Bind Visual objects to Queries\nBind Visual Objects"},
    {kCmdFormProperties, "Display Properties of Report Object\\nEdit Report Properties"},
    {kCmdFolderProperties, "Edit Current Folder Properties\nEdit Folder Properties"},
    {ID_FILE_NEW, "Create a new Orvanta application\nNew"},
    {ID_FILE_OPEN, "Open an existing Orvanta application\nOpen"},
    {ID_FILE_SAVE, "Save the active application\nSave"},
    {ID_FILE_SAVE_AS, "Save the active application with a new name\nSave As"},
    {ID_FILE_PRINT, "Print the active report\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this Orvanta application"},
    {ID_FILE_MRU_FILE2, "Open this Orvanta application"},
    {ID_FILE_MRU_FILE3, "Open this Orvanta application"},
    {ID_FILE_MRU_FILE4, "Open this Orvanta application"},
    {ID_EDIT_COPY, "Copy the selected objects and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selected objects and put it on the Clipboard\nCut"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_APP_EXIT, "Quit KVDesign; prompts to save documents\nExit"},
    {kCmdAbout, "Program information, version number and copyright\nAbout"},
};

using Glyph = std::array<const char*, 15>;

// The buttons' pictures, 16 x 15 on the toolbar's grey.
const std::map<UINT, Glyph>& Glyphs() {
    // Each character is one pixel's colour key, with '+' as the background. A glyph must have 15
    // rows, since RegisterStrip reads them all. A row may be shorter than 16 characters, as
    // several of kCmdBindObjects are: RegisterStrip fills it on the right with '+' and would cut a
    // longer one.
    static const std::map<UINT, Glyph> glyphs = {
        {ID_FILE_NEW,
         {"++++++++++++++++", "+++#######++++++", "+++#.....##+++++", "+++#.....#.#++++", "+++#.....####+++",
          "+++#........#+++", "+++#........#+++", "+++#........#+++", "+++#........#+++", "+++#........#+++",
          "+++#........#+++", "+++#........#+++", "+++##########+++", "++++++++++++++++", "++++++++++++++++"}},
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
         {"++++++++++++++++", "++++####++++++++", "+####YY####+++++", "#yyy#..#yyy#++++", "#yy########+++++",
          "#yy#++++++++++++", "#yy#.######+++++", "#yy#.#....##++++", "#yy#.#.##.#.#+++", "#yy#.#....####++",
          "#yy#.#.####..#++", "+####.#......#++", "++++#.#.####.#++", "++++#.########++", "++++++++++++++++"}},
        {kCmdBuilder,
         {"++++++++++++++++", "+#############++", "+#bbbbbbbbbbb#++", "+#############++", "+#...........#++",
          "+#.###..####.#++", "+#...........#++", "+#.###..####.#++", "+#...........#+Y", "+#.###..####.#YY",
          "+#..........YYY+", "+##########YYY#+", "++++++++++YYY+++", "+++++++++#Y+++++", "++++++++#+++++++"}},
        {kCmdRun,
         {"++++++++++++++++", "++++++++++++++++", "+++++#++++++++++", "+++++##+++++++++", "+++++#G#++++++++",
          "+++++#GG#+++++++", "+++++#GGG#++++++", "+++++#GGGG#+++++", "+++++#GGG#++++++", "+++++#GG#+++++++",
          "+++++#G#++++++++", "+++++##+++++++++", "+++++#++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {ID_FILE_PRINT,
         {"++++++++++++++++", "++++#########+++", "++++#.......#+++", "++++#.#####.#+++", "++++#.......#+++",
          "++###########+++", "+#.........#.#++", "###############+", "#.............##", "#.........GGG.##",
          "###############+", "#.............#+", "+###########.#++", "++#.........#+++", "++###########+++"}},
        {kCmdBindObjects,
         {"++++++++++++++++", "+#####+++++++++", "+#...#+++++++++", "+#...#+++++++++", "+#####+++++++++",
          "+++#++++++++++++", "+++#+++++++++++", "+++#####rrrrr+++", "++++++++r+++r+++", "++++++++r+++r+++",
          "++++++++r+++r+++", "++++++++rrrrr+++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdFolderProperties,
         {"++++++++++++++++", "++++++++++++++++", "+#####++++++++++", "#YYYYY#+++++++++", "#YYYYYY#######++",
          "#YYYYYYYYYYYY#++", "#YYYYYYYYYYYY#++", "#YYYYYYYYYYYY#++", "#YYYYYYYYYYYY#++", "#YYYYYYYYYYYY#++",
          "#YYYYYYYYYYYY#++", "#YYYYYYYYYYYY#++", "##############++", "++++++++++++++++", "++++++++++++++++"}},
        {kCmdAbout,
         {"++++++++++++++++", "+++++######+++++", "++++##bbbb##++++", "+++##bb++bb##+++", "+++#bb++++bb#+++",
          "+++++++++bb#++++", "++++++++bb#+++++", "+++++++bb#++++++", "++++++bb#+++++++", "++++++bb#+++++++",
          "++++++###+++++++", "++++++++++++++++", "++++++bb#+++++++", "++++++bb#+++++++", "++++++###+++++++"}},
        {kCmdProperties,
         {"++++++++++++++++", "+############+++", "+#bbbbbbbbbb#+++", "+############+++", "+#....#.....#+++",
          "+############+++", "+#....#.....#+++", "+############+++", "+#....#.....#+++", "+############+++",
          "+#....#.....#+++", "+############+++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++"}},
    };
    // The map is built on the first call and not changed afterwards, so references and iterators
    // into it stay good for the life of the program.
    return glyphs;
}

// The design toolbar's pictures are drawn from a few strokes: a reference
// line and two boxes that meet it.
Glyph& DrawnGlyph(UINT id) {
    // Two maps are needed because a Glyph holds bare pointers: rows owns the text and glyphs
    // points into it. Both are static, so the returned reference outlives the call. Adding another
    // id to a std::map does not move existing entries, so glyphs drawn earlier keep their text.
    static std::map<UINT, std::array<std::string, 15>> rows;
    static std::map<UINT, Glyph> glyphs;
    std::array<std::string, 15>& r = rows[id];
    // Starts from an empty 16 x 15 background each time, so drawing the same id again does not
    // leave old strokes behind. The strokes below write by index without a range check, so x must
    // stay within 0 to 15 and y within 0 to 14.
    r.fill(std::string(16, '+'));
    // Both corners are included: box(3, 2, 12, 5) is 10 pixels wide and 4 high. The inside is
    // filled with '.', not left open, so a box covers whatever was drawn there before. The front
    // and back pictures depend on this.
    auto box = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) r[y][x] = (y == y0 || y == y1 || x == x0 || x == x1) ? '#' : '.';
    };
    // Runs from row 1 to row 13, leaving the top and bottom rows of the picture free. It
    // overwrites boxes, so calls put it after them.
    auto vline = [&](int x) {
        for (int y = 1; y < 14; ++y) r[y][x] = 'b';
    };
    // Runs from column 1 to column 14, the horizontal counterpart of vline.
    auto hline = [&](int y) {
        for (int x = 1; x < 15; ++x) r[y][x] = 'b';
    };
    // Comma expressions are evaluated from left to right, so within a case the strokes are laid
    // down in the order written.
    switch (id) {
    case kCmdLeftAlign:
        // Both boxes start at column 3, directly beside the line in column 2, and differ in width
        // to show that only the left edges agree. The other three alignment pictures follow the
        // same plan, with the line one pixel outside the shared edge.
        box(3, 2, 12, 5), box(3, 8, 9, 12), vline(2);
        break;
    case kCmdRightAlign:
        box(3, 2, 12, 5), box(6, 8, 12, 12), vline(13);
        break;
    case kCmdTopAlign:
        box(2, 3, 5, 12), box(8, 3, 12, 9), hline(2);
        break;
    case kCmdBottomAlign:
        box(2, 2, 5, 12), box(8, 6, 12, 12), hline(13);
        break;
    case kCmdCenterVert:
        // The boxes span columns 2 to 13 and 4 to 11, so both are centred on 7.5. An even width of
        // 16 has no middle column, and the line takes column 7. Drawn last, it shows through both
        // boxes.
        box(2, 2, 13, 5), box(4, 8, 11, 12), vline(7);
        break;
    case kCmdCenterHorz:
        // The same idea turned round: rows 2 to 13 and 4 to 11 share the centre 7.5, and the line
        // runs along row 7.
        box(2, 2, 5, 13), box(8, 4, 12, 11), hline(7);
        break;
    case kCmdSpaceHorz:
        // Three boxes, each 4 columns wide, with a gap of one column at 5 and at 10. The equal
        // gaps are the message, so moving one box means moving the others.
        box(1, 4, 4, 10), box(6, 4, 9, 10), box(11, 4, 14, 10);
        break;
    case kCmdSpaceVert:
        // The upright version: 4 rows per box with gaps at rows 4 and 9. It has to start at row 0
        // and ends at row 13.
        box(4, 0, 11, 3), box(4, 5, 11, 8), box(4, 10, 11, 13);
        break;
    case kCmdSameWidth:
        // Equal columns, 2 to 13, but heights of 4 and 5 rows, so only the width matches.
        box(2, 2, 13, 5), box(2, 8, 13, 12);
        break;
    case kCmdSameHeight:
        box(2, 2, 6, 12), box(9, 2, 13, 12);
        break;
    case kCmdSameSize:
        // Two 6 x 6 boxes that touch corner to corner, (7, 7) against (8, 8), without overlapping.
        box(2, 2, 7, 7), box(8, 8, 13, 13);
        break;
    case kCmdToFront:
        // The boxes overlap in columns 6 to 9 and rows 6 to 8. The one drawn second hides the
        // other there, so the lower right box appears in front.
        box(2, 2, 9, 8), box(6, 6, 13, 12);
        break;
    case kCmdToBack:
        // The same two boxes in the opposite order, which puts the lower right one behind.
        // Swapping the calls would turn this into the picture for kCmdToFront.
        box(6, 6, 13, 12), box(2, 2, 9, 8);
        break;
    case kCmdRulers:
        // The edge of the ruler, from column 1 to 14; the ticks hang below it.
        for (int x = 1; x < 15; ++x) r[3][x] = '#';
        // Short ticks at the odd columns 1, 3, 5 and so on up to 13.
        for (int x = 1; x < 15; x += 2) r[4][x] = '#';
        // Every second tick, at columns 1, 5, 9 and 13, is carried two rows further down. The step
        // of 4 must remain a multiple of the 2 above, or the long ticks would lose their upper
        // part.
        for (int x = 1; x < 15; x += 4) r[5][x] = r[6][x] = '#';
        break;
    case kCmdGrid:
        // Dots three pixels apart: rows 2, 5, 8 and 11 by columns 2, 5, 8, 11 and 14, which makes
        // 20 dots.
        for (int y = 2; y < 14; y += 3)
            for (int x = 2; x < 15; x += 3) r[y][x] = '#';
        break;
    case kCmdSnapToGrid:
        for (int y = 2; y < 14; y += 3)
            for (int x = 2; x < 15; x += 3) r[y][x] = '#';
        // The corners (5, 5) and (11, 11) are themselves grid dots, so the box is seen to sit on
        // the grid. It comes after the dots because its fill must cover those inside it.
        box(5, 5, 11, 11);
        break;
    default:
        // A plain box for an id that has neither a table entry nor a case here, so that a button
        // added to a list still gets a picture of the right size. No id in the present two lists
        // comes this far.
        box(3, 2, 12, 12);
        break;
    }
    // The pointers are taken only after drawing is finished and are renewed on every call, since
    // refilling the rows may have moved their text.
    Glyph& g = glyphs[id];
    for (int y = 0; y < 15; ++y) g[y] = r[y].c_str();
    return g;
}

// The picture strip of a bar: its buttons' glyphs side by side.
void RegisterStrip(UINT bitmap, const std::vector<UINT>& buttons) {
    // Text and pointer lists are kept per bitmap id, so the strips of the two toolbars do not
    // disturb each other and the pointers passed on remain usable after this function returns.
    static std::map<UINT, std::vector<std::string>> rows;
    static std::map<UINT, std::vector<const char*>> pointers;
    std::vector<std::string>& strip = rows[bitmap];
    // Resets the strip to 15 empty rows. Without this, a second registration in the same process
    // would append the buttons to the old strip and double its width.
    strip.assign(15, "");
    for (UINT id : buttons) {
        // A zero is a gap between buttons and takes no room in the strip. A button's picture
        // number is therefore the count of non-zero ids before it: ID_EDIT_CUT stands at index 4
        // of the main list but is picture 3, at pixels 48 to 63.
        if (id == 0) continue;
        auto it = Glyphs().find(id);
        // The hand-drawn table has priority, so kCmdProperties in the design list uses its table
        // picture. DrawnGlyph is called only for ids not found there. Both sides are references to
        // static data, so nothing dangles.
        const Glyph& g = it != Glyphs().end() ? it->second : DrawnGlyph(id);
        for (int y = 0; y < 15; ++y) {
            std::string row(g[y]);
            // Forces each glyph row to exactly 16 characters. One short row would shift all later
            // buttons to the left in that row alone and tear their pictures.
            row.resize(16, '+');
            strip[y] += row;
        }
    }
    // Pointers are collected only once the rows are complete, because appending to a string can
    // move its text. The list is cleared first, so it holds 15 entries after a repeated call too.
    std::vector<const char*>& p = pointers[bitmap];
    p.clear();
    for (const std::string& r : strip) p.push_back(r.c_str());
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(bitmap), p);
}

// The pointer tool of the palette, 16 x 16.
constexpr const char* kPointerPicture[] = {
    "++++++++++++++++", "++++#+++++++++++", "++++##++++++++++", "++++#.#+++++++++",
    "++++#..#++++++++", "++++#...#+++++++", "++++#....#++++++", "++++#.....#+++++",
    "++++#......#++++", "++++#....####+++", "++++#.#..#++++++", "++++##+#..#+++++",
    "++++#++#..#+++++", "++++++++#..#++++", "++++++++####++++", "++++++++++++++++",
};

// The start-up picture and the About picture: the product's name on a blue
// ground with a white rule.
const char* const kNameLetters[][7] = {
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},  // I
    {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."},  // G
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
};

// Paints a picture of the given size with the name in blocks of cell x cell pixels. Nothing is
// clipped: the height must be at least 14, and the name, 36 * cell - cell wide and 7 * cell high,
// must fit above the rule, or the writes below would fall outside the rows.
std::vector<std::string> PictureRows(int width, int height, int cell) {
    std::vector<std::string> rows(height, std::string(width, 'b'));
    // The white rule lies 14 rows above the bottom edge, with 8 pixels free at each side. For the
    // 372 x 184 splash that is row 170, columns 8 to 363.
    for (int x = 8; x < width - 8; ++x) rows[height - 14][x] = '.';
    // A cell size of zero or less gives the ground and the rule without the name.
    if (cell <= 0) return rows;
    int letters = static_cast<int>(std::size(kNameLetters));
    // Each letter takes 6 cells, 5 for its columns and 1 as a gap, and the gap after the last
    // letter is subtracted so that the name centres properly. Six letters at cell 6 give 216 - 6 =
    // 210 pixels.
    int nameWidth = letters * 6 * cell - cell;
    // Centres the name across the width and in the space above the rule. For the splash, left is
    // (372 - 210) / 2 = 81 and top is (184 - 14 - 42) / 2 = 64; for the About picture with cell 2
    // they are 11 and 37.
    int left = (width - nameWidth) / 2, top = (height - 14 - 7 * cell) / 2;
    for (int i = 0; i < letters; ++i)
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                if (kNameLetters[i][r][c] != '#') continue;
                // Enlarges one dot of the letter to a square block. On the splash the second
                // letter starts at 81 + 6 * 6 = 117, one 6-pixel gap after the first ends.
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) rows[top + r * cell + y][left + (i * 6 + c) * cell + x] = '.';
            }
    return rows;
}

// The result points into the strings of rows and owns nothing. The caller must keep that vector
// alive and unchanged for as long as the pointers are used, so a temporary must not be passed if
// the result is stored.
std::vector<const char*> Pointers(const std::vector<std::string>& rows) {
    std::vector<const char*> out;
    for (const std::string& r : rows) out.push_back(r.c_str());
    return out;
}

// Dialog templates: the splash's empty popup (its button is made at run
// time), the About box and the properties window.
const DLGTEMPLATE kSplashDialog{WS_POPUP, 0, 0, 186, 92, ""};

// Positions are in dialog units, not pixels. The kAboutPicture control lacks WS_VISIBLE, so it is
// created hidden and shows nothing by itself. kAboutVersion starts with empty text, to be filled
// in at run time.
const DLGITEMTEMPLATE kAboutItems[] = {
    {"STATIC", "", kAboutPicture, WS_CHILD, 6, 7, 46, 51},
    {"STATIC", "Orvanta Designer", 1103, WS_CHILD | WS_VISIBLE | SS_LEFT, 60, 10, 160, 8},
    {"STATIC", "Orvanta QOR application development", 1104, WS_CHILD | WS_VISIBLE | SS_LEFT, 60, 22, 160, 8},
    {"STATIC", "", kAboutVersion, WS_CHILD | WS_VISIBLE | SS_LEFT, 60, 34, 160, 8},
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 97, 155, 40, 14},
};
// The width of 234 centres the OK button: 97 + 40 / 2 = 117. The font belongs to the layout,
// because dialog units scale with it; another face or size changes every position and length.
const DLGTEMPLATE kAboutDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               0,
                               0,
                               234,
                               179,
                               "About Kvdesign",
                               "MS Sans Serif",
                               8,
                               kAboutItems};

// The Save As dialog: the common file dialog's controls and the text check box.
const DLGITEMTEMPLATE kSaveAsItems[] = {
    {"STATIC", "File &Name:", stc3, WS_VISIBLE | SS_LEFT, 6, 6, 76, 9},
    {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12},
    {"LISTBOX", "", lst1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68},
    {"STATIC", "&Directories:", 0xFFFF, WS_VISIBLE | SS_LEFT, 110, 6, 92, 9},
    {"STATIC", "", stc1, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9},
    {"LISTBOX", "", lst2, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68},
    {"STATIC", "Save File as &Type:", stc2, WS_VISIBLE | SS_LEFT, 6, 104, 90, 9},
    {"COMBOBOX", "", cmb1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 6, 114, 90, 36},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 208, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 208, 24, 50, 14},
    {"BUTTON", "&Help", pshHelp, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 208, 46, 50, 14},
    {"BUTTON", "&Read Only", chx1, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 50, 12},
    {"BUTTON", "&Save As Text", kSaveAsTextBox, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 110, 114, 92, 12},
};
// The Windows file dialog finds its controls by ids such as edt1, lst1, lst2, cmb1 and chx1, so
// these have to stay even if the layout changes. kSaveAsTextBox is the added control and needs an
// id that differs from them.
const DLGTEMPLATE kSaveAsDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                36,
                                24,
                                264,
                                134,
                                "Save As",
                                "MS Sans Serif",
                                8,
                                kSaveAsItems};

// The project view: folders, types and objects with their buttons.
const DLGITEMTEMPLATE kProjectItems[] = {
    {"BUTTON", "Folder&s", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 4, 2, 216, 36},
    {"COMBOBOX", "", 1500, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 10, 16, 96,
     80},
    {"BUTTON", "New Fo&lder...", 1501, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 112, 15, 50, 14},
    {"BUTTON", "Delete Folde&r", 1502, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 166, 15, 50, 14},
    {"STATIC", "&Type:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 42, 60, 8},
    {"LISTBOX", "", 1000, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 4, 52,
     60, 72},
    {"STATIC", "Ob&jects:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 70, 42, 80, 8},
    {"LISTBOX", "", 1001,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_EXTENDEDSEL, 70, 52, 150,
     72},
    {"STATIC", "", 1005, WS_CHILD | WS_VISIBLE | SS_RIGHT, 160, 42, 60, 8},
    {"BUTTON", "&New...", 1002, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 130, 50, 14},
    {"BUTTON", "Form &Builder...", 1006, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 59, 130, 58, 14},
    {"BUTTON", "&Open...", 1003, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 122, 130, 46, 14},
    {"BUTTON", "&Delete", 1004, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 173, 130, 46, 14},
};
// WS_CHILD without a caption or frame: this template fills part of another window and does not
// stand alone. Item order is tab order, and a label's access key moves the focus to the next
// control that can take it, so Alt+T reaches the list 1000 only while "&Type:" stands directly
// before it. The id 0xFFFF is shared by labels and frames that need no lookup.
const DLGTEMPLATE kProjectDialog{WS_CHILD, 0, 0, 224, 150, "", "MS Sans Serif", 8, kProjectItems};

// WS_GROUP on 1504 begins the radio group, so that choosing one of the two buttons clears the
// other. Only the first has WS_TABSTOP; the arrow keys lead to 1505. The template checks neither,
// so an initial choice must be set when the dialog opens.
const DLGITEMTEMPLATE kNewFolderItems[] = {
    {"STATIC", "&Folder Name:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 8, 60, 8},
    {"EDIT", "", 1503, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 18, 116, 12},
    {"BUTTON", "Folder &Type", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 8, 38, 116, 50},
    {"BUTTON", "Forms &and Reports", 1504, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 16, 52,
     100, 10},
    {"BUTTON", "&Reports Only", 1505, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 16, 68, 100, 10},
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 132, 8, 48, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 132, 26, 48, 14},
};
const DLGTEMPLATE kNewFolderDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                   0,
                                   0,
                                   187,
                                   97,
                                   "New Folder",
                                   "MS Sans Serif",
                                   8,
                                   kNewFolderItems};

// The item list is empty, so any controls have to be created at run time. WS_THICKFRAME lets the
// user resize the window, which makes 157 x 189 merely the starting size.
const DLGTEMPLATE kPropertiesDialog{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 157, 189, "Properties", "MS Sans Serif", 8, {}};

}  // namespace

const std::vector<UINT>& MainToolbarButtons() {
    // Zeros are separators, and two in a row widen the gap. The order matters twice, for the
    // buttons and for the strip made from this list, so both must be taken from here. Its 12
    // buttons give a strip 192 pixels wide.
    static const std::vector<UINT> buttons = {ID_FILE_NEW,
                                              ID_FILE_OPEN,
                                              ID_FILE_SAVE,
                                              0,
                                              ID_EDIT_CUT,
                                              ID_EDIT_COPY,
                                              ID_EDIT_PASTE,
                                              0,
                                              0,
                                              kCmdBuilder,
                                              0,
                                              0,
                                              kCmdRun,
                                              0,
                                              ID_FILE_PRINT,
                                              0,
                                              kCmdBindObjects,
                                              0,
                                              kCmdFolderProperties,
                                              0,
                                              kCmdAbout};
    return buttons;
}

const std::vector<UINT>& DesignToolbarButtons() {
    // Follows the same convention as the main list: 17 buttons, hence a strip 272 pixels wide. A
    // new id here needs a case in DrawnGlyph or an entry in Glyphs to get a picture of its own.
    static const std::vector<UINT> buttons = {kCmdLeftAlign,
                                              kCmdRightAlign,
                                              kCmdTopAlign,
                                              kCmdBottomAlign,
                                              0,
                                              kCmdCenterVert,
                                              kCmdCenterHorz,
                                              0,
                                              kCmdSpaceHorz,
                                              kCmdSpaceVert,
                                              0,
                                              kCmdSameWidth,
                                              kCmdSameHeight,
                                              kCmdSameSize,
                                              0,
                                              kCmdToFront,
                                              kCmdToBack,
                                              0,
                                              0,
                                              kCmdRulers,
                                              kCmdGrid,
                                              kCmdSnapToGrid,
                                              0,
                                              kCmdProperties};
    return buttons;
}

// Has to run before a window, menu or dialog is loaded from these ids. It can be called again: the
// tables are constant, and the strips are rebuilt from scratch.
void RegisterResources() {
    win::RegisterStringTable(kInstance, kStrings);
    // Resources are identified by type and id together, so kMainResource can name a string, a
    // menu, an accelerator table and a toolbar bitmap at once. The sizes come from sizeof on the
    // arrays themselves, so they follow when entries are added; on a pointer sizeof would give the
    // wrong length.
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kMainResource), kMenuNoDoc, sizeof kMenuNoDoc);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kProjectTemplate), kMenuProject, sizeof kMenuProject);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kFormTemplate), kMenuForm, sizeof kMenuForm);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kReportTemplate), kMenuReport, sizeof kMenuReport);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kRunTemplate), kMenuRun, sizeof kMenuRun);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kPreviewTemplate), kMenuPreview, sizeof kMenuPreview);
    win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(kMainResource), kMainAccel, sizeof kMainAccel);
    win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(kRunTemplate), kRunAccel, sizeof kRunAccel);
    // For dialogs sizeof measures the template object alone, and is the same however many controls
    // it lists.
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kSplashTemplate), &kSplashDialog, sizeof kSplashDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kAboutTemplate), &kAboutDialog, sizeof kAboutDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kPropertiesTemplate), &kPropertiesDialog,
                          sizeof kPropertiesDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kProjectTemplate), &kProjectDialog,
                          sizeof kProjectDialog);
    // This dialog is registered under a plain number, so whoever opens it has to use 130 as well.
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(130), &kNewFolderDialog, sizeof kNewFolderDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kSaveAsTemplate), &kSaveAsDialog, sizeof kSaveAsDialog);
    // The strips are built from the same functions that toolbars can call, which keeps picture
    // numbers and buttons in step. The result does not depend on which strip comes first.
    RegisterStrip(kMainResource, MainToolbarButtons());
    RegisterStrip(kDesignBarBitmap, DesignToolbarButtons());
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(kPointerBitmap), kPointerPicture);
    // Made once: a program started again in the same process registers the
    // same pictures.
    static const std::vector<std::string> splash = PictureRows(372, 184, 6), about = PictureRows(92, 102, 2);
    // Must come after the two pictures, because these lists point into their text. All four are
    // static, so the pointers hold until the program ends. The sizes are tied to the templates:
    // 372 x 184 is twice the splash's 186 x 92 dialog units, and 92 x 102 twice the 46 x 51 of
    // kAboutPicture, so change them together.
    static const std::vector<const char*> splashRows = Pointers(splash), aboutRows = Pointers(about);
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(kSplashBitmap), splashRows);
    // The About picture is registered by name, not by number, so it is passed without
    // MAKEINTRESOURCE and must be loaded by the same name.
    win::RegisterBitmapPicture(kInstance, kAboutBitmapName, aboutRows);
}

}  // namespace kvdesign
