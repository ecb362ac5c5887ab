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
