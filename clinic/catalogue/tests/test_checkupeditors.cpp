/*
 * Drives the editors for check-up ages, guidance texts and vaccination rules through their buttons
 * and grids, then compares the grid, the messages and the stored rows. Rows are inserted before a
 * window is constructed, because construction is what loads the grid. Messages and dialogs go to
 * the scripted responder, so a test queues its answer or dialog handler before the click that
 * brings up the question. The three windows save by different keys: ages by month, guidance texts
 * by the band that was loaded, vaccinations by a hidden id column. Grid row 0 is the header, so
 * row counts are one higher than the number of data rows.
 */
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

namespace {

using platform::ui::Answer;

// Holds both kinds of quote, a tag, a ready-made entity and Chinese characters, so a text that is
// pasted into SQL unquoted, or escaped or unescaped once too often, comes back different.
const QString kAwkward = QStringLiteral("他说\"好\"<b>&amp; 'x' 喆");
// The exact question both row editors ask before a deletion; the ages and vaccination tests
// compare against it.
const QString kAsk = QStringLiteral("确认要删除吗？删除后无法恢复。");

// Shared fixture: reads tables and grid rows back as plain texts, so that an expectation is one
// list of strings, and owns the responder that takes the place of the user.
class CheckupEditors : public clinic::testing::ConnectedTest {
protected:
    // All rows of a query as "a|b|c" texts, NULL as "<null>".
    QStringList rows(const QString& sql) {
        QStringList out;
        platform::Recordset rs;
        rs.open(sql, admin());
        for (; !rs.eof(); rs.moveNext()) {
            QStringList f;
            // NULL gets its own mark so that a test can tell it from empty text; the guidance and
            // vaccination tests depend on that difference.
            for (int i = 0; i < rs.fieldCount(); ++i)
                f << (rs.field(i).isNull() ? QStringLiteral("<null>") : rs.field(i).toString());
            // The bar is not escaped, so a value that contains one would read as two fields. The
            // awkward text has none.
            out << f.join('|');
        }
        rs.close();
        return out;
    }
    // Includes columns of zero width, which is how the hidden id of the vaccination grid can be
    // compared.
    static QStringList gridRow(const platform::Grid& g, int r) {
        QStringList out;
        for (int c = 0; c < g.cols(); ++c)
            out << g.cellText(r, c);
        return out;
    }
    // Types a text into a cell through its editor, as a user would.
    static void type(platform::Grid& g, int r, int c, const QString& text) {
        // A fatal assertion leaves this helper but not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(g.editCell(r, c));
        // Two editor kinds are handled: free text is replaced whole, while a list takes just an
        // entry it already has. The helper does not commit the editor, so a caller that needs its
        // last entry in the cell must do so, as the vaccination test does with commitEditor().
        if (auto* le = qobject_cast<QLineEdit*>(g.editor())) {
            le->clear();
            le->setText(text);
        } else if (auto* cb = qobject_cast<QComboBox*>(g.editor())) {
            const int i = cb->findText(text);
            ASSERT_GE(i, 0) << text.toStdString();
            cb->setCurrentIndex(i);
        } else {
            FAIL() << "no editor";
        }
    }
    // A member, so it is in place before a test body constructs its window. Messages pile up over
    // the test, hence the checks on texts().last() or on a count taken beforehand.
    testsupport::ScriptedResponder ui;
};

// ---- check-up ages ----

TEST_F(CheckupEditors, AgesLoadInMonthOrderWithFlagTexts) {
    // Months go in as 12, 3, 6, 8 and must come out as 3, 6, 8, 12. The flags cover 1, NULL, 0 and
    // 2: 1 alone reads as 体检, the other three as 不体检.
    exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (12,'1岁',1),(3,NULL,NULL),(6,'6个月',0),(8,'8月',2)");
    clinic::frmTJNL w;
    EXPECT_EQ(w.windowTitle(), "体检年龄设置");
    // The divisions are exact: 367 by 584 pixels.
    EXPECT_EQ(w.size(), QSize(5505 / 15, 8760 / 15));
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    auto& g = *w.gridTJNL;
    ASSERT_EQ(g.rows(), 5);
    EXPECT_EQ(gridRow(g, 0), QStringList({"序号", "月数", "月份名称", "是否体检"}));
    // The NULL name shows as an empty cell, and the first column is a running number rather than
    // the stored id.
    EXPECT_EQ(gridRow(g, 1), QStringList({"1", "3", "", "不体检"}));
    EXPECT_EQ(gridRow(g, 2), QStringList({"2", "6", "6个月", "不体检"}));
    EXPECT_EQ(gridRow(g, 3), QStringList({"3", "8", "8月", "不体检"}));
    EXPECT_EQ(gridRow(g, 4), QStringList({"4", "12", "1岁", "体检"}));
    EXPECT_EQ(g.comboItems(1, 3), QStringList({"体检", "不体检"}));
    // The flag cell offers the two texts and accepts no free typing, so a save has just these or
    // an empty cell to translate.
    EXPECT_TRUE(g.comboListOnly(1, 3));
    EXPECT_EQ(clinic::state().lastSql.left(6), "SELECT");
}

// Follows one save through insert, update, skip and duplicate. The month is the key: a row whose
// month is stored updates that record, and another month makes a new one.
TEST_F(CheckupEditors, AgesAddChangeSaveUpsertsByMonth) {
    exec("INSERT INTO jk_month_tj (id, iMonth, sName, iTJ) VALUES (1,3,'3月',1),(2,6,'6月',1)");
    clinic::frmTJNL w;
    auto& g = *w.gridTJNL;
    // A new row before the second: typed month, awkward label, flag set.
    g.setCurrentCell(2, 1);
    // With row 2 active the new row takes its place and the old row 2 moves down to row 3, keeping
    // the number 2 it was loaded with.
    w.cmdAdd->click();
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(gridRow(g, 2), QStringList({"", "", "", ""}));
    EXPECT_EQ(gridRow(g, 3), QStringList({"2", "6", "6月", "体检"}));  // not renumbered
    type(g, 2, 1, "4");
    type(g, 2, 2, kAwkward);
    type(g, 2, 3, "体检");
    // Changing the month of a stored row adds a row for the new month.
    g.setCellText(1, 1, "9");
    // This row was loaded as month 3. The save will write month 9 with the label 3月 and flag 0,
    // and leave the stored month 3 as it was.
    g.setCellText(1, 3, "不体检");
    // Another new row, flag never set, and a duplicate month: last one wins.
    g.table()->setCurrentCell(-1, -1);
    // With no active cell there is nothing to insert before, so the row is appended.
    w.cmdAdd->click();
    ASSERT_EQ(g.currentRow(), 4);  // at the end, and active
    g.setCellText(4, 1, "24");
    g.setCellText(4, 2, "两岁");
    w.cmdAdd->click();  // before the active row
    ASSERT_EQ(g.currentRow(), 4);
    EXPECT_EQ(g.cellText(5, 1), "24");
    g.setCellText(4, 1, "6");
    g.setCellText(4, 2, "半岁");
    g.setCellText(4, 3, "不体检");
    // A row without a month is not saved (it would overwrite month 0).
    w.cmdAdd->click();
    g.setCellText(4, 2, "无月数");
    // From top to bottom the grid now holds months 9, 4, 6 (6月), blank, 6 (半岁) and 24. The second
    // 6 overwrites the first, the blank one is skipped, and 24 gets flag 0 because its flag cell
    // was left empty.
    w.cmdOK->click();
    EXPECT_EQ(ui.texts(), QStringList({"更新成功！"}));
    EXPECT_EQ(rows("SELECT iMonth, sName, iTJ FROM jk_month_tj ORDER BY iMonth, id"),
              QStringList({"3|3月|1", "4|" + kAwkward + "|1", "6|半岁|0", "9|3月|0", "24|两岁|0"}));
    // The id is still 2, so month 6 was updated in place and not deleted and inserted again.
    EXPECT_EQ(rows("SELECT id FROM jk_month_tj WHERE iMonth = 6"), QStringList({"2"}));
    // The header and six data rows, among them the one without a month that was not stored.
    EXPECT_EQ(g.rows(), 7);  // not reloaded

    // Saving again without changes changes nothing.
    const QStringList before = rows("SELECT * FROM jk_month_tj ORDER BY id");
    // Every month in the grid is stored by now, so the second save must find each one and insert
    // nothing. The comparison takes in the ids.
    w.cmdOK->click();
    EXPECT_EQ(rows("SELECT * FROM jk_month_tj ORDER BY id"), before);
    EXPECT_EQ(ui.texts(), QStringList({"更新成功！", "更新成功！"}));
}

// The months of both schedules are whole numbers, typed by keys through the
// window: a slip ("9,5" once stored as month 95 with "更新成功！") is refused
// with its reason, the cell keeps its month, and the save clicked straight
// from it stores nothing and says no success.
TEST_F(CheckupEditors, MonthsAreTakenAsTheWholeNumbersTypedOrRefusedWhole) {
    exec("INSERT INTO jk_month_tj (id, iMonth, sName, iTJ) VALUES (1,3,'3月',1)");
    exec("INSERT INTO jk_yfjz_sort (id, iStartMonth, sMonthName, sName, sJieDuanName) VALUES (1,2,'2月','乙肝','第一针')");
    // These texts start with the closing quotation mark because the check puts the opening mark
    // and the typed entry in front of them.
    const QString notAWhole = "”不是整数，没有填入。这里只能填一个整数。";
    const QString beyondAnInt = "”太大了，没有填入。这里最多填2147483647。";
    // 1234567890123 still fits 64 bits, but 300 digits fit no built-in integer, so both ways of
    // being too large are covered. The string has to outlive the table below, which keeps a
    // pointer into it.
    const std::string longNumber(300, '9');
    // A null month means the entry must be refused; the told text is then what follows the quoted
    // entry.
    struct Case {
        const char* typed;
        const char* month;  // stored after the save
        QString told;       // the refusal after the quoted entry; empty: saved
    };
    // Refusals come first, while the cell still has its loaded month. The accepted forms are a
    // full-width digit, a leading space, a plus sign and a leading zero, where 036 must become 36.
    const Case cases[] = {
        {"9,5", nullptr, notAWhole},
        {"9.5", nullptr, "”不是整数，没有填入。这里只能填一个整数。"},
        {"1e2", nullptr, notAWhole},
        {"-3", nullptr, "”是负数，没有填入。这里只能填0或更大的数。"},
        {"1234567890123", nullptr, beyondAnInt},
        {longNumber.c_str(), nullptr, beyondAnInt},
        {"９", "9", {}},
        {" 18", "18", {}},
        {"+24", "24", {}},
        {"036", "36", {}},
    };
    // The months stored, in order (the ages add a row for a changed month,
    // the vaccinations change theirs in place).
    const auto months = [&](const QString& table, const QString& column) {
        return rows("SELECT " + column + " FROM " + table + " ORDER BY " + column).join(',');
    };
    // Takes the common base of both windows, so one set of cases covers the two ways of saving.
    // Row 1 stays the edited row throughout: the ages grid is not reloaded, and the vaccination
    // grid has a single data row.
    const auto check = [&](clinic::RowListEditor& w, const QString& table, const QString& column) {
        // The entry is made with keys and mouse clicks through the window, so it has to be on
        // screen.
        w.show();
        platform::Grid& g = *w.gridTJNL;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Without this the messages of earlier cases would still be in the list compared
            // below.
            ui.messages.clear();
            const QString before = months(table, column), cell = g.cellText(1, 1);
            g.setCurrentCell(1, 1);
            testsupport::typeInto(g.table(), QString::fromUtf8(c.typed));
            // The click comes straight after the keys, with no commit in between, so the save
            // itself has to deal with the entry just typed.
            testsupport::clickOn(w.cmdOK);
            // Runs the event loop briefly, so that work queued by the click is done before the
            // results are read.
            QTest::qWait(20);
            if (c.month) {
                EXPECT_EQ(ui.texts(), QStringList{"更新成功！"});
                // The list is split first so that whole months are compared: 9 must not be found
                // inside 95.
                EXPECT_TRUE(months(table, column).split(',').contains(c.month)) << months(table, column).toStdString();
            } else {
                EXPECT_EQ(ui.texts(), QStringList{"“" + QString::fromUtf8(c.typed) + c.told});
                EXPECT_EQ(months(table, column), before);
                // The cell shows its former month again, so the refused text cannot reach a later
                // save.
                EXPECT_EQ(g.cellText(1, 1), cell);
            }
        }
    };
    clinic::frmTJNL ages;
    check(ages, "jk_month_tj", "iMonth");
    clinic::frmTJJZ vaccinations;
    check(vaccinations, "jk_yfjz_sort", "iStartMonth");
}

