#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/register/frmUserEdit.h"
#include "listfixture.h"
#include "platform/db/recordset.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using clinic::frmTJGZ;

const QDate kToday(2009, 3, 10);
const QColor kBlue(0, 0, 255);

class FollowUp : public listtest::ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (24, '2岁', 1), (6, '6个月', 1), "
             "(18, '1岁半', 0), (12, '1岁', 1)");
    }
    // name | due month | "blue" when the due cell is blue
    static QStringList dueRows(const frmTJGZ& w) {
        QStringList out;
        for (int r = 1; r < w.gridChild->rows(); ++r)
            out << w.gridChild->cellText(r, 2) + "|" + w.gridChild->cellText(r, 9) +
                       (w.gridChild->cellBackColor(r, 9) == kBlue ? "|blue" : "");
        return out;
    }
    static void search(frmTJGZ& w, QDate start = {}, QDate end = {}) {
        if (start.isValid()) {
            w.opt2->setChecked(true);
            w.dtStart->setDate(start);
            w.dtEnd->setDate(end);
        }
        w.cmdSearch->click();
    }
};

TEST_F(FollowUp, CalendarMonthsIgnoreTheDays) {
    struct Case {
        QDate a, b;
        int months;
    } cases[] = {
        {{2009, 1, 31}, {2009, 2, 1}, 1},   {{2008, 3, 15}, {2009, 2, 10}, 11}, {{2008, 3, 15}, {2009, 4, 10}, 13},
        {{2009, 3, 1}, {2009, 3, 31}, 0},   {{2009, 4, 1}, {2009, 3, 31}, -1},  {{2008, 12, 31}, {2010, 1, 1}, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clinic::calendarMonths(c.a, c.b), c.months) << c.a.toString().toStdString();
}

TEST_F(FollowUp, OpensWithThePeriodAroundTodayAndAnEmptyList) {
    frmTJGZ w(nullptr, QDate(2009, 3, 31));
    EXPECT_EQ(w.windowTitle(), "体检跟踪服务");
    EXPECT_EQ(headerOf(*w.gridChild), QStringList({"", "编(卡)号", "名称", "性别", "出生日期", "家庭电话", "父亲", "母亲",
                                                   "上次体检", "需体检月"}));
    EXPECT_EQ(w.gridChild->rows(), 1);
    EXPECT_EQ(w.dtStart->date(), QDate(2009, 2, 28));  // the last day of the shorter month
    EXPECT_EQ(w.dtEnd->date(), QDate(2009, 4, 30));
    EXPECT_FALSE(w.opt1->isChecked());
    EXPECT_FALSE(w.opt2->isChecked());
    EXPECT_EQ(w.cmdDel->text(), "导出");
}

// Born 15 March 2008, due at 12 months, searched on 10 March 2009 with the
// default period: a check-up strictly between 15 February and 15 April 2009
// (both at 00:00:00) means the child is not due.
TEST_F(FollowUp, ACheckupStrictlyInsideTheMonthsAroundTheAgePreventsTheRow) {
    addChild("A1", "甲", "2008-03-15");
    struct Case {
        const char* checkTime;  // nullptr: no check-up
        bool listed;
    } cases[] = {
        {nullptr, true},
        {"2009-02-20 00:00:00", false},
        {"2009-02-15 00:00:00", true},   // lo itself
        {"2009-04-15 00:00:00", true},   // hi itself
        {"2009-02-15 08:00:00", false},  // after lo by a morning
        {"2009-04-14 23:59:59", false},
        {"2008-09-20 00:00:00", true},   // the 6-month check-up does not count for 12
    };
    for (const Case& c : cases) {
        exec("DELETE FROM checkbodysjtab");
        if (c.checkTime)
            addCheckup("A1", c.checkTime);
        frmTJGZ w(nullptr, kToday);
        w.cmdSearch->click();
        EXPECT_EQ(dueRows(w), c.listed ? QStringList({"甲|2009-03|blue"}) : QStringList())
            << (c.checkTime ? c.checkTime : "none");
        // "上次体检": the latest check-up of all, whenever it was.
        if (c.listed)
            EXPECT_EQ(w.gridChild->cellText(1, 8), c.checkTime ? QString(c.checkTime).left(10) : QString());
    }
    // The card number is matched as the server matches it: another case and
    // trailing blanks are the same card.
    exec("DELETE FROM checkbodysjtab");
    addCheckup("a1 ", "2009-02-20 00:00:00");
    frmTJGZ w(nullptr, kToday);
    w.cmdSearch->click();
    EXPECT_EQ(dueRows(w), QStringList());
    addCheckup("a1", "2009-01-20 00:00:00");
    exec("INSERT INTO childsjtab (sNo, sName, dBirthday) VALUES ('B2', '乙', '2008-03-16')");
    w.cmdSearch->click();
    ASSERT_EQ(dueRows(w), QStringList({"乙|2009-03|blue"}));
    EXPECT_EQ(w.gridChild->cellText(1, 8), QString());
}

// A child's check-ups are the rows whose card number the server takes for
// the child's, under each collation: the list against the look-ups of each
// child's check-ups run on the server.
TEST_F(FollowUp, CheckupsAreTheChildsAsTheServerComparesCardNumbers) {
    struct Case {
        std::string what;
        const char* collation;  // of both card numbers; nullptr: the schema's own
        const char* alter;      // a further column type
        bool keyed;
    };
    std::vector<Case> cases;
    for (const listtest::Collation& c : listtest::kCollations)
        cases.push_back({c.name ? c.name : "the schema's own", c.name, nullptr, c.keyed});
    cases.push_back({"binary card numbers of the check-ups", nullptr,
                     "ALTER TABLE checkbodysjtab MODIFY sNo VARCHAR(30) COLLATE utf8mb4_bin NULL", false});
    cases.push_back({"binary card numbers of the children", nullptr,
                     "ALTER TABLE childsjtab MODIFY sNo VARCHAR(30) COLLATE utf8mb4_bin NULL", false});

    const QChar nul(0);
    // Every child due at 12 months in the period around today, each named
    // so that the list's order is one in every collation.
    const QVariantList cards = {
        listtest::longText(30, "甲乙"), listtest::longText(16, "甲乙"), "A1", "a1 ", "Äb03", "Ob04", "C200X",
        "N1", QStringLiteral("N1") + nul, "D300 ", "E1", QVariant(), "", "F1",
    };
    // Check-ups around the due age (2009-02-20), and others long before.
    const QVariantList checked = {
        listtest::longText(30, "甲丙"), listtest::longText(16, "甲丙"), "a1", "ab03", "öB04", "c200x",
        QStringLiteral("N1") + nul, "D300", QVariant(),
    };
    const QVariantList checkedBefore = {"E1", "e1 ", "", "F1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM childsjtab");
        exec("DELETE FROM checkbodysjtab");
        collateTexts(c.collation, false);
        if (c.alter)
            exec(c.alter);
        for (int n = 0; n < cards.size(); ++n)
            addChild(cards[n], QString("儿%1").arg(n + 10), "2008-03-15");
        for (const QVariant& no : checked)
            addCheckup(no, "2009-02-20 00:00:00");
        int day = 1;
        for (const QVariant& no : checkedBefore)
            addCheckup(no, QString("2008-09-%1 00:00:00").arg(day++, 2, 10, QChar('0')));

        // The children the look-ups leave due, with their latest check-up.
        QStringList expected;
        platform::Recordset children;
        children.open("SELECT sNo, sName FROM childsjtab ORDER BY sName", admin());
        for (; !children.eof(); children.moveNext()) {
            const QVariant card = children.field("sNo").toVariant();
            if (count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = ? AND dCheckTime > ? AND dCheckTime < ?",
                      {card, "2009-02-15 00:00:00", "2009-04-15 00:00:00"}) == 0)
                expected << children.field("sName").toString() + "|" +
                                scalar("SELECT DATE(MAX(dCheckTime)) FROM checkbodysjtab WHERE sNo = ?", {card});
        }
        children.close();
        ASSERT_GT(expected.size(), 3);
        ASSERT_LT(expected.size(), cards.size());

        frmTJGZ w(nullptr, kToday);
        w.cmdSearch->click();
        EXPECT_EQ(rowsOf(*w.gridChild, {2, 8}), expected);
        EXPECT_EQ(clinic::state().lastSql.contains("WEIGHT_STRING"), c.keyed) << clinic::state().lastSql.toStdString();
    }
}

