#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkup/tests/entryactions.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "common/storednumbers.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/datekeys.h"
#include "testsupport/errorwindow.h"
#include "testsupport/gridkeys.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"
#include "testsupport/testdatabase.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using clinic::frmSJ;
using platform::Grid;
using testsupport::ScriptedResponder;

// Children of 1 year 2 months on the check date (reference key 1901-03-01).
const QDate kBirthday(2020, 1, 15);
const QDate kCheckDate(2021, 3, 20);
const QString kBoy = QStringLiteral("C1001");
const QString kGirl = QStringLiteral("C1002");
const QString kJanuaryBoy = QStringLiteral("C1003");

// Rows of the growth grid in the demo catalogue; the genital-exam items
// (shown for boys only) stand in rows 11 to 13.
enum { rowHeight = 1, rowWeight = 2, rowHead = 3, rowChest = 4 };
const QStringList kGrowthIds{"1", "2", "167", "168", "171", "172", "173", "40", "41", "42", "43", "44", "45"};
// Rows of the five-senses grid: acuity 11 and 12, 沙眼 (choice), 龋齿 (bands).
enum { rowLeftEye = 1, rowRightEye = 2, rowTrachoma = 3, rowCaries = 4 };

class CheckupEntryWindow : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/demo.sql");
        st().whModel = 1;
        st().yingYangModel = 1;
        st().slModel = 0;
        clinic::loadHealthItems();
        savedEntryRules_ = clinic::checkupEntryRules();
        savedRules_ = clinic::checkupRules();
        // Boys: weight 8..12 (median 10), height 70..82, head 44..48, chest 42..46.
        growthRow(1, {8, 9, 10, 11, 12}, {70, 73, 76, 79, 82}, {44, 45, 46, 47, 48}, {42, 43, 44, 45, 46});
        growthRow(0, {7, 8, 9, 10, 11}, {68, 71, 74, 77, 80}, {43, 44, 45, 46, 47}, {41, 42, 43, 44, 45});
        // Spread as the save tests' rows are: fr2 three quarters of the way
        // from fr1 to fr3, fr4 and fr5 1.25 and 1.5 times the median.
        exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES "
             "(1, 700, 8.0, 8.75, 9.0, 11.25, 13.5), (1, 750, 8.5, 9.25, 9.5, 11.875, 14.25), "
             "(1, 800, 9.0, 9.75, 10.0, 12.5, 15.0)");
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES "
             "(?, '王小明', 1, '2020-01-15', ''), (?, '李小红', 0, '2020-01-15', ''), "
             "(?, '张喆', 1, '2021-01-31', '')",
             {kBoy, kGirl, kJanuaryBoy});
    }
    void TearDown() override {
        window.reset();
        clinic::checkupEntryRules() = savedEntryRules_;
        clinic::checkupRules() = savedRules_;
        ConnectedTest::TearDown();
    }

    void growthRow(int sex, std::array<double, 5> w, std::array<double, 5> h, std::array<double, 5> t,
                   std::array<double, 5> x) {
        platform::Params p{sex};
        for (const auto* cuts : {&w, &h, &t, &x})
            for (double v : *cuts)
                p << v;
        exec("INSERT INTO HWDegreeTab (iSex, dAge, fw1, fw2, fw3, fw4, fw5, fh1, fh2, fh3, fh4, fh5, "
             "ft1, ft2, ft3, ft4, ft5, fx1, fx2, fx3, fx4, fx5) VALUES (?, '1901-03-01', "
             "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             p);
    }

    // A new check-up as the tree opens it, shown, with the check date set.
    frmSJ& openNew() {
        window = std::make_unique<frmSJ>();
        window->Form_Load();
        window->show();
        window->dtCheckDate->setDate(kCheckDate);
        return *window;
    }

    // The vision notation stored as the settings page stores it (0
    // five-point, 1 decimal).
    void switchNotation(int slModel) {
        exec("DELETE FROM appParamTab WHERE sParamName = 'iSLModel'");
        exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('iSLModel', ?)", {QString::number(slModel)});
    }

    static void pick(ScriptedResponder& r, frmSJ& w, const QString& cardNo) { checkuptest::pick(r, w, cardNo); }
    static void type(Grid* g, int r, int c, const QString& text) { checkuptest::type(g, r, c, text); }
    // A user opening a drop-down cell's list and picking an entry.
    static QStringList choose(Grid* g, int r, int c, const QString& text) {
        g->setCurrentCell(r, c);
        EXPECT_TRUE(g->editCell(r, c)) << r << "," << c;
        auto* cb = qobject_cast<QComboBox*>(g->editor());
        if (!cb) {
            ADD_FAILURE() << "no list in " << r << "," << c;
            return {};
        }
        cb->showPopup();
        QStringList offered;
        for (int i = 0; i < cb->count(); ++i)
            offered << cb->itemText(i);
        cb->hidePopup();
        if (!text.isEmpty()) {
            const int i = cb->findText(text);
            EXPECT_GE(i, 0) << text.toStdString();
            cb->setCurrentIndex(i);
        }
        g->commitEditor();
        return offered;
    }
    static QStringList column(const Grid* g, int c) {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    static QStringList rowCells(const Grid* g, int r) {
        return {g->cellText(r, 2), g->cellText(r, 3), g->cellText(r, 4)};
    }

    std::unique_ptr<frmSJ> window;

private:
    clinic::CheckupEntryRules savedEntryRules_;
    clinic::CheckupRules savedRules_;
};

TEST_F(CheckupEntryWindow, NewCheckupRatesEachValueAsItIsTypedAndShowsTheVerdict) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    EXPECT_EQ(w.windowTitle(), "散居儿童体检");
    EXPECT_EQ(w.TabStrip1->tabText(0), "新增体检-健康数据");
    EXPECT_FALSE(w.cmdSearchNo->isHidden());
    // Items 3, 4, 5 and hidden items are never listed; every cell starts empty.
    EXPECT_EQ(column(w.gridSZFY, 6), kGrowthIds);
    EXPECT_EQ(column(w.gridSZFY, 1), QStringList({"身高", "体重", "头围", "胸围", "坐高", "臀围", "前囟", "皮肤", "淋巴结",
                                                  "脊柱四肢", "外生殖器", "睾丸", "包皮"}));
    EXPECT_EQ(column(w.gridWG, 6), QStringList({"11", "12", "13", "14"}));
    // Big items 3 and 4 share a grid, ordered by iOrder, then id.
    EXPECT_EQ(column(w.gridCRB, 6), QStringList({"6", "20", "21", "166"}));
    for (Grid* g : {w.gridSZFY, w.gridWG, w.gridCRB})
        for (int c = 2; c <= 5; ++c)
            EXPECT_EQ(column(g, c).join(""), "") << c;
    EXPECT_EQ(w.gridSZFY->cellText(0, 2), "测量数据");
    EXPECT_EQ(w.gridSZFY->columnWidth(6), 0);
    EXPECT_EQ(w.labYYBL->text(), "");
    EXPECT_TRUE(w.combAllJZ->isHidden());
    EXPECT_EQ(w.txtNo->text(), "");

    pick(r, w, kBoy);
    EXPECT_EQ(w.txtName->text(), "王小明");
    EXPECT_EQ(w.cmbSex->currentText(), "男");
    EXPECT_EQ(w.dtBirthday->date(), kBirthday);
    EXPECT_EQ(w.txtNo->text(), kBoy);
    EXPECT_EQ(w.txtAge->text(), "1岁2个月");

    // A weight at the lowest cut point: "下", malnutrition 20 % under the median.
    type(w.gridSZFY, rowWeight, 2, "8");
    EXPECT_EQ(rowCells(w.gridSZFY, rowWeight), QStringList({"8", "下", ""}));
    EXPECT_EQ(w.labYYBL->text(), "营养不良，体重比年龄体重中位数低20%");
    EXPECT_FALSE(w.combAllJZ->isHidden());
    EXPECT_EQ(w.combAllJZ->currentText(), "未知");

    // The height at the median; the weight is now also low for the height.
    type(w.gridSZFY, rowHeight, 2, "76");
    EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"76", "中+", ""}));
    EXPECT_EQ(w.measures().fHeight, 76);
    EXPECT_EQ(w.measures().iHeightRate, 3);
    EXPECT_EQ(w.labYYBL->text(), "营养不良，体重比年龄体重中位数低20%，消瘦，体重比身高体重中位数低16%");
    EXPECT_FALSE(w.combAllJZ->isHidden());

    // Obesity replaces the findings and hides the correction choice.
    type(w.gridSZFY, rowWeight, 2, "12");
    EXPECT_EQ(rowCells(w.gridSZFY, rowWeight), QStringList({"12", "上", ""}));
    EXPECT_EQ(w.labYYBL->text(), "轻度肥胖26.32%");
    EXPECT_TRUE(w.combAllJZ->isHidden());

    // Head and chest are rated and change nothing of the verdict's values.
    type(w.gridSZFY, rowHead, 2, "48");
    type(w.gridSZFY, rowChest, 2, "42");
    EXPECT_EQ(w.gridSZFY->cellText(rowHead, 3), "上");
    EXPECT_EQ(w.gridSZFY->cellText(rowChest, 3), "下");
    EXPECT_EQ(w.measures().fWeight, 12);
    EXPECT_EQ(w.measures().fHeight, 76);

    // Acuity below the normal value of a one-year-old.
    type(w.gridWG, rowLeftEye, 2, "4.5");
    EXPECT_EQ(rowCells(w.gridWG, rowLeftEye), QStringList({"4.5", "近视", "未知"}));
    type(w.gridWG, rowRightEye, 2, "5.0");
    EXPECT_EQ(rowCells(w.gridWG, rowRightEye), QStringList({"5.0", "", ""}));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// Values typed faster than a busy machine reads them, each ended with Enter