// Deletion goes by month too. Months load as 0, 3, 6, 6, so grid row 3 is the first of the twin
// rows.
TEST_F(CheckupEditors, AgesDeleteAsksAndRemovesEveryRowOfTheMonth) {
    exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (3,'a',1),(6,'b',1),(6,'c',0),(0,'零',1)");
    clinic::frmTJNL w;
    auto& g = *w.gridTJNL;
    ASSERT_EQ(g.rows(), 5);
    g.setCurrentCell(3, 2);  // month 6
    // Refusing must leave both the grid and the table as they were; the same click is then
    // repeated with Yes.
    ui.answer(Answer::No);
    w.cmdDel->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, kAsk);
    EXPECT_EQ(ui.messages[0].title, "重要提示");
    EXPECT_EQ(ui.messages[0].buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(g.rows(), 5);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM jk_month_tj"), QStringList({"4"}));

    ui.answer(Answer::Yes);
    w.cmdDel->click();
    EXPECT_EQ(ui.texts().last(), "删除成功！");
    // Both stored rows of month 6 are gone after one deletion, although the grid below drops just
    // the active row, from 5 rows to 4.
    EXPECT_EQ(rows("SELECT iMonth, sName FROM jk_month_tj ORDER BY iMonth"), QStringList({"0|零", "3|a"}));
    EXPECT_EQ(g.rows(), 4);

    // A new row without a month: the grid row goes, month 0 stays stored.
    g.setCurrentCell(1, 1);
    // The new row goes in before row 1 and becomes the active one. Its month cell is empty, and
    // reading that as 0 would delete the stored month 0.
    w.cmdAdd->click();
    ui.answer(Answer::Yes);
    w.cmdDel->click();
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(rows("SELECT iMonth FROM jk_month_tj ORDER BY iMonth"), QStringList({"0", "3"}));

    // No data row active: nothing is asked.
    const int shown = ui.messages.size();
    // Row 0 is the header, so there is nothing to delete and no question may appear.
    g.setCurrentCell(0, 1);
    w.cmdDel->click();
    EXPECT_EQ(ui.messages.size(), shown);
}

