// Enter and Tab in vistrel's windows on the demo data, the program started
// from its start-up, the keys sent to each window as the keyboard sends
// them: Tab stops at the controls in the order each window draws them, and
// Enter in a text box presses no button (no window of vistrel names a
// default; the error window's is the shared windows' test).
#include "common/frmSelUser.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"
#include "vision/core/classcache.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/pagewindows.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/frmTJGrid.h"
#include "demotest.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

using VistrelKeys = VistrelDemoTest;

TEST_F(VistrelKeys, EveryWindowTabsInTheDrawnOrderAndEnterPressesNoButton) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    ASSERT_TRUE(walkIn);
    testsupport::expectTabAndEnterWhereShown(walkIn);
    // The child picker, and the registration form it offers.
    r.onDialog([&](QDialog* d) {
        testsupport::expectTabAndEnterWhereShown(d);
        auto* picker = dynamic_cast<common::frmSelUser*>(d);
        ASSERT_TRUE(picker);
        if (!picker->cmdAdd->isVisible())
            return;
        r.onDialog([](QDialog* form) { testsupport::expectTabAndEnterWhereShown(form); });
        picker->cmdAdd->click();
    });
    walkIn->cmdSearchNo->click();

    // The start window, a page window, the database dialog, the report window.
    const auto [start, health] = openStartAndScreenings(walkIn);
    ASSERT_TRUE(start && health);
    vision::frmDBSet database;
    vision::frmWEB_C report;
    for (QWidget* w : std::initializer_list<QWidget*>{start, health, &database, &report})
        testsupport::expectTabAndEnterWhereShown(w);

    // The class entry, a child of the class chosen.
    vision::frmTJGrid entry;
    ASSERT_NO_FATAL_FAILURE(openClassEntry(entry));
    testsupport::expectTabAndEnterWhereShown(&entry);
    EXPECT_EQ(r.dialogTitles, QStringList({"选择儿童--双击某个儿童也可选中", "儿童建档"}));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_TRUE(r.fileRequests.isEmpty());
}

}  // namespace
