#include "clinic/checkup/frmSJ.h"
#include "clinic/checkuplists/checkuplists.h"
#include "clinic/checkuplists/frmTJH.h"
#include "common/frmErr.h"
#include "listfixture.h"
#include "testsupport/datekeys.h"
#include "testsupport/gridkeys.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using clinic::frmTJH;
using platform::ui::Answer;

const QString kNoneChosen = QStringLiteral("您还没有选择一次体检!");

class History : public listtest::ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        addChild("20090301", "张一", "2008-03-01", 1);
        addChild("20090302", "张二", "2007-05-20", 0);
        addChild("30012009", "王五", QVariant(), QVariant());  // no sex, no birthday
        addCheckup("20090302", "2009-03-10 00:00:00");
        addCheckup("20090301", "2009-03-10 00:00:00", {1, 2, 3, 4, 5, 11, 12, 9999});
        addCheckup("20090301", "2009-04-02 00:00:00");
        addCheckup("30012009", "2009-04-02 15:30:00", {9999});
        addCheckup("99999999", "2009-01-01 00:00:00");  // no registered child: never listed
    }
    static QStringList lines(const frmTJH& w) { return rowsOf(*w.gridChild, {1, 5}); }
};

TEST_F(History, OpensEmptyAndSearchListsEveryCheckupOnceByDateThenName) {
    frmTJH w;
    EXPECT_EQ(w.windowTitle(), "体检历史");
    EXPECT_EQ(headerOf(*w.gridChild), QStringList({"", "编(卡)号", "名称", "性别", "出生日期", "体检日期", "体检年龄"}));
    EXPECT_EQ(w.gridChild->rows(), 1);
    EXPECT_FALSE(w.opt1->isChecked());
    EXPECT_FALSE(w.opt2->isChecked());
    EXPECT_EQ(w.dtStart->date(), QDate(2009, 4, 1));
    EXPECT_EQ(w.opt2->text(), "从              到");

    w.cmdSearch->click();
    EXPECT_EQ(rowsOf(*w.gridChild, {1, 2, 3, 4, 5, 6}),
              QStringList({"20090301|张一|男|2008-03-01|2009-03-10|1岁0个月",
                           "20090302|张二|女|2007-05-20|2009-03-10|1岁9个月",
                           "20090301|张一|男|2008-03-01|2009-04-02|1岁1个月",
                           "30012009|王五|女||2009-04-02|"}));
    EXPECT_TRUE(clinic::state().lastSql.contains("GROUP BY"));
    for (int c = 1; c <= 6; ++c)
        EXPECT_FALSE(w.gridChild->isCellEditable(1, c));

    // A second search replaces the list.
    w.cmdSearch->click();
    EXPECT_EQ(w.gridChild->rows(), 5);
}