// ---- guidance texts ----

class GuidanceTexts : public CheckupEditors {
protected:
    // Adds three age bands to the fixture. They are inserted out of order, and month 0 has a NULL
    // text so that a save to the wrong band would show.
    void SetUp() override {
        CheckupEditors::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the connection is used.
        if (HasFatalFailure())
            return;
        // Each text names its place: the letter is the column and the number the month, so b6 is
        // the second text of month 6.
        exec("INSERT INTO jk_month (iMonth, sName, sCXDZJYX, sXWNLJXW, sZQJY, sYYSS, sJBFZ, sHL) VALUES "
             "(12,'1岁','a12','b12','c12','d12','e12','f12'),"
             "(0,'新生儿','a0',NULL,'c0','d0','e0','f0'),"
             "(6,'6个月','a6','b6','c6','d6','e6','f6')");
    }
    // The boxes follow the column order of the insert above, from sCXDZJYX to sHL.
    static QStringList boxes(const clinic::frmTJJY& w) {
        QStringList out;
        for (auto* b : w.txtInfo)
            out << b->toPlainText();
        return out;
    }
    // Moves the active cell and then emits the click signal by hand, so handlers of either signal
    // run.
    static void click(clinic::frmTJJY& w, int r) {
        w.gridTJNL->setCurrentCell(r, 1);
        emit w.gridTJNL->table()->cellClicked(r, 1);
    }
};

