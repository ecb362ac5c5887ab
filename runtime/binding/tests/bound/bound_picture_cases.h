// The picture box of a property-set form bound to a real long binary column,
// one body for each driver: a BMP whose bytes hold zeros is shown as a bitmap
// of its size, whole, whether the picture column keeps it in memory or in its
// spill file; the file the host names is stored byte for byte by the update
// (read through a second connection); a two-state picture names one of its
// two bitmaps by the row's value.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "cursor.h"
#include "entry_layer.h"
#include "generic_controls.h"
#include "host_interface.h"
#include "kv/host_messages.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace boundtest {

class BoundPicture : public kvtest::SandboxTest, public ::testing::WithParamInterface<int> {
protected:
    bool Sqlite() const { return GetParam() == 0; }
    void SetUp() override {
        if (!Sqlite()) {
            KVTEST_REQUIRE_POSTGRES();
            pg_ = std::make_unique<kvtest::PgDatabase>();
            // bytea as a long binary type, the type the picture box shows.
            connect_ = pg_->ConnectString() + "ByteaAsLongVarBinary=1;";
        } else {
            connect_ = db_.ConnectString();
        }
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect_);
        small_ = Bmp(5, 3, "small.bmp");
        large_ = Bmp(7, 2, "large.bmp");
        ASSERT_NE(small_.find('\0'), std::string::npos);
        ASSERT_TRUE(direct_->Exec(std::string("CREATE TABLE pics (id INTEGER PRIMARY KEY, img ") +
                                  (Sqlite() ? "LONGVARBINARY" : "BYTEA") + ", lit VARCHAR(8))"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO pics VALUES (1, " + Literal(small_) + ", 'TRUE')"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO pics VALUES (2, " + Literal(small_.substr(0, 14)) + ", 'no')"));
        app_ = rttest::ConnectRunApp(connect_, &appHandle_);
        ASSERT_NE(app_, nullptr);
        window_ = vbhost::MakeForm("Pictures", 0, 0, 300, 200);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmPictures", &form_, window_), 0);
        RtHandle stream = 0;
        ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, form_, &stream), 0);
        cursor_ = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        ASSERT_NE(cursor_, nullptr);
        ASSERT_EQ(cursor_->BuildCursor("select id, img, lit from pics order by id", kCursorSelect, "main",
                                       kAccUpdate | kAccBrowse, nullptr, nullptr),
                  0);
    }
    void TearDown() override {
        if (form_) KVDETACHFORM(form_);
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
    }
    // The bytes of a BMP file of `cx` x `cy` pixels, written to `file` too.
    std::string Bmp(int cx, int cy, const char* file) {
        HDC screen = GetDC(0);
        HBITMAP source = CreateCompatibleBitmap(screen, cx, cy);
        ReleaseDC(0, screen);
        std::string path = (home() / file).string();
        EXPECT_TRUE(win::WriteBmpFile(source, path));
        DeleteObject(source);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Path(const char* file) const { return (home() / file).string(); }
    static std::string Hex(const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char b : bytes) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    std::string Literal(const std::string& bytes) const {
        return Sqlite() ? "X'" + Hex(bytes) + "'" : "decode('" + Hex(bytes) + "', 'hex')";
    }
    // The stored bytes of row `id`, as hex, read through a second connection.
    std::string StoredHex(int id) {
        kvtest::OdbcConnection second(connect_);
        std::string sql = std::string("SELECT ") + (Sqlite() ? "lower(hex(img))" : "encode(img, 'hex')") +
                          " FROM pics WHERE id = " + std::to_string(id);
        auto rows = second.Query(sql);
        return rows.size() == 1 ? rows[0][0].value_or("(null)") : "(no row)";
    }
    // A picture box made by kind on the hosted road, with a host record that
    // has the picture properties.
    // The host record lives as long as the fixture: the control is destroyed
    // with its form, after the test's body.
    CPictureBoxControl* AddPicture(const char* text) {
        hosts_.push_back(std::make_unique<kvtest::TestHost>("pic"));
        kvtest::TestHost* host = hosts_.back().get();
        host->AddNumber("WallPaper.Handle");
        host->AddText("WallPaper.BitmapName");
        host->AddText("FileName");
        host->AddNumber("BitMapHandle");
        HWND w = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, window_, 0, 0, nullptr);
        EXPECT_EQ(KVATTACHCONTROL(form_, text, 28, w, reinterpret_cast<intptr_t>(host->Block()), kHostTypeHosted), 0);
        // The host record points back at its control.
        return dynamic_cast<CPictureBoxControl*>(reinterpret_cast<CRtObject*>(host->Block()->ObjectHandle));
    }
    static uint16_t Shown(const kvtest::TestHost& host) {
        intptr_t at = host.Number("WallPaper.Handle");
        return at ? *reinterpret_cast<const uint16_t*>(at) : 0xFFFF;
    }
    static std::pair<int, int> SizeOf(uint16_t bitmap) {
        BITMAP bm{};
        if (GetObject(bitmap, sizeof bm, &bm) == 0) return {0, 0};
        return {bm.bmWidth, bm.bmHeight};
    }
    int16_t Act(int16_t code, int32_t lParam = 0, int16_t wParam = 0) {
        int32_t result = 0;
        return cursor_->Act(code, nullptr, &result, lParam, wParam);
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    std::string small_, large_;
    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
    RtHandle form_ = 0;
    CSqlCursor* cursor_ = nullptr;
    std::vector<std::unique_ptr<kvtest::TestHost>> hosts_;
};