// and handled in one go: every rating is the rating of the whole value, also
// where a part of it ("1" of "12", "4" of "4.8") would rate otherwise.
TEST_F(CheckupEntryWindow, AValueTypedAheadIsRatedWhole) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);  // 1 year 2 months
    struct Case {
        Grid* grid;
        int row;
        const char *value, *rating;
    } cases[] = {
        {w.gridSZFY, rowWeight, "12", "上"},  {w.gridSZFY, rowWeight, "8", "下"},
        {w.gridSZFY, rowWeight, "10", "中+"}, {w.gridSZFY, rowHeight, "76", "中+"},
        // 7.6 cm (for 76) is a length no child of the age has: no band.
        {w.gridSZFY, rowHeight, "60", "下"}, {w.gridSZFY, rowHeight, "7.6", "数值不可信"},
        {w.gridWG, rowLeftEye, "4.6", "近视"},
        {w.gridWG, rowLeftEye, "4.7", ""},    {w.gridWG, rowLeftEye, "4.5", "近视"},
        {w.gridWG, rowLeftEye, "4.8", ""},    {w.gridWG, rowCaries, "4", "重度"},
        {w.gridWG, rowCaries, "3.5", "轻度"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        c.grid->setCurrentCell(c.row, 2);
        testsupport::typeBurstWithEnter(c.grid->table(), c.value);
        EXPECT_EQ(c.grid->cellText(c.row, 2), c.value);
        EXPECT_EQ(c.grid->cellText(c.row, 3), c.rating);
        EXPECT_EQ(c.grid->editor(), nullptr);
    }
    EXPECT_EQ(w.measures().fWeight, 10);
    EXPECT_EQ(w.measures().fHeight, 7.6);
}

TEST_F(CheckupEntryWindow, VerdictComesFromTheHeightAloneAndStaysWhenBothAreCleared) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    // Stunting (kind 2) from a height alone shows the correction choice.
    type(w.gridSZFY, rowHeight, 2, "70");
    EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 3), "下");
    EXPECT_EQ(w.labYYBL->text(), "生长迟缓");
    EXPECT_FALSE(w.combAllJZ->isHidden());
    type(w.gridSZFY, rowHeight, 2, "");
    EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 3), "未测量");
    EXPECT_EQ(w.measures().fHeight, 0);
    EXPECT_EQ(w.measures().iHeightRate, 0);
    EXPECT_EQ(w.labYYBL->text(), "生长迟缓");
    EXPECT_TRUE(w.combAllJZ->isHidden());

    // A later check date changes the age and the ratings at once: no
    // reference row at 2 years. The height left empty stays as it was.
    type(w.gridSZFY, rowWeight, 2, "10");
    EXPECT_EQ(w.gridSZFY->cellText(rowWeight, 3), "中+");
    w.dtCheckDate->setDate(QDate(2022, 3, 20));
    EXPECT_EQ(w.txtAge->text(), "2岁2个月");
    EXPECT_EQ(w.gridSZFY->cellText(rowWeight, 3), "未测量");
    EXPECT_EQ(w.measures().iWeightRate, 0);
    EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 3), "未测量");
}

// A value cell of an item that is read as a number takes a number whole or
// refuses the entry whole, with the message that names it: the cell keeps
// the value it had and its rating. (Read as values from the database are
// read, commas and blanks dropped, "7,6" was rated as 76, "1,200" caries as
// 重度, and what is no number as 0.) Typed by keys through the window, each
// entry ended with Enter.
TEST_F(CheckupEntryWindow, BadInputInTheGridsIsRefusedWithItsReasonAndKeepsTheValueBefore) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    r.messages.clear();
    const QString notANumber = QStringLiteral("”不是一个数字，没有填入。请只用数字和小数点“.”。");
    const QString negative = QStringLiteral("”是负数，没有填入。这里只能填0或更大的数。");
    const QString notAnAcuity = QStringLiteral(
        "”不是一个视力值，没有填入。视力请用数字和小数点“.”填写，如4.9、5.0；加的行数写在“+”后，如4.9+2。");
    const QString beyondFivePoint =
        QStringLiteral("”超出了视力的范围，没有填入。视力标准为对数值时，视力在0到5.3之间。");
    struct Case {
        Grid* grid;
        int row;
        const char* typed;
        const char* cell;  // the value after Enter: the one before when refused
        const char* evaluation;
        const char* cure;
        QString told;      // what follows the quoted entry; empty: taken
    };
    const Case cases[] = {
        // Growth values: a number of 0 or more, not measured when 0 or empty.
        {w.gridSZFY, rowHeight, "76", "76", "中+", "", {}},
        {w.gridSZFY, rowHeight, "abc", "76", "中+", "", notANumber},
        {w.gridSZFY, rowHeight, "7,6", "76", "中+", "", notANumber},
        {w.gridSZFY, rowHeight, "7 6", "76", "中+", "", notANumber},
        {w.gridSZFY, rowHeight, "-76", "76", "中+", "", negative},
        {w.gridSZFY, rowHeight, "1e300", "76", "中+", "", notANumber},
        {w.gridSZFY, rowHeight, "1e999", "76", "中+", "", notANumber},
        {w.gridSZFY, rowHeight, "7.6", "7.6", "数值不可信", "", {}},  // no child's length: no band
        {w.gridSZFY, rowHeight, "60", "60", "下", "", {}},
        {w.gridSZFY, rowHeight, " 76 ", "76", "中+", "", {}},
        {w.gridSZFY, rowHeight, "", "", "未测量", "", {}},
        {w.gridSZFY, rowHeight, "   ", "", "未测量", "", {}},
        {w.gridSZFY, rowHeight, "0", "0", "未测量", "", {}},
        // No more digits than the number kept holds; a height no child has
        // is taken as typed, in no band.
        {w.gridSZFY, rowHeight, "99999999999999999999", "0", "未测量", "", "”太长，没有填入。这里最多填15位数字。"},
        {w.gridSZFY, rowHeight, "999999999999999", "999999999999999", "数值不可信", "", {}},
        // Refused as the first entry of a row: entering it set the correction.
        {w.gridSZFY, rowWeight, "8kg", "", "", "无需矫治", notANumber},
        {w.gridSZFY, rowHead, "0", "0", "未测量", "", {}},
        {w.gridSZFY, rowHead, "４６", "46", "中+", "", {}},  // full-width digits
        {w.gridSZFY, rowChest, "-1", "", "", "无需矫治", negative},
        // Acuity: a number, or one and the lines it adds after a "+".
        {w.gridWG, rowLeftEye, "4.5", "4.5", "近视", "未知", {}},
        {w.gridWG, rowLeftEye, "abc", "4.5", "近视", "未知", notAnAcuity},
        {w.gridWG, rowLeftEye, "4,5", "4.5", "近视", "未知", notAnAcuity},
        {w.gridWG, rowLeftEye, "4.5+x", "4.5", "近视", "未知", notAnAcuity},
        {w.gridWG, rowLeftEye, "45", "4.5", "近视", "未知", beyondFivePoint},
        {w.gridWG, rowLeftEye, "-4.5", "4.5", "近视", "未知",
         "”是负数，没有填入。视力标准为对数值时，视力在0到5.3之间。"},
        {w.gridWG, rowLeftEye, "", "", "", "", {}},
        {w.gridWG, rowLeftEye, " 4.5 ", "4.5", "近视", "未知", {}},
        {w.gridWG, rowLeftEye, "4.9＋2", "4.9+2", "", "", {}},
        // Bands [0,1) 无龋齿, [1,4) 轻度, [4,∞) 重度.
        {w.gridWG, rowCaries, "2", "2", "轻度", "未知", {}},
        {w.gridWG, rowCaries, "abc", "2", "轻度", "未知", notANumber},
        {w.gridWG, rowCaries, "-3", "2", "轻度", "未知", negative},
        {w.gridWG, rowCaries, "1,200", "2", "轻度", "未知", notANumber},
        {w.gridWG, rowCaries, "1200", "1200", "重度", "未知", {}},
        {w.gridWG, rowCaries, " ", "", "", "", {}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        r.messages.clear();
        c.grid->setCurrentCell(c.row, 2);
        testsupport::typeInto(c.grid->table(), typed);
        // An empty entry: the cell's editor opened and emptied.
        if (typed.isEmpty()) {
            QTest::keyClick(c.grid->window()->windowHandle(), Qt::Key_F2);
            QTest::keyClick(c.grid->window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(c.grid->window()->windowHandle(), Qt::Key_Delete);
        }
        QTest::keyClick(c.grid->window()->windowHandle(), Qt::Key_Return);
        QTest::qWait(10);
        EXPECT_EQ(c.grid->cellText(c.row, 2), QString::fromUtf8(c.cell));
        EXPECT_EQ(c.grid->cellText(c.row, 3), QString::fromUtf8(c.evaluation));
        EXPECT_EQ(c.grid->cellText(c.row, 4), QString::fromUtf8(c.cure));
        EXPECT_EQ(r.texts(), c.told.isEmpty() ? QStringList() : QStringList{"“" + typed + c.told});
    }
    EXPECT_EQ(w.measures().fWeight, 0);  // "8kg"
    EXPECT_EQ(w.measures().fHeight, 999999999999999.0);
}

// 智力 is a whole number as the report reads it (an INT): a larger one, or
// a fraction, is refused when typed with its message, and the cell keeps
// what it had; a number is kept in its plain form.
TEST_F(CheckupEntryWindow, TheIntelligenceCellTakesAWholeNumberWithinWhatTheReportReads) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    constexpr int rowIq = 4;
    ASSERT_EQ(w.gridCRB->cellText(rowIq, 6), "166");
    const QString tooLarge = "”太大了，没有填入。这里最多填2147483647。";
    const std::string longNumber(300, '9');
    struct Case {
        const char* typed;
        const char* cell;  // after Enter: the one before when refused
        QString told;      // after the quoted entry; empty: taken
    };
    const Case cases[] = {
        {"95", "95", {}},
        {"1234567890123", "95", tooLarge},
        {longNumber.c_str(), "95", tooLarge},
        {"2147483648", "95", tooLarge},
        {"9.5", "95", "”不是整数，没有填入。这里只能填一个整数。"},
        {"0105", "105", {}},
        {"+110", "110", {}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.left(20).toStdString());
        r.messages.clear();
        w.gridCRB->setCurrentCell(rowIq, 2);
        testsupport::typeInto(w.gridCRB->table(), typed);
        QTest::keyClick(w.gridCRB->window()->windowHandle(), Qt::Key_Return);
        QTest::qWait(10);
        EXPECT_EQ(w.gridCRB->cellText(rowIq, 2), QString::fromUtf8(c.cell));
        EXPECT_EQ(r.texts(), c.told.isEmpty() ? QStringList() : QStringList{"“" + typed + c.told});
    }
}