// Loads two bands in turn, edits the second and saves, then looks at all three stored rows to see
// that the other two kept their texts.
TEST_F(GuidanceTexts, ClickLoadsTheBandAndSaveWritesOnlyIt) {
    clinic::frmTJJY w;
    EXPECT_EQ(w.windowTitle(), "儿童各年龄段发育情况、保健与营养常用指导");
    EXPECT_EQ(w.cmdOK->toolTip(), "保存本年龄段的数据");
    auto& g = *w.gridTJNL;
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(gridRow(g, 0), QStringList({"月数", "月份"}));
    EXPECT_EQ(gridRow(g, 1), QStringList({"0", "新生儿"}));
    EXPECT_EQ(gridRow(g, 3), QStringList({"12", "1岁"}));
    // The month column has no width but its text can still be read, as the row checks above show.
    EXPECT_EQ(g.columnWidth(0), 0);
    EXPECT_FALSE(g.isCellEditable(1, 1));
    EXPECT_TRUE(w.labInfo->text().isEmpty());
    ASSERT_EQ(w.txtInfo.size(), 6);

    click(w, 1);
    EXPECT_EQ(w.labInfo->text(), "新生儿");
    // The NULL text of month 0 appears as an empty box, which looks the same as a stored empty
    // text.
    EXPECT_EQ(boxes(w), QStringList({"a0", "", "c0", "d0", "e0", "f0"}));
    click(w, 2);
    EXPECT_EQ(boxes(w), QStringList({"a6", "b6", "c6", "d6", "e6", "f6"}));

    const QStringList typed = {kAwkward, "", "第一行\n第二行", "d", "e", "f"};
    for (int i = 0; i < 6; ++i)
        w.txtInfo[i]->setPlainText(typed[i]);
    w.cmdOK->click();
    EXPECT_EQ(ui.texts(), QStringList({"更新成功！"}));
    // Line breaks are stored as CR LF although the box gives a bare LF, and the emptied box is
    // stored as empty text, not NULL. Month 0 keeps its NULL, which shows that it was not written.
    EXPECT_EQ(rows("SELECT iMonth, sName, sCXDZJYX, sXWNLJXW, sZQJY, sYYSS, sJBFZ, sHL FROM jk_month ORDER BY iMonth"),
              QStringList({"0|新生儿|a0|<null>|c0|d0|e0|f0",
                           "6|6个月|" + kAwkward + "||第一行\r\n第二行|d|e|f",
                           "12|1岁|a12|b12|c12|d12|e12|f12"}));
    EXPECT_EQ(boxes(w), typed);

    // Loaded back, the texts read as saved.
    click(w, 3);
    // Going to month 12 and back forces a fresh load, so the comparison covers the way back from
    // CR LF to LF as well.
    click(w, 2);
    EXPECT_EQ(boxes(w), typed);

    // The header row changes nothing.
    click(w, 0);
    EXPECT_EQ(w.labInfo->text(), "6个月");
    EXPECT_EQ(boxes(w), typed);
}

