// Enter and Tab in pelmora's windows, the program started from Main on the
// demo database and each window opened as the program opens it, the keys
// sent to the window as the keyboard sends them: Tab stops at the controls
// in the order the window draws them and moves on from a multi-line box,
// Enter in a text box presses no button (no window of pelmora names a
// default; the error window's is the shared windows' test), and a row made
// by 新增行 takes the keys typed right after the click.
#include "clinic/app/tests/pelmoratest.h"
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/register/frmUserEdit.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/grid/grid.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"
#include "testsupport/windowkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::controlName;
using testsupport::ScriptedResponder;

class PelmoraKeys : public PelmoraTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PelmoraTest::SetUp());
        page = start();
        ASSERT_TRUE(page);
        boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
        ASSERT_FALSE(boy.isEmpty());
    }

    void inNodeWindow(ScriptedResponder& r, const QString& key, const std::function<void(QDialog*)>& inside) {
        clinic::testing::inNodeWindow(r, page, key, inside);
    }

    clinic::frmWEB* page = nullptr;
    QString boy;
};

TEST_F(PelmoraKeys, EveryWindowTabsInTheDrawnOrderAndEnterPressesNoButton) {
    ScriptedResponder r;
    // The main window and its page window.
    testsupport::expectTabAndEnterWhereShown(clinic::mainWindowIfAny());

    struct Node {
        const char* key;
        const char* window;
    } nodes[] = {
        {"item1=1&item2=1", "frmSJ"},   {"item1=1&item2=2", "frmTJH"}, {"item1=1&item2=3", "frmTJGZ"},
        {"item1=3&item2=1", "frmTJNL"}, {"item1=3&item2=2", "frmTJJZ"}, {"item1=3&item2=3", "frmTJJY"},
    };
    for (const Node& n : nodes) {
        SCOPED_TRACE(n.window);
        inNodeWindow(r, n.key, [&](QDialog* d) { testsupport::expectTabAndEnterWhereShown(d); });
    }

    // The windows the entry window opens: the child picker and the report.
    {
        SCOPED_TRACE("frmSelUser, frmWEB_C");
        clinic::frmSJ entry;
        entry.Form_Load();
        entry.show();
        r.onDialog([&](QDialog* d) {
            auto* picker = dynamic_cast<common::frmSelUser*>(d);
            ASSERT_TRUE(picker);
            testsupport::expectTabAndEnterWhereShown(picker);
            picker->txtNo->setText(boy);
            picker->cmdSearch->click();
            picker->gridChild->setCurrentCell(1, 1);
            picker->cmdOK->click();
        });
        entry.cmdSearchNo->click();
        ASSERT_EQ(entry.txtNo->text(), boy);
        r.onDialog([](QDialog* d) {
            ASSERT_TRUE(dynamic_cast<clinic::frmWEB_C*>(d));
            testsupport::expectTabAndEnterWhereShown(d);
        });
        entry.cmdPrint->click();
    }
    // The child's record, as the follow-up list's 查看 opens it, and the
    // value-list editors its list buttons open.
    {
        SCOPED_TRACE("frmUserEdit, frmData, frmSchool");
        clinic::frmUserEdit edit;
        edit.Form_Load();
        edit.txtNo->setText(boy);
        edit.show();
        testsupport::expectTabAndEnterWhereShown(&edit);
        for (int list : {1, 2}) {
            r.onDialog([](QDialog* d) { testsupport::expectTabAndEnterWhereShown(d); });
            edit.cmdSelect(list)->click();
        }
    }
    EXPECT_EQ(r.dialogTitles, QStringList({"散居儿童体检", "体检历史", "体检跟踪服务", "体检年龄设置", "设置各月龄接种规则",
                                           "儿童各年龄段发育情况、保健与营养常用指导",
                                           "选择儿童--双击某个儿童也可选中", "窗体", "常用数据设置", "幼儿园管理"}));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_TRUE(r.fileRequests.isEmpty());
}

// The entry window, as the tree opens it: the buttons above, then the child
// block down its rows, then the three grids from the left. The boxes the
// register fills (the card number, name, sex and birthday) take no keys.
TEST_F(PelmoraKeys, TheEntryWindowsTabOrder) {
    ScriptedResponder r;
    inNodeWindow(r, "item1=1&item2=1", [&](QDialog* d) {
        auto* e = dynamic_cast<clinic::frmSJ*>(d);
        ASSERT_TRUE(e);
        testsupport::expectTabStops(e,
                                    {
                                        {e->TabStrip1, "新增体检-健康数据 / 免疫接种管理 (tabs)"},
                                        {e->cmdSaveAll, "保  存"},
                                        {e->cmdPrint, "保存并打印"},
                                        {e->cmdSKNo, "刷卡"},
                                        {e->cmdSearchNo, "检索"},
                                        {e->dtCheckDate, "体检日期"},
                                        {e->txtAge, "体检年龄"},
                                        {e->combJKJY, "整体健康建议"},
                                        {e->gridWG->table(), "五官 grid"},
                                        {e->gridSZFY->table(), "生长发育 grid"},
                                        {e->gridCRB->table(), "传染病-多发病 grid"},
                                    },
                                    "散居儿童体检 (新增散居体检): where Tab stops, from the window's first control");
        // The immunisation tab, clicked: its grid in the place of the frames.
        QTest::mouseClick(e->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          e->TabStrip1->mapTo(e, e->TabStrip1->tabRect(1).center()));
        ASSERT_EQ(e->TabStrip1->currentIndex(), 1);
        EXPECT_EQ(testsupport::tabStops(e),
                  QList<QWidget*>({e->TabStrip1, e->cmdSaveAll, e->cmdPrint, e->gridYFJZ->table()}));
    });
}