// A check-up taken in the five-point notation, opened and printed after the
// switch to the decimal one: its acuities are no decimal acuities, so they
// get no finding, and the mark says why; switched back, the findings are
// those of before. (Before, 4.3 and 5.0 read as decimal acuities far above
// normal: no 近视.)
TEST_F(CheckupEntryWindow, AStoredAcuityTheNotationDoesNotHoldGetsNoFindingAndIsMarked) {
    ScriptedResponder r;
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) VALUES "
         "(?, ?, 11, '4.3', -1, 1), (?, ?, 12, '4.9+', -1, 1)",
         {kCheckDate, kBoy, kCheckDate, kBoy});
    const QString mark = QStringLiteral("（超出当前视力标准的范围）");
    const struct {
        int slModel;
        QStringList left, right;  // value, 评价, 矫治情况
        const char* printedLeft;
        const char* printedRight;
    } cases[] = {
        {1, {"4.3", mark, ""}, {"4.9+", mark, ""}, "左眼视力：4.3（超出当前视力标准的范围）；",
         "右眼视力：4.9+（超出当前视力标准的范围）；"},
        // The boy is 1 year 2 months old: normal from 4.7.
        {0, {"4.3", "近视", "未知"}, {"4.9+", "", ""}, "左眼视力：4.3，近视；", "右眼视力：4.9+，；"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slModel);
        // Rows of before carry no notation: they are read in the one in
        // force, which the window takes as stored when it opens.
        switchNotation(c.slModel);
        window = std::make_unique<frmSJ>();
        window->sOldNo = kBoy;
        window->dOldCheckDate = kCheckDate;
        window->Form_Load();
        window->show();
        EXPECT_EQ(rowCells(window->gridWG, rowLeftEye), c.left);
        EXPECT_EQ(rowCells(window->gridWG, rowRightEye), c.right);
        // Read whole: the column is as wide as what it shows.
        EXPECT_GE(window->gridWG->columnWidth(3), window->gridWG->widthForText(c.left[1]));
        const QString html = clinic::studentOneReport_SJ1(kCheckDate, kBoy);
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.printedLeft))) << html.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.printedRight)));
        window.reset();
    }
    EXPECT_TRUE(r.texts().isEmpty());
}

// A stored acuity is rated in the notation stored with it: after a switch to
// the decimal notation a five-point 4.3 is still 近视, its notation said,
// and its correction still chosen; a decimal 1.0 stays a good eye after the
// switch back. (Before, 4.3 had no finding under the decimal notation and
// 1.0 read 近视 under the five-point one.)
TEST_F(CheckupEntryWindow, AStoredAcuityIsRatedInItsOwnNotationAfterASwitch) {
    ScriptedResponder r;
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, iSLModel) VALUES "
         "(?, ?, 11, '4.3', 0, 1, 0), (?, ?, 12, '1.0', -1, 1, 1)",
         {kCheckDate, kBoy, kCheckDate, kBoy});
    const struct {
        int inForce;
        QStringList left, right;  // value, 评价, 矫治情况
    } cases[] = {
        {1, {"4.3", "近视（对数值）", "未矫治"}, {"1.0", "", ""}},
        {0, {"4.3", "近视", "未矫治"}, {"1.0", "（非对数值）", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inForce);
        switchNotation(c.inForce);
        window = std::make_unique<frmSJ>();
        window->sOldNo = kBoy;
        window->dOldCheckDate = kCheckDate;
        window->Form_Load();
        window->show();
        EXPECT_EQ(window->slModel(), c.inForce);
        EXPECT_EQ(rowCells(window->gridWG, rowLeftEye), c.left);
        EXPECT_EQ(rowCells(window->gridWG, rowRightEye), c.right);
        EXPECT_GE(window->gridWG->columnWidth(3), window->gridWG->widthForText(c.left[1]));
        EXPECT_GE(window->gridWG->columnWidth(3), window->gridWG->widthForText(c.right[1]));
        // 近视 of either notation takes a correction state; a good eye none.
        window->gridWG->setCurrentCell(rowLeftEye, 4);
        EXPECT_FALSE(window->gridWG->isCellLocked(rowLeftEye, 4));
        window->gridWG->setCurrentCell(rowRightEye, 4);
        EXPECT_TRUE(window->gridWG->isCellLocked(rowRightEye, 4));
        window.reset();
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(CheckupEntryWindow, CellsOfferTheirListsAndLockTheCorrectionWhenNoneIsNeeded) {
    ScriptedResponder r;
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi) VALUES "
         "('2020-06-01', 'X1', 14, '2', 0, 1, '少吃糖'), ('2020-06-02', 'X2', 14, '2', 0, 1, 'b建议'), "
         "('2020-06-03', 'X3', 14, '2', 0, 1, 'B建议'), ('2020-06-04', 'X4', 14, '2', 0, 1, '少吃糖'), "
         "('2020-06-04', 'X4', 14, '', 0, 1, ''), ('2020-06-04', 'X4', 13, '1', 0, 1, '别的项目'), "
         "('2020-06-04', 'X4', 9999, NULL, NULL, 1, '多运动'), ('2020-06-05', 'X5', 9999, NULL, NULL, 1, '多运动')");
    frmSJ& w = openNew();
    EXPECT_EQ(w.combJKJY->count(), 1);
    EXPECT_EQ(w.combJKJY->itemText(0), "多运动");
    EXPECT_EQ(w.combJKJY->currentText(), "");
    pick(r, w, kBoy);

    // The correction of a height is never needed: locked, "无需矫治".
    w.gridSZFY->setCurrentCell(rowHeight, 4);
    EXPECT_TRUE(w.gridSZFY->isCellLocked(rowHeight, 4));
    EXPECT_FALSE(w.gridSZFY->editCell(rowHeight, 4));
    EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 4), "无需矫治");
    // A free-text item (智力) always leaves it open, even without a value.
    ASSERT_EQ(w.gridCRB->cellText(4, 6), "166");
    w.gridCRB->setCurrentCell(4, 4);
    EXPECT_TRUE(w.gridCRB->editCell(4, 4));
    w.gridCRB->commitEditor();
    EXPECT_EQ(w.gridCRB->cellText(4, 4), "");
    // The choice item: a list of its grade names only, each once.
    EXPECT_EQ(choose(w.gridWG, rowTrachoma, 2, "有"), QStringList({"无", "有"}));
    EXPECT_EQ(rowCells(w.gridWG, rowTrachoma), QStringList({"有", "", "未知"}));
    EXPECT_EQ(choose(w.gridWG, rowTrachoma, 2, {}), QStringList({"无", "有"}));
    // Entering the row again: "有" needs correction, so the cell opens.
    EXPECT_EQ(choose(w.gridWG, rowTrachoma, 4, "未矫治"), QStringList({"未知", "已矫治", "未矫治", "无需矫治"}));
    EXPECT_EQ(w.gridWG->cellText(rowTrachoma, 4), "未矫治");
    choose(w.gridWG, rowTrachoma, 2, "无");
    EXPECT_EQ(rowCells(w.gridWG, rowTrachoma), QStringList({"无", "", ""}));
    w.gridWG->setCurrentCell(rowTrachoma, 5);
    EXPECT_TRUE(w.gridWG->isCellLocked(rowTrachoma, 4));
    EXPECT_EQ(w.gridWG->cellText(rowTrachoma, 4), "无需矫治");

    // The cure state typed into the row is used by the next evaluation.
    type(w.gridWG, rowCaries, 2, "2");
    EXPECT_EQ(w.gridWG->cellText(rowCaries, 4), "未知");
    choose(w.gridWG, rowCaries, 4, "已矫治");
    type(w.gridWG, rowCaries, 2, "3");
    EXPECT_EQ(rowCells(w.gridWG, rowCaries), QStringList({"3", "轻度", "已矫治"}));
    // The advice list: this item's texts given before, case told apart,
    // empty texts left out; typing a new one stays possible.
    w.gridWG->setCurrentCell(rowCaries, 5);
    ASSERT_TRUE(w.gridWG->editCell(rowCaries, 5));
    auto* advice = qobject_cast<QComboBox*>(w.gridWG->editor());
    ASSERT_NE(advice, nullptr);
    EXPECT_TRUE(advice->isEditable());
    QStringList offered;
    for (int i = 0; i < advice->count(); ++i)
        offered << advice->itemText(i);
    EXPECT_EQ(offered, QStringList({"B建议", "b建议", "少吃糖"}));
    advice->setEditText("新的建议");
    w.gridWG->commitEditor();
    EXPECT_EQ(w.gridWG->cellText(rowCaries, 5), "新的建议");

    // A grade without a name is offered as well, as an empty entry.
    ASSERT_EQ(w.gridWG->cellText(rowTrachoma, 6), "13");
    for (auto& big : clinic::state().healthItems)
        for (auto& item : big.smallItems)
            if (item.id == 13)
                item.grades.append({2, 3, QString(), 0});
    EXPECT_EQ(choose(w.gridWG, rowTrachoma, 2, {}), QStringList({"无", "有", ""}));
    EXPECT_TRUE(r.texts().isEmpty());
}

// The list cells take their item from the keyboard, through the window
// system as staff type: the item chosen is what the cell shows, what the
// row's evaluation and correction follow and what the save stores. A choice
// dropped with Escape leaves the row as it was.
TEST_F(CheckupEntryWindow, ListCellsTakeTheirItemFromTheKeyboard) {
    testsupport::QtWarnings warnings;
    ScriptedResponder r;
    frmSJ& w = openNew();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    pick(r, w, kBoy);
    enum { rowSkin = 8, rowLymph = 9 };
    ASSERT_EQ(w.gridSZFY->cellText(rowSkin, 1), "皮肤");
    ASSERT_EQ(w.gridSZFY->cellText(rowLymph, 1), "淋巴结");
    struct Case {
        Grid* grid;
        int row, col;
        const char* keys;
        QStringList cells;  // value, evaluation, correction after the keys
    };
    const Case cases[] = {
        {w.gridSZFY, rowSkin, 2, "异 Enter", {"异常", "", "未知"}},
        {w.gridSZFY, rowSkin, 2, "ime:正常 Enter", {"正常", "", ""}},
        {w.gridSZFY, rowSkin, 2, "F2 Down Enter", {"异常", "", "未知"}},
        {w.gridSZFY, rowSkin, 2, "F4 Up Enter", {"正常", "", ""}},
        {w.gridSZFY, rowSkin, 2, "Alt+Down Down Enter", {"异常", "", "未知"}},
        {w.gridSZFY, rowSkin, 2, "F4 Up Escape", {"异常", "", "未知"}},
        {w.gridSZFY, rowSkin, 2, "正 Escape", {"异常", "", "未知"}},
        // The correction opens for a value that needs it, and takes its
        // entry from the keyboard the same way.
        {w.gridSZFY, rowSkin, 4, "已 Enter", {"异常", "", "已矫治"}},
        {w.gridSZFY, rowLymph, 2, "ime:肿 Enter", {"肿大", "", "未知"}},
        {w.gridSZFY, rowLymph, 4, "F4 Down Down Enter", {"肿大", "", "未矫治"}},
        {w.gridWG, rowTrachoma, 2, "有 Enter", {"有", "", "未知"}},
    };
    testsupport::SeenTable seen("散居儿童体检, list cells: a click on the item's name, one on the cell, then keys",
                                {"item", "cell", "keys", "测量数据", "评价", "矫治情况"});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.grid == w.gridWG ? "gridWG" : "gridSZFY") << " row " << k.row
                                        << " column " << k.col << ": " << k.keys);
        // The item's name first, then the cell, as a user points at them.
        testsupport::clickCellInWindow(*k.grid, k.row, 1);
        testsupport::clickCellInWindow(*k.grid, k.row, k.col);
        ASSERT_EQ(k.grid->currentRow(), k.row);
        ASSERT_EQ(k.grid->currentCol(), k.col);
        testsupport::pressKeys(&w, QString::fromUtf8(k.keys));
        EXPECT_EQ(k.grid->editor(), nullptr);
        EXPECT_EQ(rowCells(k.grid, k.row), k.cells);
        seen.add(QStringList{k.grid->cellText(k.row, 1), k.grid->cellText(0, k.col), QString::fromUtf8(k.keys)} +
                 rowCells(k.grid, k.row));
    }

    const auto stored = [&](int item) {
        return scalar("SELECT CONCAT(sValue, '|', iCure) FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = ?",
                      {kBoy, item});
    };
    for (const auto& row : w.checkupEntry().rows)
        if (row.id == 40)
            EXPECT_EQ(row.value + "/" + row.cureText, "异常/已矫治");
    // 保存 clicked at its middle.
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.cmdSaveAll->mapTo(&w, w.cmdSaveAll->rect().center()));
    EXPECT_EQ(r.texts(), QStringList({"保存成功！"}));
    // A choice is stored as its grade's start number.
    EXPECT_EQ(stored(40), "1|1");
    EXPECT_EQ(stored(41), "1|0");
    EXPECT_EQ(stored(13), "1|-1");
    EXPECT_EQ(warnings.texts(), QStringList());
}