// Covers the two states in which the active grid row and the texts in the boxes do not belong
// together.
TEST_F(GuidanceTexts, SaveBeforeAnyBandAndMissingBands) {
    clinic::frmTJJY w;
    // The grid may have an active row, but no band's texts were loaded.
    w.gridTJNL->blockSignals(true);
    // With the signals blocked, the move reaches no handler: a row is active but its texts were
    // not loaded. Saving now would write six empty boxes over month 0.
    w.gridTJNL->setCurrentCell(1, 1);
    w.gridTJNL->blockSignals(false);
    w.cmdOK->click();
    EXPECT_EQ(ui.texts(), QStringList({"未选中某个年龄！"}));
    EXPECT_EQ(rows("SELECT sCXDZJYX FROM jk_month WHERE iMonth = 0"), QStringList({"a0"}));

    click(w, 1);
    exec("DELETE FROM jk_month WHERE iMonth = 6");
    click(w, 2);  // its row is gone: the boxes keep the previous band's texts
    EXPECT_EQ(w.labInfo->text(), "6个月");
    EXPECT_EQ(boxes(w), QStringList({"a0", "", "c0", "d0", "e0", "f0"}));
    // The boxes still show month 0 while month 6 is selected. The save must not insert a row for
    // the missing band, so two rows remain.
    w.cmdOK->click();
    EXPECT_EQ(ui.texts().last(), "更新成功！");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM jk_month"), QStringList({"2"}));
    // Had the save gone to month 0, its NULL would have become the empty text from the box.
    EXPECT_EQ(rows("SELECT sXWNLJXW FROM jk_month WHERE iMonth = 0"), QStringList({"<null>"}));
}