TEST_F(History, SearchByCardNumberNameAndDateRange) {
    struct Case {
        const char* no;
        const char* name;
        int range;  // 0 no option, 1 "全部", 2 the pickers
        QDate start, end;
        QStringList expected;
    };
    const QDate d0402(2009, 4, 2);
    const QStringList all = {"20090301|2009-03-10", "20090302|2009-03-10", "20090301|2009-04-02",
                             "30012009|2009-04-02"};
    const Case cases[] = {
        {"2009", "", 0, {}, {}, {"20090301|2009-03-10", "20090302|2009-03-10", "20090301|2009-04-02"}},
        {"0301", "", 0, {}, {}, {}},  // digits from the middle: a prefix match only
        {"20090301", "", 0, {}, {}, {"20090301|2009-03-10", "20090301|2009-04-02"}},
        {"", "二", 0, {}, {}, {"20090302|2009-03-10"}},
        {"", "张", 0, {}, {}, {"20090301|2009-03-10", "20090302|2009-03-10", "20090301|2009-04-02"}},
        {"", "", 2, d0402, d0402, {"20090301|2009-04-02", "30012009|2009-04-02"}},  // the whole day
        {"", "", 2, QDate(2009, 4, 3), d0402, {}},                                  // start after end
        {"", "", 2, QDate(2009, 3, 11), QDate(2009, 4, 1), {}},
        {"", "", 1, QDate(2009, 3, 11), QDate(2009, 4, 1), all},  // "全部" ignores the pickers
        {"2009", "一", 2, QDate(2009, 4, 1), QDate(2009, 4, 30), {"20090301|2009-04-02"}},
        // Typed text is matched literally, never as SQL or as a wildcard.
        {"%", "", 0, {}, {}, {}},
        {"", "_", 0, {}, {}, {}},
        {"' OR '1'='1", "", 0, {}, {}, {}},
        {"", "%' OR 1=1 -- ", 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        frmTJH w;
        w.txtNo->setText(QString::fromUtf8(c.no));
        w.txtName->setText(QString::fromUtf8(c.name));
        if (c.range == 1)
            w.opt1->setChecked(true);
        if (c.range == 2)
            w.opt2->setChecked(true);
        if (c.start.isValid()) {
            w.dtStart->setDate(c.start);
            w.dtEnd->setDate(c.end);
        }
        w.cmdSearch->click();
        EXPECT_EQ(lines(w), c.expected) << c.no << " / " << c.name << " / " << c.range;
    }
}

// A date typed into the range that does not exist is told, and the search
// does not list another range in its place: the list stays as it was.
TEST_F(History, ASearchOnARefusedDateIsToldAndListsNothing) {
    frmTJH w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.dtStart->setDate(QDate(2009, 2, 28));
    w.dtEnd->setDate(QDate(2009, 4, 30));
    testsupport::ScriptedResponder r;
    w.opt2->setChecked(true);
    testsupport::clickDatePart(w.dtStart, 2);
    testsupport::typeKeys("31");
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{testsupport::notAnExistingDate("2009-02-31")});
    EXPECT_EQ(w.dtStart->date(), QDate(2009, 2, 28));
    EXPECT_EQ(w.gridChild->rows(), 1);
    // Searched again on the date it holds, the list comes.
    r.messages.clear();
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    EXPECT_TRUE(r.texts().isEmpty());
    EXPECT_EQ(w.gridChild->rows(), 5);
}

// The list's definition: the check-ups joined to their children on the
// server, one line per check time and child as the server groups them.
const char* const kListStatement =
    "SELECT c.dCheckTime, h.sNo, h.sName, h.iSex, h.dBirthday FROM checkbodysjtab c "
    "INNER JOIN childsjtab h ON c.sNo = h.sNo GROUP BY c.dCheckTime, h.sNo, h.sName, h.iSex, h.dBirthday";