TEST_F(FollowUp, ThePeriodCountsWholeCalendarMonthsAtBothEnds) {
    addChild("A1", "甲", "2008-03-15");
    addChild("B1", "乙", "2008-01-15");
    addChild("C1", "丙", "2008-02-10");
    addChild("D1", "丁", QVariant());  // without a birthday: never placed
    struct Case {
        QDate start, end;  // invalid: the default period
        QStringList rows;  // in name order (丙 乙 甲), each child's ages ascending
    } cases[] = {
        {{}, {}, {"丙|2009-02", "甲|2009-03|blue"}},  // 10 February is not after today minus a month
        {{2009, 1, 31}, {2009, 2, 1}, {"丙|2009-02", "乙|2009-01"}},
        {{2009, 3, 1}, {2009, 3, 5}, {"甲|2009-03|blue"}},  // due on the 15th, within the month
        {{2008, 9, 1}, {2009, 3, 31}, {"丙|2009-02", "乙|2009-01", "甲|2008-09", "甲|2009-03|blue"}},
        {{2009, 4, 1}, {2009, 3, 31}, {}},  // start in a later month than the end
        {{2009, 9, 1}, {2009, 9, 30}, {}},  // 18 months is not a check-up age
        {{2010, 1, 1}, {2010, 3, 31}, {"丙|2010-02", "乙|2010-01", "甲|2010-03"}},
    };
    for (const Case& c : cases) {
        frmTJGZ w(nullptr, kToday);
        search(w, c.start, c.end);
        EXPECT_EQ(dueRows(w), c.rows) << c.start.toString().toStdString();
    }

    // "最近" marked searches around today whatever the pickers show.
    frmTJGZ w(nullptr, kToday);
    w.dtStart->setDate(QDate(2010, 1, 1));
    w.dtEnd->setDate(QDate(2010, 3, 31));
    w.opt1->setChecked(true);
    w.cmdSearch->click();
    EXPECT_EQ(dueRows(w), QStringList({"丙|2009-02", "甲|2009-03|blue"}));

    // No check-up age marked: nobody is due.
    exec("UPDATE jk_month_tj SET iTJ = 0");
    w.cmdSearch->click();
    EXPECT_EQ(w.gridChild->rows(), 1);
}

