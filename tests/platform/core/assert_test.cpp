#include <gtest/gtest.h>

#include "platform/core/assert.h"

namespace rl {
namespace {

int g_evaluated = 0;
[[maybe_unused]] bool Holds(bool v) {  // unused where the checks compile away
    ++g_evaluated;
    return v;
}

// In debug and sanitizer builds a broken guarantee stops the program and says where; in a
// release build the check costs nothing, not even its condition.
TEST(Assert, StopsOnABrokenGuaranteeWhereChecksAreOnAndCostsNothingElsewhere) {
    g_evaluated = 0;
    RL_ASSERT(Holds(true), "a guarantee that holds");
#if RL_ASSERTS
    EXPECT_EQ(g_evaluated, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RL_ASSERT(Holds(false), "the scene wires a label here"),
                 "assert_test.cpp:[0-9]+: assertion failed: Holds\\(false\\) \\(the scene wires a label here\\)");
#else
    EXPECT_EQ(g_evaluated, 0);
    RL_ASSERT(Holds(false), "not checked in this build");
    EXPECT_EQ(g_evaluated, 0);
#endif
}

}  // namespace
}  // namespace rl
