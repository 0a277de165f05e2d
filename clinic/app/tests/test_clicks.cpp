// The check-up entry window's two buttons in pelmora started from Main on
// the demo database, clicked as a nurse's mouse clicks them: a press and a
// release sent through the window system to the top-level window at a point
// of the button, which reaches whatever widget is drawn there. The middle of
// a button and its lower quarter both save, whether the window was opened
// for a new check-up from the tree or for a stored one from the history.
#include "clinic/app/tests/pelmoratest.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "common/frmSelUser.h"
#include "platform/grid/grid.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

enum { rowHeight = 1, colValue = 2 };
const QString kHeightItem = QStringLiteral("1");

// Where on a button a click is sent: its middle, and the middle of its
// lower quarter (three quarters down), at the middle of its width.
struct Spot {
    const char* name;
    int quarters;  // down from the top, of four
};
const Spot kSpots[] = {{"the middle", 2}, {"the lower quarter", 3}};

QPoint spotOn(const QPushButton* b, const Spot& s) { return {b->width() / 2, b->height() * s.quarters / 4}; }

// The left button pressed and released at a point of b through its
// top-level window: the window system finds b there, and b shows pressed
// while the button is held.
void clickThroughWindow(QPushButton* b, const Spot& s) {
    QWidget* top = b->window();
    QWindow* window = top->windowHandle();
    ASSERT_TRUE(window);
    const QPoint at = b->mapTo(top, spotOn(b, s));
    const QWidget* hit = QApplication::widgetAt(top->mapToGlobal(at));
    EXPECT_TRUE(hit == b) << s.name << ": the window system finds "
                          << (hit ? hit->metaObject()->className() : "nothing") << " there";
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(b->isDown()) << s.name;
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
}

class PelmoraClicks : public PelmoraTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PelmoraTest::SetUp());
        boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
        ASSERT_FALSE(boy.isEmpty());
    }

    // Opens the window of a node of the check-ups' tree, as a double-click
    // on it does.
    static void openNode(clinic::frmWEB* w, const QString& key) {
        QTreeWidgetItem* node = clinic::testing::treeNode(w->webTree, key);
        ASSERT_TRUE(node) << key.toStdString();
        w->webTree->setCurrentItem(node);
        w->webTree_DblClick();
    }

    // The height typed into its cell by keys and the cell left.
    static void typeHeight(clinic::frmSJ* e, const QString& value) {
        e->gridSZFY->setCurrentCell(rowHeight, colValue);
        testsupport::typeOnCell(*e->gridSZFY, value);
        e->gridSZFY->commitEditor();
        ASSERT_EQ(e->gridSZFY->cellText(rowHeight, colValue), value);
    }

    QString storedHeight() {
        return scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = ?", {boy, kHeightItem});
    }

    // The entry window's save button clicked at a spot: "spot: what the
    // program said, the height stored".
    QString saveAt(ScriptedResponder& r, clinic::frmSJ* e, const Spot& s) {
        r.messages.clear();
        clickThroughWindow(e->cmdSaveAll, s);
        return QString::fromUtf8(s.name) + ": " + r.texts().join('|') + " " + storedHeight();
    }
    // Its print button clicked at a spot, saying nothing: "spot: the window
    // that opened, the height stored as it opened" goes into reports.
    void printAt(ScriptedResponder& r, clinic::frmSJ* e, const Spot& s, QStringList& reports) {
        r.messages.clear();
        r.onDialog([this, &reports, &s](QDialog* report) {
            reports << QString::fromUtf8(s.name) + ": " + report->metaObject()->className() + " " + storedHeight();
        });
        clickThroughWindow(e->cmdPrint, s);
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    }

    QString boy;
};