TEST_F(FollowUp, RowsShowTheChildRecordAndTheLatestCheckup) {
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sTel, sFather, sFMP, sMonth, sMMP) VALUES "
         "('A1', '甲', 1, '2008-03-15', '8801', '张父', '138', '李母', '139'), "
         "('B1', '乙', NULL, '2008-03-01', NULL, NULL, NULL, '王母', NULL)");
    addCheckup("A1", "2008-09-10 00:00:00");
    addCheckup("A1", "2007-01-01 00:00:00");
    frmTJGZ w(nullptr, kToday);
    w.cmdSearch->click();
    ASSERT_EQ(w.gridChild->rows(), 3);
    EXPECT_EQ(rowsOf(*w.gridChild, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
              QStringList({"B1|乙|女|2008-03-01|||王母||2009-03", "A1|甲|男|2008-03-15|8801|张父138|李母139|2008-09-10|2009-03"}));
    for (int c = 1; c <= 9; ++c)
        EXPECT_FALSE(w.gridChild->isCellEditable(1, c));
}

TEST_F(FollowUp, ClickingIntoAPickerMarksTheRangeWithoutSearching) {
    addChild("A1", "甲", "2008-03-15");
    frmTJGZ w(nullptr, kToday);
    w.show();
    QTest::mouseClick(w.dtEnd, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(w.opt2->isChecked());
    EXPECT_EQ(w.gridChild->rows(), 1);
}

TEST_F(FollowUp, ViewOpensTheChildEditWindowAndKeepsTheList) {
    addChild("A1", "甲", "2008-03-15");
    frmTJGZ w(nullptr, kToday);
    testsupport::ScriptedResponder r;
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList({"您还没有选择一个儿童!"}));

    w.cmdSearch->click();
    QString loaded;
    r.onDialog([&](QDialog* d) {
        if (auto* e = dynamic_cast<clinic::frmUserEdit*>(d))
            loaded = e->txtNo->text();
    });
    w.gridChild->setCurrentCell(1, 3);
    emit w.gridChild->doubleClicked(1, 3);
    EXPECT_EQ(loaded, "A1");
    EXPECT_EQ(r.dialogTitles.size(), 1);
    EXPECT_EQ(dueRows(w), QStringList({"甲|2009-03|blue"}));
}

TEST_F(FollowUp, ExportWritesTheListWithoutColours) {
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sTel, sFather, sFMP, sMonth, sMMP) VALUES "
         "('A1', '甲', 1, '2008-03-15', '8801', '张父', '138', '李母', '139')");
    frmTJGZ w(nullptr, kToday);
    w.cmdSearch->click();
    const QList<QStringList> sheet = exported([&] { w.cmdDel->click(); });
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_EQ(sheet[0], QStringList({"编(卡)号", "名称", "性别", "出生日期", "家庭电话", "父亲", "母亲", "上次体检", "需体检月"}));
    EXPECT_EQ(sheet[1], QStringList({"A1", "甲", "男", "2008-03-15", "8801", "张父138", "李母139", "", "2009-03"}));
}

}  // namespace
