// vistrel's windows on the demo data, as a kindergarten's school doctor
// meets them on a fresh install: every text shows whole at the forms'
// 9-point font. With VANTO_SCREENSHOTS set to a folder, each window is also
// saved there as a picture to look at.
#include "common/frmCam.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/pagesweep.h"
#include "testsupport/responder.h"
#include "vision/app/program.h"
#include "vision/core/classcache.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/modMain.h"
#include "vision/core/pagewindows.h"
#include "vision/reports/summaries.h"
#include "vision/roster/roster.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/screening/modHealth.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/slmodel.h"
#include "vision/testing/visiontest.h"
#include "demotest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::expectTextsWhole;
using testsupport::ScriptedResponder;

// Types a value into a grid cell and leaves it, as a user does.
void typeInto(platform::Grid* grid, int r, int c, const QString& text) {
    grid->setCurrentCell(r, c);
    testsupport::typeOnCell(*grid, text);
    grid->commitEditor();
}

// The eight values of one screening, full-width as an input method gives
// them where a school doctor types them so.
const char* const kValues[6] = {"4.8", "５．０", "－１．２５Ｄ", "+0.50d", "-0.75", "－０．５０"};

class VistrelWindows : public VistrelDemoTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VistrelDemoTest::SetUp());
        // The demo kindergarten renamed as a kindergarten with a long name
        // calls itself (its branch in the classes' tree is wider than the
        // tree's pane).
        localExec("UPDATE appParamTab SET sParamValue='沐城市实验幼儿园东园分园（滨江路）' WHERE sParam='schoolName'");
    }

    // A page window opened as the start window's menu opens it, its first
    // page loaded and its tree unfolded.
    vision::frmWEB* pageWindow(const QString& key, const QString& caption) {
        vision::newFrmWeb(key, caption, true, "");
        const int slot = st().openSlotOf(key);
        vision::frmWEB* w = slot ? st().webForms.value(slot).data() : nullptr;
        EXPECT_TRUE(w) << key.toStdString();
        if (!w)
            return nullptr;
        EXPECT_TRUE(browsertest::waitLoaded(*w->WebEdit));
        w->webTree->expandAll();
        return w;
    }

    // The class entry of the session for class X01, its first child chosen
    // and a screening's values typed.
    std::unique_ptr<vision::frmTJGrid> classEntry() {
        auto entry = std::make_unique<vision::frmTJGrid>();
        entry->checkBodyIndex = vision::findSessionIndex(1);
        entry->iClassIndex =
            vision::findClassIndex(localScalar("SELECT id FROM classTab WHERE sClassID='X01'").toInt());
        entry->setClassStudent(entry->iClassIndex);
        entry->show();
        if (entry->lstStudent->count() == 0) {
            ADD_FAILURE() << "no children in the class";
            return nullptr;
        }
        entry->lstStudent->setCurrentRow(0);
        entry->lstStudent_Click();
        for (int row = 1; row <= 6; ++row)
            typeInto(entry->FGrid, row, 2, QString::fromUtf8(kValues[row - 1]));
        return entry;
    }
};

