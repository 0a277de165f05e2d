#include "common/frmErr.h"
#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/modMain.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/datekeys.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QApplication>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace nutrition;
using testsupport::negative;
using testsupport::notANumber;
using testsupport::releaseTestMouse;
using testsupport::ScriptedResponder;

namespace {

// Picks the food of that id in the food library window when it opens.
std::function<void(QDialog*)> pickInLibrary(const QString& search, int id, QStringList* seen = nullptr) {
    return [=](QDialog* d) {
        auto* picker = qobject_cast<frmSelOnlyFood*>(d);
        ASSERT_TRUE(picker);
        if (seen)
            *seen << picker->comeFrom + (picker->bShowCY ? "/cy" : "/pick");
        picker->txtSearchFood->setText(search);
        for (int r = 1; r < picker->gridFood->rows(); ++r)
            if (picker->gridFood->cellTag(r, 0) == QString::number(id)) {
                picker->gridFood_Click(r);
                picker->cmdOk_Click();
                return;
            }
        ADD_FAILURE() << "food " << id << " not listed";
        picker->reject();
    };
}

// Types text into a grid cell's editor as a user does.
void typeInto(platform::Grid* grid, int r, int c, const QString& text) {
    ASSERT_TRUE(grid->editCell(r, c));
    auto* e = qobject_cast<QLineEdit*>(grid->editor());
    ASSERT_TRUE(e);
    e->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(e, &press);
    }
    grid->commitEditor();
}

class DietSurveyTest : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        connect();
        upgradeCheckTab();
        upgradeTables2();
        registerDietSurvey();
        // As the start-up makes the window.
        w = new frmSJ;
        st().mainWindow = w;
        for (const auto& attach : st().mainWindowAttachments)
            attach(*w);
        w->Form_Load();
        w->show();
        w->txtName->setText("李小红");
        w->dtCheckDate->setDate(QDate(2010, 6, 15));
        w->dtBirthday->setDate(QDate(2006, 6, 1));
        w->cmbSex->setCurrentText("女");
    }
    void fill(int r, const QString& meal, const QString& food, const QString& id, const QString& grams) {
        w->SWGrid->setCellText(r, 1, meal);
        w->SWGrid->setCellText(r, 2, food);
        w->SWGrid->setCellTag(r, 2, id);
        w->SWGrid->setCellText(r, 3, grams);
    }
    // The grams the newest diet report lists for the milk; "-": none.
    QString lastReportMilkGrams() {
        static const QRegularExpression listedMilk("牛奶\\(全脂\\)&nbsp;([0-9]+)g；");
        const QRegularExpressionMatch m =
            listedMilk.match(localScalar("SELECT sWeb FROM checkTab ORDER BY id DESC LIMIT 1"));
        return m.hasMatch() ? m.captured(1) : QString("-");
    }
    // The food library shown for editing, searched for milk; the row of the
    // milk, its protein 33 in the table and in the grid; -1 when not listed.
    static constexpr int proteinCol = 11;
    int showLibraryAtMilk(frmSelOnlyFood& library) {
        library.bShowCY = true;
        library.show();
        library.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&library));
        library.txtSearchFood->setText("牛奶");
        EXPECT_EQ(library.gridFood->cellText(0, proteinCol), "蛋白质");
        for (int r = 1; r < library.gridFood->rows(); ++r)
            if (library.gridFood->cellTag(r, 0) == "1035")
                return r;
        return -1;
    }
    void resetMilkProtein(frmSelOnlyFood& library, int milk) {
        exec("UPDATE foodtab_new SET fProtein=33 WHERE id=1035");
        library.gridFood->setCellText(milk, proteinCol, "33");
    }
    QString rowText(int r) {
        return QStringList{w->SWGrid->cellText(r, 1), w->SWGrid->cellText(r, 2), w->SWGrid->cellTag(r, 2),
                           w->SWGrid->cellText(r, 3)}
            .join("|");
    }
    frmSJ* w = nullptr;
};