TEST_P(BoundPicture, ALongBinaryBmpIsShownWholeAndTheHostsFileIsStoredByteForByte) {
    struct Case {
        const char* what;
        uint16_t limit;  // the picture column's long-data limit
        bool spilled;
    };
    const Case cases[] = {{"in memory", 60000, false}, {"in the spill file", 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPictureBoxControl* box = AddPicture("picLogo,bind='q1.2'");
        kvtest::TestHost& host = *hosts_.back();
        ASSERT_NE(box, nullptr);
        auto* picture = dynamic_cast<CPictureColumn*>(box->GetColumn(1));
        ASSERT_NE(picture, nullptr);
        picture->longDataLimit = c.limit;
        ASSERT_EQ(KVGO(appHandle_, 0), 0);
        EXPECT_EQ(picture->sqlType, -4);
        int16_t result = 0;
        ASSERT_EQ(cursor_->Open(nullptr, &result), 0);
        ASSERT_EQ(Act(KVACT_FETCH, 1, kFetchAbsolute), 0);
        // The whole picture, its zero bytes included.
        std::string bytes;
        ASSERT_EQ(picture->GetPictureBytes(&bytes), 0);
        EXPECT_EQ(Hex(bytes), Hex(small_));
        EXPECT_EQ(picture->spilled != 0, c.spilled);
        ASSERT_NE(Shown(host), 0);
        EXPECT_EQ(SizeOf(Shown(host)), std::make_pair(5, 3));
        // Fourteen bytes make no bitmap; the host hears of the new picture
        // (3906) before it is pointed at the handle.
        host.ClearCalls();
        ASSERT_EQ(Act(KVACT_FETCH, 2, kFetchAbsolute), 0);
        EXPECT_EQ(Shown(host), 0);
        std::vector<uint16_t> messages = host.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), KVHOSTMSG_RELEASEPICTURE);
        ASSERT_EQ(Act(KVACT_FETCH, 1, kFetchAbsolute), 0);
        EXPECT_EQ(SizeOf(Shown(host)), std::make_pair(5, 3));

        // The file the host's user picked is written as it is.
        std::string path = Path("large.bmp");
        ASSERT_EQ(HostSetPropertyByName(host.Block(), "FileName", reinterpret_cast<intptr_t>(path.c_str()), 1, false),
                  0);
        ASSERT_EQ(Act(KVACT_UPDATE), 0);
        EXPECT_EQ(StoredHex(1), Hex(large_));
        EXPECT_EQ(StoredHex(2), Hex(small_.substr(0, 14)));
        // Read back, it is the new picture.
        ASSERT_EQ(Act(KVACT_FETCH, 2, kFetchAbsolute), 0);
        ASSERT_EQ(Act(KVACT_FETCH, 1, kFetchAbsolute), 0);
        EXPECT_EQ(SizeOf(Shown(host)), std::make_pair(7, 2));
        // No name: the column is left as it is.
        ASSERT_EQ(HostSetPropertyByName(host.Block(), "FileName", reinterpret_cast<intptr_t>(""), 1, false), 0);
        Act(KVACT_UPDATE);
        EXPECT_EQ(StoredHex(1), Hex(large_));

        // Put the first picture back for the next case.
        ASSERT_TRUE(direct_->Exec("UPDATE pics SET img = " + Literal(small_) + " WHERE id = 1"));
        ASSERT_EQ(KVDETACHFORM(form_), 0);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmPictures", &form_, window_), 0);
        RtHandle stream = 0;
        ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, form_, &stream), 0);
        cursor_ = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        ASSERT_NE(cursor_, nullptr);
        ASSERT_EQ(cursor_->BuildCursor("select id, img, lit from pics order by id", kCursorSelect, "main",
                                       kAccUpdate | kAccBrowse, nullptr, nullptr),
                  0);
    }
}

TEST_P(BoundPicture, ATwoStatePictureNamesOneOfItsTwoBitmaps) {
    CPictureBoxControl* box = AddPicture("picState,bind='q1.3'");
    kvtest::TestHost& host = *hosts_.back();
    ASSERT_NE(box, nullptr);
    CColumn* lit = cursor_->GetColumn(3);
    lit->displayKind = 29;
    TextBufSet(&lit->twoStateValues, "on.bmp,off.bmp");
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(cursor_->Open(nullptr, &result), 0);
    ASSERT_EQ(Act(KVACT_FETCH, 1, kFetchAbsolute), 0);
    EXPECT_EQ(host.Text("WallPaper.BitmapName"), "on.bmp");
    ASSERT_EQ(Act(KVACT_FETCH, 2, kFetchAbsolute), 0);
    EXPECT_EQ(host.Text("WallPaper.BitmapName"), "off.bmp");
}

}  // namespace boundtest
