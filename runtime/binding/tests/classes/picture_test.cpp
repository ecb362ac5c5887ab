// The picture box of a property-set form with a host record of the test host:
// a BMP value in memory or in the picture column's spill file becomes a
// bitmap of its size for the host, a short value none; a text value names a
// bitmap; the file the host names becomes the value; the bitmap goes with
// the control.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "column.h"
#include "entry_layer.h"
#include "generic_controls.h"
#include "host_interface.h"
#include "kv/host_messages.h"
#include "kvlib/app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "text_box_control.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// The control is made over a plain window and parsed with the test host's record, so what it tells
// its host can be read back from the record's properties. SetUp also writes a small BMP and keeps
// its path and its bytes, which the tests feed in as a value or as the file the user picked.
class PictureBox : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&appHandle_, &version), 0);
        window_ = vbhost::MakeForm("Pictures", 0, 0, 300, 200);
        // Tests read the two WallPaper properties to see what the control passed on, and write
        // FileName to play the user's choice.
        host_.AddNumber("WallPaper.Handle");
        host_.AddText("WallPaper.BitmapName");
        host_.AddText("FileName");
        host_.AddNumber("BitMapHandle");
        HWND w = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, window_, 0, 0, nullptr);
        // Made by kind: no class row names it.
        control_ = dynamic_cast<CPictureBoxControl*>(CreateVisualControl(28, w));
        ASSERT_NE(control_, nullptr);
        control_->owner = RtAppFromHandle(appHandle_);
        control_->hostType = 1;
        control_->SetName("picLogo");
        ASSERT_EQ(control_->ParseBinding(control_->name, w, reinterpret_cast<intptr_t>(host_.Block())), 0);
        // The tests need the long-data fields of a picture column, so a plain column here would
        // end the setup.
        column_ = dynamic_cast<CPictureColumn*>(control_->GetColumn(1));
        ASSERT_NE(column_, nullptr);
        // A BMP of 5 x 3 pixels.
        HDC screen = GetDC(0);
        // Width and height differ, so a mix-up of the two would show in SizeOf.
        HBITMAP source = CreateCompatibleBitmap(screen, 5, 3);
        ReleaseDC(0, screen);
        path_ = (home() / "logo.bmp").string();
        ASSERT_TRUE(win::WriteBmpFile(source, path_));
        DeleteObject(source);
        std::ifstream in(path_, std::ios::binary);
        // The empty braces are the end-of-stream iterator. The file is opened as binary so that
        // its bytes arrive unchanged.
        bmp_.assign(std::istreambuf_iterator<char>(in), {});
        // A BMP file header alone takes 14 bytes, and one of the tests cuts the value down to just
        // that.
        ASSERT_GT(bmp_.size(), 14u);
    }
    void TearDown() override {
        // The control talks to the host while it is destroyed, so it goes while host_ still lives.
        // The pointer is null when a test has already destroyed it.
        if (control_) control_->Destroy();
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    // What the host's user picked.
    void SetFileName(const std::string& name) {
        ASSERT_EQ(HostSetPropertyByName(host_.Block(), "FileName", reinterpret_cast<intptr_t>(name.c_str()), 1, false),
                  0);
    }
    // The bitmap the host was last pointed at.
    uint16_t Shown() const {
        // The property holds the address of the control's bitmap handle, not the handle. 0xFFFF
        // means the host was given no address, while 0 means it was pointed at an empty handle.
        intptr_t at = host_.Number("WallPaper.Handle");
        return at ? *reinterpret_cast<const uint16_t*>(at) : 0xFFFF;
    }
    static std::pair<int, int> SizeOf(uint16_t bitmap) {
        BITMAP bm{};
        // GetObject gives 0 for a handle that is no bitmap, which comes back here as a size of 0
        // by 0.
        if (GetObject(bitmap, sizeof bm, &bm) == 0) return {0, 0};
        return {bm.bmWidth, bm.bmHeight};
    }

    kvtest::TestHost host_{"pic"};
    RtHandle appHandle_ = 0;
    HWND window_ = 0;
    CPictureBoxControl* control_ = nullptr;
    CPictureColumn* column_ = nullptr;
    std::string path_;
    std::string bmp_;
};

TEST_F(PictureBox, ALongBinaryValueBecomesABitmapOfItsSize) {
    column_->sqlType = -4;
    struct Case {
        const char* what;
        uint16_t limit;
        size_t bytes;
        bool bitmap;
    };
    // A byte count of 0 stands for the whole file. The limit of 16 is below the file's size and
    // forces the spill file, while 60000 keeps the value in memory.
    const Case cases[] = {
        {"in memory", 60000, 0, true},
        {"in the spill file", 16, 0, true},
        {"fourteen bytes", 60000, 14, false},
    };
    uint16_t before = 0;
    // All cases run on the same control, so each new picture has to replace the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        column_->longDataLimit = c.limit;
        size_t size = c.bytes ? c.bytes : bmp_.size();
        ASSERT_EQ(column_->SetPictureValue(bmp_.data(), 0, static_cast<int32_t>(size)), 0);
        // The value is spilled exactly when it is longer than the limit.
        EXPECT_EQ(column_->spilled != 0, c.limit < size);
        // Earlier calls are dropped, so the first and last messages below belong to this
        // ShowColumn.
        host_.ClearCalls();
        ASSERT_EQ(control_->ShowColumn(column_), 0);
        // The host hears of the new picture before it gets it.
        std::vector<uint16_t> messages = host_.Messages();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages.front(), KVHOSTMSG_RELEASEPICTURE);
        EXPECT_EQ(messages.back(), KVHOSTMSG_SETPROPERTY);
        if (c.bitmap) {
            ASSERT_NE(Shown(), 0);
            EXPECT_EQ(SizeOf(Shown()), std::make_pair(5, 3));
        } else {
            EXPECT_EQ(Shown(), 0);
        }
        // The bitmap made before is gone.
        if (before) {
            // An object type of 0 means the handle is no longer valid. The first case has no
            // earlier bitmap to check.
            EXPECT_EQ(GetObjectType(before), 0);
        }
        before = Shown();
    }
}

