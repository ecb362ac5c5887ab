// The project view on a project with two folders: the lists, New, Delete,
// Cut/Copy/Paste with Undo, the start selection and New Folder.
#include "project_fixture.h"

namespace kvdesign::test {
namespace {

// Exercises the project view by its controls, its methods and posted answers, then compares the
// lists with the project behind them. Each test opens the two-folder project anew with Open and
// asserts on the view before using it. Choosing a folder decides the types offered, and the type
// decides the objects listed, so checks go in that order. Changes are checked in the lists, in the
// folder's StartUpForm property and, for Undo, by comparing text dumps of the whole project.
// Questions are answered from a queue that must be filled before the call that asks.
TEST_F(ProjectViewTest, ListsFoldersTypesAndObjectsAndAReportsOnlyFolderOffersOnlyReport) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Entries(view->Item(kIdFolders), true), (std::vector<std::string>{"Orders", "Prints"}));
    EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Orders");
    EXPECT_EQ(Entries(view->Item(kIdTypes)), (std::vector<std::string>{"Form", "Report"}));
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Customer", "Invoice"}));
    EXPECT_EQ(Selected(view), (std::vector<std::string>{"Customer"}));
    // The types list's selection change shows the reports.
    SendMessage(view->Item(kIdTypes), LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL does not notify the parent, so the notice is sent by hand, with the control and
    // the code packed together in the last parameter.
    view->SendMessage(WM_COMMAND, kIdTypes, MAKELONG(view->Item(kIdTypes), LBN_SELCHANGE));
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Totals"}));
    char caption[64] = {};
    GetWindowText(view->Item(kIdBuilder), caption, sizeof caption);
    EXPECT_STREQ(caption, "Report &Builder...");
    SelectFolder(view, 1);
    EXPECT_EQ(Entries(view->Item(kIdTypes)), (std::vector<std::string>{"Report"}));
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Labels"}));
    // The folder's name is kept in the settings as soon as the folder changes.
    EXPECT_EQ(app_->m_settings.currentFolder, "Prints");
}

TEST_F(ProjectViewTest, NewMakesTheObjectWithItsDetailSectionAndTheFirstOfAReportsFolderStartsIt) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    // A reports-only folder without reports.
    ASSERT_TRUE(view->NewFolder("Empty", 2));
    EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Empty");
    view->OnNewObject();
    ASSERT_EQ(Entries(view->Item(kIdObjects)).size(), 1u);
    std::string name = Entries(view->Item(kIdObjects))[0];
    // The start-up form property also takes a report: the first object made in this folder becomes
    // its start.
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), name);
    PrsObPtr report = doc_->m_pendingObject;
    ASSERT_NE(report, nullptr);
    // The caption is stored with single quotes around it, so an object named Abc has the caption
    // 'Abc' with the quotes as part of the text.
    EXPECT_EQ(Text(report, "Caption"), "'" + name + "'");
    PrsObPtr section = nullptr;
    ASSERT_GE(PRSLOCATEOBJECT(report, "Detail", &section), 0);
    int16_t childId = 0;
    PRSGETPROPERTY(section, -1, 0, "ChildID", 0, &childId, sizeof childId);
    EXPECT_EQ(childId, 500);
    EXPECT_EQ(Text(section, "Caption"), "'Detail'");
    // A second one leaves the start-up form.
    view->OnNewObject();
    EXPECT_EQ(Entries(view->Item(kIdObjects)).size(), 2u);
    // The name still is that of the first report, so a start that is already set is not replaced.
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), name);
    // An empty name makes no folder.
    EXPECT_FALSE(view->NewFolder("", 0));
}

TEST_F(ProjectViewTest, DeleteAsksByNameAndKeepsTheStartupFormValid) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    SelectObject(view, "Invoice");
    win::QueueAnswer(IDNO);
    view->EditObjects(kPrsEditDelete);
    EXPECT_EQ(BoxText(0), "Delete form 'Invoice'");
    EXPECT_EQ(win::ShownBoxes()[0].caption, "Delete Confirmation");
    // The answer was No, so both forms must still be listed.
    EXPECT_EQ(Entries(view->Item(kIdObjects)).size(), 2u);
    // Taken after the refused delete and before the real one, so it is the state that Undo has to
    // bring back.
    std::string before = Dump("before.txt");
    SelectObject(view, "Invoice");
    win::QueueAnswer(IDYES);
    view->EditObjects(kPrsEditDelete);
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Customer"}));
    // Invoice was the start-up form, so the remaining form has to take its place.
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), "Customer");
    EXPECT_EQ(doc_->m_undoKind, kUndoDelete);
    // A text dump between the change and Undo leaves the checkpoint.
    EXPECT_EQ(Dump("deleted.txt").find("Invoice"), std::string::npos);
    doc_->OnUndo();
    win::test::PumpUntilIdle();
    // Equal dumps show that the start-up form came back too, not just the deleted object.
    EXPECT_EQ(Dump("after.txt"), before);
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Customer", "Invoice"}));
}