// A click on the current cell opens its editor once the double-click interval
// is over, and only while its grid still has the focus: after a click into
// another box within the interval, every key typed there, before the interval
// ends and after, lands in that box, and the cell stays as it was. With the
// focus left on the grid the click's editor opens and the keys are the cell's.
TEST_F(CheckupEntryWindow, KeysTypedIntoAnotherBoxAfterAClickOnTheCurrentCellStayThere) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    pick(r, w, kBoy);
    const int interval = QApplication::doubleClickInterval();
    // The height cell made current, then clicked again once a double click
    // is no longer possible: its editor waits for the interval.
    const auto clickTheCurrentHeight = [&] {
        testsupport::clickCellInWindow(*w.gridSZFY, rowHeight, 2);
        QTest::qWait(interval + 50);
        testsupport::clickCellInWindow(*w.gridSZFY, rowHeight, 2);
        QTest::qWait(50);
    };
    struct Case {
        const char* box;
        std::function<void()> clickIt;
        const char *before, *after;  // the keys typed before the interval ends and after
        std::function<QString()> text;
        const char* typed;
    };
    const Case cases[] = {
        {"整体健康建议", [&] { testsupport::clickInWindow(w.combJKJY->lineEdit()); }, "duo", "yundong",
         [&] { return w.combJKJY->currentText(); }, "duoyundong"},
        {"五官's 左眼视力", [&] { testsupport::clickCellInWindow(*w.gridWG, rowLeftEye, 2); }, "4.", "8 Enter",
         [&] { return w.gridWG->cellText(rowLeftEye, 2); }, "4.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        clickTheCurrentHeight();
        c.clickIt();
        testsupport::pressKeys(&w, QString::fromUtf8(c.before));
        QTest::qWait(interval + 100);
        testsupport::pressKeys(&w, QString::fromUtf8(c.after));
        EXPECT_EQ(c.text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(w.gridSZFY->editor(), nullptr);
        EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 2), "");
        EXPECT_FALSE(w.gridSZFY->hasFocusWithin());
    }

    clickTheCurrentHeight();
    QTest::qWait(interval + 100);
    ASSERT_NE(w.gridSZFY->editor(), nullptr);
    testsupport::pressKeys(&w, "76 Enter");
    EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"76", "中+", ""}));
    EXPECT_EQ(w.combJKJY->currentText(), "duoyundong");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(CheckupEntryWindow, GirlsGrowthGridHidesTheBoyOnlyItemsWhereverTheyStand) {
    ScriptedResponder r;
    const QList<int> defaultItems = clinic::CheckupEntryRules{}.boyOnlyGrowthItems;
    ASSERT_EQ(defaultItems, QList<int>({43, 44, 45}));
    exec("CREATE TABLE demoSmallItems AS SELECT * FROM checkBodySmallItemTab");
    const QString extraItem =
        "INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iOrder) VALUES (%1, 1, '项目%1', 3, %2)";
    struct Case {
        const char* what;
        QStringList sql;       // changes to the demo catalogue
        QList<int> rulesItems;  // boyOnlyGrowthItems of the rules
        QList<int> hiddenIds;   // the items a girl's grid hides
        QList<int> hiddenRows;  // where they stand
    };
    const Case cases[] = {
        {"the demo catalogue", {}, defaultItems, {43, 44, 45}, {11, 12, 13}},
        {"45 moved to the top: 42 now stands in row 11",
         {"UPDATE checkBodySmallItemTab SET iOrder = 0 WHERE id = 45"},
         defaultItems,
         {45, 43, 44},
         {1, 12, 13}},
        {"only 44 and 45 listed: another item in row 13 stays",
         {"DELETE FROM checkBodySmallItemTab WHERE id = 43", extraItem.arg(201).arg(99)},
         defaultItems,
         {44, 45},
         {11, 12}},
        {"none of them listed: the items standing in rows 11 to 13",
         {"DELETE FROM checkBodySmallItemTab WHERE id IN (43, 44, 45)", extraItem.arg(201).arg(20),
          extraItem.arg(202).arg(21), extraItem.arg(203).arg(22), extraItem.arg(204).arg(19)},
         defaultItems,
         {204, 201, 202},
         {11, 12, 13}},
        {"none of them listed and no row 11: nothing hidden",
         {"DELETE FROM checkBodySmallItemTab WHERE id IN (43, 44, 45)"},
         defaultItems,
         {},
         {}},
        {"items the rules name follow their items; 43 to 45 are shown",
         {"UPDATE checkBodySmallItemTab SET iOrder = 0 WHERE id = 40",
          "UPDATE checkBodySmallItemTab SET iOrder = 99 WHERE id = 172"},
         {172, 40},
         {40, 172},
         {1, 13}},
        {"the rules name no listed item: the items standing in rows 11 to 13",
         {"UPDATE checkBodySmallItemTab SET iOrder = 0 WHERE id = 45"},
         {999},
         {42, 43, 44},
         {11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM checkBodySmallItemTab");
        exec("INSERT INTO checkBodySmallItemTab SELECT * FROM demoSmallItems");
        for (const QString& sql : c.sql)
            exec(sql);
        clinic::loadHealthItems();
        clinic::checkupEntryRules().boyOnlyGrowthItems = c.rulesItems;
        frmSJ& w = openNew();
        Grid* g = w.gridSZFY;
        QList<int> idsInRows;
        for (int row : c.hiddenRows)
            idsInRows << g->cellText(row, 6).toInt();
        ASSERT_EQ(idsInRows, c.hiddenIds);

        pick(r, w, kGirl);
        EXPECT_EQ(w.boyOnlyRows(), c.hiddenRows);
        for (int row = 1; row < g->rows(); ++row)
            EXPECT_EQ(g->isRowHidden(row), c.hiddenRows.contains(row)) << row;
        pick(r, w, kBoy);
        for (int row = 1; row < g->rows(); ++row)
            EXPECT_FALSE(g->isRowHidden(row)) << row;
        // Shown at the other rows' height, which holds a line of the font.
        for (int row : c.hiddenRows)
            EXPECT_EQ(g->rowHeight(row), std::max(18, g->rowHeight(0))) << row;
        // Back to a girl: hidden again, the same rows.
        pick(r, w, kGirl);
        for (int row = 1; row < g->rows(); ++row)
            EXPECT_EQ(g->isRowHidden(row), c.hiddenRows.contains(row)) << row;
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(CheckupEntryWindow, PickingAnotherChildKeepsTheValuesAndFollowsThePhoto) {
    ScriptedResponder r;
    ASSERT_TRUE(QDir().mkpath(common::photoFolder()));
    QImage pic(20, 30, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(common::photoFolder() + "boy.png"));
    ASSERT_TRUE(pic.save(env->path("outside.png")));
    exec("UPDATE childsjtab SET sPic = 'boy.png' WHERE sNo = ?", {kBoy});
    exec("UPDATE childsjtab SET sPic = 'missing.png' WHERE sNo = ?", {kGirl});
    exec("UPDATE childsjtab SET sPic = '../../../../../outside.png' WHERE sNo = ?", {kJanuaryBoy});
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    EXPECT_FALSE(w.imgPhoto->pixmap().isNull());
    type(w.gridSZFY, rowHeight, 2, "76");
    pick(r, w, kGirl);
    // A photo that cannot be read does not leave the other child's photo.
    EXPECT_TRUE(w.imgPhoto->pixmap().isNull());
    EXPECT_EQ(w.cmbSex->currentText(), "女");
    EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"76", "中+", ""}));
    pick(r, w, kBoy);
    EXPECT_FALSE(w.imgPhoto->pixmap().isNull());
    pick(r, w, kJanuaryBoy);  // a path out of the photo folder is not followed
    EXPECT_TRUE(w.imgPhoto->pixmap().isNull());
    EXPECT_EQ(w.txtAge->text(), "0岁1个月");
    // The value stays; its rating is this child's: no reference row at one
    // month.
    EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"76", "未测量", ""}));
}