TEST_F(PictureBox, ATextValueNamesTheBitmap) {
    column_->sqlType = 1;
    column_->SetPictureValue("logo.bmp", 0, -1);
    ASSERT_EQ(control_->ShowColumn(column_), 0);
    EXPECT_EQ(host_.Text("WallPaper.BitmapName"), "logo.bmp");
    // An in-expression gives the name.
    TextBufSet(&column_->inExpression, "'other.bmp'");
    // The column still holds "logo.bmp", so the expression takes precedence over the value.
    ASSERT_EQ(control_->ShowColumn(column_), 0);
    EXPECT_EQ(host_.Text("WallPaper.BitmapName"), "other.bmp");
}

TEST_F(PictureBox, ATwoStatePictureTakesTheFirstNameForTrue) {
    column_->sqlType = 1;
    column_->displayKind = 29;
    TextBufSet(&column_->twoStateValues, "yes.bmp,no.bmp");
    struct Case {
        const char* value;
        const char* inExpression;
        const char* name;
    };
    // The value is compared with "true", in either case, and not with the names: "yes.bmp" as a
    // value is not true and so shows no.bmp. With an in-expression its result decides, so "N"
    // fails this = 'Y' and shows the second name.
    const Case cases[] = {
        {"true", "", "yes.bmp"},   {"TRUE", "", "yes.bmp"},        {"false", "", "no.bmp"},
        {"yes.bmp", "", "no.bmp"}, {"Y", "this = 'Y'", "yes.bmp"}, {"N", "this = 'Y'", "no.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.inExpression);
        // Set in every case, also when empty, so that the expression of an earlier case does not
        // stay in force.
        TextBufSet(&column_->inExpression, c.inExpression);
        column_->SetPictureValue(c.value, 0, -1);
        ASSERT_EQ(control_->ShowColumn(column_), 0);
        EXPECT_EQ(host_.Text("WallPaper.BitmapName"), c.name);
    }
    // Without a second name the other state shows none.
    TextBufSet(&column_->inExpression, "");
    // The last case left "no.bmp" with the host, so the empty name below shows that it was really
    // overwritten.
    TextBufSet(&column_->twoStateValues, "yes.bmp");
    column_->SetPictureValue("false", 0, -1);
    ASSERT_EQ(control_->ShowColumn(column_), 0);
    EXPECT_EQ(host_.Text("WallPaper.BitmapName"), "");
}

TEST_F(PictureBox, TheFileTheHostNamesBecomesTheValue) {
    column_->sqlType = -4;
    // The file is longer than 64 bytes and goes to the spill file in the second pass; 60000 keeps
    // it in memory.
    for (uint16_t limit : {60000, 64}) {
        SCOPED_TRACE(limit);
        column_->longDataLimit = limit;
        TextBufSet(&column_->ownText, "");
        SetFileName(path_);
        ASSERT_EQ(control_->ReadColumn(column_), 0);
        // The held length counts the whole value, wherever its bytes are kept.
        ASSERT_EQ(column_->heldLength, static_cast<int32_t>(bmp_.size()));
        if (limit > bmp_.size()) {
            // The length is passed along because the bytes of a BMP can contain zeros, which would
            // end a plain C string.
            EXPECT_EQ(std::string(column_->binaryBlock, static_cast<size_t>(column_->heldLength)), bmp_);
        } else {
            EXPECT_NE(column_->spilled, 0);
            std::ifstream spill(column_->spillName, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(spill), {}), bmp_);
        }
    }
    // No name: nothing read (9).
    SetFileName("");
    EXPECT_EQ(control_->ReadColumn(column_), 9);
    // The value from the pass before must not survive a read that found no file name.
    EXPECT_EQ(column_->heldLength, 0);
}

TEST_F(PictureBox, TheBitmapGoesWithTheControl) {
    column_->sqlType = -4;
    ASSERT_EQ(column_->SetPictureValue(bmp_.data(), 0, static_cast<int32_t>(bmp_.size())), 0);
    ASSERT_EQ(control_->ShowColumn(column_), 0);
    uint16_t bitmap = Shown();
    ASSERT_NE(bitmap, 0);
    // The value is read while the host is told: it points into the control.
    int told = -1;
    // The handler writes to a local variable, so it is taken off again before the test ends.
    host_.onMessage = [&](uint16_t message, uint16_t, intptr_t lParam) -> intptr_t {
        if (message == KVHOSTMSG_SETPROPERTY && lParam) told = *reinterpret_cast<const uint16_t*>(lParam);
        return 0;
    };
    control_->Destroy();
    // Cleared so that TearDown does not destroy the control a second time.
    control_ = nullptr;
    host_.onMessage = nullptr;
    EXPECT_EQ(GetObjectType(bitmap), 0);
    // The host must end up with 0, or it would go on holding the handle of a deleted bitmap.
    EXPECT_EQ(told, 0);
}

}  // namespace