TEST_F(VistrelWindows, EveryWindowShowsItsTextsWhole) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    ASSERT_TRUE(walkIn);

    // A walk-in screening of a demo child typed and stored: the history lists it.
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    walkIn->txtNo->setText(boy);
    walkIn->txtNo_LostFocus();
    ASSERT_EQ(walkIn->txtName->text(), "张子轩");
    walkIn->cmbSchool->setEditText("沐城市实验幼儿园东园");
    walkIn->cmbClass->setEditText("小班1班");
    for (int row = 1; row <= 6; ++row)
        typeInto(walkIn->FGrid, row, 2, QString::fromUtf8(kValues[row - 1]));
    walkIn->cmdSave_Click();
    ASSERT_EQ(r.texts(), QStringList{"保存成功！"});
    ASSERT_EQ(walkIn->gridH->rows(), 2);
    expectTextsWhole(walkIn, "frmSJ");

    // The picker and the registration form it opens.
    common::frmSelUser picker;
    picker.sComeFrom = "frmSJ";
    picker.cmdSearch_Click();
    expectTextsWhole(&picker, "frmSelUser");
    common::frmUser registration(common::ChildFormVariant::forPicker());
    expectTextsWhole(&registration, "frmUser");
    common::frmCam camera;
    expectTextsWhole(&camera, "frmCam");
    common::frmErr error;
    expectTextsWhole(&error, "frmErr");
    common::frmWait wait;
    expectTextsWhole(&wait, "frmWait");

    // The kindergarten screenings: the start window, its database dialog and
    // the page windows with their trees.
    walkIn->cmdMainMenu_Click();
    vision::frmMain* start = vision::startWindowIfAny();
    ASSERT_TRUE(start);
    EXPECT_TRUE(browsertest::waitLoaded(*start->WebEdit));
    expectTextsWhole(start, "frmMain");
    vision::frmDBSet database;
    expectTextsWhole(&database, "frmDBSet");
    const char* const windows[][2] = {
        {"school", "幼儿园资料"}, {"class", "班级管理"}, {"student", "儿童管理"}, {"health", "视力筛查"}};
    QStringList wideNodes;
    for (const auto& [key, caption] : windows)
        if (vision::frmWEB* w = pageWindow(key, QString::fromUtf8(caption))) {
            expectTextsWhole(w, QStringLiteral("frmWEB-") + key);
            // The names whose text alone reaches past the pane show whole
            // once the tree has scrolled sideways to their ends.
            for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
                if (w->webTree->visualItemRect(*it).left() + w->webTree->fontMetrics().horizontalAdvance((*it)->text(0)) >
                    w->webTree->viewport()->width())
                    wideNodes << (*it)->text(0);
            QScrollBar* sideways = w->webTree->horizontalScrollBar();
            sideways->setValue(sideways->maximum());
            testsupport::screenshot(w, QStringLiteral("frmWEB-") + key + "-scrolled");
        }
    // The kindergarten's branch of the classes' tree and the class that has
    // left in the children's.
    EXPECT_TRUE(wideNodes.contains("沐城市实验幼儿园东园分园（滨江路）的所有班级")) << wideNodes.join('|').toStdString();
    EXPECT_TRUE(wideNodes.filter(QRegularExpression("^\\d{4} ~ \\d{4}一班:已离园\\(双击\\)$")).size() == 1)
        << wideNodes.join('|').toStdString();

    // The class entry of the session: a child chosen and values typed.
    std::unique_ptr<vision::frmTJGrid> entry = classEntry();
    ASSERT_TRUE(entry);
    expectTextsWhole(entry.get(), "frmTJGrid");
    // The next child chosen: the first one's values are saved on the way,
    // and the window says so, naming the child.
    const QString first = entry->lstStudent->item(0)->text().remove("(未测)");
    entry->lstStudent->setCurrentRow(1);
    entry->lstStudent_Click();
    EXPECT_EQ(entry->saveInfo->text(), "自动保存" + first + "体检数据成功！");
    expectTextsWhole(entry.get(), "frmTJGrid-saved");
    entry->cmdSave_Click();
    EXPECT_TRUE(entry->saveInfo->text().endsWith("数据，无需保存！")) << entry->saveInfo->text().toStdString();
    expectTextsWhole(entry.get(), "frmTJGrid-unchanged");
    entry.reset();

    vision::frmWEB_C report;
    expectTextsWhole(&report, "frmWEB_C");
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
}

// The pages of vistrel's page windows, at the size the windows open, through
// the real browser engine: no value of a table (a name, a date, a head's
// word) and no link is broken across lines.
class VistrelPages : public VistrelWindows {
protected:
    // A page window as it opens on a desktop without a window manager: at
    // its own size, not maximised.
    vision::frmWEB* openedWindow(const QString& key, const QString& caption) {
        vision::frmWEB* w = pageWindow(key, caption);
        if (w) {
            w->showNormal();
            QApplication::processEvents();
        }
        return w;
    }
    void expectWhole(platform::Browser* b, const QString& where) { pages.expectWhole(*b, where); }
    // Every node of the window's tree but those that import, export or open
    // the class entry.
    void sweepTree(vision::frmWEB* w) {
        pages.sweepTree(w->webTree, *w->WebEdit, [w] { w->webTree_DblClick(); },
                        [](const QString& key) { return key.contains("item3=") && !key.contains("item3=add"); });
    }
    browsertest::PageSweep pages;
};

