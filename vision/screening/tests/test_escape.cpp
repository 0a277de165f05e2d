// Escape in vistrel's windows on the demo data, sent to each window as the
// keyboard sends it: none has a cancel button, so none closes on it (the
// class entry no longer saves and closes), and each keeps what was typed.
// An Escape that a cell editor takes drops only that entry. (The error
// window, which closes on it, and the picker and registration form are the
// shared windows of common/tests.)
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"
#include "vision/app/program.h"
#include "vision/core/classcache.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/modMain.h"
#include "vision/core/pagewindows.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/testing/visiontest.h"
#include "demotest.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;
using testsupport::typeInto;

using VistrelEscape = VistrelDemoTest;

// Types into cell (r, c) by keys; with enter, Enter makes it the cell's.
void typeCell(platform::Grid* g, int r, int c, const QString& text, bool enter) {
    g->setCurrentCell(r, c);
    typeInto(g->table(), text);
    if (enter) {
        QTest::keyClick(g->window()->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(g->cellText(r, c), text);
    } else {
        EXPECT_NE(g->editor(), nullptr);
    }
}

TEST_F(VistrelEscape, NoWindowClosesOnEscapeAndEveryOneKeepsWhatWasTyped) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();

    // The walk-in screening: a child's card number, an acuity typed, another
    // still in its editor.
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    ASSERT_TRUE(walkIn);
    {
        SCOPED_TRACE("frmSJ");
        typeInto(walkIn->txtTel, "13800000000");
        typeCell(walkIn->FGrid, 1, 2, "4.8", true);
        typeCell(walkIn->FGrid, 2, 2, "5.0", false);
        testsupport::pressEscape(walkIn);
        EXPECT_EQ(walkIn->FGrid->editor(), nullptr);
        EXPECT_EQ(walkIn->FGrid->cellText(2, 2), "");
        testsupport::pressEscape(walkIn);
        EXPECT_TRUE(walkIn->isVisible());
        EXPECT_EQ(walkIn->txtTel->text(), "13800000000");
        EXPECT_EQ(walkIn->FGrid->cellText(1, 2), "4.8");
    }

    // The start window, a page window, the database dialog, the report window.
    const auto [start, health] = openStartAndScreenings(walkIn);
    ASSERT_TRUE(start && health);
    vision::frmDBSet database;
    vision::frmWEB_C report;
    for (QWidget* w : std::initializer_list<QWidget*>{start, health, &database, &report}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        testsupport::pressEscape(w);
        EXPECT_TRUE(w->isVisible());
    }

    // The class entry: Escape once dropped what it typed into the value cells
    // by saving it and closing; now it stays with the values where they are.
    {
        SCOPED_TRACE("frmTJGrid");
        vision::frmTJGrid entry;
        ASSERT_NO_FATAL_FAILURE(openClassEntry(entry));
        typeCell(entry.FGrid, 1, 2, "4.8", true);
        typeCell(entry.FGrid, 2, 2, "5.0", false);
        testsupport::pressEscape(&entry);
        EXPECT_EQ(entry.FGrid->editor(), nullptr);
        EXPECT_EQ(entry.FGrid->cellText(2, 2), "");
        testsupport::pressEscape(&entry);
        EXPECT_TRUE(entry.isVisible());
        EXPECT_EQ(entry.FGrid->cellText(1, 2), "4.8");
        // Nothing saved by the key: the session has no results yet.
        EXPECT_EQ(localScalar("SELECT COUNT(*) FROM checkBodyAllTab WHERE iMainID = 1"), "0");
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
