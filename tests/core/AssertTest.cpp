/*
 * Checks the assertion macro in both kinds of build: with asserts on, a false condition ends the
 * process with its text and place, and a true one is evaluated once; with them off, the condition
 * is never run.
 */
#include <gtest/gtest.h>

#include "platform/core/Assert.h"

namespace demolab::test {
namespace {

int g_evaluated = 0;
// Counts its own calls, so a test can tell whether the condition ran.
bool CountedFalse() {
    ++g_evaluated;
    return false;
}

}  // namespace

#if DEMOLAB_ASSERTS
TEST(AssertDeathTest, ABrokenInvariantStopsWithWhatBrokeAndWhere) {
    EXPECT_DEATH(DEMOLAB_ASSERT(CountedFalse(), "a test invariant"),
                 "Broken invariant: a test invariant \\(CountedFalse\\(\\)\\) at .*AssertTest.cpp");
}
TEST(AssertTest, AHeldInvariantCostsOneEvaluation) {
    g_evaluated = 0;
    DEMOLAB_ASSERT(!CountedFalse(), "a test invariant");
    EXPECT_EQ(g_evaluated, 1);
}
#else
TEST(AssertTest, ReleaseBuildsDoNotEvenEvaluateTheCondition) {
    g_evaluated = 0;
    DEMOLAB_ASSERT(CountedFalse(), "a test invariant");
    EXPECT_EQ(g_evaluated, 0);
}
#endif

}  // namespace demolab::test
