// Every place of pelrico where staff type, found by walking its windows, the
// cells of their grids and the forms of its page windows, started as its
// main starts it on the demo database: "12,7" typed into each through the
// window, and the save or search asked for straight from it. A place that
// takes a number refuses it with the message that names it and stores
// nothing; a text place stores it as typed; a search box keeps it.
#include "clinic/catalogue/catalogue.h"
#include "clinic/testing/numberwalks.h"
#include "clinic/testing/pagewindowtest.h"
#include "common/frmSelUser.h"
#include "platform/ui/ui.h"
#include "registration/tests/pelricotest.h"
#include "testsupport/responder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using PelricoNumberWalk = PelricoTest;

TEST_F(PelricoNumberWalk, EveryPlaceRefusesASlipForANumberOrKeepsItAsTyped) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    clinic::frmWEB* home = pelricotest::start();
    ASSERT_TRUE(home);
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    const QString other = scalar("SELECT sNo FROM childsjtab WHERE sName <> '张子轩' ORDER BY id LIMIT 1");
    ASSERT_FALSE(boy.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    testsupport::StoredValues stored;
    stored.watch(admin(), "vanto");

    // The windows first: the page forms rename the catalogue's items.
    QList<testsupport::PlaceOutcome> outcomes;
    QElapsedTimer clock;
    clock.start();
    outcomes += clinic::testing::walkRegisteredWindows(
        r, stored, clinic::testing::windowDrives(r, boy, other),
        {{"frmSelUser (the child picker)", [] {
              common::frmSelUser picker;
              platform::ui::execDialog(picker);
          }}},
        // The camera opens from a child window, for its photo.
        {"frmCam"});
    const qint64 windows = clock.restart();

    exec("UPDATE checkBodySmallItemTab SET iLocked = 0");
    exec("UPDATE checkBodyBigItemTab SET iLocked = 0");
    clinic::loadHealthItems();
    outcomes += clinic::testing::walkPageWindow(home, r, stored);
    for (const auto& [button, key] : {std::pair{"tj_xm", "jk_sz"}, std::pair{"xx_yey", "yey"}}) {
        pelricotest::clickToolbar(button);
        clinic::frmWEB* w = clinic::state().webForms.value(clinic::state().openSlotOf(key));
        ASSERT_TRUE(w) << key;
        ASSERT_TRUE(pelricotest::waitForPage(w));
        // A kindergarten's node switches to its database: only the list's own.
        const bool kindergartens = QString(key) == "yey";
        outcomes += clinic::testing::walkPageWindow(
            w, r, stored, [kindergartens](const QString& k) { return kindergartens && k.contains("item2="); });
    }
    const qint64 pages = clock.restart();

    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT")) {
        std::cout << "windows " << windows << " ms, pages " << pages << " ms\n";
        for (const QString& line : clinic::testing::outcomeLines(outcomes))
            std::cout << line.toStdString() << "\n";
    }
    EXPECT_EQ(testsupport::unsound(outcomes), QStringList());
}

// The entry window's number cells with a nurse's slips and the number meant,
// each typed by keys and saved with 保存并打印: what is shown, said, stored,
// rated and printed. A slip is refused with its reason and neither stored nor
// printed (the save asked for straight from it stops); the number meant, in
// full-width forms or with a blank before it, is stored, rated and printed as
// 92.5. (The Parts read these cells with toDouble: "92,5" was a height of
// 925 cm in the top band.)
TEST_F(PelricoNumberWalk, TheEntryWindowsNumberCellsTakeTheNumberTypedOrRefuseItWhole) {
    testsupport::ScriptedResponder r;
    clinic::testing::loadDemoDatabase(admin());
    // pelrico numbers its child block from 147: the head circumference is 147.
    exec("UPDATE checkBodySmallItemTab SET id = 147 WHERE id = 167");
    ASSERT_TRUE(pelricotest::start());
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    ASSERT_FALSE(boy.isEmpty());
    const QStringList typed = {"92,5", "92，5", "９２．５", "1e2", "92.5cm", "-3", "92.5", " 92.5"};
    const QList<clinic::testing::EntryNumber> table =
        clinic::testing::entryNumbers(r, admin(), boy, {1, 2, 147, 6, 11, 14}, typed);
    ASSERT_EQ(table.size(), 6 * typed.size());
    for (const clinic::testing::EntryNumber& e : table) {
        SCOPED_TRACE(e.line().toStdString());
        const bool meant = QString(e.typed).remove(' ').replace("９２．５", "92.5") == "92.5";
        if (meant) {
            EXPECT_TRUE(e.shown.startsWith("92.5 "));
            EXPECT_TRUE(e.said.isEmpty());
            EXPECT_EQ(e.stored, "92.5");
            EXPECT_TRUE(e.printed.contains("92.5"));
        } else {
            EXPECT_EQ(e.shown, " ");
            ASSERT_EQ(e.said.size(), 1);
            EXPECT_TRUE(e.said[0].startsWith("“" + e.typed + "”")) << e.said[0].toStdString();
            EXPECT_EQ(e.stored, "");
            EXPECT_EQ(e.rating, "");
            EXPECT_EQ(e.printed, "(no report)");
        }
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const clinic::testing::EntryNumber& e : table)
            std::cout << e.line().toStdString() << "\n";
}

}  // namespace
