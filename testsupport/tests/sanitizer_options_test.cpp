// The defaults built into the sanitizer build's programs: a dynamic TLS block
// that the allocator places 16 bytes into a page, where the runtime's
// __tls_get_addr hook misreads the chunk header before it as a block's start
// and size, leaves the leak check at exit whole. What is tested happens after
// the case: the program must exit without "Tracer caught signal 11".
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uintptr_t kPage = 4096;
// Where the hook takes a block for one with the old header.
constexpr uintptr_t kMisreadOffset = 16;

TEST(SanitizerOptions, ADynamicTlsBlockSixteenBytesIntoAPageLeavesTheLeakCheckWhole) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "only the sanitizer build has the hook";
#else
    void* library = dlopen(KVTEST_TLS_PROBE, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto probe = reinterpret_cast<long* (*)()>(dlsym(library, "kvtest_tls_probe_address"));
    ASSERT_NE(probe, nullptr);
    // Blocks of the TLS block's size class, one after another, until the next
    // starts 16 bytes into a page; the first access then allocates it there.
    std::vector<void*> held;
    held.reserve(1 << 16);
    while (held.size() < held.capacity()) {
        held.push_back(std::malloc(sizeof(long)));
        if (reinterpret_cast<uintptr_t>(held.back()) % kPage == kPage - kMisreadOffset) break;
    }
    long* value = probe();
    *value = 1;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(value) % kPage, kMisreadOffset)
        << "the block did not land where the hook misreads it; the case no longer tests it";
    for (void* block : held) std::free(block);
#endif
}

}  // namespace