// 新增行 clicked where it is drawn, then a value typed at once: the keys go
// into the new row's first cell, the one drawn selected, and not to the
// button (or, in 常用数据设置, to the list of lists).
TEST_F(PelmoraKeys, KeysTypedAfterANewRowGoIntoIt) {
    ScriptedResponder r;
    testsupport::SeenTable seen("新增行 clicked, then typed at once, then Enter",
                                {"window", "typed", "row made", "cell current", "focus", "cell holds"});
    const auto addAndType = [&](QDialog* d, QPushButton* add, platform::Grid* grid, const QString& typed) {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        const int rows = grid->rows();
        testsupport::clickOn(add);
        ASSERT_EQ(grid->rows(), rows + 1);
        const int row = grid->currentRow();
        QWidget* focus = QApplication::focusWidget();
        for (const QChar ch : typed)
            QTest::keyClick(d->windowHandle(), ch.toLatin1());
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        seen.add({d->windowTitle(), typed, QString::number(row), QStringLiteral("%1,%2").arg(row).arg(grid->currentCol()),
                  controlName(focus), grid->cellText(row, 1)});
        EXPECT_EQ(grid->currentCol(), 1);
        EXPECT_EQ(grid->cellText(row, 1), typed);
        EXPECT_TRUE(grid->hasFocusWithin());
    };
    for (const char* key : {"item1=3&item2=1", "item1=3&item2=2"})
        inNodeWindow(r, key, [&](QDialog* d) {
            auto* editor = dynamic_cast<clinic::RowListEditor*>(d);
            ASSERT_TRUE(editor);
            // The second row active: the new row goes before it.
            editor->gridTJNL->setCurrentCell(2, 2);
            addAndType(d, editor->cmdAdd, editor->gridTJNL, "27");
            EXPECT_EQ(editor->gridTJNL->currentRow(), 2);
        });
    clinic::frmUserEdit edit;
    edit.Form_Load();
    edit.txtNo->setText(boy);
    edit.show();
    r.onDialog([&](QDialog* d) {
        auto* lists = dynamic_cast<clinic::frmData*>(d);
        ASSERT_TRUE(lists);
        addAndType(d, lists->cmdAdd, lists->gridData, "xinzhi");
    });
    edit.cmdSelect(1)->click();
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// In the guidance texts, Tab after a text goes on to the next box and what
// is typed after it lands there: the save stores no tab character.
TEST_F(PelmoraKeys, TabInAGuidanceTextMovesOnAndStoresNoTab) {
    ScriptedResponder r;
    const QString band = scalar("SELECT sName FROM jk_month ORDER BY iMonth LIMIT 1 OFFSET 4");
    ASSERT_FALSE(band.isEmpty());
    QStringList boxes;
    inNodeWindow(r, "item1=3&item2=3", [&](QDialog* d) {
        auto* g = dynamic_cast<clinic::frmTJJY*>(d);
        ASSERT_TRUE(g);
        testsupport::clickCellInWindow(*g->gridTJNL, 5, 1);
        ASSERT_EQ(g->gridTJNL->currentRow(), 5);
        ASSERT_EQ(g->gridTJNL->cellText(5, 1), band);
        testsupport::typeInto(g->txtInfo[0], QStringLiteral("会跑会跳"));
        QTest::keyClick(d->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), g->txtInfo[1]);
        for (const char ch : std::string("ab"))
            QTest::keyClick(d->windowHandle(), ch);
        for (QPlainTextEdit* box : g->txtInfo)
            boxes << box->toPlainText();
        testsupport::clickOn(g->cmdOK);
    });
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    const QString stored1 = scalar("SELECT sCXDZJYX FROM jk_month WHERE sName = ?", {band});
    const QString stored2 = scalar("SELECT sXWNLJXW FROM jk_month WHERE sName = ?", {band});
    testsupport::SeenTable seen("儿童各年龄段…指导, band " + band + ": 会跑会跳 typed, Tab, ab, then 保存",
                                {"box", "shows", "stored"});
    seen.add({"粗细动作及语言", boxes.value(0), stored1});
    seen.add({"行为能力及行为", boxes.value(1), stored2});
    EXPECT_TRUE(stored1.endsWith("会跑会跳")) << stored1.toStdString();
    EXPECT_FALSE(stored1.contains('\t'));
    EXPECT_TRUE(stored2.endsWith("ab")) << stored2.toStdString();
}

}  // namespace