// Texts that the server takes for equal, or keeps apart, in the card numbers
// and names, under each collation: the lines must be the lines of the
// definition, as the server itself compares the lines' texts, and each
// line's 删除 deletes its check-up and nothing else.
TEST_F(History, ListsTheLinesOfItsStatementAsTheServerComparesTexts) {
    struct Case {
        std::string what;
        const char* collation;  // of the card numbers and names; nullptr: the schema's own
        QStringList alter;      // further column types
        bool keyed;
    };
    std::vector<Case> cases;
    for (const listtest::Collation& c : listtest::kCollations)
        cases.push_back({c.name ? c.name : "the schema's own", c.name, {}, c.keyed});
    // Card numbers of two collations: the server joins them in the binary
    // one.
    cases.push_back({"binary card numbers of the check-ups", nullptr,
                     {"ALTER TABLE checkbodysjtab MODIFY sNo VARCHAR(30) COLLATE utf8mb4_bin NULL"}, false});
    cases.push_back({"binary card numbers of the children", nullptr,
                     {"ALTER TABLE childsjtab MODIFY sNo VARCHAR(30) COLLATE utf8mb4_bin NULL"}, false});

    const QString t1 = "2009-05-01 00:00:00", t2 = "2009-05-02 00:00:00", t3 = "2009-05-03 00:00:00";
    const QChar nul(0);
    struct Child {
        QVariant no, name;
    };
    const QList<Child> children = {
        {listtest::longText(30, "甲乙"), "长一"},
        {listtest::longText(30, "甲丙"), "长二"},
        {listtest::longText(16, "甲乙"), "长三"},
        {listtest::longText(16, "甲丙"), "长四"},
        {"E400", listtest::longText(50, "甲乙")},
        {"E400", listtest::longText(50, "甲丙")},
        {"D300", "吴九"},
        {"D300", "吴九 "},
        {"C200X", "吴一"},
        {"c200x", "吴二"},
        {"B100", "吴三"},
        {"b100", "吴三"},
        {"N1", "李一"},
        {QStringLiteral("N1") + nul, "李二"},
        {"cd02 ", "李三"},
        {"G600", "李四"},
        {"H700", QVariant()},
        {QVariant(), "无卡"},
        {"", "空卡"},
    };
    const QList<Child> checkups = {  // the name stands for the check time
        {listtest::longText(30, "甲乙"), t1},
        {listtest::longText(30, "甲丙"), t2},
        {listtest::longText(16, "甲乙"), t1},
        {listtest::longText(16, "甲丙"), t3},
        {"E400", t1},
        {"D300", t1},
        {"C200X", t1},
        {"c200x", t2},
        {"B100", t3},
        {"N1", t1},
        {QStringLiteral("N1") + nul, t2},
        {"CD02", t1},
        {"g600 ", "2009-05-02 10:30:00"},
        {"H700", t1},
        {"H700", QVariant()},  // no check date
        {"", t2},
        {QVariant(), t3},
    };

    // The time a line stands for, as the grid shows it.
    const auto timeOf = [](const platform::Grid& g, int r) {
        const QString tagged = g.cellTag(r, 5);
        if (!tagged.isEmpty())
            return QVariant(tagged);
        return g.cellText(r, 5).isEmpty() ? QVariant() : QVariant(g.cellText(r, 5) + " 00:00:00");
    };
    const QString allLines = QString("SELECT COUNT(*) FROM (%1) s").arg(kListStatement);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM childsjtab");
        exec("DELETE FROM checkbodysjtab");
        collateTexts(c.collation, true);
        for (const QString& sql : c.alter)
            exec(sql);
        for (const Child& child : children)
            addChild(child.no, child.name, "2008-01-01");
        for (const Child& checkup : checkups)
            addCheckup(checkup.no, checkup.name);
        const int statementLines = count(allLines);
        ASSERT_GT(statementLines, 10);

        frmTJH w;
        w.cmdSearch->click();
        EXPECT_EQ(clinic::state().lastSql.contains("WEIGHT_STRING"), c.keyed) << clinic::state().lastSql.toStdString();
        // The grid's lines into a table of the children's own column types,
        // compared there by the server: the same lines, none twice. (No
        // child is named '' and no line shows a NULL card number.)
        exec("DROP TEMPORARY TABLE IF EXISTS shown");
        exec("CREATE TEMPORARY TABLE shown SELECT h.sNo, h.sName, h.iSex, h.dBirthday, c.dCheckTime "
             "FROM childsjtab h, checkbodysjtab c WHERE 1 = 0");
        const platform::Grid& g = *w.gridChild;
        for (int r = 1; r < g.rows(); ++r)
            exec("INSERT INTO shown VALUES (?, NULLIF(?, ''), ?, ?, ?)",
                 {g.cellText(r, 1), g.cellText(r, 2), g.cellText(r, 3) == "男" ? 1 : 0, g.cellText(r, 4),
                  timeOf(g, r)});
        const QString same = "g.sNo <=> s.sNo AND g.sName <=> s.sName AND g.iSex <=> s.iSex AND "
                             "g.dBirthday <=> s.dBirthday AND g.dCheckTime <=> s.dCheckTime";
        EXPECT_EQ(g.rows() - 1, statementLines);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM (%1) s WHERE NOT EXISTS (SELECT 1 FROM shown g WHERE %2)")
                            .arg(kListStatement, same)),
                  0);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM shown g WHERE NOT EXISTS (SELECT 1 FROM (%1) s WHERE %2)")
                            .arg(kListStatement, same)),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT 1 FROM shown GROUP BY sNo, sName, iSex, dBirthday, dCheckTime "
                        "HAVING COUNT(*) > 1) twice"),
                  0);

        // Each line's 删除 takes its check-up out of the definition's lines:
        // the lines of its card number and time (two children under one
        // card share a check-up), no other. The list is searched again after
        // each delete for the lines still sharing one.
        testsupport::ScriptedResponder r;
        QString searchError;
        for (int left = statementLines; w.gridChild->rows() > 1 && left > 0; --left) {
            const QString card = g.cellText(1, 1);
            const QVariant time = timeOf(g, 1);
            const std::string line = (card + "|" + time.toString()).toStdString();
            const QString ofLine = allLines + " WHERE s.sNo = ? AND s.dCheckTime <=> ?";
            const int before = count(allLines), itsLines = count(ofLine, {card, time});
            EXPECT_GT(itsLines, 0) << line;
            w.gridChild->setCurrentCell(1, 1);
            r.answer(Answer::Yes);
            w.cmdDel->click();
            EXPECT_EQ(r.texts().last(), "删除成功！") << line;
            if (r.texts().last() != "删除成功！")
                break;
            EXPECT_EQ(count(ofLine, {card, time}), 0) << line;
            EXPECT_EQ(count(allLines), before - itsLines) << line;
            // Before any new search, the list has lost the lines whose
            // check-up is gone, and only those.
            EXPECT_EQ(g.rows() - 1, count(allLines)) << line;
            // The search again: an error window there would empty the list
            // and end the deletes early.
            r.onDialog([&searchError](QDialog* d) {
                if (auto* e = qobject_cast<common::frmErr*>(d))
                    searchError = e->reportText;
                d->reject();
            });
            w.cmdSearch->click();
            EXPECT_EQ(searchError.toStdString(), "") << line;
            EXPECT_EQ(w.gridChild->rows() > 1, count(allLines) > 0) << line;
        }
        EXPECT_EQ(count(allLines), 0);
    }
}

