// A property set with a small tree, for the tests of files and trees: a
// Folder with two Forms holding controls and a Query, a Resource under the
// Project, made in a new work file in design mode. The tests run in a
// directory of their own, where work files are made.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kvlib/app.h"
#include "prs_ob.h"
#include "record_io.h"
#include "store_fixture.h"
#include "win/kernel.h"

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TreeTest : public StoreTest {
protected:
    static constexpr int32_t kUid = 4711;
    static constexpr std::time_t kCreated = 1767225600;  // 2026-01-01 00:00:00 UTC

    void SetUp() override {
        StoreTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp());
        AppEnvBlock env{};
        KVGETAPPENV(app_, &env);
        env.UID = kUid;
        KVSETAPPENV(app_, &env);
        clock_ = std::make_unique<win::TestClock>(0, kCreated);
    }
    void TearDown() override {
        clock_.reset();
        StoreTest::TearDown();
        std::filesystem::current_path(previous_);
    }

    PrsOb* Make(PrsOb* parent, const char* name, uint16_t cls, uint16_t flags = 0) {
        PrsOb* made = nullptr;
        int16_t rc = parent->CreateChild(name, cls, nullptr, flags, nullptr, &made);
        EXPECT_EQ(rc, 0) << name;
        return made;
    }

    // Folder1 (Form1: Text1, Check1, Frame1 (Text2), Query1; Form2: Button1),
    // and Res1 under the Project.
    void BuildFixture() {
        ASSERT_EQ(db_->CreateNewFile(kPrsModeDesign), 0);
        PrsOb* root = db_->root;
        project_ = root->FindProject();
        ASSERT_NE(project_, nullptr);
        folder_ = Make(root, "Folder1", kPrsClassFolder);
        form1_ = Make(folder_, "Form1", kPrsClassForm);
        text1_ = Make(form1_, "Text1", kPrsClassTextBox);
        Make(form1_, "Check1", kPrsClassCheckBox);
        frame_ = Make(form1_, "Frame1", kPrsClassFrame);
        text2_ = Make(frame_, "Text2", kPrsClassTextBox);
        query_ = Make(form1_, "Query1", kPrsClassQuery);
        form2_ = Make(folder_, "Form2", kPrsClassForm);
        Make(form2_, "Button1", kPrsClassPushButton);
        resource_ = Make(project_, "Res1", kPrsClassResource);
        text1_->StoreValue("Caption", "Customer name");
        text1_->StoreValue("Text", "Ann O'Neil");
        int16_t align = 2;
        text1_->StoreValue("TextAlign", &align);
        query_->StoreValue("Statement", "select * from customers");
        PrsColorValue back{};
        back.Color = 0x00FF00;
        form1_->StoreValue("BackColor", &back);
    }

    std::string Path(const std::string& name) const { return (tmp() / name).string(); }

    // Writes the tree into `name` and gives the file's bytes.
    std::vector<uint8_t> WriteTo(const std::string& name, uint16_t smallWrites = 0) {
        PrsFile out(db_);
        EXPECT_EQ(out.Open(Path(name).c_str(), nullptr, OF_CREATE | OF_READWRITE, smallWrites), 0);
        EXPECT_EQ(db_->WriteTree(&out), 0);
        out.Close();
        return ReadFileBytes(Path(name));
    }

    std::unique_ptr<win::TestClock> clock_;
    std::filesystem::path previous_;
    PrsOb* project_ = nullptr;
    PrsOb* folder_ = nullptr;
    PrsOb* form1_ = nullptr;
    PrsOb* form2_ = nullptr;
    PrsOb* text1_ = nullptr;
    PrsOb* text2_ = nullptr;
    PrsOb* frame_ = nullptr;
    PrsOb* query_ = nullptr;
    PrsOb* resource_ = nullptr;
};

// A reader of the file that knows only the record format: the records in
// file order with their nesting depth.
struct FileRecord {
    PrsRecordHeader header;
    int32_t offset;
    int32_t depth;
};

inline bool WalkRecords(const std::vector<uint8_t>& bytes, int32_t offset, int32_t depth,
                        std::vector<FileRecord>* out) {
    if (offset < 0 || static_cast<size_t>(offset) + kPrsHeaderSize > bytes.size()) return false;
    PrsRecordHeader h;
    std::memcpy(&h, bytes.data() + offset, sizeof h);
    out->push_back({h, offset, depth});
    int32_t at = offset + h.RecordLength;
    int32_t total = h.RecordLength;
    for (uint16_t i = 0; i < h.ChildCount; ++i) {
        size_t before = out->size();
        if (!WalkRecords(bytes, at, depth + 1, out)) return false;
        at += (*out)[before].header.BlockLength;
        total += (*out)[before].header.BlockLength;
    }
    return total == h.BlockLength;
}