TEST_F(DietSurveyTest, InsertedAndDeletedRowsKeepTheOthers) {
    fill(1, "早餐", "牛奶(全脂)", "1035", "250");
    fill(2, "午餐", "鸡蛋", "1141", "50");
    fill(3, "晚餐", "大米(籼米)", "21", "100");
    const int rows = w->SWGrid->rows();
    w->SWGrid->setCurrentCell(2, 1);
    w->cmdAddRow->click();
    EXPECT_EQ(w->SWGrid->rows(), rows + 1);
    EXPECT_EQ(rowText(1), "早餐|牛奶(全脂)|1035|250");
    EXPECT_EQ(rowText(2), "|||");
    EXPECT_EQ(rowText(3), "午餐|鸡蛋|1141|50");
    EXPECT_EQ(rowText(4), "晚餐|大米(籼米)|21|100");
    w->SWGrid->setCurrentCell(3, 3);
    w->cmdDelRow->click();
    w->SWGrid->setCurrentCell(2, 2);
    w->cmdDelRow->click();
    EXPECT_EQ(w->SWGrid->rows(), rows - 1);
    EXPECT_EQ(rowText(1), "早餐|牛奶(全脂)|1035|250");
    EXPECT_EQ(rowText(2), "晚餐|大米(籼米)|21|100");
    // A new row can be picked into and typed into like the first ones.
    EXPECT_EQ(w->SWGrid->columnKind(1), platform::Grid::CellKind::Combo);

    // Without an entry row current, neither button does anything.
    w->SWGrid->setCurrentCell(0, 2);
    ASSERT_LT(w->SWGrid->currentRow(), 1);
    w->cmdAddRow->click();
    w->cmdDelRow->click();
    EXPECT_EQ(w->SWGrid->rows(), rows - 1);
    EXPECT_EQ(rowText(1), "早餐|牛奶(全脂)|1035|250");
}

TEST_F(DietSurveyTest, TheFoodCellsButtonPicksIntoItsRow) {
    ScriptedResponder r;
    QStringList seen;
    // Only the food cell of an entry row opens the library.
    pickFoodForRow(*w, 0, 2);
    pickFoodForRow(*w, 1, 1);
    pickFoodForRow(*w, 1, 3);
    pickFoodForRow(*w, w->SWGrid->rows(), 2);
    EXPECT_TRUE(r.dialogTitles.isEmpty());

    w->SWGrid->setCurrentCell(2, 2);
    QToolButton* button = foodPickButton(*w);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    r.onDialog(pickInLibrary("牛奶", 1035, &seen));
    button->click();
    EXPECT_EQ(seen, QStringList{"addFactNutritionFood_jy/pick"});
    EXPECT_EQ(w->SWGrid->cellText(2, 2), "牛奶(全脂)");
    EXPECT_EQ(w->SWGrid->cellTag(2, 2), "1035");
    EXPECT_EQ(w->SWGrid->cellText(1, 2), "");

    // A second pick replaces both; typing over the name keeps the id.
    r.onDialog(pickInLibrary("鸡蛋", 1141));
    pickFoodForRow(*w, 2, 2);
    EXPECT_EQ(w->SWGrid->cellText(2, 2), "鸡蛋");
    EXPECT_EQ(w->SWGrid->cellTag(2, 2), "1141");
    typeInto(w->SWGrid, 2, 2, "土鸡蛋");
    EXPECT_EQ(w->SWGrid->cellText(2, 2), "土鸡蛋");
    EXPECT_EQ(w->SWGrid->cellTag(2, 2), "1141");

    w->SWGrid->setCurrentCell(2, 1);
    EXPECT_FALSE(button->isVisible());
}

QString notWhole(const QString& text) { return "“" + text + "”不是整数，没有填入。这里只能填一个整数。"; }

