// nutrane's windows on the demo data, as a kindergarten's dietitian meets
// them on a fresh install: every text shows whole at the forms' 9-point
// font. With VANTO_SCREENSHOTS set to a folder, each window is also saved
// there as a picture to look at.
#include "common/frmErr.h"
#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/pagesweep.h"
#include "testsupport/responder.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using nutrition::frmSJ;
using testsupport::expectTextsWhole;
using testsupport::ScriptedResponder;

// The food library takes the screen's size: it is looked at as it opens on
// the smallest desktop the windows are laid out for, 1024 x 768 (the
// offscreen screen is smaller).
void expectLibraryWhole(QWidget* w, const QString& name) {
    w->resize(1024 - 40, 768 - 4);
    expectTextsWhole(w, name);
}

// Types a value into a grid cell and leaves it, as a user does.
void typeInto(platform::Grid* grid, int r, int c, const QString& text) {
    grid->setCurrentCell(r, c);
    testsupport::typeOnCell(*grid, text);
    grid->commitEditor();
}

class NutraneWindows : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        browsertest::prepareEngineEnvironment();
        ASSERT_NO_FATAL_FAILURE(NutraneTest::SetUp());
        // As the run command makes its database: the demo children, with
        // the shipped local file and food library.
        testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/demo.sql");
        // A kindergarten's child of the register, for the kindergarten box.
        exec("UPDATE childsjtab SET sCMB2='沐城市实验幼儿园东园' WHERE sName='张子轩'");
        // As the program's main registers its routines.
        nutrition::registerFoodLibrary();
        nutrition::registerDietSurvey();
        nutrition::registerGuidance();
    }

    // Picks a food into the current row of the meal grid through the food
    // cell's button, the picker looked at as it opens.
    void pickFood(frmSJ* w, ScriptedResponder& r, int row, const QString& search, int id, bool look) {
        w->SWGrid->setCurrentCell(row, 2);
        r.onDialog([=](QDialog* d) {
            auto* picker = qobject_cast<nutrition::frmSelOnlyFood*>(d);
            ASSERT_TRUE(picker);
            picker->txtSearchFood->setText(search);
            if (look)
                expectLibraryWhole(picker, "frmSelOnlyFood-pick");
            for (int i = 1; i < picker->gridFood->rows(); ++i)
                if (picker->gridFood->cellTag(i, 0) == QString::number(id)) {
                    picker->gridFood_Click(i);
                    picker->cmdOk_Click();
                    return;
                }
            ADD_FAILURE() << "food " << id << " not listed";
            picker->reject();
        });
        nutrition::foodPickButton(*w)->click();
    }

    // Shows a report in the pane as its button does, and waits for it.
    static void showReport(frmSJ* w, QPushButton* button) {
        bool loaded = false;
        auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        button->click();
        EXPECT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
        QObject::disconnect(c);
    }

    // The history of that button, looked at with its rows.
    static void lookAtHistory(frmSJ* w, ScriptedResponder& r, QPushButton* button, const QString& name) {
        int rows = 0;
        r.onDialog([&](QDialog* d) {
            auto* h = qobject_cast<nutrition::frmH*>(d);
            ASSERT_TRUE(h);
            rows = h->gridH->rows() - 1;
            expectTextsWhole(h, name);
        });
        button->click();
        EXPECT_EQ(rows, 1) << name.toStdString();
    }
};

