// A design-mode property set for the properties window and the property
// editors (the tree fixture's Folder, Forms and controls), with the colour
// swatch class registered as the library registers it when it loads, and a
// few readers of values through the exports.
#pragma once

#include <cstdint>
#include <string>

#include "class_procs.h"
#include "class_services.h"
#include "color_swatch.h"
#include "kvlib/memory.h"
#include "kvprs/prs.h"
#include "tree_fixture.h"
#include "value_formats.h"
#include "win/dialogs.h"
#include "win/user.h"

class EditorTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        PrsResetSwatchTable();
        ASSERT_TRUE(PrsRegisterSwatchClass(0));
        BuildFixture();
        // The designer edits objects read from a project file, which a roll
        // back can restore (new objects have nothing to go back to).
        std::string path = Path("fixture.vtp");
        ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSaveAs, reinterpret_cast<intptr_t>(path.c_str())), 0);
        ASSERT_EQ(PRSCLOSE(set_, kPrsCloseClose, 0), 0);
        PrsOb* root = nullptr;
        ASSERT_EQ(PRSBUILD(set_, path.c_str(), 0, 0, 1, 0, 0, &root), 0);
        ASSERT_GE(PRSOPENOBJECT(root, 1), 0);
        project_ = root;
        folder_ = Locate(root, "../Folder1");  // beside the Project, as the fixture makes it
        form1_ = Locate(folder_, "Form1");
        form2_ = Locate(folder_, "Form2");
        text1_ = Locate(form1_, "Text1");
        frame_ = Locate(form1_, "Frame1");
        text2_ = Locate(frame_, "Text2");
        query_ = Locate(form1_, "Query1");
        ASSERT_NE(text2_, nullptr);
        ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
        win::ClearHelpCalls();
    }
    void TearDown() override {
        if (IsWindow(host_)) DestroyWindow(host_);
        db_->CloseTree();
        PrsUnregisterSwatchClass(0);
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }

    static PrsOb* Locate(PrsOb* from, const char* path) {
        PrsOb* found = nullptr;
        EXPECT_GE(PRSLOCATEOBJECT(from, path, &found), 0) << path;
        return found;
    }
    static int32_t Raw(PrsOb* ob, const std::string& name) {
        int32_t value = 0;
        EXPECT_GE(PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatRaw, &value, sizeof value), 0) << name;
        return value;
    }
    static std::string Text(PrsOb* ob, const std::string& name) {
        void* block = nullptr;
        if (PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatText | 0x400, &block, sizeof block) < 0) return "<error>";
        std::string text = block ? static_cast<const char*>(block) : "";
        if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
        return text;
    }
    static void SetRaw(PrsOb* ob, const std::string& name, int16_t value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatRaw, &value), 0) << name;
    }
    static void SetText(PrsOb* ob, const std::string& name, const std::string& value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatText, value.c_str()), 0) << name;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static std::string Caption(HWND window) {
        char text[128] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }

    HWND host_ = 0;
};