TEST_F(VistrelPages, TheClassWindowAndAClassesChildListShowTheirValuesWhole) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();
    vision::frmSJIfAny()->cmdMainMenu_Click();
    vision::frmWEB* classes = openedWindow("class", "班级管理");
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->size(), QSize(691, 561));
    expectWhole(classes->WebEdit, "班级管理");
    const QString list = classes->WebEdit->snapshot().bodyText;
    for (const char* text : {"刚进园时是", "2022 ~ 2025一班:已离园", "修改", "删除"})
        EXPECT_TRUE(list.contains(QString::fromUtf8(text))) << text;

    vision::frmWEB* children = openedWindow("student", "儿童管理");
    ASSERT_TRUE(children);
    QTreeWidgetItem* toddlers = nullptr;
    for (QTreeWidgetItemIterator it(children->webTree); *it && !toddlers; ++it)
        if ((*it)->text(0).startsWith("托一班"))
            toddlers = *it;
    ASSERT_TRUE(toddlers);
    children->webTree->setCurrentItem(toddlers);
    children->webTree_DblClick();
    expectWhole(children->WebEdit, "儿童管理");
    for (const char* name : {"王子涵", "李思彤"})
        EXPECT_TRUE(children->WebEdit->snapshot().bodyText.contains(QString::fromUtf8(name))) << name;
    testsupport::screenshot(classes, "frmWEB-class-page");
    testsupport::screenshot(children, "frmWEB-student-page");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

TEST_F(VistrelPages, EveryPageWindowShowsItsValuesWhole) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    ASSERT_TRUE(walkIn);

    // The report window with the notation page, from the walk-in window.
    r.onDialog([&](QDialog* d) {
        auto* report = qobject_cast<vision::frmWEB_C*>(d);
        ASSERT_TRUE(report);
        expectWhole(report->WebEdit, "frmWEB_C");
    });
    walkIn->cmdSetup_Click();

    // The start window's menu, then each page window with every page its
    // tree leads to.
    walkIn->cmdMainMenu_Click();
    vision::frmMain* start = vision::startWindowIfAny();
    ASSERT_TRUE(start);
    expectWhole(start->WebEdit, "frmMain");
    const char* const windows[][2] = {
        {"school", "幼儿园资料"}, {"class", "班级管理"}, {"student", "儿童管理"}, {"health", "视力筛查"}};
    for (const auto& [key, caption] : windows) {
        vision::frmWEB* w = openedWindow(key, QString::fromUtf8(caption));
        ASSERT_TRUE(w) << key;
        expectWhole(w->WebEdit, w->windowTitle());
        pages.editFirstRecord(*w->WebEdit);
        sweepTree(w);
    }

    // The class entry of the session, values stored; its class summary in
    // the report window, and the session's summaries in its page window.
    std::unique_ptr<vision::frmTJGrid> entry = classEntry();
    ASSERT_TRUE(entry);
    entry->cmdSave_Click();
    r.onDialog([&](QDialog* d) {
        auto* report = qobject_cast<vision::frmWEB_C*>(d);
        ASSERT_TRUE(report);
        expectWhole(report->WebEdit, "frmWEB_C");
    });
    entry->cmdPrint_c1_Click();
    entry.reset();
    vision::frmWEB* health = openedWindow("health", "视力筛查");
    ASSERT_TRUE(health);
    health->tj_statTag = QString::number(vision::findSessionIndex(1));
    for (int summary : {61, 60}) {
        health->tj_tree_action(summary);
        expectWhole(health->WebEdit, "视力筛查 " + QString::number(summary));
    }

    // Every kind of page was looked at: lists, edit forms, the summaries.
    for (const char* title : {"所有班级", "的所有儿童", "修改", "新加", "视力筛查汇总", "屈光"})
        EXPECT_FALSE(pages.checked.filter(QString::fromUtf8(title)).isEmpty()) << title;
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

}  // namespace