// 删除 takes out the check-up rows that the list's own join matched to the
// line's child, however the two card-number columns compare, and every line
// whose check-up is gone then leaves the list with it.
TEST_F(History, DeleteTakesOutTheCheckupOfItsLineAndEveryLineOfIt) {
    const QString t1 = "2009-05-01 00:00:00", t2 = "2009-05-02 00:00:00";
    struct Case {
        std::string what;
        QStringList alter;
        QList<std::pair<QString, QString>> checkups;  // card number, check time
        QStringList before;                           // the lines: card|name|date
        QStringList after;                            // without a new search, and after one
        QStringList rowsLeft;                         // the check-up rows left: card|date, as stored
    };
    const Case cases[] = {
        // The join compares in the children's binary collation: C200X and
        // c200x are two children with a check-up each on the same day; the
        // check-up column alone would take both for one.
        {"binary card numbers of the children",
         {"ALTER TABLE childsjtab MODIFY sNo VARCHAR(30) COLLATE utf8mb4_bin NULL"},
         {{"C200X", t1}, {"c200x", t1}},
         {"C200X|吴一|2009-05-01", "c200x|吴二|2009-05-01"},
         {"c200x|吴二|2009-05-01"},
         {"c200x|2009-05-01", "c200x|2009-05-01", "c200x|2009-05-01"}},
        // Both columns ignore case: the one check-up of the first day is
        // listed under both children, and goes from both lines at once; the
        // second day's stays under both.
        {"card numbers ignoring case",
         {},
         {{"C200X", t1}, {"c200x", t2}},
         {"C200X|吴一|2009-05-01", "c200x|吴二|2009-05-01", "C200X|吴一|2009-05-02", "c200x|吴二|2009-05-02"},
         {"C200X|吴一|2009-05-02", "c200x|吴二|2009-05-02"},
         {"c200x|2009-05-02", "c200x|2009-05-02", "c200x|2009-05-02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM childsjtab");
        exec("DELETE FROM checkbodysjtab");
        collateTexts(nullptr, true);
        for (const QString& sql : c.alter)
            exec(sql);
        addChild("C200X", "吴一", "2008-01-01");
        addChild("c200x", "吴二", "2008-01-01");
        for (const auto& [no, when] : c.checkups)
            addCheckup(no, when);

        frmTJH w;
        w.show();
        const auto press = [&w](QWidget* button) {
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->mapTo(&w, button->rect().center()));
        };
        press(w.cmdSearch);
        ASSERT_EQ(rowsOf(*w.gridChild, {1, 2, 5}), c.before);
        testsupport::ScriptedResponder r;
        testsupport::clickCell(*w.gridChild, 1, 2);
        press(w.cmdDel);
        EXPECT_EQ(r.texts(), QStringList({"确认要删除此次体检数据吗？删除后无法恢复。", "删除成功！"}));
        EXPECT_EQ(rowsOf(*w.gridChild, {1, 2, 5}), c.after);
        QStringList left;
        platform::Recordset rs;
        rs.open("SELECT sNo, DATE_FORMAT(dCheckTime, '%Y-%m-%d') FROM checkbodysjtab "
                "ORDER BY BINARY sNo, dCheckTime, id",
                admin());
        for (; !rs.eof(); rs.moveNext())
            left << rs.field(0).toString() + "|" + rs.field(1).toString();
        EXPECT_EQ(left, c.rowsLeft);
        w.cmdSearch->click();
        EXPECT_EQ(rowsOf(*w.gridChild, {1, 2, 5}), c.after);
    }
}