TEST_F(PelmoraClicks, TheSaveButtonsOfANewCheckupTakeAClickAtTheirMiddleAndLowerQuarter) {
    ScriptedResponder r;
    clinic::frmWEB* checkups = start();
    ASSERT_TRUE(checkups);
    QStringList saved, reports;
    r.onDialog([&](QDialog* d) {
        auto* e = dynamic_cast<clinic::frmSJ*>(d);
        ASSERT_TRUE(e);
        ASSERT_TRUE(e->isMaximized());
        // The child is picked through the picker that "…" opens.
        r.onDialog([&](QDialog* p) {
            auto* picker = dynamic_cast<common::frmSelUser*>(p);
            ASSERT_TRUE(picker);
            picker->txtNo->setText(boy);
            testsupport::clickInWindow(picker->cmdSearch);
            ASSERT_GE(picker->gridChild->rows(), 2);
            testsupport::clickCellInWindow(*picker->gridChild, 1, 1);
            testsupport::clickInWindow(picker->cmdOK);
        });
        testsupport::clickInWindow(e->cmdSearchNo);
        ASSERT_EQ(e->txtNo->text(), boy);
        // Nothing is deleted behind the window between the clicks (its save
        // would ask before replacing that): each click stores a height of
        // its own.
        exec("DELETE FROM checkbodysjtab");
        const char* heights[] = {"92.5", "93.5", "94.5", "95.5"};
        int next = 0;
        for (const Spot& s : kSpots) {
            SCOPED_TRACE(s.name);
            typeHeight(e, heights[next++]);
            saved << saveAt(r, e, s);
        }
        for (const Spot& s : kSpots) {
            SCOPED_TRACE(s.name);
            typeHeight(e, heights[next++]);
            printAt(r, e, s, reports);
        }
    });
    openNode(checkups, "item1=1&item2=1");
    EXPECT_EQ(saved, QStringList({"the middle: 保存成功！ 92.5", "the lower quarter: 保存成功！ 93.5"}));
    EXPECT_EQ(reports, QStringList({"the middle: clinic::frmWEB_C 94.5", "the lower quarter: clinic::frmWEB_C 95.5"}));
    EXPECT_EQ(r.dialogTitles.size(), 4);  // the entry window, the picker and two reports
}

TEST_F(PelmoraClicks, TheSaveButtonsOfACheckupOpenedFromTheHistoryTakeAClickAtTheirMiddleAndLowerQuarter) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) "
         "VALUES ('2024-03-20', ?, ?, '90', 1)",
         {boy, kHeightItem});
    ScriptedResponder r;
    clinic::frmWEB* checkups = start();
    ASSERT_TRUE(checkups);
    QStringList saved, reports;
    r.onDialog([&](QDialog* d) {
        auto* history = dynamic_cast<clinic::frmTJH*>(d);
        ASSERT_TRUE(history);
        testsupport::clickInWindow(history->cmdSearch);
        ASSERT_EQ(history->gridChild->rows(), 2);
        testsupport::clickCellInWindow(*history->gridChild, 1, 1);
        r.onDialog([&](QDialog* sj) {
            auto* e = dynamic_cast<clinic::frmSJ*>(sj);
            ASSERT_TRUE(e);
            ASSERT_EQ(e->sOldNo, boy);
            ASSERT_EQ(e->gridSZFY->cellText(rowHeight, colValue), "90");
            const QStringList heights{"92.5", "93"};
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(kSpots[i].name);
                typeHeight(e, heights[i]);
                saved << saveAt(r, e, kSpots[i]);
            }
            const QStringList printed{"94", "95.5"};
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(kSpots[i].name);
                typeHeight(e, printed[i]);
                printAt(r, e, kSpots[i], reports);
            }
        });
        testsupport::clickInWindow(history->cmdOK);
    });
    openNode(checkups, "item1=1&item2=2");
    EXPECT_EQ(saved, QStringList({"the middle: 保存成功！ 92.5", "the lower quarter: 保存成功！ 93"}));
    EXPECT_EQ(reports, QStringList({"the middle: clinic::frmWEB_C 94", "the lower quarter: clinic::frmWEB_C 95.5"}));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT dCheckTime) FROM checkbodysjtab"), 1);
    EXPECT_EQ(r.dialogTitles.size(), 4);  // the history, the entry window and two reports
}

}  // namespace