// Grams are whole: what is typed is taken as the grams it says or refused
// whole and said, never rounded (0.5 g shown and analysed as 1 g) and never
// multiplied (a dropped "." once made 12.7 g into 127 g, a dropped "b" 1b0
// into 10); a refused entry leaves the grams the cell had.
TEST_F(DietSurveyTest, TheGramsCellTakesWholeGramsAndRefusesAFraction) {
    releaseTestMouse();
    ScriptedResponder responder;
    struct Case {
        const char* typed;
        const char* grams;  // the cell after Enter and leaving it
        QString told;
    };
    const std::string longNumber(300, '9');
    const Case cases[] = {
        {"250", "250", {}},
        {"0.5", "", notWhole("0.5")},
        {".5", "", notWhole(".5")},
        {"4.3", "", notWhole("4.3")},
        {"12.7", "", notWhole("12.7")},
        {"１２．７", "", notWhole("12.7")},
        {"１２", "12", {}},
        {"0250", "250", {}},
        {"+35", "35", {}},
        {"12..7", "", notWhole("12..7")},
        {"abc", "", notWhole("abc")},
        {"-5", "", negative("-5")},
        {"1b0", "", notWhole("1b0")},
        {"1234567890123", "", "“1234567890123”太大了，没有填入。这里最多填2147483647。"},
        {longNumber.c_str(), "", "“" + QString::fromStdString(longNumber) + "”太大了，没有填入。这里最多填2147483647。"},
    };
    int r = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed).substr(0, 20));
        responder.messages.clear();
        w->SWGrid->setCurrentCell(r, 3);
        testsupport::typeOnCell(*w->SWGrid, QString::fromUtf8(k.typed));
        testsupport::pressEnter(*w->SWGrid);
        w->SWGrid->setCurrentCell(r, 1);
        EXPECT_EQ(w->SWGrid->cellText(r, 3), k.grams);
        EXPECT_EQ(w->SWGrid->displayText(r, 3), k.grams);
        EXPECT_EQ(responder.texts(), k.told.isEmpty() ? QStringList() : QStringList{k.told});
        ++r;
    }
    // Pasted into the editor, as typed.
    ASSERT_TRUE(w->SWGrid->editCell(r, 3));
    auto* e = qobject_cast<QLineEdit*>(w->SWGrid->editor());
    ASSERT_TRUE(e);
    QGuiApplication::clipboard()->setText("7.5");
    e->paste();
    responder.messages.clear();
    w->SWGrid->commitEditor();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->SWGrid->cellText(r, 3), "");
    EXPECT_EQ(responder.texts(), QStringList{notWhole("7.5")});
}

// A fraction of a gram refused leaves the day as it was: the analysis asked
// for after it is the analysis of the grams the cell kept, to the last digit.
TEST_F(DietSurveyTest, TheAnalysisAfterARefusedFractionIsTheOneOfTheGramsKept) {
    releaseTestMouse();
    ScriptedResponder responder;
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto report = [&] {
        const int reports = localScalar("SELECT count(*) FROM checkTab").toInt();
        QTest::mouseClick(w->cmdSPFX, Qt::LeftButton);
        QTest::qWait(100);
        EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab").toInt(), reports + 1);
        return localScalar("SELECT sWeb FROM checkTab ORDER BY id DESC LIMIT 1");
    };
    fill(1, "早餐", "牛奶(全脂)", "1035", "4");
    const QString ofFourGrams = report();
    EXPECT_EQ(lastReportMilkGrams(), "4");
    for (const char* typed : {"0.5", ".5", "4.3"}) {
        SCOPED_TRACE(typed);
        responder.messages.clear();
        w->SWGrid->setCurrentCell(1, 3);
        w->SWGrid->table()->setFocus();
        testsupport::typeOnCell(*w->SWGrid, QString::fromUtf8(typed));
        testsupport::pressEnter(*w->SWGrid);
        EXPECT_EQ(responder.texts(), QStringList{notWhole(typed)});
        EXPECT_EQ(w->SWGrid->cellText(1, 3), "4");
        responder.messages.clear();
        const QString after = report();
        EXPECT_TRUE(responder.texts().isEmpty());
        EXPECT_EQ(lastReportMilkGrams(), "4");
        // The report differs at most in its date and time of making.
        static const QRegularExpression stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9:]+)?");
        EXPECT_EQ(QString(after).remove(stamp), QString(ofFourGrams).remove(stamp));
    }
}

