// pelrico's check-up save cut short by the server's death (kill -9) before
// each of its statements in turn: after a restart of the server and of
// pelrico, the check-up is the one stored before or the new one whole, with
// pelrico's head and chest rows and their ratings, and the history lists
// nothing half written.
#include "clinic/checkuplists/tests/savecrash.h"
#include "platform/settings/appfolder.h"
#include "registration/tests/pelricotest.h"

namespace {

using namespace savecrashtest;

class PelricoSaveCrash : public SaveCrash, public ::testing::WithParamInterface<Kind> {
protected:
    void TearDown() override {
        SaveCrash::TearDown();
        pelricotest::forget();
    }
    // pelrico's numbering of head and chest circumference and of their
    // ratings in the demo catalogue.
    void prepareDatabase() override {
        exec("UPDATE checkBodySmallItemTab SET id = CASE id WHEN 167 THEN 147 WHEN 168 THEN 148 WHEN 169 THEN 153 "
             "ELSE 154 END WHERE id IN (167, 168, 169, 170)");
        platform::ensureAppFolder();
    }
    // pelrico's start, until its first page has loaded.
    void runStart() override { ASSERT_TRUE(pelricotest::start()); }
    void closeProgram() override { clinic::destroyWindows(); }
    QList<Typed> measures() const override {
        return {{1, "70", "76"}, {2, "9", "10"}, {147, "44", "45"}, {148, "45", "46"}};
    }
    QStringList savedRows(const QString& day, bool second) const override {
        return {day + (second ? " 1=76" : " 1=70"), day + (second ? " 2=10" : " 2=9"),
                day + (second ? " 147=45" : " 147=44"), day + (second ? " 148=46" : " 148=45"),
                day + " 9999", day + " 153", day + " 154", day + " 3", day + " 4", day + " 5"};
    }
};

TEST_P(PelricoSaveCrash, AKillBeforeAnyStatementLeavesTheStoredCheckupOrTheNewOneWhole) {
    killBeforeEveryStatement(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Checkups, PelricoSaveCrash, ::testing::Values(Kind::New, Kind::Replaced, Kind::Moved),
                         kindName);

}  // namespace