TEST_F(ProjectViewTest, CutUndoAndCopyPasteBetweenFolders) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    std::string before = Dump("before.txt");
    SelectObject(view, "Invoice");
    view->EditObjects(kPrsEditCut);
    // The class of the cut object is remembered beside the clipboard.
    EXPECT_EQ(gClipboardClass, kClassForm);
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Customer"}));
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), "Customer");
    EXPECT_EQ(doc_->m_undoKind, kUndoCut);
    doc_->OnUndo();
    win::test::PumpUntilIdle();
    EXPECT_EQ(Dump("after.txt"), before);
    // Copy Customer and paste it into a new folder: it becomes that folder's
    // start-up form.
    SelectObject(view, "Customer");
    view->EditObjects(kPrsEditCopy);
    // A new folder becomes the current one, and that is where the paste goes.
    ASSERT_TRUE(view->NewFolder("Copies", 0));
    view->OnPaste();
    EXPECT_EQ(doc_->m_undoKind, kUndoPaste);
    ASSERT_EQ(Entries(view->Item(kIdObjects)).size(), 1u);
    // The pasted form's name is read from the list, so the test does not depend on what the copy
    // is called.
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), Entries(view->Item(kIdObjects))[0]);
}

TEST_F(ProjectViewTest, StartSelectionPicksTheFolderAndTheObject) {
    // After -s come the folder and the object, parted by a colon. Case does not matter: prints
    // finds Prints and LABELS finds Labels.
    CProjectView* view = Open("-sprints:LABELS");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Prints");
    EXPECT_EQ(Selected(view), (std::vector<std::string>{"Labels"}));
    // The start selection is emptied once it has been used.
    EXPECT_TRUE(app_->m_settings.startSelection.empty());
}

TEST_F(ProjectViewTest, DeleteFolderSelectsTheNextOne) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    win::QueueAnswer(IDYES);
    view->OnDeleteFolder();
    EXPECT_EQ(Entries(view->Item(kIdFolders), true), (std::vector<std::string>{"Prints"}));
    EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Prints");
    // Each deletion asks its own question, so a second answer is needed. With the last folder gone
    // the current folder is null and the types list is empty.
    win::QueueAnswer(IDYES);
    view->OnDeleteFolder();
    EXPECT_TRUE(Entries(view->Item(kIdFolders), true).empty());
    EXPECT_EQ(doc_->m_currentFolder, nullptr);
    EXPECT_TRUE(Entries(view->Item(kIdTypes)).empty());
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(ProjectViewTest, RunAfterAChangeRunsTheWorkingFileTheSavedFileOrNothing) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    struct EnableUI : CCmdUI {
        bool enabled = false;
        void Enable(bool on) override { enabled = on; }
    };
    EnableUI ui;
    doc_->OnUpdateRun(&ui);
    EXPECT_TRUE(ui.enabled);
    // Lists the files of the run documents in the template's order. They stay open during the
    // test, so the count goes 1, 1, 2, 3 over the unchanged run, Cancel, No and Yes. The cast
    // relies on this template holding CFrmRunDoc documents.
    auto runs = [&] {
        std::vector<std::string> files;
        for (CDocument* d : app_->m_runTemplate->Documents()) files.push_back(static_cast<CFrmRunDoc*>(d)->m_runFile);
        return files;
    };
    // Unchanged: the project's file runs without a question.
    doc_->OnRun();
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(runs(), (std::vector<std::string>{path_}));
    // Noted before the change, to show later that a run answered with No leaves the saved file
    // untouched.
    auto modified = std::filesystem::last_write_time(path_);
    ASSERT_TRUE(view->NewFolder("Extra", 0));
    win::QueueAnswer(IDCANCEL);
    doc_->OnRun();
    EXPECT_EQ(runs().size(), 1u);
    win::QueueAnswer(IDNO);
    doc_->OnRun();
    ASSERT_EQ(runs().size(), 2u);
    // With No the changed project runs from its working file, which is not the project's own path.
    EXPECT_EQ(runs()[1], doc_->m_workFile);
    EXPECT_NE(runs()[1], path_);
    EXPECT_EQ(std::filesystem::last_write_time(path_), modified);
    win::QueueAnswer(IDYES);
    doc_->OnRun();
    ASSERT_EQ(runs().size(), 3u);
    EXPECT_EQ(runs()[2], path_);
    char work[win::kMaxPathName] = {};
    // Yes has saved the project first, so the run time no longer reports a change.
    EXPECT_GE(PRSCLOSE(doc_->m_handle, 8823, reinterpret_cast<intptr_t>(work)), 0);
    EXPECT_EQ(app_->m_settings.currentFolder, "Extra");
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(ProjectViewTest, RenamedObjectsAreListedAgainInOrderAndStaySelected) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    PrsObPtr orders = doc_->m_currentFolder;
    // The rename goes straight to the run time, so the view learns of it by the message below.
    // SendMessage returns after the view has handled it, and no pumping is needed before the
    // checks.
    ASSERT_GE(PRSSETPROPERTY(orders, 0, 0, nullptr, 2, "Sales"), 0);
    view->SendMessage(kMsgObjectChanged, 0, reinterpret_cast<LPARAM>(orders));
    EXPECT_EQ(Entries(view->Item(kIdFolders), true), (std::vector<std::string>{"Prints", "Sales"}));
    // Sales sorts behind Prints, so the same folder moves from index 0 to 1 and the selection has
    // to move with it.
    EXPECT_EQ(SendMessage(view->Item(kIdFolders), CB_GETCURSEL, 0, 0), 1);
    // The selected form renamed to sort after the other.
    PrsObPtr customer = view->SelectedObjects().at(0);
    ASSERT_GE(PRSSETPROPERTY(customer, 0, 0, nullptr, 2, "Zebra"), 0);
    view->SendMessage(kMsgObjectChanged, 0, reinterpret_cast<LPARAM>(customer));
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"Invoice", "Zebra"}));
    EXPECT_EQ(Selected(view), (std::vector<std::string>{"Zebra"}));
    // The caret must follow the renamed form as well as the selection.
    EXPECT_EQ(SendMessage(view->Item(kIdObjects), LB_GETCARETINDEX, 0, 0), 1);
}