TEST_F(History, ACheckupWithoutACheckDateIsListedAndDeleted) {
    // No check time, or the zero date the server keeps for a date it could
    // not read.
    for (const QVariant& when : {QVariant(), QVariant("0000-00-00 00:00:00")}) {
        SCOPED_TRACE(when.toString().toStdString());
        addCheckup("20090302", when);
        frmTJH w;
        w.cmdSearch->click();
        // It sorts first; the date and the age stay empty.
        ASSERT_EQ(rowsOf(*w.gridChild, {1, 2, 5, 6}).value(0), "20090302|张二||");
        testsupport::ScriptedResponder r;
        w.gridChild->setCurrentCell(1, 1);
        r.answer(Answer::Yes);
        w.cmdDel->click();
        EXPECT_EQ(r.texts().last(), "删除成功！");
        EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE dCheckTime IS NULL OR dCheckTime < '1000-01-01'"),
                  0);
        // The child's dated check-up stays.
        EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '20090302'"), 3);
        EXPECT_EQ(lines(w), QStringList({"20090301|2009-03-10", "20090302|2009-03-10", "20090301|2009-04-02",
                                         "30012009|2009-04-02"}));
    }
}

TEST_F(History, DeleteRemovesTheWholeCheckupAndNothingElse) {
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES ('20090301', '1,2')");
    frmTJH w;
    w.cmdSearch->click();
    ASSERT_EQ(w.gridChild->cellText(1, 5), "2009-03-10");

    testsupport::ScriptedResponder r;
    w.gridChild->setCurrentCell(1, 2);
    r.answer(Answer::No);
    w.cmdDel->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '20090301'"), 11);
    EXPECT_EQ(w.gridChild->rows(), 5);

    r.answer(Answer::Yes);
    w.cmdDel->click();
    ASSERT_EQ(r.messages.size(), 3);
    EXPECT_EQ(r.messages[0].text, "确认要删除此次体检数据吗？删除后无法恢复。");
    EXPECT_EQ(r.messages[0].title, "重要提示");
    EXPECT_EQ(r.messages[0].buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(r.messages[2].text, "删除成功！");
    // Every item row of that day is gone; the child's other check-up, its
    // record and its vaccinations stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '20090301' AND dCheckTime = '2009-03-10'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '20090301'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '20090302'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM childsjtab WHERE sNo = '20090301'"), 1);
    EXPECT_EQ(scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo = '20090301'"), "1,2");
    // The line goes at once, without a new search.
    EXPECT_EQ(lines(w), QStringList({"20090302|2009-03-10", "20090301|2009-04-02", "30012009|2009-04-02"}));

    w.cmdSearch->click();
    EXPECT_EQ(lines(w), QStringList({"20090302|2009-03-10", "20090301|2009-04-02", "30012009|2009-04-02"}));
}

TEST_F(History, DeleteOfACheckupStoredWithATimeOfDayDeletesIt) {
    frmTJH w;
    w.cmdSearch->click();
    testsupport::ScriptedResponder r;
    w.gridChild->setCurrentCell(4, 1);
    w.cmdDel->click();
    EXPECT_EQ(r.texts().last(), "删除成功！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '30012009'"), 0);
}

TEST_F(History, DeleteWithoutSelectionOrOfAVanishedCheckupSaysSo) {
    frmTJH w;
    w.cmdSearch->click();
    testsupport::ScriptedResponder r;
    w.gridChild->setCurrentCell(0, 1);
    w.cmdDel->click();
    EXPECT_EQ(r.texts(), QStringList({kNoneChosen}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab"), 18);

    // Deleted behind the list's back: nothing is deleted, so no success.
    exec("DELETE FROM checkbodysjtab WHERE sNo = '20090302'");
    r.messages.clear();
    w.gridChild->setCurrentCell(2, 1);
    w.cmdDel->click();
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_EQ(r.messages[1].text, "删除失败！没有找到此次体检数据。");
    EXPECT_EQ(w.gridChild->rows(), 5);
}

TEST_F(History, ViewOpensTheCheckupInTheEntryWindowThenCloses) {
    clinic::registerCheckupLists();
    testsupport::ScriptedResponder r;
    QString openedNo;
    QDate openedDate;
    bool historyOpenAfter = true;
    QStringList shownChild, openedChild;
    r.onDialog([&](QDialog* d) {
        auto* w = dynamic_cast<frmTJH*>(d);
        ASSERT_NE(w, nullptr);
        w->cmdOK->click();  // nothing chosen yet
        w->cmdSearch->click();
        w->gridChild->setCurrentCell(3, 4);
        shownChild = {w->gridChild->cellText(3, 2), w->gridChild->cellText(3, 3), w->gridChild->cellText(3, 4)};
        emit w->gridChild->doubleClicked(3, 4);
        historyOpenAfter = w->isVisible();
    });
    r.onDialog([&](QDialog* d) {
        if (auto* sj = qobject_cast<clinic::frmSJ*>(d)) {
            openedNo = sj->sOldNo;
            openedDate = sj->dOldCheckDate;
            openedChild = {sj->sOldName, sj->iOldSex == 1 ? "男" : "女", sj->dOldBirthday.toString("yyyy-MM-dd")};
        }
        d->reject();
    });
    ASSERT_TRUE(clinic::state().windows.find("frmTJH"));
    (*clinic::state().windows.find("frmTJH"))();
    EXPECT_EQ(r.texts(), QStringList({kNoneChosen}));
    ASSERT_EQ(r.dialogTitles.size(), 2);
    EXPECT_EQ(openedNo, "20090301");
    EXPECT_EQ(openedDate, QDate(2009, 4, 2));
    // the entry window's child block is the line's
    EXPECT_EQ(shownChild.size(), 3);
    EXPECT_FALSE(shownChild.value(0).isEmpty());
    EXPECT_EQ(openedChild, shownChild);
    EXPECT_FALSE(historyOpenAfter);
}

TEST_F(History, ExportWritesTheListAndPrintOpensALandscapePreview) {
    frmTJH w;
    w.cmdSearch->click();
    const QList<QStringList> sheet = exported([&] { w.cmdExcel->click(); });
    ASSERT_EQ(sheet.size(), 5);
    EXPECT_EQ(sheet[0], QStringList({"编(卡)号", "名称", "性别", "出生日期", "体检日期", "体检年龄"}));
    EXPECT_EQ(sheet[2], QStringList({"20090302", "张二", "女", "2007-05-20", "2009-03-10", "1岁9个月"}));
    EXPECT_EQ(platform::office::sheetCell(sheet, 4, 5), "");

    const Preview p = preview([&] { w.cmdPrint->click(); });
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.title, "儿童体检历史列表");
    EXPECT_TRUE(p.landscape);
    EXPECT_EQ(w.gridChild->printTitleFont().family(), "Arial");
    EXPECT_EQ(w.gridChild->printTitleFont().pointSize(), 20);
}

}  // namespace