// The save must follow the active row even when no click signal was sent. If a move did not load
// the texts, those of month 0 would be written over month 12.
TEST_F(GuidanceTexts, KeyboardMoveLoadsTheRowThatSaveWrites) {
    clinic::frmTJJY w;
    click(w, 1);
    w.gridTJNL->setCurrentCell(3, 1);  // moved without a click
    EXPECT_EQ(w.labInfo->text(), "1岁");
    EXPECT_EQ(boxes(w)[0], "a12");
    w.txtInfo[5]->setPlainText("新护理");
    w.cmdOK->click();
    // Searches by the new text, so a save to a wrong or second band would show up in the months
    // returned.
    EXPECT_EQ(rows("SELECT iMonth FROM jk_month WHERE sHL = '新护理'"), QStringList({"12"}));
}

// ---- vaccination rules ----

TEST_F(CheckupEditors, VaccinationsSaveInPlaceInsertNewAndReload) {
    // The rows load by month: id 3 (month 0), then ids 5 and 9 (both month 2). Row 2 edited below
    // is therefore id 5.
    exec("INSERT INTO jk_yfjz_sort (id, iStartMonth, sMonthName, sName, sJieDuanName) VALUES "
         "(5,2,'2月','脊灰','第一剂'),(3,0,'出生',NULL,'第一剂'),(9,2,'2月','百白破','第一剂')");
    clinic::frmTJJZ w;
    EXPECT_EQ(w.windowTitle(), "设置各月龄接种规则");
    auto& g = *w.gridTJNL;
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(gridRow(g, 0), QStringList({"", "足月数", "月龄", "接种名称", "接种阶段", "id"}));
    EXPECT_EQ(gridRow(g, 1), QStringList({"", "0", "出生", "", "第一剂", "3"}));
    // The id travels in a hidden last column; the save uses it to tell stored rows from new ones.
    EXPECT_EQ(g.columnWidth(5), 0);

    // Change a stored dose, add a typed one and a blank one, and a twin dose.
    type(g, 2, 3, kAwkward);
    type(g, 2, 1, "3");
    // The month typed last is still in the open editor, and the next step moves to another cell.
    g.commitEditor();
    g.setCurrentCell(1, 1);
    // Pushes the stored rows down to 2, 3 and 4, so the row appended next is row 5.
    w.cmdAdd->click();  // blank row at the top
    g.table()->setCurrentCell(-1, -1);
    w.cmdAdd->click();
    g.setCellText(5, 1, "2");
    g.setCellText(5, 2, "2月");
    // Repeats id 9 in all its texts but has no id, so it must become a record of its own and not
    // be merged.
    g.setCellText(5, 3, "百白破");
    g.setCellText(5, 4, "第一剂");
    w.cmdOK->click();
    EXPECT_EQ(ui.texts(), QStringList({"更新成功！"}));
    const QStringList stored = rows("SELECT id, iStartMonth, sMonthName, sName, sJieDuanName FROM jk_yfjz_sort ORDER BY id");
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[0], "3|0|出生||第一剂");  // null name saved as empty text
    EXPECT_EQ(stored[1], "5|3|2月|" + kAwkward + "|第一剂");
    EXPECT_EQ(stored[2], "9|2|2月|百白破|第一剂");
    // The id given by the database is cut off before comparing. Unlike a row without a month in
    // the ages editor, the blank row is stored here, as month 0 with three empty texts.
    EXPECT_EQ(stored[3].section('|', 1), "0|||");
    EXPECT_EQ(stored[4].section('|', 1), "2|2月|百白破|第一剂");
    // Reloaded in month order with the new ids.
    ASSERT_EQ(g.rows(), 6);
    // A row left without an id would be inserted a second time by the next save.
    for (int r = 1; r < g.rows(); ++r)
        EXPECT_FALSE(g.cellText(r, 5).isEmpty()) << r;
    // The months are now 0, 0, 2, 2, 3, so the dose moved to month 3 comes last.
    EXPECT_EQ(g.cellText(5, 1), "3");

    // Saving again keeps every id.
    w.cmdOK->click();
    EXPECT_EQ(rows("SELECT id, iStartMonth, sMonthName, sName, sJieDuanName FROM jk_yfjz_sort ORDER BY id"), stored);
}

