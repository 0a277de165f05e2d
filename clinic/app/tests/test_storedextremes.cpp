// pelmora on a database whose catalogue, settings and register columns hold
// the extremes of their types: it starts, and every window it opens from its
// tree and buttons opens, with at most the error window naming a value it
// cannot use (a count of grades of 2147483647 once made it build one grade
// per count and end at every start).
#include "clinic/app/tests/pelmoratest.h"
#include "clinic/testing/storedextremes.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Extreme;

class PelmoraStoredExtremes : public PelmoraTest, public ::testing::WithParamInterface<Extreme> {};

TEST_P(PelmoraStoredExtremes, StartsAndOpensEveryWindow) {
    clinic::testing::expectStartAndWindowsOn(admin(), GetParam(), [this] { return start() != nullptr; },
                                             {QStringLiteral("frmCam")});
}

INSTANTIATE_TEST_SUITE_P(Extremes, PelmoraStoredExtremes,
                         ::testing::Values(Extreme::Highest, Extreme::Lowest, Extreme::Zero, Extreme::MinusOne,
                                           Extreme::LongText));

}  // namespace
