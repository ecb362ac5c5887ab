// The project document: new and opened projects, the title, saving (also as
// text and failing), the save question and undo checkpoints.
#include <fstream>
#include <sstream>

#include "designer_fixture.h"
#include "kv/prs_file.h"

namespace kvdesign::test {
namespace {

// Drives the designer's project document through its commands and methods and checks the title,
// the files written, the boxes shown and the state left behind. Each test calls Start first, then
// gets a document from NewProject, from OpenDocumentFile or by adding one to the template itself.
// AddFolder changes the project straight through the run time, which is how most tests make it
// count as changed. Changed and TextDump then ask the run time about the same project handle, so
// the results do not rest on the document's own flags. Boxes take their answers from a queue, so
// an answer must be queued before the call that asks.
class ProjectDocTest : public DesignerFixture {
protected:
    // Sends the frame's New command, lets pending messages run and takes the last document of the
    // template's list. The result is null when the list is empty or its last entry is another
    // type, so callers assert on it before use.
    CProjectDoc* NewProject() {
        Frame().SendMessage(WM_COMMAND, ID_FILE_NEW);
        win::test::PumpUntilIdle();
        auto& docs = app_->m_projectTemplate->Documents();
        return docs.empty() ? nullptr : dynamic_cast<CProjectDoc*>(docs.back());
    }
    static std::string RootName(CProjectDoc* doc) {
        PrsRecordHeader header{};
        PRSDEREFHDR(doc->m_project, &header, nullptr);
        // strnlen stops at the size of the field, so a name that fills it without a closing zero
        // is still read within bounds.
        return std::string(header.Name, strnlen(header.Name, sizeof header.Name));
    }
    // Has the run time write the open project to path as text and reads the whole file back.
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
    // write the test goes on with whatever the file holds.
    static std::string TextDump(CProjectDoc* doc, const std::string& path) {
        EXPECT_GE(PRSCLOSE(doc->m_handle, 8825, reinterpret_cast<intptr_t>(path.c_str())), 0);
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Changed(CProjectDoc* doc) {
        char work[win::kMaxPathName] = {};
        // A negative result counts as changed. The buffer is there for the call, and its content
        // is not looked at.
        return PRSCLOSE(doc->m_handle, 8823, reinterpret_cast<intptr_t>(work)) < 0;
    }
    // ASSERT leaves this helper and not the calling test, so after a failure the test runs on with
    // an unchanged project.
    static void AddFolder(CProjectDoc* doc, const char* name) {
        PrsObPtr folder = nullptr;
        ASSERT_GE(PRSCREATEOBJECT(doc->m_project, name, 0x2400, nullptr, 0, nullptr, &folder), 0);
    }
};

// A document whose Save As dialog answers with a fixed path.
struct FixedNameDoc : CProjectDoc {
    // An empty answer acts as Cancel, because PromptSaveName then returns false.
    std::string answer;
    // Counts the questions, so a test can tell a save that asked for a name from one that used the
    // known path.
    int prompts = 0;
    bool PromptSaveName(std::string& name) override {
        ++prompts;
        name = answer;
        return !answer.empty();
    }
};

TEST_F(ProjectDocTest, NewProjectIsTitledByItsRootAndUnchanged) {
    Start();
    CProjectDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->m_project, nullptr);
    // The title ends in a blank after the bracket, and the comparison includes it.
    EXPECT_EQ(doc->GetTitle(), RootName(doc) + " (Orvanta Application) ");
    EXPECT_FALSE(Changed(doc));
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(win::ShownBoxes().empty());
}

TEST_F(ProjectDocTest, OpensBinaryAndTextProjectsAndKeepsTildeFilesOffTheRecentList) {
    Start();
    std::string binary = (home() / "orders.vtp").string();
    MakeProject(binary);
    std::string text = (home() / "~orders.txt").string();
    {
        // The text copy is made through a handle of its own, which is closed and freed before the
        // designer opens either file.
        HPRS h = 0;
        PrsObPtr project = nullptr;
        ASSERT_GE(PRSALLOCHANDLE(KVGETAPPHAND(), "Maker2", &h), 0);
        ASSERT_GE(PRSBUILD(h, binary.c_str(), 0, 0, 1, 0, 0, &project), 0);
        ASSERT_GE(PRSCLOSE(h, 8825, reinterpret_cast<intptr_t>(text.c_str())), 0);
        PRSCLOSE(h, 8822, 0);
        PRSFREEHANDLE(h);
    }
    auto* first = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(binary.c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), RootName(first) + " (Orvanta Application) ");
    ASSERT_FALSE(app_->RecentFiles().empty());
    EXPECT_EQ(app_->RecentFiles().front(), binary);
    auto* second = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(text.c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->m_project, nullptr);
    EXPECT_EQ(RootName(second), RootName(first));
    // The text project was opened last and would stand at the front if it were listed; the count
    // below also rules out a later place in the list.
    EXPECT_EQ(app_->RecentFiles().front(), binary);
    EXPECT_EQ(std::count(app_->RecentFiles().begin(), app_->RecentFiles().end(), text), 0);
}

TEST_F(ProjectDocTest, SaveQuestionAnswersAsTable) {
    Start();
    CProjectDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    AddFolder(doc, "Folder1");
    ASSERT_TRUE(Changed(doc));
    struct Case {
        int answer;
        bool result;
    };
    // Both answers leave the project changed, so the second round asks again without a new change.
    // No returns true, as closing may go on, while Cancel returns false.
    for (Case c : {Case{IDCANCEL, false}, Case{IDNO, true}}) {
        // Emptying the list each round makes box 0 the one of this round and keeps the expected
        // count at one.
        win::ClearShownBoxes();
        win::QueueAnswer(c.answer);
        EXPECT_EQ(doc->SaveModified(), c.result) << c.answer;
        EXPECT_EQ(doc->m_lastSaveAnswer, c.answer);
        ASSERT_EQ(win::ShownBoxes().size(), 1u);
        EXPECT_EQ(BoxText(0), "Save Changes to " + doc->GetTitle() + "?");
        // The low four bits of the style hold the set of buttons; the mask drops the icon and
        // default button flags.
        EXPECT_EQ(win::ShownBoxes()[0].style & 0x0F, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_FALSE(doc->m_workFile.empty());
        EXPECT_TRUE(Changed(doc));
    }
}

TEST_F(ProjectDocTest, SaveAsTextAndFailedSave) {
    Start();
    // NewProject would give a plain CProjectDoc without the fixed answer, so this document is made
    // by hand, added to the template and closed at the end through OnCloseDocument.
    auto* doc = new FixedNameDoc;
    app_->m_projectTemplate->AddDocument(doc);
    ASSERT_TRUE(doc->OnNewDocument());
    AddFolder(doc, "Folder1");
    std::string dir = home().string();
    // A save into a folder that does not exist fails, keeps the changes and
    // leaves no file.
    doc->answer = dir + "/missing/app.vtp";
    EXPECT_FALSE(doc->DoSave(nullptr));
    EXPECT_TRUE(Changed(doc));
    EXPECT_FALSE(std::filesystem::exists(doc->answer));
    EXPECT_TRUE(doc->GetPathName().empty());
    // Save As Text writes the text form.
    doc->answer = dir + "/app.txt";
    doc->m_saveAsText = 1;
    EXPECT_TRUE(doc->DoSave(nullptr));
    // The flag holds for one save; the binary save further down relies on it being off again.
    EXPECT_EQ(doc->m_saveAsText, 0);
    // Nothing changes between the save and this dump, so both files must hold the same text.
    std::string expected = TextDump(doc, dir + "/again.txt");
    std::ifstream in(doc->answer);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected);
    // Two empty texts would also be equal; finding the folder's name shows that the project was
    // really written.
    EXPECT_NE(expected.find("Folder1"), std::string::npos);
    // A binary save as, then Save to the same path.
    doc->answer = dir + "/app.vtp";
    doc->OnFileSaveAs();
    EXPECT_EQ(doc->GetPathName(), doc->answer);
    EXPECT_TRUE(std::filesystem::exists(doc->answer));
    EXPECT_FALSE(Changed(doc));
    int prompts = doc->prompts;
    // Gives Save something to write. The number of prompts must stay the same, since the document
    // already has its path.
    AddFolder(doc, "Folder2");
    doc->OnFileSave();
    EXPECT_EQ(doc->prompts, prompts);
    EXPECT_FALSE(Changed(doc));
    doc->OnCloseDocument();
}

TEST_F(ProjectDocTest, UndoRestoresTheCheckpointAndOffersTheKindsText) {
    Start();
    CProjectDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    std::string dir = home().string();
    AddFolder(doc, "Folder1");
    // The checkpoint lies between the two folders, so Undo must take back Folder2 and keep
    // Folder1.
    doc->SetUndo(kUndoCut, nullptr);
    std::string before = TextDump(doc, dir + "/before.txt");
    AddFolder(doc, "Folder2");
    EXPECT_TRUE(Changed(doc));
    struct TextUI : CCmdUI {
        std::string text;
        bool enabled = false;
        void Enable(bool on) override { enabled = on; }
        void SetText(const char* t) override { text = t; }
    };
    TextUI ui;
    ui.m_nID = kCmdUndo;
    // The menu text and the command both go through OnCmdMsg, which tests the routing as well as
    // the handlers.
    EXPECT_TRUE(doc->OnCmdMsg(kCmdUndo, CN_UPDATE_COMMAND_UI, &ui));
    EXPECT_EQ(ui.text, "&Undo Cut");
    EXPECT_TRUE(ui.enabled);
    doc->OnCmdMsg(kCmdUndo, CN_COMMAND, nullptr);
    EXPECT_EQ(TextDump(doc, dir + "/after.txt"), before);
    // Undo has used up the checkpoint. The enabled flag starts as false, so it is the plain text
    // that shows the handler ran.
    TextUI none;
    doc->OnUpdateUndo(&none);
    EXPECT_EQ(none.text, "&Undo");
    EXPECT_FALSE(none.enabled);
    EXPECT_STREQ(UndoMenuText(kUndoDelete), "&Undo Delete");
}

TEST_F(ProjectDocTest, ClosingInFixedProjectModeEndsTheDesigner) {
    std::string binary = (home() / "fixed.vtp").string();
    Start("-f", [&](CDesignerApp&) { MakeProject(binary); });
    auto* doc = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(binary.c_str()));
    ASSERT_NE(doc, nullptr);
    // The handle is kept before closing, because the window is looked up again after it should be
    // gone.
    HWND main = app_->m_pMainWnd->m_hWnd;
    doc->OnCloseDocument();
    EXPECT_TRUE(app_->m_projectTemplate->Documents().empty());
    // The document has left the template as soon as the close returns; the main window is checked
    // after the pending messages have run.
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(main));
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(ProjectDocTest, SaveAsAsksWithTheDesignersDialog) {
    Start();
    CProjectDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    std::string path = (home() / "saved.vtp").string();
    win::QueueAnswer(IDOK, path);
    doc->OnCmdMsg(kCmdSaveAs, CN_COMMAND, nullptr);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes()[0].kind, "GetSaveFileName");
    EXPECT_EQ(win::ShownBoxes()[0].caption, "File Save As");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Cancel leaves the path as it was.
    win::ClearShownBoxes();
    win::QueueAnswer(IDCANCEL);
    doc->OnCmdMsg(kCmdSaveAs, CN_COMMAND, nullptr);
    // One box shows that the dialog did come up, so the kept path is the result of Cancel and not
    // of a command that did nothing.
    EXPECT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(doc->GetPathName(), path);
}

}  // namespace
}  // namespace kvdesign::test