// What staff type into a number cell keeps its meaning on its way to the
// diet report and to the food library: typed key by key into the real grid,
// then the button clicked with the mouse (its press takes the focus from
// the cell's editor). An entry that is no number is refused whole with its
// reason: no report and no "更新成功！" on the value the cell had before.
TEST_F(DietSurveyTest, TypedNumbersReachTheReportAndTheFoodLibraryWithTheirMeaning) {
    releaseTestMouse();
    ScriptedResponder responder;
    struct Case {
        const char* typed;
        const char* reportGrams;  // the grams the new report lists; "-": none listed; "no report"
        QString reportTold;
        const char* protein;      // fProtein stored after "更新" (was 33)
        QString libraryTold;
    };
    const QString stored = "更新成功！";
    const Case cases[] = {
        {"12.7", "no report", notWhole("12.7"), "12.7", stored},
        {"12,7", "no report", notWhole("12,7"), "33", notANumber("12,7")},
        {"12，7", "no report", notWhole("12,7"), "33", notANumber("12,7")},
        {"１２．７", "no report", notWhole("12.7"), "12.7", stored},
        {"1e3", "no report", notWhole("1e3"), "33", notANumber("1e3")},
        {"-3", "no report", negative("-3"), "33", negative("-3")},
        {"12..7", "no report", notWhole("12..7"), "33", notANumber("12..7")},
        {"0.4", "no report", notWhole("0.4"), "0.4", stored},
        {"13", "13", {}, "13", stored},
        {"013", "13", {}, "13", stored},
        {".5", "no report", notWhole(".5"), "0.5", stored},
    };
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "report, " << k.typed);
        responder.messages.clear();
        fill(1, "早餐", "牛奶(全脂)", "1035", "50");
        const int reports = localScalar("SELECT count(*) FROM checkTab").toInt();
        w->SWGrid->setCurrentCell(1, 3);
        w->SWGrid->table()->setFocus();
        testsupport::typeOnCell(*w->SWGrid, QString::fromUtf8(k.typed));
        ASSERT_EQ(QApplication::focusWidget(), w->SWGrid->editor());
        QTest::mouseClick(w->cmdSPFX, Qt::LeftButton);
        QTest::qWait(100);
        EXPECT_EQ(responder.texts(), k.reportTold.isEmpty() ? QStringList() : QStringList{k.reportTold});
        if (QString(k.reportGrams) == "no report") {
            EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab").toInt(), reports);
            EXPECT_EQ(w->SWGrid->cellText(1, 3), "50");
            continue;
        }
        ASSERT_EQ(localScalar("SELECT count(*) FROM checkTab").toInt(), reports + 1);
        EXPECT_EQ(lastReportMilkGrams().toStdString(), k.reportGrams);
    }

    frmSelOnlyFood library;
    const int milk = showLibraryAtMilk(library);
    ASSERT_GT(milk, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "food library, " << k.typed);
        resetMilkProtein(library, milk);
        responder.messages.clear();
        library.gridFood->setCurrentCell(milk, proteinCol);
        library.gridFood->table()->setFocus();
        testsupport::typeOnCell(*library.gridFood, QString::fromUtf8(k.typed));
        ASSERT_EQ(QApplication::focusWidget(), library.gridFood->editor());
        QTest::mouseClick(library.cmdEdit, Qt::LeftButton);
        QTest::qWait(100);
        EXPECT_EQ(responder.texts(), QStringList{k.libraryTold});
        EXPECT_EQ(scalar("SELECT fProtein FROM foodtab_new WHERE id=1035").toStdString(), k.protein);
        EXPECT_EQ(library.gridFood->cellText(milk, proteinCol).toStdString(), k.protein);
    }
}