TEST_F(CheckupEntryWindow, StoredCheckupOpensWithItsValuesEvaluated) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi) VALUES "
         "('2021-03-20 00:00:00', ?, 1, '76', -1, 1, ''), ('2021-03-20', ?, 2, '8', -1, 1, ''), "
         "('2021-03-20', ?, 3, '3', NULL, 1, NULL), ('2021-03-20', ?, 5, '1', 1, 1, NULL), "
         "('2021-03-20', ?, 13, '1', 0, 1, '注意眼部卫生'), ('2021-03-20', ?, 14, '2', NULL, 1, ''), "
         "('2021-03-20', ?, 6, '110', -1, 1, ''), ('2021-03-20', ?, 11, '4.5', 1, 1, ''), "
         "('2021-03-20', ?, 9999, NULL, NULL, 1, '注意营养'), "
         // another date and another child are not read
         "('2021-03-21', ?, 12, '4.5', 1, 1, ''), ('2021-03-20', ?, 12, '4.5', 1, 1, '')",
         {kBoy, kBoy, kBoy, kBoy, kBoy, kBoy, kBoy, kBoy, kBoy, kBoy, kGirl});
    ScriptedResponder r;
    bool seen = false;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<frmSJ*>(d);
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->TabStrip1->tabText(0), "修改体检-健康数据");
        EXPECT_TRUE(w->cmdSearchNo->isHidden());
        EXPECT_TRUE(w->cmdSKNo->isHidden());
        EXPECT_EQ(w->txtNo->text(), kBoy);
        EXPECT_EQ(w->txtName->text(), "王小明");
        EXPECT_EQ(w->cmbSex->currentText(), "男");
        EXPECT_EQ(w->dtBirthday->date(), kBirthday);
        EXPECT_EQ(w->dtCheckDate->date(), kCheckDate);
        EXPECT_EQ(w->txtAge->text(), "1岁2个月");
        EXPECT_EQ(w->sOldNo, kBoy);
        EXPECT_EQ(w->dOldCheckDate, kCheckDate);
        EXPECT_EQ(column(w->gridSZFY, 6), kGrowthIds);
        EXPECT_EQ(rowCells(w->gridSZFY, rowHeight), QStringList({"76", "中+", ""}));
        EXPECT_EQ(rowCells(w->gridSZFY, rowWeight), QStringList({"8", "下", ""}));
        // Rows without a stored value are evaluated too.
        EXPECT_EQ(rowCells(w->gridSZFY, rowHead), QStringList({"", "未测量", ""}));
        EXPECT_EQ(rowCells(w->gridWG, rowLeftEye), QStringList({"4.5", "近视", "已矫治"}));
        EXPECT_EQ(rowCells(w->gridWG, rowRightEye), QStringList({"", "", ""}));
        // A stored choice shows its grade's name; a band value stays a number.
        EXPECT_EQ(rowCells(w->gridWG, rowTrachoma), QStringList({"有", "", "未矫治"}));
        EXPECT_EQ(w->gridWG->cellText(rowTrachoma, 5), "注意眼部卫生");
        EXPECT_EQ(rowCells(w->gridWG, rowCaries), QStringList({"2", "轻度", "未知"}));
        EXPECT_EQ(rowCells(w->gridCRB, 1), QStringList({"110", "正常", ""}));
        EXPECT_EQ(w->measures().fHeight, 76);
        EXPECT_EQ(w->measures().iWeightRate, 6);
        EXPECT_EQ(w->labYYBL->text(), "营养不良，体重比年龄体重中位数低20%，消瘦，体重比身高体重中位数低16%");
        EXPECT_FALSE(w->combAllJZ->isHidden());
        EXPECT_EQ(w->combAllJZ->currentText(), "已矫治");
        EXPECT_EQ(w->combJKJY->currentText(), "注意营养");
        d->reject();
    });
    clinic::openCheckupEntry(kBoy, kCheckDate);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// A stored check-up whose measurements no reading takes ("92,5cm", "abc",
// written by hand or by another program) opens with them named in one error
// window, shown as stored with the mark in place of a rating, and rated
// nothing: no measure kept, no verdict; a band value likewise gets no grade.
TEST_F(CheckupEntryWindow, AStoredNumberNoReadingTakesIsNamedWhenOpenedAndRatedNothing) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi) VALUES "
         "('2021-03-20', ?, 1, '92,5cm', -1, 1, ''), ('2021-03-20', ?, 2, 'abc', -1, 1, ''), "
         "('2021-03-20', ?, 3, '1', NULL, 1, NULL), ('2021-03-20', ?, 4, '1', NULL, 1, NULL), "
         "('2021-03-20', ?, 14, '1,200', 0, 1, '')",
         {kBoy, kBoy, kBoy, kBoy, kBoy});
    ScriptedResponder r;
    // The error window comes as the window fills its grids, before it shows.
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    const QString mark = common::unusableValueMark();
    bool opened = false;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<frmSJ*>(d);
        ASSERT_NE(w, nullptr);
        opened = true;
        EXPECT_EQ(rowCells(w->gridSZFY, rowHeight), QStringList({"92,5cm", mark, ""}));
        EXPECT_EQ(rowCells(w->gridSZFY, rowWeight), QStringList({"abc", mark, ""}));
        EXPECT_EQ(rowCells(w->gridWG, rowCaries).mid(0, 2), QStringList({"1,200", mark}));
        // The column shows the mark whole.
        EXPECT_GE(w->gridSZFY->columnWidth(3), w->gridSZFY->widthForText(mark));
        EXPECT_EQ(w->measures().fHeight, 0);
        EXPECT_EQ(w->measures().fWeight, 0);
        EXPECT_EQ(w->measures().iHeightRate, 0);
        EXPECT_EQ(w->labYYBL->text(), "");
        d->reject();
    });
    clinic::openCheckupEntry(kBoy, kCheckDate);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(seen.repairOffered);
    const QString row = "表checkbodysjtab中sNo为" + kBoy + "、dCheckTime为2021-03-20、iSmallItemID为";
    for (const QString& named : {row + "1（身高）的行，sValue的值“92,5cm”（这里只能是一个不小于0的数）",
                                 row + "2（体重）的行，sValue的值“abc”", row + "14（龋齿）的行，sValue的值“1,200”"})
        EXPECT_TRUE(seen.report.contains(named)) << named.toStdString() << "\n" << seen.report.toStdString();
    EXPECT_EQ(r.dialogTitles.size(), 2);
}

TEST_F(CheckupEntryWindow, StoredCheckupOfAGirlHidesTheBoyOnlyRowsAfterTheGridIsFilled) {
    clinic::checkupEntryRules().boyOnlyGrowthItems = QList<int>{168};
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
         "('2021-03-20', ?, 168, '43', 1)",
         {kGirl});
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<frmSJ*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->cmbSex->currentText(), "女");
        EXPECT_TRUE(w->gridSZFY->isRowHidden(rowChest));
        EXPECT_EQ(rowCells(w->gridSZFY, rowChest), QStringList({"43", "中+", ""}));
        // Nothing measured: no verdict.
        EXPECT_EQ(w->labYYBL->text(), "");
        EXPECT_TRUE(w->combAllJZ->isHidden());
        d->reject();
    });
    clinic::openCheckupEntry(kGirl, kCheckDate);
    EXPECT_EQ(r.dialogTitles.size(), 1);
}

TEST_F(CheckupEntryWindow, TheTreeOpensANewCheckupByName) {
    clinic::registerCheckupEntry();
    const auto* open = st().windows.find("FRMSJ");
    ASSERT_NE(open, nullptr);
    ScriptedResponder r;
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES ('2021-03-20', ?, 2, '8', 1)",
         {kBoy});
    r.onDialog([](QDialog* d) {
        auto* w = qobject_cast<frmSJ*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->labYYBL->text().isEmpty());
        d->reject();
    });
    clinic::openCheckupEntry(kBoy, kCheckDate);
    // A new check-up right after a stored one starts empty.
    r.onDialog([](QDialog* d) {
        auto* w = qobject_cast<frmSJ*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isMaximized());
        EXPECT_EQ(w->TabStrip1->tabText(0), "新增体检-健康数据");
        EXPECT_EQ(w->sOldNo, "");
        EXPECT_EQ(w->txtNo->text(), "");
        EXPECT_EQ(w->txtName->text(), "");
        EXPECT_EQ(w->labYYBL->text(), "");
        EXPECT_TRUE(w->combAllJZ->isHidden());
        EXPECT_EQ(w->dtCheckDate->date(), QDate::currentDate());
        EXPECT_EQ(column(w->gridSZFY, 2).join(""), "");
        EXPECT_EQ(column(w->gridSZFY, 3).join(""), "");
        d->reject();
    });
    (*open)();
    EXPECT_EQ(r.dialogTitles, QStringList({"散居儿童体检", "散居儿童体检"}));
}

TEST_F(CheckupEntryWindow, EvaluationRulesAreTheProgramsToReplace) {
    ScriptedResponder r;
    // Head and chest items are the ones the program's rules name.
    clinic::checkupRules().headItem = 14;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    type(w.gridWG, rowCaries, 2, "46");
    EXPECT_EQ(rowCells(w.gridWG, rowCaries), QStringList({"46", "中+", ""}));
    type(w.gridSZFY, rowHead, 2, "46");
    EXPECT_EQ(w.gridSZFY->cellText(rowHead, 3), "");  // now an item of type 0
    // A variant's evaluation runs in place of pelmora's.
    w.rules.gridChange_sj = [](clinic::EntryMeasures& m, const clinic::ValueToEvaluate& v) {
        m.fWeight = 99;
        return clinic::ValueEvaluation{QString("%1:%2:%3").arg(v.iSmallId).arg(v.value, v.sNo), "c"};
    };
    type(w.gridSZFY, rowHeight, 2, "7");
    EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"7", "1:7:" + kBoy, "c"}));
    EXPECT_EQ(w.measures().fWeight, 99);
}

