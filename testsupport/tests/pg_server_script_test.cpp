// tools/pg-test-server run: the cluster it starts is gone when it returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool PostgresInstalled() {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", fs::directory_options::skip_permission_denied)) {
        if (std::filesystem::exists(e.path() / "bin" / "initdb")) return true;
    }
    return false;
}

// The processes whose command line holds "-p" followed by `port`: the
// postmaster of a cluster started by the script carries its port there.
int ServersOnPort(const std::string& port) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "cmdline", std::ios::binary);
        if (!in) continue;
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find("postgres") == std::string::npos) continue;
        if (line.find(std::string("-p") + '\0' + port + '\0') != std::string::npos ||
            line.find("-p " + port + " ") != std::string::npos) {
            ++n;
        }
    }
    return n;
}

TEST(PgTestServerScript, RunStopsTheClusterItStarted) {
    std::error_code ec;
    if (!std::filesystem::exists("/usr/lib/postgresql", ec) || !PostgresInstalled()) {
        GTEST_SKIP() << "PostgreSQL is not installed";
    }
    // The command run inside prints the port and whether its server is up.
    std::string command = std::string(KV_PG_TEST_SERVER) +
                          " run sh -c 'echo \"$KV_PG_CONNECT\" | sed \"s/.*Port=\\([0-9]*\\);.*/\\1/\"' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buffer[64] = "";
    std::string port = fgets(buffer, sizeof buffer, p) ? buffer : "";
    ASSERT_EQ(pclose(p), 0);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << port;
    EXPECT_EQ(ServersOnPort(port), 0) << "a server of port " << port << " outlived the run";
}

}  // namespace
