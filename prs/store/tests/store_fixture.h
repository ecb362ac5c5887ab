// A KVLIB30 application with one property set, for the white-box tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dictionary.h"
#include "kvlib/app.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvtest/env.h"
#include "prs_db.h"
#include "win/user.h"

class StoreTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        ASSERT_EQ(PRSALLOCHANDLE(app_, "Store", &set_), 0);
        db_ = PrsDbFromHandle(set_);
        ASSERT_NE(db_, nullptr);
    }
    void TearDown() override {
        if (set_) PRSFREEHANDLE(set_);
        KVDISCONNECT(app_);
    }
    UserContext* Dictionary() { return db_->Dictionary(); }
    // The run block of the object `name` on the running `form`; nullptr when
    // there is none.
    static PrsRunBlock* Block(PrsObPtr form, const char* name) {
        PrsObPtr ob = nullptr;
        if (PRSLOCATEOBJECT(form, name, &ob) < 0 || !ob) return nullptr;
        PrsRunBlock* rtb = nullptr;
        PRSDEREFHDR(ob, nullptr, &rtb);
        return rtb;
    }
    // The text the window of the object `name` on the running `form` shows.
    static std::string Shown(PrsObPtr form, const char* name) {
        PrsRunBlock* rtb = Block(form, name);
        if (!rtb || !rtb->window) return "<no window>";
        char text[64] = {};
        GetWindowText(rtb->window, text, sizeof text);
        return text;
    }

    RtHandle app_ = 0;
    HPRS set_ = 0;
    PrsDb* db_ = nullptr;
};

// A golden text: compared, or written anew when KV_UPDATE_GOLDEN is set.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
    std::string path = std::string(KV_PRS_GOLDEN_DIR) + "/" + name;
    if (std::getenv("KV_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(actual, golden.str()) << "golden " << path;
}