TEST_F(ProjectViewTest, ResizingMovesTheButtonsAndStretchesTheLists) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    // Gives a control's rectangle in the view's client coordinates, so results before and after a
    // resize can be compared.
    auto rectOf = [&](UINT id) {
        RECT rc{};
        GetWindowRect(view->Item(id), &rc);
        MapWindowPoints(0, view->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    };
    RECT folder = rectOf(kIdNewFolder), button = rectOf(kIdNew), list = rectOf(kIdObjects), types = rectOf(kIdTypes);
    // The bottom margin equals the top one, so this height is 100 more than the one that leaves
    // the buttons in place. With a button bottom of 300 and a folder top of 10 the height is 410;
    // the buttons then end at 400, again 10 above the edge.
    int height = button.bottom + folder.top + 100;
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELONG(400, height));
    EXPECT_EQ(height - rectOf(kIdOpen).bottom, folder.top);
    EXPECT_EQ(rectOf(kIdNew).top - button.top, 100);
    EXPECT_EQ(rectOf(kIdObjects).bottom - list.bottom, 100);
    EXPECT_EQ(rectOf(kIdTypes).bottom - types.bottom, 100);
    EXPECT_EQ(rectOf(kIdObjects).top, list.top);
    // Below the minimum nothing moves.
    RECT now = rectOf(kIdNew);
    // One pixel under the limit: margins of 10 and 30 would give 2 * 40 - 1 = 79.
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELONG(400, 2 * (view->m_topMargin + view->m_bottomMargin) - 1));
    EXPECT_EQ(rectOf(kIdNew).top, now.top);
    // Nor when the lists would be left without room for one entry (the
    // button row would cover them): a tiled window that is too low.
    int entry = static_cast<int>(SendMessage(view->Item(kIdObjects), LB_GETITEMHEIGHT, 0, 0));
    RECT lists = rectOf(kIdObjects);
    // Adds up the height at which the lists would be exactly one entry high. With a list top of
    // 60, an entry of 16, a margin of 10, a gap of 8 and buttons of 24 it is 118, and the lists
    // would end at 118 - 10 - 24 - 8 = 76, which is 60 + 16. Even at that height the layout must
    // stay as it is.
    int tooLow = lists.top + entry + folder.top + (now.top - lists.bottom) + (now.bottom - now.top);
    // Makes sure the height is above the first limit, so that it is the room for the lists that
    // stops the move.
    ASSERT_GT(tooLow, 2 * (view->m_topMargin + view->m_bottomMargin));
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELONG(400, tooLow));
    EXPECT_EQ(rectOf(kIdNew).top, now.top);
    EXPECT_EQ(rectOf(kIdObjects).bottom, lists.bottom);
    EXPECT_GT(rectOf(kIdNew).top, rectOf(kIdObjects).bottom);
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(ProjectViewTest, NewFolderButtonAsksForTheName) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    // Queued before the click, because SendMessage does not return until the dialog has been
    // answered.
    win::QueueAnswer(IDOK, "Archive");
    view->SendMessage(WM_COMMAND, kIdNewFolder, 0);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes()[0].caption, "New Folder");
    EXPECT_EQ(Entries(view->Item(kIdFolders), true), (std::vector<std::string>{"Archive", "Orders", "Prints"}));
    EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Archive");
    win::QueueAnswer(IDCANCEL);
    view->SendMessage(WM_COMMAND, kIdNewFolder, 0);
    // Cancel adds nothing, so the three folders from the first round remain.
    EXPECT_EQ(Entries(view->Item(kIdFolders), true).size(), 3u);
}

}  // namespace
}  // namespace kvdesign::test
