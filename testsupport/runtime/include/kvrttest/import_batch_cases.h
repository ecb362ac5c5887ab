// A delimited file imported into a table the way a program does it (an import
// cursor, a table cursor whose columns read it, one prepared insert per
// record), once row by row and once with the connection's inserts held back in
// batches: the table, the refused record, its code and the rows kept before it
// must come out the same. Included by the SQLite and the PostgreSQL tests.
#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "cursor_changes.h"
#include "kvlib/streams.h"
#include "kvtest/env.h"

namespace cursortest {

// How one import ended.
struct ImportOutcome {
    int16_t code = 0;     // the first negative answer (an insert's or the commit's), 0 when none
    int32_t refused = 0;  // the cursor's number for the record that answer refused
    int32_t inserts = 0;  // inserts answered before it
    std::string table;    // the table afterwards, read through the second connection
    int prepares = 0;     // statements the cursor prepared on its change handle
    bool held = false;    // the cursor held inserts back
};

template <class Base>
class ImportBatchTest : public Base {
protected:
    // Records 1..count as "id,name,amount,date"; `edit` may change a record.
    static std::string Records(int count, const std::function<void(int, std::string&)>& edit = nullptr) {
        std::string text;
        for (int i = 1; i <= count; ++i) {
            std::string line = std::to_string(i) + ",\"n" + std::to_string(i) + (i % 7 == 0 ? ", 7th" : "") + "\"," +
                               (i % 5 == 0 ? "" : std::to_string(i) + "." + std::to_string(i % 100)) + "," +
                               (i % 11 == 0 ? "" : "2024-02-" + std::to_string(10 + i % 19));
            if (edit) edit(i, line);
            text += line + "\r\n";
        }
        return text;
    }

    // Imports `text` into the empty table t through a new pair of cursors,
    // row by row or in batches, on a connection in autocommit or manual commit.
    ImportOutcome Import(const std::string& text, bool batched, bool autocommit) {
        static int run = 0;
        ++run;
        ImportOutcome out;
        EXPECT_TRUE(this->direct_->Exec("DELETE FROM t"));
        std::string path = (dir_.path() / ("in" + std::to_string(run) + ".txt")).string();
        std::ofstream(path, std::ios::binary) << text;
        intptr_t caps = 0;
        EXPECT_EQ(KVGETHANDLE(this->appHandle_, "main", &caps, kDbHandleCapabilities), 0);
        uint32_t driverBits = static_cast<uint32_t>(caps) & kDbModeDriverMask & ~kDbModeBatchInserts;
        EXPECT_EQ(KVSETDBMODE(this->appHandle_, "main",
                              kDbModeDriverGiven | driverBits | (batched ? kDbModeBatchInserts : 0) |
                                  kDbModeAutocommitGiven | (autocommit ? kDbModeAutocommit : 0)),
                  0);
        CSqlCursor* in = this->NewCursor(("in" + std::to_string(run)).c_str());
        EXPECT_EQ(in->BuildCursor((path + ",cdf,60").c_str(), kCursorImport, "main", 0, nullptr, nullptr), 0);
        CSqlCursor* table = this->NewCursor(("t" + std::to_string(run)).c_str());
        EXPECT_EQ(table->BuildCursor("select id, name, amount, d from t", kCursorSelect, "main",
                                     kAccInsert | kAccBrowse, nullptr, nullptr),
                  0);
        table->capabilities |= kCapParameters;
        // Action 4 reads the values from bound controls; action 35 inserts the
        // record as the program set it through the value action.
        const bool current = action_ == KVACT_INSERT_CURRENT;
        FakeControl* box = current ? nullptr : this->Bind(table);
        int16_t rc = table->Open(nullptr, nullptr);
        EXPECT_TRUE(rc == 0 || rc == kEndOfData) << rc;
        for (rc = in->Open(nullptr, nullptr); rc >= 0; rc = in->Fetch(nullptr, nullptr, 0, kFetchNext)) {
            for (int16_t i = 1; i <= 4; ++i) {
                if (current) {
                    std::string v = this->Value(in, i);
                    EXPECT_EQ(KVACTONDATASTREAM(table->handle, KVACT_SET_VALUE, v.c_str(), nullptr, 0, 0, i), 0);
                } else {
                    box->screen[i] = this->Value(in, i);
                }
            }
            if (int16_t ins = CursorAct(*table, action_, nullptr, nullptr, 0, 0); ins < 0) {
                out.code = ins;
                break;
            }
            ++out.inserts;
        }
        out.held = ActionState(*table).batch != nullptr;
        // The commit sends what waits; a refusal there is the import's answer,
        // and the rows before the refused record are committed next.
        int16_t commit = KVCOMMITWORK(this->appHandle_, "main");
        if (out.code == 0) out.code = commit;
        out.refused = out.code < 0 ? table->recordsRead + 1 : 0;
        if (commit < 0) {
            EXPECT_EQ(KVCOMMITWORK(this->appHandle_, "main"), 0);
        }
        out.prepares = ActionState(*table).prepares;
        for (auto& row : this->direct_->Query("SELECT id, name, amount, d FROM t ORDER BY id")) {
            for (auto& v : row) out.table += v.value_or("NULL") + "|";
            out.table += "\n";
        }
        return out;
    }