// Deletion and update go by id, so a row without one touches nothing, and an id that has vanished
// is not created again.
TEST_F(CheckupEditors, VaccinationsDeleteByIdAndDeletedRowsStayDeleted) {
    exec("INSERT INTO jk_yfjz_sort (id, iStartMonth, sMonthName, sName, sJieDuanName) VALUES "
         "(5,2,'2月','脊灰','第一剂'),(7,4,'4月','脊灰','第二剂')");
    clinic::frmTJJZ w;
    auto& g = *w.gridTJNL;
    g.setCurrentCell(1, 2);
    ui.answer(Answer::No);
    w.cmdDel->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM jk_yfjz_sort"), QStringList({"2"}));
    ui.answer(Answer::Yes);
    w.cmdDel->click();
    // Index 1 is the second question; index 0 was the one answered with No.
    EXPECT_EQ(ui.messages[1].text, kAsk);
    EXPECT_EQ(ui.messages[1].title, "重要提示");
    EXPECT_EQ(ui.texts().last(), "删除成功！");
    EXPECT_EQ(rows("SELECT id FROM jk_yfjz_sort"), QStringList({"7"}));
    ASSERT_EQ(g.rows(), 2);

    // A new row deletes nothing from the table.
    w.cmdAdd->click();
    ui.answer(Answer::Yes);
    // Row 1 has to be the new row here: deleting id 7 instead would leave the table empty and fail
    // the next check.
    g.setCurrentCell(1, 1);
    w.cmdDel->click();
    EXPECT_EQ(rows("SELECT id FROM jk_yfjz_sort"), QStringList({"7"}));

    // A row deleted meanwhile by someone else is not brought back.
    exec("DELETE FROM jk_yfjz_sort WHERE id = 7");
    // The grid still holds the row with id 7. Its save matches no record and must not fall back to
    // an insert; the reload then leaves just the header.
    w.cmdOK->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM jk_yfjz_sort"), QStringList({"0"}));
    EXPECT_EQ(g.rows(), 1);
}

// ---- error reports ----

