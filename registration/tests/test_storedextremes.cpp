// pelrico on a database whose catalogue, settings and register columns hold
// the extremes of their types: its own start (its settings read by its own
// loader) and every window of its registry open, with at most the error
// window naming a value it cannot use.
#include "clinic/testing/pagewindowtest.h"
#include "clinic/testing/storedextremes.h"
#include "registration/tests/pelricotest.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Extreme;

class PelricoStoredExtremes : public PelricoTest, public ::testing::WithParamInterface<Extreme> {};

TEST_P(PelricoStoredExtremes, StartsAndOpensEveryWindow) {
    clinic::testing::loadDemoDatabase(admin());
    clinic::testing::expectStartAndWindowsOn(admin(), GetParam(), [] { return pelricotest::start() != nullptr; },
                                             {QStringLiteral("frmCam")});
}

INSTANTIATE_TEST_SUITE_P(Extremes, PelricoStoredExtremes,
                         ::testing::Values(Extreme::Highest, Extreme::Lowest, Extreme::Zero, Extreme::MinusOne,
                                           Extreme::LongText));

}  // namespace