TEST_F(CheckupEntryWindow, ImmunisationTabShowsDueMonthsMarksAndToggles) {
    // Given: 卡介苗 at birth and the 18-month booster, a stale id and junk.
    const QString bcg = scalar("SELECT id FROM jk_yfjz_sort WHERE sName = '卡介苗'");
    const QString booster = scalar("SELECT id FROM jk_yfjz_sort WHERE iStartMonth = 18");
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES (?, ?)", {kBoy, booster + ",9999,," + bcg});
    ScriptedResponder r;
    frmSJ& w = openNew();
    Grid* g = w.gridYFJZ;
    // Start months 0,1,2,3,4,5,6,8,18,48,72; at most two rules share one.
    ASSERT_EQ(g->cols(), 12);
    ASSERT_EQ(g->rows(), 3);
    EXPECT_EQ(g->columnWidth(0), 5);
    // At least 60 wide, and as wide as a name with its stage or a due month
    // needs on a line.
    for (int c = 1; c < g->cols(); ++c) {
        EXPECT_GE(g->columnWidth(c), 60) << c;
        EXPECT_GE(g->columnWidth(c), g->widthForText("(00年12月)")) << c;
        for (int row = 1; row < g->rows(); ++row)
            EXPECT_GE(g->columnWidth(c), g->widthForText(g->cellText(row, c))) << row << "," << c;
    }
    EXPECT_EQ(g->rowHeight(1), 60);
    EXPECT_EQ(g->cellText(0, 1), "出生");
    EXPECT_EQ(g->cellText(0, 9), "18月龄");
    // Before a child: name and stage, no due month; still markable.
    EXPECT_EQ(g->cellText(1, 1), "乙肝疫苗第1剂");
    EXPECT_EQ(g->cellText(2, 1), "卡介苗第1剂");
    EXPECT_EQ(g->cellTag(2, 1), bcg);
    EXPECT_EQ(g->cellText(2, 2), "");

    w.TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(w.frameYFJZ->isHidden());
    EXPECT_TRUE(w.frameET->isHidden());
    EXPECT_TRUE(w.frameSZFY->isHidden());

    pick(r, w, kBoy);
    EXPECT_EQ(g->cellText(1, 1), "乙肝疫苗第1剂(20年1月)");
    // Shown with the due month on a line of its own, each whole in the cell.
    EXPECT_EQ(g->displayText(1, 1), "乙肝疫苗第1剂\n(20年1月)");
    EXPECT_EQ(testsupport::cutTexts(w.frameYFJZ), QStringList());
    EXPECT_EQ(g->cellText(1, 9), "百白破疫苗加强(21年7月)");
    EXPECT_EQ(g->cellText(1, 10), "脊灰疫苗加强(24年1月)");
    EXPECT_EQ(g->cellText(1, 11), "白破疫苗加强(26年1月)");
    const QColor blue(0, 0, 255), white(255, 255, 255);
    EXPECT_EQ(g->cellBackColor(2, 1), blue);
    EXPECT_EQ(g->cellBackColor(1, 9), blue);
    EXPECT_EQ(g->cellBackColor(1, 1), white);
    // A given vaccine's name reads white on the blue, the others black.
    EXPECT_EQ(g->cellForeColor(2, 1), white);
    EXPECT_EQ(g->cellForeColor(1, 1), QColor(0, 0, 0));

    const auto doubleClick = [g](int row, int col) {
        g->setCurrentCell(row, col);
        emit g->doubleClicked(row, col);
    };
    doubleClick(2, 1);
    EXPECT_EQ(g->cellBackColor(2, 1), white);
    EXPECT_EQ(g->cellForeColor(2, 1), QColor(0, 0, 0));
    doubleClick(2, 1);
    EXPECT_EQ(g->cellBackColor(2, 1), blue);
    EXPECT_EQ(g->cellForeColor(2, 1), white);
    doubleClick(1, 3);
    EXPECT_EQ(g->cellBackColor(1, 3), blue);
    doubleClick(2, 3);  // below the column's last rule: nothing
    EXPECT_NE(g->cellBackColor(2, 3), blue);

    // Another child: every cell white first, then that child's marks (none).
    pick(r, w, kJanuaryBoy);
    for (int c = 1; c < g->cols(); ++c)
        for (int row = 1; row < g->rows(); ++row)
            EXPECT_NE(g->cellBackColor(row, c), blue) << row << "," << c;
    // Born on 31 January: one month on is February of the same year.
    EXPECT_EQ(g->cellText(1, 2), "乙肝疫苗第2剂(21年2月)");
    EXPECT_TRUE(r.texts().isEmpty());
}

// A stored start month that is no child's age (before the birth, or one
// that puts the dose 178 million years on) gets no due month: the rule is
// listed as ever, the others keep theirs, and one error window names each
// such month (table, row, value) when the child is shown.
TEST_F(CheckupEntryWindow, AStoredStartMonthNoChildHasGetsNoDueMonthAndIsNamed) {
    const QString bcg = scalar("SELECT id FROM jk_yfjz_sort WHERE sName = '卡介苗'");
    const QString booster = scalar("SELECT id FROM jk_yfjz_sort WHERE iStartMonth = 18");
    exec("UPDATE jk_yfjz_sort SET iStartMonth = -1 WHERE id = ?", {bcg});
    exec("UPDATE jk_yfjz_sort SET iStartMonth = 2147483647 WHERE id = ?", {booster});
    ScriptedResponder r;
    frmSJ& w = openNew();
    Grid* g = w.gridYFJZ;
    const auto cellOf = [g](const QString& id) {
        for (int c = 1; c < g->cols(); ++c)
            for (int row = 1; row < g->rows(); ++row)
                if (g->cellTag(row, c) == id)
                    return g->cellText(row, c);
        return QString("(not listed)");
    };
    QStringList reports;
    bool repairOffered = false;
    r.onAnyErrorWindow([&](QDialog* d) {
        auto* e = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(e);
        reports << e->reportText;
        repairOffered = repairOffered || e->cmdDBR != nullptr;
    });
    pick(r, w, kBoy);
    EXPECT_EQ(cellOf(bcg), "卡介苗第1剂");
    EXPECT_EQ(cellOf(booster), "百白破疫苗加强");
    EXPECT_EQ(g->cellText(1, 2), "乙肝疫苗第1剂(20年1月)");
    EXPECT_FALSE(repairOffered);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("表jk_yfjz_sort中id为" + bcg + "的行，iStartMonth的值“-1”（这里只能是0到216之间的整数）"))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("表jk_yfjz_sort中id为" + booster + "的行，iStartMonth的值“2147483647”"))
        << reports[0].toStdString();
}

// The child block's verdict and advice controls where they were designed
// (twips / 15); the verdict label is 600 twips high for a two-line verdict.
TEST_F(CheckupEntryWindow, VerdictAndAdviceSitWhereTheyWereDesigned) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    EXPECT_EQ(w.labYYBL->geometry(), QRect(1200 / 15, 2640 / 15, 3615 / 15, 600 / 15));
    EXPECT_EQ(w.combAllJZ->geometry().topLeft(), QPoint(120 / 15, 2640 / 15));
    EXPECT_EQ(w.combJKJY->geometry().top(), 3240 / 15);
    EXPECT_EQ(w.combJKJY->geometry().left() + w.combJKJY->geometry().width(), (720 + 3855) / 15);
    // The label stands on one line beside the combo, level with it, and
    // ends where the combo begins.
    EXPECT_EQ(testsupport::lineCount(w.labJKJY), 1);
    EXPECT_EQ(w.labJKJY->geometry().left(), 120 / 15);
    EXPECT_LE(w.labJKJY->geometry().right(), w.combJKJY->geometry().left());
    EXPECT_LE(std::abs(w.labJKJY->geometry().center().y() - w.combJKJY->geometry().center().y()), 1);
    EXPECT_LE(w.combJKJY->geometry().right(), w.frameET->width());
}

TEST_F(CheckupEntryWindow, TheFramesStandSideBySideAtEverySize) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    testsupport::expectTextsWhole(&w, "frmSJ");
    EXPECT_EQ(testsupport::overlappingFrames(&w), QStringList());
    for (const QSize size : {QSize(800, 600), QSize(1280, 960), QSize(1600, 1000)}) {
        w.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(testsupport::overlappingFrames(&w), QStringList()) << size.width() << "x" << size.height();
        // The disease frame keeps its right margin.
        EXPECT_EQ(w.frameCRB->geometry().right() + 1, (w.width() * 15 - 300) / 15) << size.width();
    }
}

TEST_F(CheckupEntryWindow, ImmunisationColumnsFollowStartMonthsAndNames) {
    exec("DELETE FROM jk_yfjz_sort");
    exec("INSERT INTO jk_yfjz_sort (id, iStartMonth, sMonthName, sName, sJieDuanName) VALUES "
         "(1, 6, '6月', 'd', '1'), (2, 6, '6月b', 'a', '1'), (3, 6, '6月', 'c', '1'), (4, 6, '6月', 'b', '1'), "
         "(5, 2, '2月', 'z', '1'), (6, 2, '2月', 'y', '1'), "
         "(7, 12, '1岁', 'm', '1'), (8, 12, '1岁', 'l', '1'), (9, 12, '1岁', 'k', '1')");
    frmSJ& w = openNew();
    Grid* g = w.gridYFJZ;
    ASSERT_EQ(g->cols(), 4);
    ASSERT_EQ(g->rows(), 5);
    EXPECT_EQ(column(g, 1), QStringList({"y1", "z1", "", ""}));
    EXPECT_EQ(column(g, 2), QStringList({"a1", "b1", "c1", "d1"}));
    EXPECT_EQ(g->cellText(0, 2), "6月b");  // the first rule by name
    EXPECT_EQ(column(g, 3), QStringList({"k1", "l1", "m1", ""}));

    exec("DELETE FROM jk_yfjz_sort");
    frmSJ& empty = openNew();
    EXPECT_EQ(empty.gridYFJZ->rows(), 1);
    EXPECT_EQ(empty.gridYFJZ->cols(), 1);
    EXPECT_TRUE(empty.checkupEntry().givenVaccinations.isEmpty());
}

TEST_F(CheckupEntryWindow, TheEntryOfASaveIsWhatTheWindowShows) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    type(w.gridSZFY, rowHeight, 2, "76");
    choose(w.gridWG, rowTrachoma, 2, "有");
    choose(w.gridWG, rowTrachoma, 4, "已矫治");
    w.gridWG->setCurrentCell(rowTrachoma, 5);
    ASSERT_TRUE(w.gridWG->editCell(rowTrachoma, 5));
    qobject_cast<QComboBox*>(w.gridWG->editor())->setEditText("滴眼药");
    w.gridWG->commitEditor();
    w.combJKJY->setEditText(" 多运动 ");
    // A value still in its editor goes into the save, evaluated.
    w.gridSZFY->setCurrentCell(rowWeight, 2);
    ASSERT_TRUE(w.gridSZFY->editCell(rowWeight, 2));
    qobject_cast<QLineEdit*>(w.gridSZFY->editor())->setText("8");
    // Marks: column 3 row 1, then column 1 row 2: saved column by column.
    for (auto [row, col] : {std::pair{1, 3}, std::pair{2, 1}}) {
        w.gridYFJZ->setCurrentCell(row, col);
        w.gridYFJZ_DblClick();
    }
    w.TabStrip1->setCurrentIndex(1);  // the verdict's combo is on the other tab

    const clinic::CheckupEntry e = w.checkupEntry();
    EXPECT_EQ(w.gridSZFY->cellText(rowWeight, 3), "下");
    EXPECT_EQ(e.cardNo, kBoy);
    EXPECT_EQ(e.checkDate, kCheckDate);
    EXPECT_EQ(e.oldNo, "");
    QStringList rows;
    for (const auto& row : e.rows)
        rows << QString("%1=%2/%3/%4").arg(row.id).arg(row.value, row.cureText, row.advice);
    // Typing rewrites the correction cell with the evaluation's cure text.
    EXPECT_EQ(rows, QStringList({"1=76//", "2=8//", "167=//", "168=//", "171=//", "172=//", "173=//", "40=//",
                                 "41=//", "42=//", "43=//", "44=//", "45=//", "11=//", "12=//",
                                 "13=有/已矫治/滴眼药", "14=//", "6=//", "20=//", "21=//", "166=//"}));
    EXPECT_EQ(e.overallAdvice, " 多运动 ");
    EXPECT_TRUE(e.allCureVisible);
    EXPECT_EQ(e.allCureText, "未知");
    EXPECT_EQ(e.givenVaccinations,
              QStringList({w.gridYFJZ->cellTag(2, 1), w.gridYFJZ->cellTag(1, 3)}));
}