TEST_F(CheckupEditors, ErrorReportsNameTheFormAndTheRoutineThatFailed) {
    exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (1,'一月',1)");
    exec("INSERT INTO jk_yfjz_sort (iStartMonth, sMonthName, sName, sJieDuanName) VALUES (2,'二月','乙肝','第二针')");
    QStringList reports;
    // Keeps the first line of an error report, which names the form and the routine, and closes
    // the dialog so that the test can go on. Other dialogs are closed without being noted.
    auto report = [&](QDialog* d) {
        if (auto* e = qobject_cast<common::frmErr*>(d))
            reports << e->reportText.section("\r\n", 0, 0);
        d->reject();
    };
    // Renaming makes statements on the table fail but keeps its rows, so it can be put back for
    // the next case.
    auto lose = [&](const char* table) { exec(QString("RENAME TABLE %1 TO %1_gone").arg(table)); };
    auto putBack = [&](const char* table) { exec(QString("RENAME TABLE %1_gone TO %1").arg(table)); };
    // The table is named next to the action because the loop, not the action, puts it back.
    struct Case {
        const char* table;
        std::function<void()> run;
        const char* expected;
    };
    const QList<Case> cases = {
        {"jk_month_tj", [&] { lose("jk_month_tj"); clinic::frmTJNL w; }, "在frmTJNL 的 Form_Load()中发生如下错误："},
        {"jk_month_tj", [&] {
             // The window is built while the table is still there, so the failure falls in the
             // save and not in the load.
             clinic::frmTJNL w;
             lose("jk_month_tj");
             w.cmdOK->click();
         }, "在frmTJNL 的 cmdOK_Click()中发生如下错误："},
        {"jk_month", [&] { lose("jk_month"); clinic::frmTJJY w; }, "在frmTJJY 的 Form_Load()中发生如下错误："},
        {"jk_yfjz_sort", [&] { lose("jk_yfjz_sort"); clinic::frmTJJZ w; }, "在frmTJJZ 的 Form_Load()中发生如下错误："},
        {"jk_yfjz_sort", [&] {
             clinic::frmTJJZ w;
             lose("jk_yfjz_sort");
             w.gridTJNL->setCurrentCell(1, 1);
             // The deletion asks first; without a Yes the failing statement would not be reached.
             ui.answer(Answer::Yes);
             w.cmdDel->click();
         }, "在frmTJJZ 的 cmdDel_Click()中发生如下错误："},
    };
    QStringList expected;
    for (const Case& c : cases) {
        ui.onDialog(report);
        c.run();
        // Must come before the next case, which may load from the same table.
        putBack(c.table);
        expected << QString::fromUtf8(c.expected);
    }
    // Comparing whole lists also catches a case that reports twice or not at all.
    EXPECT_EQ(reports, expected);
}

// ---- registration ----

TEST_F(CheckupEditors, WindowsAreRegisteredAndShownModally) {
    // The stored name serves as proof that the window opened through the registry has loaded its
    // data.
    exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (1,'一月',1)");
    clinic::registerCheckupEditors();
    auto& windows = clinic::state().windows;
    QStringList seen;
    for (const char* name : {"frmTJNL", "frmTJJY", "frmTJJZ"}) {
        ASSERT_TRUE(windows.has(name)) << name;
        // The handler has to be set before the window is opened, and it rejects the dialog so that
        // the modal call returns.
        ui.onDialog([&seen](QDialog* d) {
            seen << d->windowTitle();
            // Adds a second entry for the ages window, which makes four entries for three windows.
            if (auto* ages = dynamic_cast<clinic::frmTJNL*>(d))
                seen << ages->gridTJNL->cellText(1, 2);
            d->reject();
        });
        (*windows.find(name))();
    }
    EXPECT_EQ(seen, QStringList({"体检年龄设置", "一月", "儿童各年龄段发育情况、保健与营养常用指导", "设置各月龄接种规则"}));
}

}  // namespace