TEST_F(NutraneWindows, EveryWindowShowsItsTextsWhole) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain());
    frmSJ* w = waitForMainWindow();
    ASSERT_TRUE(w);
    expectTextsWhole(w, "frmSJ-start");
    // The pages of the report pane and the report window keep each value of
    // their tables and each link whole.
    browsertest::PageSweep pages;
    pages.expectWhole(*w->WebEdit, "frmSJ-start");

    // The picker lists every registered child; the first boy is taken.
    r.onDialog([&](QDialog* d) {
        auto* picker = qobject_cast<common::frmSelUser*>(d);
        ASSERT_TRUE(picker);
        picker->cmdSearch_Click();
        ASSERT_GE(picker->gridChild->rows(), 6);
        expectTextsWhole(picker, "frmSelUser");
        for (int row = 1; row < picker->gridChild->rows(); ++row)
            if (picker->gridChild->cellText(row, 2) == "张子轩")
                picker->gridChild->setCurrentCell(row, 2);
        picker->cmdOK_Click();
    });
    w->cmdSearchNo_Click();
    ASSERT_EQ(w->txtName->text(), "张子轩");

    // A day's meals, the survey's report in the pane.
    pickFood(w, r, 1, "牛奶", 1035, true);
    typeInto(w->SWGrid, 1, 3, "250");
    w->SWGrid->setCellText(1, 1, "早餐");
    pickFood(w, r, 2, "jd", 1141, false);
    typeInto(w->SWGrid, 2, 3, "50");
    w->SWGrid->setCellText(2, 1, "午餐");
    showReport(w, w->cmdSPFX);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    ASSERT_TRUE(w->WebEdit->refreshSnapshot());
    EXPECT_TRUE(w->WebEdit->snapshot().bodyText.contains("儿童膳食营养分析报告"));
    expectTextsWhole(w, "frmSJ-diet");
    pages.expectWhole(*w->WebEdit, "frmSJ-diet");
    lookAtHistory(w, r, w->cmdH1, "frmH-diet");

    // The guidance: height, weight and an element typed, its report shown.
    w->tabStrip1->setCurrentIndex(1);
    w->txtHeight->setText("92.5");
    w->txtWeight->setText("13.6");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->txtHeight, &out);
    w->GridTJ->setCellText(2, 2, "7.5");
    w->GridTJ->setCellText(2, 3, "11.8");
    typeInto(w->GridTJ, 2, 4, "6");
    w->optSP[2]->setChecked(true);
    showReport(w, w->cmdSP);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    expectTextsWhole(w, "frmSJ-guidance");
    pages.expectWhole(*w->WebEdit, "frmSJ-guidance");
    lookAtHistory(w, r, w->cmdH, "frmH-guidance");

    // The food library: every category's name whole in its pane with every
    // group open, without scrolling sideways.
    w->cmdCYFood->click();
    auto* library = qobject_cast<nutrition::frmSelOnlyFood*>(nutrition::state().foodLibraryWindow.data());
    ASSERT_TRUE(library);
    library->treeSort->expandAll();
    expectLibraryWhole(library, "frmSelOnlyFood-library");
    EXPECT_EQ(library->treeSort->horizontalScrollBar()->maximum(), 0);
    QStringList longest;
    for (const char* name : {"嫩茎、叶、花菜类405", "热带、亚热带水果605", "茄果、瓜菜类403", "水生蔬菜类406", "野生蔬菜类408"})
        if (library->treeSort->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).size() == 1)
            longest << QString::fromUtf8(name);
    EXPECT_EQ(longest.size(), 5) << longest.join('|').toStdString();
    library->close();

    // The feeding guide's page fits the report window: nothing of it lies
    // past the browser's view, and its label stands on one line.
    QStringList outside;
    int labelLines = 0;
    r.onDialog([&](QDialog* d) {
        auto* page = qobject_cast<nutrition::frmWEB_C*>(d);
        ASSERT_TRUE(page);
        EXPECT_TRUE(browsertest::waitUntil([&] { return page->WebEdit->isIdle(); }));
        expectTextsWhole(page, "frmWEB_C");
        pages.expectWhole(*page->WebEdit, "frmWEB_C");
        outside = browsertest::outsideView(*page->WebEdit);
        labelLines = browsertest::runInPage(*page->WebEdit, R"JS(
            (function () {
                var cells = document.getElementsByTagName('td');
                for (var i = 0; i < cells.length; ++i)
                    if (cells[i].textContent.trim() == '0岁进餐标准') {
                        var range = document.createRange();
                        range.selectNodeContents(cells[i]);
                        return range.getClientRects().length;
                    }
                return 0;
            })())JS").toInt();
        // The page as it was drawn, once the engine has painted it.
        browsertest::waitUntil([] { return false; }, 300);
        testsupport::screenshot(page, "frmWEB_C-age0");
    });
    w->cmdSZ->click();
    EXPECT_EQ(r.dialogTitles.size(), 6) << r.dialogTitles.join('|').toStdString();
    EXPECT_EQ(outside, QStringList());
    EXPECT_EQ(labelLines, 1);

    common::frmErr error(nullptr, common::frmErr::Repair::NotOffered);
    expectTextsWhole(&error, "frmErr");
    common::frmWait wait;
    expectTextsWhole(&wait, "frmWait");
}

}  // namespace

namespace {

// The darkest grey of what a box draws inside its frame.
int darkestInside(QWidget* box) {
    const QImage picture = box->grab().toImage();
    int darkest = 255;
    for (int y = 3; y < picture.height() - 3; ++y)
        for (int x = 3; x < picture.width() - 3; ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

// The card number stays locked, and reads as dark text on its light blue,
// not as the pale grey of a disabled box.
TEST_F(NutraneWindows, TheLockedCardNumberReadsDark) {
    ScriptedResponder r;
    frmSJ* w = startWithChild(r, "张子轩");
    ASSERT_TRUE(w);
    ASSERT_FALSE(w->txtNo->text().isEmpty());
    EXPECT_FALSE(w->txtNo->isEnabled());
    EXPECT_TRUE(w->txtNo->isReadOnly());
    EXPECT_LT(darkestInside(w->txtNo), 80);
}

}  // namespace