// A click on the number cell that is current, then the keys at once, at any
// moment before the double-click interval is over: every key reaches the
// cell, the diet report lists the grams typed and the food library stores
// the value typed.
TEST_F(DietSurveyTest, KeysTypedRightAfterAClickOnTheCurrentCellAreStoredWhole) {
    releaseTestMouse();
    ScriptedResponder responder;
    const int waits[] = {0, 30, 80, 150, 250, 350};
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    for (const int wait : waits) {
        SCOPED_TRACE(::testing::Message() << "report, " << wait << " ms");
        responder.messages.clear();
        fill(1, "早餐", "牛奶(全脂)", "1035", "50");
        const int reports = localScalar("SELECT count(*) FROM checkTab").toInt();
        w->SWGrid->setCurrentCell(1, 3);
        w->SWGrid->table()->setFocus();
        testsupport::clickCell(*w->SWGrid, 1, 3);
        QTest::qWait(wait);
        testsupport::typeKeys("152");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w->SWGrid->cellText(1, 3), "152");
        QTest::mouseClick(w->cmdSPFX, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_TRUE(responder.texts().isEmpty()) << responder.texts().join("\n").toStdString();
        ASSERT_EQ(localScalar("SELECT count(*) FROM checkTab").toInt(), reports + 1);
        EXPECT_EQ(lastReportMilkGrams(), "152");
        // Nor does an editor open on its own once the interval is over.
        QTest::qWait(QApplication::doubleClickInterval());
        EXPECT_EQ(w->SWGrid->editor(), nullptr);
        w->SWGrid->commitEditor();
        QTest::qWait(10);  // a press right after an editor closed counts as the one that closed it
    }

    frmSelOnlyFood library;
    const int milk = showLibraryAtMilk(library);
    ASSERT_GT(milk, 0);
    for (const int wait : waits) {
        SCOPED_TRACE(::testing::Message() << "food library, " << wait << " ms");
        resetMilkProtein(library, milk);
        responder.messages.clear();
        library.gridFood->setCurrentCell(milk, proteinCol);
        library.gridFood->table()->setFocus();
        testsupport::clickCell(*library.gridFood, milk, proteinCol);
        QTest::qWait(wait);
        testsupport::typeKeys("32.5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(library.cmdEdit, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(responder.texts(), QStringList{"更新成功！"});
        EXPECT_EQ(scalar("SELECT fProtein FROM foodtab_new WHERE id=1035").toStdString(), "32.5");
        QTest::qWait(QApplication::doubleClickInterval());
        EXPECT_EQ(library.gridFood->editor(), nullptr);
        library.gridFood->commitEditor();
        QTest::qWait(10);  // a press right after an editor closed counts as the one that closed it
    }
}

// 12.7 typed key by key is the 13 g the report lists and the analysis adds:
// its totals are those of 13 g.
// Amounts are whole grams: a fraction typed over 13 is refused with its
// reason, the cell keeps 13 and the report is the report of 13 g, never of
// a rounded entry.
TEST_F(DietSurveyTest, ADecimalAmountIsRefusedAndTheReportUsesTheGramsKept) {
    ScriptedResponder r;
    fill(1, "早餐", "牛奶(全脂)", "1035", "13");
    w->cmdSPFX->click();
    const QString totalsOf13 = localScalar("SELECT sTMP1 FROM checkTab");

    w->SWGrid->setCurrentCell(1, 3);
    testsupport::typeOnCell(*w->SWGrid, "12.7");
    testsupport::pressEnter(*w->SWGrid);
    EXPECT_EQ(r.takeTexts(), QStringList{"“12.7”不是整数，没有填入。这里只能填一个整数。"});
    EXPECT_EQ(w->SWGrid->cellText(1, 3), "13");
    w->cmdSPFX->click();
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("\n").toStdString();
    ASSERT_EQ(localScalar("SELECT count(*) FROM checkTab"), "2");
    const QString web = localScalar("SELECT sWeb FROM checkTab ORDER BY id DESC LIMIT 1");
    EXPECT_TRUE(web.contains("牛奶(全脂)&nbsp;13g；")) << web.toStdString();
    EXPECT_EQ(localScalar("SELECT sTMP1 FROM checkTab ORDER BY id DESC LIMIT 1"), totalsOf13);
    EXPECT_EQ(w->panePage(), web);
}

// Meals play no part, every click stores a row, and the child id is not
// cut to 16 bits.
TEST_F(DietSurveyTest, EachClickStoresTheReportAndShowsIt) {
    ScriptedResponder r;
    w->txtNo->setProperty("tag", "40000");
    fill(5, "晚餐", "牛奶(全脂)", "1035", "250");
    fill(2, "早餐", "鸡蛋", "1141", "50");
    fill(9, "午点", "大米(籼米)", "21", "100");
    w->cmdSPFX->click();
    w->cmdSPFX->click();
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("\n").toStdString();
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab"), "2");
    EXPECT_EQ(localScalar("SELECT count(DISTINCT sWeb) FROM checkTab"), "1");
    EXPECT_EQ(localScalar("SELECT group_concat(iS_Id||'/'||dCheckTime||'/'||iType, ';') FROM checkTab"),
              "40000/2010-06-15/1;40000/2010-06-15/1");
    const QString web = localScalar("SELECT sWeb FROM checkTab LIMIT 1");
    EXPECT_EQ(localScalar("SELECT sTMP1 FROM checkTab LIMIT 1"),
              "20.531,13.019,92.217,580.42,569.738,1.645,2.583,412.12,185.4,0.203,0.673,1.856,0");
    EXPECT_TRUE(web.contains("鸡蛋&nbsp;50g；牛奶(全脂)&nbsp;250g；大米(籼米)&nbsp;100g；"));
    EXPECT_EQ(w->panePage(), web);
    EXPECT_EQ(w->childSexCode, 0);
    EXPECT_EQ(w->childAgeYM, (common::AgeArray{4, 0}));

    for (int row : {2, 5, 9})
        w->SWGrid->setCellText(row, 1, QString());
    w->cmdSPFX->click();
    EXPECT_EQ(localScalar("SELECT count(DISTINCT sWeb) FROM checkTab"), "1");

    // No name: told, nothing stored or shown.
    w->txtName->clear();
    w->cmdSPFX->click();
    EXPECT_EQ(r.texts(), QStringList{"儿童姓名必须输入!"});
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab"), "3");
}

TEST_F(DietSurveyTest, AFailedStoreStoresAndShowsNothing) {
    fill(1, "早餐", "牛奶(全脂)", "1035", "250");
    const QString shown = w->panePage();
    // A read-only file does not stop a root user: the file refuses the
    // insert itself.
    localExec("CREATE TRIGGER keep BEFORE INSERT ON checkTab BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    ScriptedResponder r;
    QStringList reports;
    r.onDialog([&](QDialog* d) {
        auto* e = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(e);
        reports << e->reportText;
    });
    w->cmdSPFX->click();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("cmdSPFX_Click()"));
    EXPECT_TRUE(reports[0].contains("frmSJ"));
    EXPECT_EQ(w->panePage(), shown);
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab"), "0");
}

// A check date typed that does not exist is no report on the date shown:
// the button's click stops, and says why.
TEST_F(DietSurveyTest, ACheckDateThatDoesNotExistStoresNoReport) {
    releaseTestMouse();
    fill(1, "早餐", "牛奶(全脂)", "1035", "250");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ScriptedResponder r;
    testsupport::clickDatePart(w->dtCheckDate, 0);
    testsupport::typeKeys("2010-2-30");
    QTest::mouseClick(w->cmdSPFX, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{testsupport::notAnExistingDate("2010-2-30")});
    EXPECT_EQ(w->dtCheckDate->date(), QDate(2010, 6, 15));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab"), "0");
}

using DietSurveyFromMain = nutrition::testing::NutraneTest;

// From the start-up: a child picked, two foods picked through the food
// library window, grams typed, the report in the pane, its row in the local
// file and in the history.
TEST_F(DietSurveyFromMain, ASurveyOfAPickedChild) {
    browsertest::prepareEngineEnvironment();
    registerDietSurvey();
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0802', '赵一鸣', 1, '2005-03-01', '城东幼儿园')");
    ScriptedResponder r;
    frmSJ* w = startWithChild(r, "赵一鸣");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->txtName->text(), "赵一鸣");
    w->dtCheckDate->setDate(QDate(2010, 6, 15));

    w->SWGrid->setCurrentCell(1, 2);
    r.onDialog(pickInLibrary("牛奶", 1035));
    foodPickButton(*w)->click();
    typeInto(w->SWGrid, 1, 3, "250");
    w->SWGrid->setCurrentCell(2, 2);
    r.onDialog(pickInLibrary("jd", 1141));
    foodPickButton(*w)->click();
    typeInto(w->SWGrid, 2, 3, "50");

    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    w->cmdSPFX->click();
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);
    ASSERT_TRUE(w->WebEdit->refreshSnapshot());
    EXPECT_EQ(w->WebEdit->snapshot().lookup("table1").size(), 4);
    EXPECT_TRUE(w->WebEdit->snapshot().bodyText.contains("儿童膳食营养分析报告"));
    const QString childId = scalar("SELECT id FROM childsjtab WHERE sNo='0802'");
    EXPECT_EQ(localScalar("SELECT iS_Id||'/'||dCheckTime FROM checkTab WHERE iType=1"), childId + "/2010-06-15");
    EXPECT_TRUE(localScalar("SELECT sWeb FROM checkTab").contains("儿童：赵一鸣&nbsp;出生日期：2005-03-01"));
    EXPECT_TRUE(localScalar("SELECT sWeb FROM checkTab").contains("牛奶(全脂)&nbsp;250g；鸡蛋&nbsp;50g；"));

    int listed = 0;
    r.onDialog([&](QDialog* d) {
        auto* h = qobject_cast<frmH*>(d);
        ASSERT_TRUE(h);
        listed = h->gridH->rows() - 1;
        if (listed > 0)
            EXPECT_EQ(h->gridH->cellText(1, 3), "赵一鸣");
    });
    w->cmdH1->click();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("\n").toStdString();
}

}  // namespace