// A save changes nothing of the window: sOldNo and dOldCheckDate stay those
// of the check-up opened. A new check-up saved twice on its date is
// replaced; saved again under another date it leaves one check-up on each
// date. A stored one whose date changes moves, and changed once more it
// leaves the check-up of the date between in place.
TEST_F(CheckupEntryWindow, ASaveChangesNothingOfTheWindow) {
    ScriptedResponder r;
    const auto checkups = [&] {
        return scalar("SELECT GROUP_CONCAT(DISTINCT DATE(dCheckTime) ORDER BY dCheckTime) FROM checkbodysjtab "
                      "WHERE sNo = ?",
                      {kBoy});
    };
    const auto height = [&](const QDate& d) {
        return scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = 1 AND dCheckTime = ?",
                      {kBoy, d});
    };
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    type(w.gridSZFY, rowHeight, 2, "76");
    w.gridYFJZ->setCurrentCell(2, 1);
    w.gridYFJZ_DblClick();
    w.cmdSaveAll->click();
    EXPECT_EQ(w.sOldNo, "");
    EXPECT_EQ(w.dOldCheckDate, QDate());
    EXPECT_EQ(scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo = ?", {kBoy}), w.gridYFJZ->cellTag(2, 1));
    // Saved again on its date: the window stored it, so no question.
    type(w.gridSZFY, rowWeight, 2, "10");
    w.cmdSaveAll->click();
    EXPECT_EQ(r.texts(), QStringList({"保存成功！", "保存成功！"}));
    EXPECT_EQ(checkups(), "2021-03-20");
    EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = 2", {kBoy}), "10");
    // Under another date: a second check-up.
    w.dtCheckDate->setDate(QDate(2021, 3, 25));
    w.cmdSaveAll->click();
    EXPECT_EQ(checkups(), "2021-03-20,2021-03-25");
    EXPECT_EQ(r.texts().size(), 3);

    // The check-up of 03-20 opened from the history, moved to 03-27, then
    // to 03-29: the first save moves it, the second leaves 03-27's.
    window = std::make_unique<frmSJ>();
    frmSJ& stored = *window;
    stored.sOldNo = kBoy;
    stored.dOldCheckDate = kCheckDate;
    stored.Form_Load();
    stored.show();
    EXPECT_EQ(stored.gridSZFY->cellText(rowHeight, 2), "76");
    r.messages.clear();
    stored.dtCheckDate->setDate(QDate(2021, 3, 27));
    stored.cmdSaveAll->click();
    EXPECT_EQ(checkups(), "2021-03-25,2021-03-27");
    stored.dtCheckDate->setDate(QDate(2021, 3, 29));
    stored.cmdSaveAll->click();
    EXPECT_EQ(checkups(), "2021-03-25,2021-03-27,2021-03-29");
    EXPECT_EQ(height(QDate(2021, 3, 27)), "76");
    EXPECT_EQ(stored.sOldNo, kBoy);
    EXPECT_EQ(stored.dOldCheckDate, kCheckDate);
    EXPECT_EQ(r.texts(), QStringList({"保存成功！", "保存成功！"}));
}

// Two entry windows on one check-up, saved in turn: a save that would
// replace rows the other window stored since this one read or stored its
// check-up asks first; "No" stores nothing. New check-ups, stored ones
// opened from the history, and the vaccinations alike.
TEST_F(CheckupEntryWindow, TwoWindowsOnOneCheckupAskBeforeReplacingTheOthersRows) {
    using platform::ui::Answer;
    const QString onTheDate = "该儿童在此日期已有体检记录，是否覆盖？";
    const QString changed = "该儿童的这次体检记录在本窗口读出或保存以后，已在别处修改过，是否覆盖？";
    const QString vaccinationsChanged = "该儿童的预防接种情况在本窗口读出或保存以后，已在别处修改过，是否覆盖？";
    const auto value = [&](int item) {
        return scalar("SELECT GROUP_CONCAT(sValue) FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = ?",
                      {kBoy, item});
    };
    ScriptedResponder r;
    const auto opened = [&](const QDate& stored) {
        auto w = std::make_unique<frmSJ>();
        if (stored.isValid()) {
            w->sOldNo = kBoy;
            w->dOldCheckDate = stored;
        }
        w->Form_Load();
        w->show();
        if (!stored.isValid()) {
            w->dtCheckDate->setDate(kCheckDate);
            pick(r, *w, kBoy);
        }
        return w;
    };
    // A question is answered yes unless told no.
    const auto save = [&](frmSJ& w, Answer a = Answer::Yes) {
        r.messages.clear();
        if (a == Answer::No)
            r.answer(a);
        w.cmdSaveAll->click();
        return r.texts();
    };

    // New check-ups: A stores its height; B, which read nothing of it, asks
    // and stores its weight; A, whose height B replaced, asks too.
    auto a = opened({}), b = opened({});
    type(a->gridSZFY, rowHeight, 2, "65");
    EXPECT_EQ(save(*a), QStringList{"保存成功！"});
    type(b->gridSZFY, rowWeight, 2, "7.5");
    EXPECT_EQ(save(*b), (QStringList{onTheDate, "保存成功！"}));
    EXPECT_EQ(value(1), "");
    type(a->gridSZFY, rowHead, 2, "45");
    EXPECT_EQ(save(*a, Answer::No), QStringList{changed});
    EXPECT_EQ(value(2), "7.5");
    EXPECT_EQ(save(*a), (QStringList{changed, "保存成功！"}));
    EXPECT_EQ(value(1), "65");
    EXPECT_EQ(value(2), "");
    // A again, with nothing stored elsewhere since: no question.
    EXPECT_EQ(save(*a), QStringList{"保存成功！"});

    // The stored check-up opened in two windows from the history.
    a = opened(kCheckDate);
    b = opened(kCheckDate);
    type(a->gridSZFY, rowHeight, 2, "66");
    EXPECT_EQ(save(*a), QStringList{"保存成功！"});
    type(b->gridSZFY, rowHeight, 2, "67");
    EXPECT_EQ(save(*b, Answer::No), QStringList{changed});
    EXPECT_EQ(value(1), "66");
    EXPECT_EQ(save(*b), (QStringList{changed, "保存成功！"}));
    EXPECT_EQ(value(1), "67");

    // The vaccinations changed by a save of another date.
    a = opened(kCheckDate);
    b = opened({});
    b->dtCheckDate->setDate(kCheckDate.addDays(7));
    b->gridYFJZ->setCurrentCell(1, 1);
    b->gridYFJZ_DblClick();
    EXPECT_EQ(save(*b), QStringList{"保存成功！"});
    const QString given = scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo = ?", {kBoy});
    EXPECT_EQ(save(*a, Answer::No), QStringList{vaccinationsChanged});
    EXPECT_EQ(scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo = ?", {kBoy}), given);
    EXPECT_EQ(save(*a), (QStringList{vaccinationsChanged, "保存成功！"}));
}

// The two buttons stand in the row of the tab strip, which spans the
// window's width: a click anywhere on them reaches them, as staff click
// them in their middle.
TEST_F(CheckupEntryWindow, TheSaveButtonsTakeAClickWhereverTheyAreDrawn) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    for (QPushButton* b : {w.cmdSaveAll, w.cmdPrint}) {
        SCOPED_TRACE(b->text().toStdString());
        int missed = 0;
        QString first;
        for (int y = 0; y < b->height(); ++y)
            for (int x = 0; x < b->width(); ++x) {
                const QWidget* hit = w.childAt(b->mapTo(&w, QPoint(x, y)));
                if (hit != b && ++missed == 1)
                    first = QString("%1,%2 goes to %3").arg(x).arg(y).arg(hit ? hit->metaObject()->className() : "-");
            }
        EXPECT_EQ(missed, 0) << first.toStdString();
    }
    type(w.gridSZFY, 1, 2, "76");
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.cmdSaveAll->mapTo(&w, w.cmdSaveAll->rect().center()));
    EXPECT_EQ(r.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = 1", {kBoy}), "76");
}

TEST_F(CheckupEntryWindow, SaveAndPrintShowsTheReportOnlyAfterASuccessfulSave) {
    browsertest::prepareEngineEnvironment();
    ScriptedResponder r;
    frmSJ& w = openNew();
    pick(r, w, kBoy);
    type(w.gridSZFY, rowHeight, 2, "76");
    bool reportShown = false;
    r.onDialog([&](QDialog* d) {
        auto* report = qobject_cast<clinic::frmWEB_C*>(d);
        ASSERT_NE(report, nullptr);
        reportShown = true;
        d->reject();
    });
    w.cmdPrint->click();
    EXPECT_TRUE(reportShown);
    EXPECT_FALSE(r.texts().contains("保存成功！"));
    EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = 1", {kBoy}), "76");

    // A failing save reports its error and shows no report.
    exec("DROP TABLE checkbodysjtab");
    w.dtCheckDate->setDate(QDate(2021, 4, 1));
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        r.onDialog([&](QDialog* d) {
            shown << d->metaObject()->className();
            d->reject();
        });
    w.cmdPrint->click();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.value(0), "common::frmErr");
}

}  // namespace

namespace {

TEST_F(CheckupEntryWindow, ANewCheckupShowsEveryGrowthRowUntilAChildIsPicked) {
    ScriptedResponder r;
    frmSJ& w = openNew();
    ASSERT_GE(w.gridSZFY->rows(), 14);
    for (int row = 1; row < w.gridSZFY->rows(); ++row)
        EXPECT_FALSE(w.gridSZFY->isRowHidden(row)) << row;
    pick(r, w, kGirl);
    EXPECT_TRUE(w.gridSZFY->isRowHidden(11));
}

}  // namespace

