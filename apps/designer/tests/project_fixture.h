// A project with two folders opened in the designer, for the tests of the
// project view and of its design windows.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>

#include "design_link.h"
#include "designer_fixture.h"
#include "kv/prs_records.h"

namespace kvdesign::test {

// Builds a small project file through the run time, opens it in the designer and gives tests the
// means to read and select what the project view shows. ProjectViewTest::Open has
// MakeTwoFolderProject write the file during Start, then opens it and keeps the document in doc_,
// which Dump, DesignWindows and the tests use afterwards. So Open must come first and succeed. The
// list helpers work on the real controls by window messages, while Text reads a property from the
// project itself, so a test can compare the two.
inline std::string Text(PrsObPtr object, const char* name) {
    // The text comes in a block of the run-time's allocator.
    void* block = nullptr;
    // The call hands back a pointer, so the size passed is that of the pointer and not of the
    // text. A failed read and a missing block both give an empty string.
    if (PRSGETPROPERTY(object, -1, 0, name, 2, &block, static_cast<int16_t>(sizeof block)) < 0 || !block) return {};
    std::string text = static_cast<const char*>(block);
    // The text has been copied by now; the block must go back to the run time that allocated it.
    KVFREEMEMORY(&block, 0);
    return text;
}

// "Orders" (forms and reports: Invoice, Customer, report Totals) and
// "Prints" (reports only: Labels).
inline void MakeTwoFolderProject(const std::string& path) {
    HPRS h = 0;
    ASSERT_GE(PRSALLOCHANDLE(KVGETAPPHAND(), "Maker", &h), 0);
    PrsObPtr project = nullptr, orders = nullptr, prints = nullptr, made = nullptr;
    ASSERT_GE(PRSBUILD(h, nullptr, 0, 0, 0x21, 0, 0, &project), 0);
    ASSERT_GE(PRSCREATEOBJECT(project, "Orders", kClassFolder, nullptr, 0, nullptr, &orders), 0);
    ASSERT_GE(PRSCREATEOBJECT(project, "Prints", kClassFolder, nullptr, 0, nullptr, &prints), 0);
    int16_t reportsOnly = 2;
    ASSERT_GE(PRSSETPROPERTY(prints, -1, 0, "FolderType", 0, &reportsOnly), 0);
    // Made in this order on purpose of the lists: they show Customer before Invoice, so sorting is
    // visible in the tests.
    for (const char* form : {"Invoice", "Customer"})
        ASSERT_GE(PRSCREATEOBJECT(orders, form, kClassForm, nullptr, 0, nullptr, &made), 0);
    ASSERT_GE(PRSCREATEOBJECT(orders, "Totals", kClassReport, nullptr, 0, nullptr, &made), 0);
    ASSERT_GE(PRSCREATEOBJECT(prints, "Labels", kClassReport, nullptr, 0, nullptr, &made), 0);
    // Invoice is the start-up form, so deleting or cutting it forces the view to choose another
    // one.
    ASSERT_GE(PRSSETPROPERTY(orders, -1, 0, "StartUpForm", 2, "Invoice"), 0);
    // The file is written before the handle is closed and freed; the designer later opens it
    // through a handle of its own.
    ASSERT_GE(PRSCLOSE(h, 8824, reinterpret_cast<intptr_t>(path.c_str())), 0);
    PRSCLOSE(h, 8822, 0);
    PRSFREEHANDLE(h);
}

class ProjectViewTest : public DesignerFixture {
protected:
    CProjectView* Open(const std::string& commandLine = "") {
        // Set before Start, because the callback run from there reads path_.
        path_ = (home() / "orders.vtp").string();
        Start(commandLine, [&](CDesignerApp&) { MakeTwoFolderProject(path_); });
        doc_ = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(path_.c_str()));
        win::test::PumpUntilIdle();
        // Null stands for a project that did not open, a document without a view or a first view
        // of another type.
        if (!doc_ || doc_->Views().empty()) return nullptr;
        return dynamic_cast<CProjectView*>(doc_->Views()[0]);
    }
    // Combo boxes and list boxes have different messages for the same question, so the caller must
    // say which one it passes.
    static std::vector<std::string> Entries(HWND list, bool combo = false) {
        std::vector<std::string> out;
        auto n = static_cast<int>(SendMessage(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // The messages take no buffer length, so an entry and its closing zero must fit in 256
            // bytes.
            char buffer[256] = {};
            SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(buffer));
            out.emplace_back(buffer);
        }
        return out;
    }
    // Goes through the view's SelectedObjects, which also tests that list entries lead to the
    // right project objects.
    static std::vector<std::string> Selected(CProjectView* view) {
        std::vector<std::string> out;
        for (PrsObPtr o : view->SelectedObjects()) out.push_back(ObjectName(o));
        return out;
    }
    static void SelectFolder(CProjectView* view, int index) {
        SendMessage(view->Item(kIdFolders), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL sends no selection notice to the parent, so the handler is called here.
        view->OnFolderChanged();
    }
    static void SelectObject(CProjectView* view, const std::string& name) { SelectObjects(view, {name}); }
    static void SelectObjects(CProjectView* view, const std::vector<std::string>& wanted) {
        HWND list = view->Item(kIdObjects);
        // Index -1 with 0 clears the whole selection first, so the wanted names replace the old
        // choice. A name that is not in the list is skipped without an error.
        SendMessage(list, LB_SETSEL, 0, -1);
        auto names = Entries(list);
        for (size_t i = 0; i < names.size(); ++i)
            if (std::find(wanted.begin(), wanted.end(), names[i]) != wanted.end())
                SendMessage(list, LB_SETSEL, 1, static_cast<LPARAM>(i));
    }
    std::string Dump(const std::string& file) {
        std::string p = (home() / file).string();
        EXPECT_GE(PRSCLOSE(doc_->m_handle, 8825, reinterpret_cast<intptr_t>(p.c_str())), 0);
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The objects of this project's open design windows, forms first.
    std::vector<std::string> DesignWindows() const {
        std::vector<std::string> out;
        for (CDocument* d : doc_->DesignDocuments()) out.push_back(ObjectName(DesignLinkOf(d).object));
        return out;
    }
    static HWND FrameOf(CDocument* d) {
        auto* kv = dynamic_cast<KVDocument*>(d);
        // Zero is returned for a document that is not a KVDocument or has no frame.
        return kv && kv->m_pFrame ? kv->m_pFrame->m_hWnd : 0;
    }
    // A window's rectangle in the MDI client.
    RECT InClient(HWND w) {
        RECT rc{};
        GetWindowRect(w, &rc);
        // The 0 stands for screen coordinates, and the 2 maps the rectangle as its two corner
        // points.
        MapWindowPoints(0, Frame().m_hWndMDIClient, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    std::string path_;
    CProjectDoc* doc_ = nullptr;
};

}  // namespace kvdesign::test
