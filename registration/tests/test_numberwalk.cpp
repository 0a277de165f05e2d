// Every place of pelrico where staff type, found by walking its windows, the
// cells of their grids and the forms of its page windows, started as its
// main starts it on the demo database: "12,7" typed into each through the
// window, and the save or search asked for straight from it. A place that
// takes a number refuses it with the message that names it and stores
// nothing; a text place stores it as typed; a search box keeps it.
#include "clinic/testing/numberwalks.h"
#include "clinic/testing/pagewindowtest.h"
#include "registration/tests/pelricotest.h"
#include "testsupport/responder.h"

#include <gtest/gtest.h>

namespace {

using PelricoNumberWalk = PelricoTest;

TEST_F(PelricoNumberWalk, EveryPlaceRefusesASlipForANumberOrKeepsItAsTyped) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    clinic::frmWEB* home = pelricotest::start();
    ASSERT_TRUE(home);
    const QList<testsupport::PlaceOutcome> outcomes =
        clinic::testing::walkProgram(r, admin(), [&](testsupport::StoredValues& stored, auto& out) {
            out += clinic::testing::walkPageWindow(home, r, stored);
            for (const auto& [button, key] : {std::pair{"tj_xm", "jk_sz"}, std::pair{"xx_yey", "yey"}}) {
                pelricotest::clickToolbar(button);
                clinic::frmWEB* w = clinic::state().webForms.value(clinic::state().openSlotOf(key));
                ASSERT_TRUE(w) << key;
                ASSERT_TRUE(pelricotest::waitForPage(w));
                // A kindergarten's node switches to its database: only the list's own.
                const bool kindergartens = QString(key) == "yey";
                out += clinic::testing::walkPageWindow(
                    w, r, stored, [kindergartens](const QString& k) { return kindergartens && k.contains("item2="); });
            }
        });
    EXPECT_EQ(testsupport::unsound(outcomes), QStringList());
}

TEST_F(PelricoNumberWalk, TheEntryWindowsNumberCellsTakeTheNumberTypedOrRefuseItWhole) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    // pelrico numbers its child block from 147: the head circumference is 147.
    exec("UPDATE checkBodySmallItemTab SET id = 147 WHERE id = 167");
    ASSERT_TRUE(pelricotest::start());
    clinic::testing::expectEntryNumbers(r, admin(), {1, 2, 147, 6, 11, 14});
}

// 左眼视力 under each notation: "43", "4.3", "0.5", "92.5", "5.3" and "4.9+2"
// typed by keys and saved with 保存并打印, read by the notation's range.
// (Before, "43" and "92.5" were taken and printed without 近视, and "4.3"
// was taken in the decimal notation as not myopic.)
TEST_F(PelricoNumberWalk, TheAcuityCellsTakeOnlyWhatTheNotationHolds) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    ASSERT_TRUE(pelricotest::start());
    clinic::testing::expectEntryAcuities(r, admin());
}

// An acuity keeps the notation it was taken in: typed by keys under one
// notation and saved, it is shown and printed with the finding it had after
// a switch (and a restart), the notation said beside it. (Before, a decimal
// 1.0 read as 近视 after the switch to the five-point notation, and a
// five-point 1.2 as normal after the switch to the decimal one.)
TEST_F(PelricoNumberWalk, AnAcuityIsRatedInTheNotationItWasTakenIn) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    ASSERT_TRUE(pelricotest::start());
    clinic::testing::expectAcuitiesKeepTheirNotation(r, admin());
}

}  // namespace

// A measurement that no child of two years can have (950 or 9.25 typed for
// 92.5, 125 or 135 for 12.5 and 13.5, 480 for 48.0) under each growth
// standard offered, its table filled or empty: no band, the save asks (where
// the standard has no reference, judged on the WHO 2006 table and saying
// so), "否" stores nothing, "是" stores it with no band; 92.5 is rated as
// its cut points rate it.
TEST_F(PelricoNumberWalk, AMeasurementNoChildCanHaveIsAskedAboutAndGetsNoBand) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    exec("UPDATE checkBodySmallItemTab SET id = 147 WHERE id = 167");
    ASSERT_TRUE(pelricotest::start());
    clinic::testing::expectImplausibleMeasures(r, admin(), 147);
}

// The grade the entry window shows is the one the report prints; a height
// or a weight alone prints no W/H figure.
TEST_F(PelricoNumberWalk, TheReportPrintsTheGradeShownAndNoFigureOfAMeasurementNotTaken) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    ASSERT_TRUE(pelricotest::start());
    clinic::testing::expectGradesAndFiguresAsShown(r, admin());
}