namespace {

// The ratings on the screen after the age changed, with the published
// reference of standard 3 (WHO 2006): a boy of 2 years 7 months on the day
// the window opens (its check date, today), and the day before he turned
// that old, when he was 2 years 6 months.
class RatingsFollowTheAge : public CheckupEntryWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CheckupEntryWindow::SetUp());
        exec("DELETE FROM HWDegreeTab");
        exec("DELETE FROM HWDegreeWHTab");
        loadGrowthReference();
        st().whModel = 3;
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES (?, '赵小龙', 1, ?, '')",
             {kChild, born});
    }

    // A new check-up as the tree opens it: checked today.
    frmSJ& openToday() {
        window = std::make_unique<frmSJ>();
        window->Form_Load();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // The nurse types a value into the row's 测量数据 cell and presses Enter.
    static void typeValue(frmSJ& w, int row, const QString& value) {
        w.gridSZFY->setCurrentCell(row, 2);
        testsupport::typeInto(w.gridSZFY->table(), value);
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(w.gridSZFY->cellText(row, 2), value);
    }
    // And types a date over the picker's, from its year on, and leaves it.
    static void typeDate(QDateEdit* picker, const QDate& date) {
        picker->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker->window()));
        testsupport::clickDatePart(picker, 0);
        testsupport::typeKeys(date.toString("yyyy-MM-dd"));
        testsupport::pressTab();
        EXPECT_EQ(picker->date(), date);
    }

    const QString kChild = QStringLiteral("C1010");
    const QDate today = QDate::currentDate();
    const QDate born = today.addMonths(-31);
    const QDate halfYearBefore = born.addMonths(31).addDays(-1);  // 2 years 6 months
};

// What the nurse sees after a change of the check date is what the save
// stores and the report prints: the typed value rated for the new age, the
// verdict and the correction choice with it.
TEST_F(RatingsFollowTheAge, TheRatingShownAfterADateChangeIsTheOneStoredAndPrinted) {
    browsertest::prepareEngineEnvironment();
    struct Rating {
        const char* name;
        int stored;
    };
    struct Case {
        int row;
        const char* value;
        Rating at7, at6;  // at 2 years 7 months (today) and 6 months
        const char *verdict7, *verdict6;
        const char* printed;  // the report's line of the value, at 6 months
    } cases[] = {
        // Height-for-age medians 92.67 and 91.93 cm.
        {rowHeight, "92.5", {"中-", 4}, {"中+", 3}, "", "", "<b>身长：</b>92.5cm 中+<"},
        // -2 SD 85.75 and 85.12 cm: stunted at 7 months, not at 6.
        {rowHeight, "85.5", {"下", 6}, {"中下", 5}, "生长迟缓", "", "<b>身长：</b>85.5cm 中下<"},
        // -2 SD 10.65 and 10.52 kg.
        {rowWeight, "10.6", {"下", 6}, {"中下", 5}, "营养不良，体重比年龄体重中位数低21%", "",
         "<b>体重：</b>10.6kg 中下<"},
    };
    testsupport::SeenTable seen(
        "散居儿童体检, a boy born " + born.toString("yyyy-MM-dd") + ", the check date typed over from " +
            today.toString("yyyy-MM-dd") + " to " + halfYearBefore.toString("yyyy-MM-dd") + ", then 保存并打印",
        {"item", "typed", "评价 before", "评价 after", "labYYBL after", "stored rating (item 3 or 4)", "printed"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        exec("DELETE FROM checkbodysjtab");
        ScriptedResponder r;
        frmSJ& w = openToday();
        pick(r, w, kChild);
        EXPECT_EQ(w.txtAge->text(), "2岁7个月");
        typeValue(w, c.row, c.value);
        const QString shownBefore = w.gridSZFY->cellText(c.row, 3);
        EXPECT_EQ(shownBefore, c.at7.name);
        EXPECT_EQ(w.labYYBL->text(), c.verdict7);
        EXPECT_EQ(w.combAllJZ->isHidden(), QString(c.verdict7).isEmpty());

        typeDate(w.dtCheckDate, halfYearBefore);
        EXPECT_EQ(w.txtAge->text(), "2岁6个月");
        EXPECT_EQ(w.gridSZFY->cellText(c.row, 3), c.at6.name);
        EXPECT_EQ(c.row == rowHeight ? w.measures().iHeightRate : w.measures().iWeightRate, c.at6.stored);
        EXPECT_EQ(w.labYYBL->text(), c.verdict6);
        EXPECT_EQ(w.combAllJZ->isHidden(), QString(c.verdict6).isEmpty());

        // 保存并打印, clicked where it is drawn.
        QString printed;
        r.onDialog([&](QDialog* d) {
            printed = st().pageHtml;
            d->reject();
        });
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, testsupport::pointOn(w.cmdPrint));
        const int ratingItem = c.row == rowHeight ? 3 : 4;
        const QString storedRating = scalar(
            "SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND dCheckTime = ? AND iSmallItemID = ?",
            {kChild, halfYearBefore, ratingItem});
        EXPECT_EQ(storedRating, QString::number(c.at6.stored));
        const QRegularExpression line(c.row == rowHeight ? "<b>身长：</b>([^<]*)<" : "<b>体重：</b>([^<]*)<");
        seen.add({w.gridSZFY->cellText(c.row, 1), c.value, shownBefore, w.gridSZFY->cellText(c.row, 3),
                  w.labYYBL->text(), storedRating, line.match(printed).captured(1)});
        // The nutrition flag: set for a verdict that needs correcting.
        EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND dCheckTime = ? AND iSmallItemID = 5",
                         {kChild, halfYearBefore}),
                  QString(c.verdict6).isEmpty() ? "0" : "1");
        EXPECT_TRUE(printed.contains(QString::fromUtf8(c.printed))) << printed.toStdString();
        EXPECT_EQ(r.dialogTitles.size(), 2);  // the picker and the report
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    }
}

// The age follows the child: values typed before a child is picked are
// rated for the age and sex they are saved with. The birthday is the
// register's, as the picker writes it beside the name and the sex, and like
// them it takes no typing: a birthday typed there once rated the screen
// from a date that the save and the report never read. What the screen
// shows is what is stored and printed.
TEST_F(RatingsFollowTheAge, TheRatingsFollowTheChildAndTheRegistersBirthday) {
    browsertest::prepareEngineEnvironment();
    ScriptedResponder r;
    frmSJ& w = openToday();
    typeValue(w, rowHeight, "92.5");
    // No child: an age of 0, at which no child is 92.5 cm long.
    EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 3), "数值不可信");
    // Head circumference, WHO 2006 medians 49.03 cm (7 months) and 48.93.
    typeValue(w, rowHead, "49");
    pick(r, w, kChild);
    EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"92.5", "中-", ""}));
    EXPECT_EQ(w.gridSZFY->cellText(rowHead, 3), "中-");
    EXPECT_EQ(w.gridSZFY->cellText(rowWeight, 3), "");
    EXPECT_EQ(w.measures().iHeightRate, 4);

    // The box shows the register's birthday; a click on its year gives it
    // no keys.
    EXPECT_EQ(w.dtBirthday->date(), born);
    EXPECT_FALSE(w.dtBirthday->isEnabled());
    EXPECT_TRUE(w.dtBirthday->isReadOnly());
    QWidget* before = QApplication::focusWidget();
    testsupport::clickDatePart(w.dtBirthday, 0);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_FALSE(w.dtBirthday->hasFocus());
    EXPECT_EQ(w.txtAge->text(), "2岁7个月");

    QString printed;
    r.onDialog([&](QDialog* d) {
        printed = st().pageHtml;
        d->reject();
    });
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, testsupport::pointOn(w.cmdPrint));
    const QString stored =
        scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND dCheckTime = ? AND iSmallItemID = 3",
               {kChild, today});
    const auto between = [&](const char* from, const char* to) {
        const qsizetype at = printed.indexOf(QString::fromUtf8(from));
        if (at < 0)
            return QString();
        const qsizetype begin = at + QString::fromUtf8(from).size();
        return printed.mid(begin, printed.indexOf(QString::fromUtf8(to), begin) - begin);
    };
    testsupport::SeenTable seen("散居儿童体检, a boy the register has born " + born.toString("yyyy-MM-dd") +
                                    ", 身高 92.5 typed, a click on the birthday's year, then 保存并打印",
                                {"出生日期 shown", "box", "体检年龄 shown", "评价 shown", "stored rating (item 3)",
                                 "printed 出生日期", "printed 体检时年龄", "printed 身长"});
    seen.add({w.dtBirthday->text(), w.dtBirthday->isEnabled() ? "takes typing" : "takes no typing",
              w.txtAge->text(), w.gridSZFY->cellText(rowHeight, 3), stored, between("<b>出生日期：</b>", "</td>"),
              between("<b>体检时年龄：</b>", "</td>"), between("<b>身长：</b>", "<")});
    EXPECT_EQ(stored, "4");  // 中-
    EXPECT_EQ(between("<b>出生日期：</b>", "</td>"), born.toString("yyyy-MM-dd"));
    EXPECT_EQ(between("<b>体检时年龄：</b>", "</td>"), "2岁7个月");
    EXPECT_EQ(between("<b>身长：</b>", "<"), "92.5cm 中-");
    EXPECT_EQ(r.dialogTitles.size(), 2);  // the picker and the report
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// Escape drops a date half typed into the check-date picker, as the picker
// means it to, and the entry window stays open with every value typed and
// the ratings of the date it holds again.
TEST_F(RatingsFollowTheAge, EscapeOnAHalfTypedCheckDateKeepsTheWindowAndItsValues) {
    ScriptedResponder r;
    frmSJ& w = openToday();
    pick(r, w, kChild);
    typeValue(w, rowHeight, "92.5");
    w.combJKJY->setFocus();
    testsupport::typeKeys("多运动");
    struct Case {
        const char* what;
        QString typed;
        const char* whileTyped;
    } cases[] = {
        {"not a date yet", halfYearBefore.toString("yyyy") + "-0", "中-"},
        // The picker holds a whole date while it is typed; the rating with it.
        {"a whole date", halfYearBefore.toString("yyyy-MM-dd"), "中+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::clickDatePart(w.dtCheckDate, 0);
        testsupport::typeKeys(c.typed);
        EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 3), c.whileTyped);
        testsupport::pressEscape(&w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.dtCheckDate->date(), today);
        EXPECT_EQ(w.txtAge->text(), "2岁7个月");
        EXPECT_EQ(rowCells(w.gridSZFY, rowHeight), QStringList({"92.5", "中-", ""}));
        EXPECT_EQ(w.combJKJY->currentText(), "多运动");
        EXPECT_EQ(w.txtNo->text(), kChild);
    }
    // Nothing being typed: the window has no cancel button and stays too.
    testsupport::pressEscape(&w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.gridSZFY->cellText(rowHeight, 2), "92.5");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
