// Every place of pelmora where staff type, found by walking its windows, the
// cells of their grids and the forms of its page windows, started from Main
// on the demo database: "12,7" typed into each through the window, and the
// save or search asked for straight from it. A place that takes a number
// refuses it with the message that names it and stores nothing; a text
// place stores it as typed; a search box keeps it. Never 127, 12.7, 12 or 0.
#include "clinic/app/tests/pelmoratest.h"
#include "clinic/core/frmWEB.h"
#include "clinic/testing/numberwalks.h"
#include "testsupport/responder.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

using PelmoraNumberWalk = PelmoraTest;

TEST_F(PelmoraNumberWalk, EveryPlaceRefusesASlipForANumberOrKeepsItAsTyped) {
    ScriptedResponder r;
    clinic::frmWEB* checkups = start();
    ASSERT_TRUE(checkups);
    const QList<testsupport::PlaceOutcome> outcomes =
        clinic::testing::walkProgram(r, admin(), [&](testsupport::StoredValues& stored, auto& out) {
            out += clinic::testing::walkPageWindow(checkups, r, stored);
            clinic::frmWEB* catalogue = openFromToolbar("tj_xm", "jk_sz");
            ASSERT_TRUE(catalogue);
            out += clinic::testing::walkPageWindow(catalogue, r, stored);
            // A kindergarten's node switches to its database: only the list's own.
            clinic::frmWEB* kindergartens = openFromToolbar("xx_yey", "yey");
            ASSERT_TRUE(kindergartens);
            out += clinic::testing::walkPageWindow(kindergartens, r, stored,
                                                   [](const QString& key) { return key.contains("item2="); });
        });
    EXPECT_EQ(testsupport::unsound(outcomes), QStringList());
}

// The entry window's number cells with a nurse's slips and the number meant,
// each typed by keys and saved with 保存并打印: what is shown, said, stored,
// rated and printed. A slip is refused with its reason and neither stored nor
// printed (the save asked for straight from it stops); the number meant, in
// full-width forms or with a blank before it, is stored, rated and printed as
// 92.5. (Read as values from the database are read, "92,5" was a height
// of 925 cm in the top band.)
TEST_F(PelmoraNumberWalk, TheEntryWindowsNumberCellsTakeTheNumberTypedOrRefuseItWhole) {
    testsupport::ScriptedResponder r;
    ASSERT_TRUE(start());
    clinic::testing::expectEntryNumbers(r, admin(), {1, 2, 167, 6, 11, 14});
}

// A measurement that no child of two years can have (950 or 9.25 typed for
// 92.5, 125 or 135 for 12.5 and 13.5, 480 for 48.0) under each growth
// standard offered, its table filled or empty: no band, the save asks (where
// the standard has no reference, judged on the WHO 2006 table and saying
// so), "否" stores nothing, "是" stores it with no band; 92.5 is rated as
// its cut points rate it.
TEST_F(PelmoraNumberWalk, AMeasurementNoChildCanHaveIsAskedAboutAndGetsNoBand) {
    testsupport::ScriptedResponder r;
    ASSERT_TRUE(start());
    clinic::testing::expectImplausibleMeasures(r, admin(), 167);
}

// 左眼视力 under each notation: "43", "4.3", "0.5", "92.5", "5.3" and "4.9+2"
// typed by keys and saved with 保存并打印, read by the notation's range.
// (Before, "43" and "92.5" were taken and printed without 近视, and "4.3"
// was taken in the decimal notation as not myopic.)
// A grade the entry window shows is the one the report prints, also when the
// grade count was lowered and the grade page left unfinished; a report of a
// height or a weight alone prints no W/H figure.
TEST_F(PelmoraNumberWalk, TheReportPrintsTheGradeShownAndNoFigureOfAMeasurementNotTaken) {
    testsupport::ScriptedResponder r;
    ASSERT_TRUE(start());
    clinic::testing::expectGradesAndFiguresAsShown(r, admin());
}

TEST_F(PelmoraNumberWalk, TheAcuityCellsTakeOnlyWhatTheNotationHolds) {
    testsupport::ScriptedResponder r;
    ASSERT_TRUE(start());
    clinic::testing::expectEntryAcuities(r, admin());
}

// An acuity keeps the notation it was taken in: typed by keys under one
// notation and saved, it is shown and printed with the finding it had after
// a switch (and a restart), the notation said beside it. (Before, a decimal
// 1.0 read as 近视 after the switch to the five-point notation, and a
// five-point 1.2 as normal after the switch to the decimal one.)
TEST_F(PelmoraNumberWalk, AnAcuityIsRatedInTheNotationItWasTakenIn) {
    testsupport::ScriptedResponder r;
    ASSERT_TRUE(start());
    clinic::testing::expectAcuitiesKeepTheirNotation(r, admin());
}

}  // namespace
