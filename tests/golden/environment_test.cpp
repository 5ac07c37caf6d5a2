// A run gives the same bytes whatever floating-point environment its caller set: a thread
// rounding upward, with traps on and subnormal numbers flushed to zero, writes the golden
// output of the example site, and finds its own environment as it left it.
#include <gtest/gtest.h>

#include <cfenv>
#include <fstream>
#include <thread>

#include "app/cli_fixture.h"
#include "golden/golden_cases.h"
#include "golden/run_adapter.h"
#include "support/sha256.h"

namespace tesmo::testing {
namespace {

// Finds the digest listed for file in expected.sha256, read as whitespace-separated pairs of
// digest and name; an unlisted file or a missing list gives an empty string, so the final
// comparison fails.
std::string ExpectedDigest(const std::string& file) {
    std::ifstream in(std::string(TESMO_GOLDEN_DIR) + "/expected.sha256");
    std::string digest;
    std::string name;
    while (in >> digest >> name) {
        if (name == file) return digest;
    }
    return {};
}

#if defined(__x86_64__)
// MXCSR holds the SSE flush-to-zero and denormals-are-zero bits, which the <cfenv> calls do not
// set.
unsigned ReadMxcsr() {
    unsigned csr = 0;
    asm volatile("stmxcsr %0" : "=m"(csr));
    return csr;
}
void WriteMxcsr(unsigned csr) {
    asm volatile("ldmxcsr %0" : : "m"(csr));
}
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
#endif

TEST(GoldenEnvironment, ARunFromAThreadRoundingUpwardWithTrapsOnWritesTheGoldenBytes) {
    TempDir dir;
    const GoldenCase& daily = GoldenCases().front();
    ASSERT_EQ(daily.name, "daily");
    const std::string out = dir.File("daily.out");
    std::exception_ptr failure;
    bool environmentKept = false;
    // The floating-point environment belongs to a thread, so setting it on a new thread leaves the
    // test's own thread alone. Results leave the thread through failure and environmentKept and
    // are checked after join.
    std::thread([&] {
        std::fesetround(FE_UPWARD);
        feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#if defined(__x86_64__)
        WriteMxcsr(ReadMxcsr() | kFlushToZero | kDenormalsAreZero);
#endif
        std::fenv_t before;
        std::fegetenv(&before);
        try {
            RunCaseInProcess(GoldenRunArgs(daily, out));
        } catch (...) {
            failure = std::current_exception();
        }
        std::fenv_t after;
        std::fegetenv(&after);
        // Kept means that the rounding mode, the enabled traps and, on x86-64, both MXCSR bits are
        // as they were set before the run.
        environmentKept = std::fegetround() == FE_UPWARD &&
                          fegetexcept() == (FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#if defined(__x86_64__)
        environmentKept = environmentKept && (ReadMxcsr() & (kFlushToZero | kDenormalsAreZero)) ==
                                                 (kFlushToZero | kDenormalsAreZero);
#endif
        fedisableexcept(FE_ALL_EXCEPT);
        std::fesetenv(FE_DFL_ENV);
    }).join();
    ASSERT_FALSE(failure) << "the run failed on its thread";
    EXPECT_TRUE(environmentKept) << "the caller's environment was not given back";
    // This is the same digest that golden_test.cpp checks for the daily case, so the changed
    // environment must not alter a single byte of the output.
    EXPECT_EQ(Sha256Hex(ReadBytes(out)), ExpectedDigest("daily.out"));
}

}  // namespace
}  // namespace tesmo::testing