    // Both ways, compared; the outcome of the batched one.
    ImportOutcome Both(const std::string& text, bool autocommit) {
        ImportOutcome single = Import(text, false, autocommit);
        ImportOutcome batched = Import(text, true, autocommit);
        EXPECT_FALSE(single.held);
        EXPECT_TRUE(batched.held);
        EXPECT_EQ(batched.code, single.code);
        EXPECT_EQ(batched.refused, single.refused);
        EXPECT_EQ(batched.table, single.table);
        // Row by row the insert of the refused record answers it.
        if (single.code < 0) {
            EXPECT_EQ(single.inserts, single.refused - 1);
        }
        return batched;
    }

    // The cases on a table t (id INTEGER PRIMARY KEY, name of at most 12
    // characters, amount NUMERIC(10,2), d DATE) that the fixture made.
    void RunCases() {
        for (int16_t action : {KVACT_INSERT, KVACT_INSERT_CURRENT}) {
            SCOPED_TRACE(action);
            action_ = action;
            RunCasesOfAction();
        }
    }

    void RunCasesOfAction() {
        // More records than a batch holds, with empty values and quoted commas.
        ImportOutcome all = Both(Records(2345), false);
        EXPECT_EQ(all.code, 0);
        EXPECT_EQ(std::count(all.table.begin(), all.table.end(), '\n'), 2345);
        EXPECT_LT(all.prepares, 5) << "row by row the driver prepares once; batched, a few statements of many rows";
        // A duplicate key in the second batch, a value too long in the first
        // and in the last, smaller one.
        ImportOutcome dup = Both(Records(2345,
                                         [](int i, std::string& line) {
                                             if (i == 1500) line = "17" + line.substr(line.find(','));
                                         }),
                                 false);
        EXPECT_LT(dup.code, 0);
        EXPECT_EQ(dup.refused, 1500);
        for (int at : {7, 2301}) {
            ImportOutcome tooLong = Both(Records(2345,
                                                 [at](int i, std::string& line) {
                                                     if (i == at) line = std::to_string(i) + ",far too long a name,1,";
                                                 }),
                                         false);
            // The value action cuts a value to its column's width: a column
            // that gives its width takes the name cut.
            if (action_ == KVACT_INSERT_CURRENT && tooLong.code == 0) {
                EXPECT_EQ(std::count(tooLong.table.begin(), tooLong.table.end(), '\n'), 2345);
                continue;
            }
            EXPECT_LT(tooLong.code, 0);
            EXPECT_EQ(tooLong.refused, at);
            EXPECT_EQ(std::count(tooLong.table.begin(), tooLong.table.end(), '\n'), at - 1);
        }
        // On a connection that commits by itself, each batch is one
        // transaction, and the rows before a refused record stay committed.
        ImportOutcome committed = Both(Records(1100,
                                               [](int i, std::string& line) {
                                                   if (i == 1050) line = "3" + line.substr(line.find(','));
                                               }),
                                       true);
        EXPECT_EQ(committed.refused, 1050);
        EXPECT_EQ(std::count(committed.table.begin(), committed.table.end(), '\n'), 1049);
    }

    kvtest::TempDir dir_{"kvimport"};
    // The insert action of the table cursor.
    int16_t action_ = KVACT_INSERT;
};

}  // namespace cursortest
