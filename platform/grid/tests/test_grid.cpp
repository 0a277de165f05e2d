#include "platform/grid/grid.h"
#include "testsupport/datekeys.h"
#include "testsupport/gridkeys.h"
#include "testsupport/seentable.h"
#include "testsupport/qtprint.h"
#include "testsupport/responder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QApplication>
#include <QPrinter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using platform::Grid;
using testsupport::negative;
using testsupport::notANumber;
using testsupport::releaseTestMouse;

namespace {

// The grid reads no number of its own: a number column's rule comes from the
// layer above (common/numberentry.h, tested there with the real reading).
// This one stands in for it: digits with at most one point, blanks around
// them trimmed as kept, full-width digits and points shown as ASCII; anything
// else refused as a number cell refuses it.
Grid::EntryRule digitsRule() {
    return [](const QString& entry) {
        QString shown = entry;
        for (QChar& ch : shown) {
            if (ch >= u'０' && ch <= u'９')
                ch = QChar(u'0' + (ch.unicode() - u'０'));
            else if (ch == u'．')
                ch = u'.';
        }
        Grid::EntryReading reading;
        reading.shown = shown;
        const QString t = shown.trimmed();
        bool digits = !t.isEmpty() && t.count(u'.') <= 1 && t != QLatin1String(".");
        for (QChar ch : t)
            digits = digits && ((ch >= u'0' && ch <= u'9') || ch == u'.');
        if (t.isEmpty() || digits)
            reading.kept = t;
        else
            reading.refusal = notANumber(shown);
        return reading;
    };
}

// A grid of 4 rows (header + 3) and 4 columns (fixed + 3), shown offscreen.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(400, 300);
        grid.setRows(4);
        grid.setCols(4);
        grid.show();
    }
    QPoint cellCenter(int r, int c) {
        return grid.table()->visualRect(grid.table()->model()->index(r, c)).center();
    }
    QFont boldFont() const {
        QFont bold = grid.table()->font();
        bold.setBold(true);
        return bold;
    }
    // Whether a text in that font fits column c with the cell's margins.
    bool fits(int c, const QFont& f, const QString& text) const {
        return QFontMetrics(f).horizontalAdvance(text) + 7 <= grid.columnWidth(c);
    }
    Grid grid;
};

TEST_F(GridTest, HeaderRowAndFixedColumnAreAddressedCells) {
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.cols(), 4);
    grid.setCellText(0, 0, "corner");
    grid.setCellText(0, 1, "项目");
    grid.setCellText(3, 3, "last");
    grid.setCellText(4, 1, "outside");  // ignored
    EXPECT_EQ(grid.cellText(0, 0), "corner");
    EXPECT_EQ(grid.cellText(0, 1), "项目");
    EXPECT_EQ(grid.cellText(3, 3), "last");
    EXPECT_EQ(grid.cellText(4, 1), "");
    EXPECT_EQ(grid.table()->item(0, 1)->text(), "项目");

    // Rows = 1 is the header alone, and it keeps its texts.
    grid.setRows(1);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.cellText(0, 1), "项目");
    grid.setRows(0);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.addRow(), 1);
    EXPECT_EQ(grid.addRow(), 2);
}

TEST_F(GridTest, RowsMoveWithTheirTextsTagsAndCellSettings) {
    for (int r = 1; r <= 3; ++r) {
        grid.setCellText(r, 1, QString("row%1").arg(r));
        grid.setCellTag(r, 1, QString("id%1").arg(r));
    }
    grid.setCellLocked(2, 1);
    grid.setCellCombo(2, 2, {"a", "b"}, true);

    grid.insertRow(2);
    ASSERT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.cellText(2, 1), "");
    EXPECT_EQ(grid.cellTag(2, 1), "");
    EXPECT_FALSE(grid.isCellLocked(2, 1));
    EXPECT_EQ(grid.cellKind(2, 2), Grid::CellKind::Text);
    EXPECT_EQ(grid.cellText(3, 1), "row2");
    EXPECT_EQ(grid.cellTag(3, 1), "id2");
    EXPECT_TRUE(grid.isCellLocked(3, 1));
    EXPECT_EQ(grid.comboItems(3, 2), QStringList({"a", "b"}));

    // Inserting at the header row inserts the first data row instead.
    grid.insertRow(0);
    EXPECT_EQ(grid.cellText(1, 1), "");
    EXPECT_EQ(grid.cellText(2, 1), "row1");

    grid.removeRow(2);
    EXPECT_EQ(grid.cellText(2, 1), "");
    EXPECT_EQ(grid.cellText(3, 1), "row2");
    grid.removeRow(0);  // the header row stays
    EXPECT_EQ(grid.rows(), 5);

    grid.setCellText(0, 1, "header");
    grid.clearRows();
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.cellText(0, 1), "header");
}

TEST_F(GridTest, ColumnWidthZeroHidesTheColumn) {
    grid.setColumnWidth(0, 5);
    grid.setColumnWidth(1, 70);
    grid.setColumnWidth(2, 0);
    EXPECT_EQ(grid.columnWidth(0), 5);
    EXPECT_EQ(grid.columnWidth(1), 70);
    EXPECT_EQ(grid.columnWidth(2), 0);
    EXPECT_TRUE(grid.table()->isColumnHidden(2));
    // A hidden column still holds its texts.
    grid.setCellText(1, 2, "42");
    EXPECT_EQ(grid.cellText(1, 2), "42");

    grid.setColumnWidth(2, 30);
    EXPECT_FALSE(grid.table()->isColumnHidden(2));
    EXPECT_EQ(grid.columnWidth(2), 30);

    // New columns appear shown even when a removed one of that number was hidden.
    grid.setColumnWidth(3, 0);
    grid.setCols(3);
    grid.setCols(4);
    EXPECT_GT(grid.columnWidth(3), 0);
}

// Columns grow to their widest shown text, the bold header's too, and never
// shrink; hidden columns and rows and merged cells do not count. Rows grow to
// their wrapped texts.
TEST_F(GridTest, ColumnsAndRowsGrowToHoldTheirTexts) {
    const QFont plain = grid.table()->font();
    const QFont bold = boldFont();
    grid.setRows(5);
    grid.setCols(6);
    grid.setColumnWidth(1, 25);
    grid.setCellText(0, 1, "性别");
    grid.setCellText(1, 1, "男");
    grid.setColumnWidth(2, 30);
    grid.setCellText(2, 2, "2020110005");
    grid.setCellText(3, 2, "202011000500000000000000");
    grid.setRowHidden(3, true);
    grid.setColumnWidth(3, 200);
    grid.setCellText(1, 3, "短");
    grid.setColumnWidth(4, 0);
    grid.setCellText(1, 4, "a hidden column's long text");
    grid.setColumnWidth(5, 20);
    grid.setCellText(0, 5, "一个跨两列的很长的标题");
    grid.mergeCells(0, 4, 1, 2);
    grid.setColumnDecimals(5, 2);
    grid.setCellText(1, 5, "3");

    grid.widenColumnsToTexts();
    EXPECT_TRUE(fits(1, bold, "性别")) << grid.columnWidth(1);
    EXPECT_TRUE(fits(2, plain, "2020110005")) << grid.columnWidth(2);
    EXPECT_FALSE(fits(2, plain, "202011000500000000000000")) << grid.columnWidth(2);
    EXPECT_EQ(grid.columnWidth(3), 200);
    EXPECT_EQ(grid.columnWidth(4), 0);
    EXPECT_TRUE(fits(5, plain, "3.00")) << grid.columnWidth(5);
    EXPECT_FALSE(fits(5, bold, "一个跨两列的很长的标题"));

    const QString vaccine = "百白破疫苗加强(25年11月)";
    grid.setColumnWidth(3, 60);
    grid.setCellText(2, 3, vaccine);
    grid.setRowHeight(1, 40);
    grid.setRowHeight(2, 18);
    grid.heightenRowsToTexts();
    EXPECT_EQ(grid.columnWidth(3), 60);
    const QRect need = QFontMetrics(plain).boundingRect(QRect(0, 0, 60 - 7, 1000), Qt::TextWordWrap, vaccine);
    EXPECT_GT(need.height(), 2 * QFontMetrics(plain).height());
    EXPECT_GE(grid.rowHeight(2), need.height() + 1);
    EXPECT_EQ(grid.rowHeight(1), 40);
}

TEST_F(GridTest, RowsHeightsAndHiddenRows) {
    grid.setRowHeight(1, 40);
    EXPECT_EQ(grid.rowHeight(1), 40);
    grid.setRowHidden(2, true);
    EXPECT_TRUE(grid.isRowHidden(2));
    grid.setRowHidden(2, false);
    EXPECT_FALSE(grid.isRowHidden(2));
}

TEST_F(GridTest, ProgramWritesRaiseNoCellChangedButUserEditsDo) {
    QSignalSpy changed(&grid, &Grid::cellChanged);
    QSignalSpy begin(&grid, &Grid::editBegin);
    QSignalSpy end(&grid, &Grid::editEnd);
    // A handler that writes cells, as evaluations do, must not re-enter.
    int handled = 0;
    QObject::connect(&grid, &Grid::cellChanged, &grid, [&](int r, int) {
        ++handled;
        grid.setCellText(r, 3, "evaluated " + grid.cellText(r, 2));
    });

    grid.setCellText(1, 2, "program");
    grid.setCellTag(1, 2, "tag");
    grid.setCellBackColor(1, 2, Qt::red);
    EXPECT_EQ(changed.count(), 0);

    ASSERT_TRUE(grid.editCell(1, 2));
    auto* le = qobject_cast<QLineEdit*>(grid.editor());
    ASSERT_NE(le, nullptr);
    EXPECT_EQ(le->text(), "program");
    le->clear();
    QTest::keyClicks(le, "170.5");
    EXPECT_TRUE(grid.commitEditor());

    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), QList<QVariant>({1, 2}));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(grid.cellText(1, 2), "170.5");
    EXPECT_EQ(grid.cellText(1, 3), "evaluated 170.5");
    EXPECT_EQ(begin.count(), 1);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0), QList<QVariant>({1, 2}));
    EXPECT_EQ(grid.editor(), nullptr);

    // Opening and leaving an editor without a change is no change.
    ASSERT_TRUE(grid.editCell(1, 2));
    EXPECT_TRUE(grid.commitEditor());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(grid.commitEditor());
}

TEST_F(GridTest, TypingOnTheCurrentCellEditsIt) {
    QSignalSpy changed(&grid, &Grid::cellChanged);
    grid.setCurrentCell(2, 1);
    QTest::keyClicks(grid.table(), "x");
    ASSERT_NE(grid.editor(), nullptr);
    QTest::keyClick(grid.editor(), Qt::Key_Return);
    QCoreApplication::processEvents();  // Return commits through a queued call
    EXPECT_EQ(grid.editor(), nullptr);
    EXPECT_EQ(grid.cellText(2, 1), "x");
    EXPECT_EQ(changed.count(), 1);
}

// A cell typed into keeps its tag, and a row written after the typing shows
// what was written in that cell too, measured for its width.
TEST_F(GridTest, ACellTypedIntoTakesLaterWritesAndKeepsItsTag) {
    grid.setRowTexts(2, {"", "old", "b", "c"});
    grid.setCellTag(2, 1, "tag");
    QSignalSpy changed(&grid, &Grid::cellChanged);
    // Leaving the editor with the text it opened with changes nothing.
    ASSERT_TRUE(grid.editCell(2, 1));
    grid.commitEditor();
    EXPECT_EQ(changed.count(), 0);

    grid.setCurrentCell(2, 1);
    QTest::keyClicks(grid.table(), "x");
    ASSERT_NE(grid.editor(), nullptr);
    QTest::keyClick(grid.editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.cellText(2, 1), "x");
    EXPECT_EQ(grid.cellTag(2, 1), "tag");
    EXPECT_EQ(changed.count(), 1);

    const QString wide = "一二三四五六七八九十一二三四五六七八九十";
    grid.setRowTexts(2, {"", wide, "b", "c"});
    EXPECT_EQ(grid.cellText(2, 1), wide);
    EXPECT_EQ(grid.displayText(2, 1), wide);
    grid.widenColumnsToTexts();
    EXPECT_GE(grid.columnWidth(1), QFontMetrics(grid.table()->font()).horizontalAdvance(wide));
}

TEST_F(GridTest, LockedCellsColumnsAndFixedCellsCannotBeEdited) {
    grid.setCellLocked(1, 1);
    grid.setColumnLocked(3);
    struct Case {
        int r, c;
        bool editable;
    };
    for (const Case& k : {Case{1, 1, false}, Case{2, 1, true}, Case{1, 3, false}, Case{2, 3, false},
                          Case{0, 2, false}, Case{2, 0, false}, Case{1, 2, true}}) {
        SCOPED_TRACE(testing::Message() << k.r << "," << k.c);
        EXPECT_EQ(grid.isCellEditable(k.r, k.c), k.editable);
        EXPECT_EQ(grid.editCell(k.r, k.c), k.editable);
        grid.commitEditor();
    }

    // Neither typing nor a double-click opens a locked cell.
    grid.setCellText(1, 1, "name");
    grid.setCurrentCell(1, 1);
    QTest::keyClicks(grid.table(), "z");
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    EXPECT_EQ(grid.editor(), nullptr);
    EXPECT_EQ(grid.cellText(1, 1), "name");

    grid.setCellLocked(1, 1, false);
    grid.setColumnLocked(3, false);
    EXPECT_TRUE(grid.isCellEditable(1, 1));
    EXPECT_TRUE(grid.isCellEditable(1, 3));
}

TEST_F(GridTest, ComboDropDownLetsTheOwnerFillTheListAndAPickSetsTheText) {
    grid.setColumnCombo(2, {}, true);
    QSignalSpy changed(&grid, &Grid::cellChanged);
    QList<QStringList> seenAtDropDown;
    QObject::connect(&grid, &Grid::comboDropDown, &grid, [&](int r, int c) {
        seenAtDropDown << grid.comboItems(r, c);
        grid.clearComboItems(r, c);
        grid.addComboItem(r, c, "正常");
        grid.addComboItem(r, c, "异常");
    });

    // Filled as the editor opens, before a key can choose from it, and again
    // before the list drops down.
    ASSERT_TRUE(grid.editCell(1, 2));
    auto* cb = qobject_cast<QComboBox*>(grid.editor());
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->isEditable());
    ASSERT_EQ(cb->count(), 2);
    cb->showPopup();
    EXPECT_EQ(seenAtDropDown, (QList<QStringList>{{}, {"正常", "异常"}}));
    ASSERT_EQ(cb->count(), 2);
    EXPECT_EQ(cb->itemText(1), "异常");

    // The mouse picks the second entry in the open list: it reaches the cell
    // at once.
    QAbstractItemView* list = cb->view();
    ASSERT_TRUE(list->isVisible());
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->window()->windowHandle(), Qt::LeftButton, {},
                      list->viewport()->mapTo(list->window(), at));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(grid.cellText(1, 2), "异常");
    EXPECT_EQ(changed.count(), 1);
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(1, 2), "异常");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GridTest, ListOnlyComboKeepsATextThatIsNotInTheList) {
    grid.setColumnCombo(2, {"未知", "已矫治"}, true);
    QSignalSpy changed(&grid, &Grid::cellChanged);
    grid.setCellText(1, 2, "typed before");

    ASSERT_TRUE(grid.editCell(1, 2));
    auto* cb = qobject_cast<QComboBox*>(grid.editor());
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->isEditable());
    EXPECT_EQ(cb->currentIndex(), -1);
    QTest::keyClicks(cb, "zzz");
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(1, 2), "typed before");
    EXPECT_EQ(changed.count(), 0);

    // A cell already holding an entry shows it chosen.
    grid.setCellText(1, 2, "已矫治");
    ASSERT_TRUE(grid.editCell(1, 2));
    cb = qobject_cast<QComboBox*>(grid.editor());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->currentText(), "已矫治");
    grid.commitEditor();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GridTest, ComboWithTypingAcceptsANewText) {
    grid.setColumnCombo(3, {"多喝水"}, false);
    ASSERT_TRUE(grid.editCell(1, 3));
    auto* cb = qobject_cast<QComboBox*>(grid.editor());
    ASSERT_NE(cb, nullptr);
    ASSERT_TRUE(cb->isEditable());
    cb->lineEdit()->clear();
    QTest::keyClicks(cb->lineEdit(), "sleep early");
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(1, 3), "sleep early");
}

TEST_F(GridTest, ACellKindOfItsOwnOverridesItsColumn) {
    grid.setColumnCombo(2, {"column"}, true);
    grid.setCellCombo(2, 2, {"cell a", "cell b"}, false);
    grid.setCellKind(3, 2, Grid::CellKind::Text);
    EXPECT_EQ(grid.cellKind(1, 2), Grid::CellKind::Combo);
    EXPECT_EQ(grid.comboItems(1, 2), QStringList({"column"}));
    EXPECT_EQ(grid.comboItems(2, 2), QStringList({"cell a", "cell b"}));
    EXPECT_FALSE(grid.comboListOnly(2, 2));
    EXPECT_EQ(grid.cellKind(3, 2), Grid::CellKind::Text);

    // Filling the cell's own list leaves the column's alone.
    grid.addComboItem(2, 2, "cell c");
    EXPECT_EQ(grid.comboItems(1, 2), QStringList({"column"}));
    EXPECT_EQ(grid.comboItems(2, 2).size(), 3);

    ASSERT_TRUE(grid.editCell(3, 2));
    EXPECT_NE(qobject_cast<QLineEdit*>(grid.editor()), nullptr);
    grid.commitEditor();

    grid.clearCellKind(2, 2);
    EXPECT_EQ(grid.comboItems(2, 2), QStringList({"column"}));
    EXPECT_TRUE(grid.comboListOnly(2, 2));

    // The value cell changes kind as the row's item does.
    grid.setColumnKind(2, Grid::CellKind::Text);
    EXPECT_EQ(grid.cellKind(1, 2), Grid::CellKind::Text);
}

TEST_F(GridTest, DateCellWritesIsoDatesAndLeavesABlankCellBlank) {
    grid.setColumnKind(1, Grid::CellKind::Date);
    QSignalSpy changed(&grid, &Grid::cellChanged);
    ASSERT_TRUE(grid.editCell(1, 1));
    ASSERT_NE(qobject_cast<QDateEdit*>(grid.editor()), nullptr);
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(1, 1), "");
    EXPECT_EQ(changed.count(), 0);

    grid.setCellText(2, 1, "2005/3/4");
    ASSERT_TRUE(grid.editCell(2, 1));
    auto* de = qobject_cast<QDateEdit*>(grid.editor());
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->date(), QDate(2005, 3, 4));
    de->setDate(QDate(2005, 3, 5));
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(2, 1), "2005-03-05");
    EXPECT_EQ(changed.count(), 1);
}

// A date cell as staff edit it: a double click opens it, a click on a part
// selects that part, the keys replace it and Enter writes the date typed.
// Keys typed on the closed cell start on the year.
TEST_F(GridTest, ADateCellTakesTheDateTypedOverThePartClicked) {
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setColumnKind(1, Grid::CellKind::Date);
    for (int r = 1; r <= 3; ++r)
        grid.setCellText(r, 1, "2005-03-04");
    QStringList changes;
    QObject::connect(&grid, &Grid::cellChanged, &grid,
                     [&](int r, int c) { changes << QString("%1,%2 %3").arg(r).arg(c).arg(grid.cellText(r, c)); });
    const struct {
        int row, part;
        const char* typed;
    } edits[] = {{1, 1, "1-10"}, {2, 0, "2024/1/10"}, {3, 2, "4"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.typed);
        // A double click as the mouse makes it: a click, then the second press.
        QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(e.row, 1));
        QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(e.row, 1));
        auto* de = qobject_cast<QDateEdit*>(grid.editor());
        ASSERT_NE(de, nullptr);
        testsupport::clickDatePart(de, e.part);
        testsupport::typeKeys(QString::fromLatin1(e.typed));
        testsupport::pressEnter(grid);
        EXPECT_EQ(grid.editor(), nullptr);
    }
    // The day typed as it was is no change and is not written.
    EXPECT_EQ(changes, (QStringList{"1,1 2005-01-10", "2,1 2024-01-10"}));
    EXPECT_EQ(grid.cellText(3, 1), "2005-03-04");

    changes.clear();
    grid.setCurrentCell(3, 1);
    grid.table()->setFocus();
    testsupport::typeOnCell(grid, "2024-1-10");
    testsupport::pressEnter(grid);
    EXPECT_EQ(changes, QStringList{"3,1 2024-01-10"});
}

// A date cell's editor is the date picker: a date typed that does not exist
// or is not whole is refused whole and told with the grid's messages, the
// cell keeps its date, and a save that finds it stops.
TEST_F(GridTest, ADateCellRefusesADateThatIsNoDateAndASaveStopsOnIt) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setColumnKind(1, Grid::CellKind::Date);
    QSignalSpy changed(&grid, &Grid::cellChanged);
    const struct {
        const char* typed;
        const char* cell;
        QString told;
    } cases[] = {
        {"2024-2-30", "2005-03-04", testsupport::notAnExistingDate("2024-2-30")},
        {"2023-02-31", "2005-03-04", testsupport::notAnExistingDate("2023-02-31")},
        {"2", "2005-03-04", testsupport::notAWholeDate("2-03-04")},
        {"19", "2005-03-04", testsupport::notAWholeDate("19-03-04")},
        {"2024-01-10", "2024-01-10", {}},
        {"2021-03-01", "2021-03-01", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        responder.messages.clear();
        changed.clear();
        grid.setCellText(1, 1, "2005-03-04");
        grid.setCurrentCell(1, 1);
        grid.table()->setFocus();
        testsupport::typeKeys(c.typed);
        ASSERT_NE(qobject_cast<QDateEdit*>(grid.editor()), nullptr);
        testsupport::pressEnter(grid);
        QTest::qWait(20);
        EXPECT_EQ(grid.editor(), nullptr);
        EXPECT_EQ(grid.cellText(1, 1), c.cell);
        EXPECT_EQ(changed.count(), c.told.isEmpty() ? 1 : 0);
        EXPECT_EQ(responder.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
    }

    // Still being typed when a save commits the editor: said at once, and
    // the save stops; once said, the next save goes ahead.
    responder.messages.clear();
    grid.setCurrentCell(2, 1);
    grid.table()->setFocus();
    testsupport::typeKeys("2024-2-30");
    EXPECT_FALSE(platform::ui::commitForSave(&grid));
    EXPECT_EQ(responder.texts(), QStringList{testsupport::notAnExistingDate("2024-2-30")});
    EXPECT_EQ(grid.cellText(2, 1), "");
    EXPECT_TRUE(platform::ui::commitForSave(&grid));
    // Escape drops it without a word.
    responder.messages.clear();
    testsupport::typeKeys("2024-2-30");
    QTest::keyClick(grid.editor(), Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(grid.editor(), nullptr);
    EXPECT_TRUE(platform::ui::commitForSave(&grid));
    EXPECT_TRUE(responder.texts().isEmpty());
}

TEST_F(GridTest, DecimalsChangeTheShownTextOnly) {
    grid.setColumnDecimals(2, 2);
    grid.setCellText(0, 2, "测量数据");
    grid.setCellText(1, 2, "3.14159");
    grid.setCellText(2, 2, "未测量");
    EXPECT_EQ(grid.cellText(1, 2), "3.14159");
    EXPECT_EQ(grid.displayText(1, 2), "3.14");
    EXPECT_EQ(grid.displayText(2, 2), "未测量");
    EXPECT_EQ(grid.displayText(0, 2), "测量数据");

    // Editing starts from the full value, so leaving the editor keeps it.
    QSignalSpy changed(&grid, &Grid::cellChanged);
    ASSERT_TRUE(grid.editCell(1, 2));
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid.editor())->text(), "3.14159");
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(1, 2), "3.14159");
    EXPECT_EQ(changed.count(), 0);
}

// The rule's reading is what the cell keeps and what its editor shows; the
// rule's refusal keeps every key in sight and the entry out of the cell.
TEST_F(GridTest, ACellKeepsWhatItsRuleReadsAndShowsWhatTheRuleShows) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    grid.setColumnEntryRule(2, digitsRule());
    const QList<testsupport::CellEntryCase> cases = {
        {"12.7", "12.7", "12.7", {}},
        {"１２．７", "12.7", "12.7", {}},
        {" 12.7 ", " 12.7 ", "12.7", {}},
        {"12,7", "12,7", "5", notANumber("12,7")},
        {"1e3", "1e3", "5", notANumber("1e3")},
    };
    testsupport::expectCellEntries(grid, 2, cases, [&] { return responder.takeTexts(); });

    // A paste is taken whole or refused whole.
    for (const auto& [pasted, cell] : {std::pair{"１２．７", "12.7"}, std::pair{"12.7g", "5"}, std::pair{"1.5", "1.5"}}) {
        SCOPED_TRACE(pasted);
        responder.messages.clear();
        grid.setCellText(1, 2, "5");
        ASSERT_TRUE(grid.editCell(1, 2));
        auto* e = qobject_cast<QLineEdit*>(grid.editor());
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        e->paste();
        grid.commitEditor();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.cellText(1, 2), cell);
        EXPECT_EQ(responder.texts().size(), QString(cell) == "5" ? 1 : 0);
    }

    // A key past the column's length is not dropped either: the entry is
    // refused as too long.
    grid.setColumnMaxLength(2, 4);
    responder.messages.clear();
    grid.setCellText(1, 2, "5");
    grid.setCurrentCell(1, 2);
    testsupport::typeOnCell(grid, "12345");
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid.editor())->text(), "12345");
    testsupport::pressEnter(grid);
    EXPECT_EQ(grid.cellText(1, 2), "5");
    EXPECT_EQ(responder.texts(), QStringList{"“12345”太长，没有填入。这里最多填4个字符。"});
    testsupport::typeOnCell(grid, "1234");
    testsupport::pressEnter(grid);
    EXPECT_EQ(grid.cellText(1, 2), "1234");

    // Escape drops the entry as the user asked, without a word; Enter that
    // moves right stays on a refused cell; other columns take any text.
    responder.messages.clear();
    testsupport::typeOnCell(grid, "1,2");
    QTest::keyClick(grid.editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.cellText(1, 2), "1234");
    EXPECT_TRUE(responder.texts().isEmpty());
    grid.setEnterMovesRight(true);
    testsupport::typeOnCell(grid, "1..2");
    testsupport::pressEnter(grid);
    EXPECT_EQ(std::make_pair(grid.currentRow(), grid.currentCol()), std::make_pair(1, 2));
    EXPECT_EQ(responder.texts(), QStringList{notANumber("1..2")});
    grid.setCurrentCell(1, 1);
    testsupport::typeOnCell(grid, "-a.");
    testsupport::pressEnter(grid);
    EXPECT_EQ(grid.cellText(1, 1), "-a.");
}

// A column or one cell can carry a rule of its own (a cell whose meaning
// changes by row), and an entry it refuses goes as a number column's does:
// kept out of the cell whatever was typed, told once, the next save stopped.
// A cell's rule stands over its column's and moves with its row.
TEST_F(GridTest, ColumnsAndCellsTakeWhatTheirEntryRulesAllow) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    const Grid::EntryRule noBlanks = [](const QString& t) -> std::optional<QString> {
        if (t.contains(u' '))
            return "“" + t + "”有空格";
        return std::nullopt;
    };
    const Grid::EntryRule capitals = [](const QString& t) -> std::optional<QString> {
        if (t != t.toUpper())
            return "“" + t + "”不是大写";
        return std::nullopt;
    };
    grid.setColumnEntryRule(2, noBlanks);
    grid.setCellEntryRule(2, 2, capitals);
    grid.setColumnEntryRule(3, digitsRule());
    grid.setCellEntryRule(1, 3, noBlanks);
    struct Case {
        int r, c;
        const char* typed;
        const char* cell;  // after Enter; "was" when refused
        QString told;
    };
    const auto enterAll = [&](const std::vector<Case>& cases) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << k.r << "," << k.c << " " << k.typed);
            responder.messages.clear();
            grid.setCellText(k.r, k.c, "was");
            grid.setCurrentCell(k.r, k.c);
            QSignalSpy changed(&grid, &Grid::cellChanged);
            testsupport::typeOnCell(grid, QString::fromUtf8(k.typed));
            testsupport::pressEnter(grid);
            EXPECT_EQ(grid.cellText(k.r, k.c), QString::fromUtf8(k.cell));
            EXPECT_EQ(changed.count(), k.told.isEmpty() ? 1 : 0);
            EXPECT_EQ(responder.texts(), k.told.isEmpty() ? QStringList() : QStringList{k.told});
        }
    };
    enterAll({
        {1, 2, "ab", "ab", {}},
        {1, 2, "a b", "was", "“a b”有空格"},
        {2, 2, "A B", "A B", {}},
        {2, 2, "ab", "was", "“ab”不是大写"},
        {1, 3, "1,2", "1,2", {}},
        {1, 3, "1 2", "was", "“1 2”有空格"},
        {2, 3, "1,2", "was", notANumber("1,2")},
        {1, 1, "a b", "a b", {}},
    });
    // A row inserted above: the cell's rule went down with its row.
    grid.insertRow(1);
    enterAll({
        {3, 2, "ab", "was", "“ab”不是大写"},
        {2, 2, "A B", "was", "“A B”有空格"},
    });
    // Removed, the cell follows its column's rule again; the column's
    // length holds under a rule as in a number column.
    grid.setCellEntryRule(3, 2, {});
    grid.setColumnMaxLength(2, 3);
    enterAll({
        {3, 2, "ab", "ab", {}},
        {3, 2, "abcd", "was", "“abcd”太长，没有填入。这里最多填3个字符。"},
    });

    // A refusal waits to be told until a save says it, and stops that save.
    responder.messages.clear();
    grid.setCurrentCell(1, 2);
    testsupport::typeOnCell(grid, "x y");
    grid.commitEditor();
    EXPECT_TRUE(grid.refusalWaiting());
    EXPECT_TRUE(responder.texts().isEmpty());
    EXPECT_FALSE(platform::ui::commitForSave(&grid));
    EXPECT_EQ(responder.texts(), QStringList{"“x y”有空格"});
    EXPECT_FALSE(grid.refusalWaiting());
    EXPECT_TRUE(platform::ui::commitForSave(&grid));
}

// Real message boxes, each answered with its OK button once it is up; their
// texts in order.
class BoxAnswerer {
public:
    BoxAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

// However the user leaves a refused entry, one real message box says why,
// after the editor has closed (a box opened inside the focus change would
// take the focus from the editor again and tell twice), and the cell keeps
// its text. A save that a button's click runs stops on the refusal and is
// where the message appears, even when the press took the focus away.
TEST_F(GridTest, LeavingARefusedEntryAnyWayTellsOnceWithARealBox) {
    releaseTestMouse();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* g = new Grid(&window);
    auto* other = new QLineEdit(&window);
    auto* save = new QPushButton("保存", &window);
    layout->addWidget(g);
    layout->addWidget(other);
    layout->addWidget(save);
    g->setRows(3);
    g->setCols(4);
    g->setColumnEntryRule(2, digitsRule());
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QList<bool> saves;
    QObject::connect(save, &QPushButton::clicked, g, [&] { saves << platform::ui::commitForSave(g); });
    auto cellCenterOf = [&](int r, int c) { return g->table()->visualRect(g->table()->model()->index(r, c)).center(); };
    const BoxAnswerer* boxesNow = nullptr;

    struct Leave {
        const char* how;
        std::function<void()> act;
        bool saved;  // the button's save ran and was told to stop
    };
    const Leave leaves[] = {
        {"Enter", [&] { testsupport::pressEnter(*g); }, false},
        {"Tab", [&] { QTest::keyClick(g->editor(), Qt::Key_Tab); }, false},
        {"a click on another cell",
         [&] { QTest::mouseClick(g->table()->viewport(), Qt::LeftButton, {}, cellCenterOf(2, 1)); }, false},
        {"another control", [&] { other->setFocus(); }, false},
        {"the program commits", [&] { g->commitEditor(); }, false},
        {"a button's click", [&] { QTest::mouseClick(save, Qt::LeftButton); }, true},
        {"a button pressed, held, released",
         [&] {
             // Through the window system, which knows the button is down.
             QWindow* handle = window.windowHandle();
             const QPoint at = save->mapTo(&window, save->rect().center());
             QTest::mousePress(handle, Qt::LeftButton, {}, at);
             QTest::qWait(150);
             EXPECT_TRUE(saves.isEmpty());
             EXPECT_TRUE(boxesNow->texts.isEmpty()) << "a box while the button is down";
             QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
         },
         true},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.how);
        BoxAnswerer boxes;
        boxesNow = &boxes;
        saves.clear();
        g->setCellText(1, 2, "5");
        g->setCurrentCell(1, 2);
        g->table()->setFocus();
        testsupport::typeOnCell(*g, "12,7");
        ASSERT_NE(g->editor(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), g->editor());
        leave.act();
        QTest::qWait(200);
        EXPECT_EQ(g->editor(), nullptr);
        EXPECT_EQ(g->cellText(1, 2), "5");
        EXPECT_EQ(boxes.texts, QStringList{notANumber("12,7")});
        EXPECT_EQ(saves, leave.saved ? QList<bool>{false} : QList<bool>());
        // Told once: the next save goes ahead.
        EXPECT_TRUE(platform::ui::commitForSave(g));
        EXPECT_EQ(boxes.texts.size(), 1);
    }
}

// What a cellChanged handler has to say waits for the editor to close and
// is said once; a save says it first and goes ahead.
TEST_F(GridTest, TellLaterWaitsForTheEditorAndASaveSaysItFirst) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    grid.setColumnEntryRule(2, digitsRule());
    QObject::connect(&grid, &Grid::cellChanged, &grid, [&](int r, int) {
        grid.tellLater(QString("第%1行改了").arg(r));
        EXPECT_TRUE(responder.texts().isEmpty()) << "said inside the commit";
    });
    grid.setCurrentCell(1, 2);
    testsupport::typeOnCell(grid, "3");
    grid.commitEditor();
    EXPECT_TRUE(responder.texts().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(responder.texts(), QStringList{"第1行改了"});
    QCoreApplication::processEvents();
    EXPECT_EQ(responder.texts().size(), 1);

    responder.messages.clear();
    grid.setCurrentCell(2, 2);
    testsupport::typeOnCell(grid, "4");
    EXPECT_TRUE(platform::ui::commitForSave(&grid));
    EXPECT_EQ(responder.texts(), QStringList{"第2行改了"});
    // A refusal and a note in one save: both said, in order, and the save stops.
    grid.setCurrentCell(3, 2);
    testsupport::typeOnCell(grid, "4x");
    grid.setCurrentCell(1, 2);
    testsupport::typeOnCell(grid, "8");
    responder.messages.clear();
    EXPECT_FALSE(platform::ui::commitForSave(&grid));
    EXPECT_EQ(responder.texts(), QStringList({notANumber("4x"), "第1行改了"}));
    EXPECT_EQ(grid.cellText(3, 2), "");
    EXPECT_EQ(grid.cellText(1, 2), "8");
    QCoreApplication::processEvents();
    EXPECT_EQ(responder.texts().size(), 2);
}

TEST_F(GridTest, CurrentCellClicksAndDoubleClicks) {
    QSignalSpy current(&grid, &Grid::currentCellChanged);
    grid.setCurrentCell(2, 3);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentCol(), 3);
    ASSERT_GE(current.count(), 1);
    EXPECT_EQ(current.last(), QList<QVariant>({2, 3}));

    QSignalSpy clicked(&grid, &Grid::rowClicked);
    QSignalSpy dclicked(&grid, &Grid::doubleClicked);
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0), QList<QVariant>({1, 2}));
    EXPECT_EQ(current.last(), QList<QVariant>({1, 2}));
    grid.setColumnLocked(2);  // a double-click on a locked row still reaches the owner
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
    ASSERT_EQ(dclicked.count(), 1);
    EXPECT_EQ(dclicked.at(0), QList<QVariant>({1, 2}));
}

TEST_F(GridTest, MergedHeaderCellsAndColours) {
    grid.mergeCells(0, 1, 1, 2);
    EXPECT_EQ(grid.table()->columnSpan(0, 1), 2);
    grid.mergeCells(0, 3, 1, 9);  // clamped to the grid
    EXPECT_EQ(grid.table()->columnSpan(0, 3), 1);

    grid.setCellBackColor(1, 1, QColor(148, 190, 231));
    grid.setCellForeColor(1, 1, Qt::red);
    EXPECT_EQ(grid.cellBackColor(1, 1), QColor(148, 190, 231));
    EXPECT_EQ(grid.cellForeColor(1, 1), QColor(Qt::red));
    grid.setCellBackColor(1, 1, QColor());
    EXPECT_FALSE(grid.cellBackColor(1, 1).isValid());
    grid.setFixedBackColor(QColor(148, 190, 231));
    EXPECT_EQ(grid.fixedBackColor(), QColor(148, 190, 231));
}

TEST_F(GridTest, PrintPreviewOpensWithItsTitleAndCloses) {
    testsupport::ScriptedResponder responder;
    bool sawPreview = false;
    responder.onDialog([&](QDialog* d) {
        sawPreview = d->inherits("QPrintPreviewDialog");
        d->reject();
    });
    grid.setCellText(0, 1, "项目");
    grid.printGrid("体检项目");
    EXPECT_TRUE(sawPreview);
    EXPECT_EQ(responder.dialogTitles, QStringList({"体检项目"}));
}

TEST_F(GridTest, PaintPagesRepeatsOnNewPagesForLongGrids) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pagesFor = [&](int dataRows) {
        grid.setRows(dataRows + 1);
        for (int r = 1; r <= dataRows; ++r)
            grid.setCellText(r, 1, QString::number(r));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QString("grid%1.pdf").arg(dataRows)));
        return grid.paintPages(printer, "标题");
    };
    EXPECT_EQ(pagesFor(3), 1);
    EXPECT_GT(pagesFor(300), 1);
    EXPECT_GT(QFileInfo(dir.filePath("grid300.pdf")).size(), 0);
}

// What is printed is every text whole: a column narrower on screen than its
// texts is widened on paper, a long text wraps inside its column, a hidden
// column is left out.
TEST_F(GridTest, PrintedColumnsFitTheirTextsOrWrapThem) {
    const QString advice = QString("请到专科医院进一步检查视力并定期随访。").repeated(3);
    grid.setCols(6);
    grid.setRows(3);
    const QStringList header = {"", "体检日期", "体检年龄", "建议", "隐藏", ""};
    const QStringList row = {"", "2026-12-15", "2岁11个月", advice, "不印", ""};
    for (int c = 0; c < 6; ++c) {
        grid.setCellText(0, c, header[c]);
        grid.setCellText(1, c, row[c]);
    }
    grid.setCellText(2, 1, "2026-01-01\n第二行");
    for (auto [c, w] : {std::pair{0, 10}, {1, 30}, {2, 20}, {3, 60}, {4, 0}, {5, 44}})
        grid.setColumnWidth(c, w);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    printer.setOutputFileName(dir.filePath("list.pdf"));
    const Grid::PrintLayout layout = grid.printLayout(printer, "体检记录");
    ASSERT_EQ(layout.pages.size(), 1u);
    auto cell = [&](int r, int c) -> const Grid::PrintedCell* {
        for (const auto& x : layout.pages[0].cells)
            if (x.row == r && x.col == c)
                return &x;
        return nullptr;
    };
    ASSERT_TRUE(cell(1, 1) && cell(1, 2) && cell(1, 3) && cell(1, 5));
    EXPECT_EQ(cell(1, 1)->lines, QStringList{"2026-12-15"});
    EXPECT_EQ(cell(1, 2)->lines, QStringList{"2岁11个月"});
    EXPECT_EQ(cell(0, 1)->lines, QStringList{"体检日期"});
    EXPECT_EQ(cell(2, 1)->lines, (QStringList{"2026-01-01", "第二行"}));
    EXPECT_GT(cell(1, 3)->lines.size(), 1);
    EXPECT_EQ(cell(1, 3)->lines.join(""), advice);
    EXPECT_FALSE(cell(1, 4));
    // A column without any text keeps its width; a row as high as its lines.
    EXPECT_EQ(cell(1, 5)->rect.width(), 44);
    EXPECT_GE(cell(1, 3)->rect.height(), cell(1, 3)->lines.size() * QFontMetricsF(layout.font, &printer).height());
    // Every printed line fits inside its cell, in the fonts it is printed in.
    for (const auto& x : layout.pages[0].cells) {
        const QFontMetricsF m(x.row == 0 ? layout.headerFont : layout.font, &printer);
        for (const QString& line : x.lines)
            EXPECT_LE(m.horizontalAdvance(line) + 6, x.rect.width()) << line.toStdString();
    }
    EXPECT_EQ(grid.paintPages(printer, "体检记录"), 1);
}

}  // namespace

namespace {

// Dark pixels inside a cell as painted.
int inkIn(Grid& grid, int r, int c) {
    QTableWidget* t = grid.table();
    const QImage shot = t->viewport()->grab().toImage();
    const QRect cell = t->visualRect(t->model()->index(r, c)).adjusted(2, 2, -2, -2);
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 128;
    return ink;
}

}  // namespace

// A list's texts and tags are kept without a table item each; they are
// painted, read and moved with their rows all the same, and a cell that needs
// more (a colour, an editor) takes them along.
TEST_F(GridTest, TextsWithoutItemsArePaintedAndMoveIntoTheirItems) {
    grid.setColumnWidth(1, 120);
    grid.setCellText(1, 1, "张喆 2009");
    grid.setCellText(2, 1, "");
    EXPECT_EQ(grid.table()->item(1, 1), nullptr);
    EXPECT_GT(inkIn(grid, 1, 1), 0);
    EXPECT_EQ(inkIn(grid, 2, 1), 0);
    EXPECT_EQ(grid.cellText(1, 1), "张喆 2009");

    grid.setCellTag(1, 1, "t");
    EXPECT_EQ(grid.cellTag(1, 1), "t");
    grid.insertRow(1);  // texts and tags move with their row
    EXPECT_EQ(grid.cellText(2, 1), "张喆 2009");
    EXPECT_EQ(grid.cellTag(2, 1), "t");
    EXPECT_EQ(grid.cellText(1, 1), "");
    grid.removeRow(1);
    grid.setCellBackColor(1, 1, Qt::yellow);
    ASSERT_NE(grid.table()->item(1, 1), nullptr);
    EXPECT_EQ(grid.cellText(1, 1), "张喆 2009");
    EXPECT_EQ(grid.cellTag(1, 1), "t");

    grid.setCellText(3, 2, "编辑前");
    ASSERT_TRUE(grid.editCell(3, 2));
    auto* e = qobject_cast<QLineEdit*>(grid.editor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), "编辑前");
    e->setText("编辑后");
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(3, 2), "编辑后");
}

// A column's editor takes every key and refuses an entry longer than the
// column whole, with its message: a key cut at the limit would be lost. A
// longer text already in the cell opens whole, and leaving it cuts nothing
// and says nothing.
TEST_F(GridTest, ColumnMaxLengthRefusesALongerEntryButKeepsAStoredText) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    grid.setColumnMaxLength(1, 5);
    grid.setCellText(1, 1, "旧");
    grid.setCurrentCell(1, 1);
    testsupport::typeOnCell(grid, "一二三四五六");
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid.editor())->text(), "一二三四五六");
    testsupport::pressEnter(grid);
    EXPECT_EQ(grid.cellText(1, 1), "旧");
    EXPECT_EQ(responder.texts(), QStringList{"“一二三四五六”太长，没有填入。这里最多填5个字符。"});
    responder.messages.clear();
    testsupport::typeOnCell(grid, "一二三四五");
    testsupport::pressEnter(grid);
    EXPECT_EQ(grid.cellText(1, 1), "一二三四五");

    grid.setCellText(2, 1, "一二三四五六七");
    ASSERT_TRUE(grid.editCell(2, 1));
    auto* e = qobject_cast<QLineEdit*>(grid.editor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), "一二三四五六七");
    grid.commitEditor();
    EXPECT_EQ(grid.cellText(2, 1), "一二三四五六七");
    QCoreApplication::processEvents();
    EXPECT_TRUE(responder.texts().isEmpty());
}

TEST_F(GridTest, CheckCellsToggleOnTheUsersClickAndKeepAnyOtherTickedValue) {
    grid.setColumnKind(1, Grid::CellKind::Check);
    grid.setCellText(1, 1, "2");
    grid.setCellText(2, 1, "0");
    EXPECT_TRUE(grid.isCellChecked(1, 1));
    EXPECT_FALSE(grid.isCellChecked(2, 1));
    EXPECT_FALSE(grid.isCellChecked(3, 1));  // empty
    EXPECT_FALSE(grid.isCellChecked(1, 2));  // not a check cell

    QSignalSpy changed(&grid, &Grid::cellChanged);
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    EXPECT_EQ(grid.cellText(2, 1), "1");
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    EXPECT_EQ(grid.cellText(1, 1), "0");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0), QList<QVariant>({2, 1}));
    EXPECT_EQ(grid.editor(), nullptr);

    // A locked check cell and the header row do not toggle.
    grid.setCellLocked(3, 1);
    EXPECT_FALSE(grid.toggleCheck(3, 1));
    EXPECT_FALSE(grid.toggleCheck(0, 1));
    EXPECT_EQ(grid.cellText(3, 1), "");
}


namespace {

TEST_F(GridTest, LeavingACellCommitsItsEditorFirstAndEnterMovesRight) {
    grid.setColumnWidth(2, 0);  // hidden: Enter passes over it
    grid.setEnterMovesRight(true);
    QList<std::pair<QString, QString>> left;  // the cell left and its text then
    QObject::connect(&grid, &Grid::cellLeft, &grid, [&](int r, int c) {
        left << std::make_pair(QString("%1,%2").arg(r).arg(c), grid.cellText(r, c));
    });

    // Typed and not committed: moving away writes it before the cell is left.
    ASSERT_TRUE(grid.editCell(1, 1));
    QTest::keyClicks(grid.editor(), "4.8");
    grid.setCurrentCell(2, 1);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0], std::make_pair(QString("1,1"), QString("4.8")));
    EXPECT_EQ(grid.editor(), nullptr);

    // Enter in an editor commits and moves right over the hidden column,
    // then on to the next row's first data cell; at the last cell it stays.
    ASSERT_TRUE(grid.editCell(2, 1));
    QTest::keyClicks(grid.editor(), "x");
    QTest::keyClick(grid.editor(), Qt::Key_Return);
    EXPECT_EQ(grid.cellText(2, 1), "x");
    EXPECT_EQ(std::make_pair(grid.currentRow(), grid.currentCol()), std::make_pair(2, 3));
    QTest::keyClick(grid.table(), Qt::Key_Return);
    EXPECT_EQ(std::make_pair(grid.currentRow(), grid.currentCol()), std::make_pair(3, 1));
    grid.setCurrentCell(3, 3);
    QTest::keyClick(grid.table(), Qt::Key_Enter);
    EXPECT_EQ(std::make_pair(grid.currentRow(), grid.currentCol()), std::make_pair(3, 3));
    EXPECT_EQ(left.value(1).first, "2,1");
    EXPECT_EQ(left.value(2).first, "2,3");

    // Without the setting Enter on a cell moves nothing.
    grid.setEnterMovesRight(false);
    grid.setCurrentCell(1, 1);
    QTest::keyClick(grid.table(), Qt::Key_Return);
    EXPECT_EQ(grid.currentRow(), 1);
}

// Keys piled up on a busy machine arrive in one go, at the table (where the
// focus was when they were typed) or at the window (which hands each to the
// focus of the moment). Either way the whole text reaches the cell before
// anything after Enter runs, and the change is told with that text.
TEST_F(GridTest, KeysTypedAheadReachTheCellWholeAndEnterCommitsThemAtOnce) {
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QStringList changes;
    QObject::connect(&grid, &Grid::cellChanged, &grid,
                     [&](int r, int c) { changes << QString("%1,%2 %3").arg(r).arg(c).arg(grid.cellText(r, c)); });
    for (const bool enterMovesRight : {false, true}) {
        for (const bool toWindow : {false, true}) {
            SCOPED_TRACE(testing::Message() << "moves right " << enterMovesRight << ", to window " << toWindow);
            grid.setEnterMovesRight(enterMovesRight);
            grid.setCellText(2, 1, "+3.00");
            changes.clear();
            grid.setCurrentCell(2, 1);
            grid.table()->setFocus();
            QObject* receiver = toWindow ? static_cast<QObject*>(grid.windowHandle()) : grid.table();
            testsupport::typeBurstWithEnter(receiver, "+2.50");
            EXPECT_EQ(grid.cellText(2, 1), "+2.50");
            EXPECT_EQ(changes, QStringList{"2,1 +2.50"});
            EXPECT_EQ(grid.editor(), nullptr);
            EXPECT_EQ(grid.currentCol(), enterMovesRight ? 2 : 1);
        }
    }

    // A key the editor does not take goes on to the table: Down leaves the
    // cell, which keeps what was typed.
    grid.setCurrentCell(1, 1);
    QTest::keyClicks(grid.table(), "4.");
    ASSERT_NE(grid.editor(), nullptr);
    QTest::keyClicks(grid.table(), "8");
    QTest::keyClick(grid.table(), Qt::Key_Down);
    EXPECT_EQ(grid.cellText(1, 1), "4.8");
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.editor(), nullptr);
}

// A click on the cell that is already current opens its editor only once
// the double-click interval is over; keys typed right after the click belong
// to the cell all the same, every one of them, at any moment of that wait.
TEST_F(GridTest, KeysTypedRightAfterAClickOnTheCurrentCellAllReachIt) {
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    const int interval = QApplication::doubleClickInterval();
    ASSERT_GT(interval, 350);
    QStringList changes;
    QObject::connect(&grid, &Grid::cellChanged, &grid,
                     [&](int r, int c) { changes << QString("%1,%2 %3").arg(r).arg(c).arg(grid.cellText(r, c)); });
    auto clickCurrent = [&](int r, int c) {
        // Each row on its own, whatever the one before left open; the view
        // takes a press right after an editor closed for the one that closed it.
        grid.commitEditor();
        QTest::qWait(10);
        grid.setCellText(r, c, "50");
        grid.setCurrentCell(r, c);
        grid.table()->setFocus();
        changes.clear();
        testsupport::clickCell(grid, r, c);
    };
    for (const bool number : {false, true}) {
        grid.setColumnEntryRule(1, number ? digitsRule() : Grid::EntryRule());
        // The wait after the click, then "152" and Enter; the last rows are
        // past the interval, where the click has opened the editor.
        for (const int wait : {0, 30, 80, 150, 250, 350, interval + 100}) {
            SCOPED_TRACE(testing::Message() << "number column " << number << ", " << wait << " ms");
            clickCurrent(1, 1);
            QTest::qWait(wait);
            testsupport::typeKeys("152");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(grid.cellText(1, 1), "152");
            EXPECT_EQ(changes, QStringList{"1,1 152"});
            EXPECT_EQ(grid.editor(), nullptr);
            // Nothing opens later on its own.
            QTest::qWait(interval + 50);
            EXPECT_EQ(grid.editor(), nullptr);
        }
    }

    // The interval running out after a key opened the editor neither resets
    // its text nor selects it: the keys after it go on from there.
    clickCurrent(2, 2);
    testsupport::typeKeys("15");
    QTest::qWait(interval + 100);
    ASSERT_NE(grid.editor(), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid.editor())->selectedText(), "");
    testsupport::typeKeys("2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.cellText(2, 2), "152");

    // A double click on the current cell still reaches the owner and opens
    // the editor at once.
    QSignalSpy doubled(&grid, &Grid::doubleClicked);
    clickCurrent(3, 3);
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(3, 3));
    releaseTestMouse();
    EXPECT_EQ(doubled.count(), 1);
    ASSERT_NE(grid.editor(), nullptr);
    testsupport::typeKeys("7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.cellText(3, 3), "7");
    QTest::qWait(interval + 50);
    EXPECT_EQ(grid.editor(), nullptr);
}

TEST_F(GridTest, FocusLostCountsTheEditorAndItsListAsPartOfTheGrid) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* g = new Grid(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(g);
    layout->addWidget(other);
    g->setRows(3);
    g->setCols(3);
    g->setColumnCombo(2, {"正位", "斜视"}, true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int lost = 0;
    QString textWhenLost;
    QObject::connect(g, &Grid::focusLost, g, [&] {
        ++lost;
        textWhenLost = g->cellText(1, 1);
    });

    g->table()->setFocus();
    ASSERT_TRUE(g->hasFocusWithin());
    ASSERT_TRUE(g->editCell(1, 1));
    g->editor()->setFocus();
    QTest::keyClicks(g->editor(), "typed");
    EXPECT_EQ(lost, 0);  // from the table into its editor

    other->setFocus();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(textWhenLost, "typed");
    EXPECT_FALSE(g->hasFocusWithin());

    // The list of a combo cell is a window of its own, still the grid's.
    ASSERT_TRUE(g->editCell(1, 2));
    auto* cb = qobject_cast<QComboBox*>(g->editor());
    ASSERT_TRUE(cb);
    cb->setFocus();
    cb->showPopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(g->hasFocusWithin());
    EXPECT_EQ(lost, 1);
    cb->hidePopup();
    other->setFocus();
    EXPECT_EQ(lost, 2);

    // Another window taking the focus (a message box) is no loss.
    g->table()->setFocus();
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    elsewhere.setFocus();
    EXPECT_EQ(lost, 2);
}

// The texts of column c from row 1 down.
QStringList column(const Grid& grid, int c) {
    QStringList out;
    for (int r = 1; r < grid.rows(); ++r)
        out << grid.cellText(r, c);
    return out;
}

}  // namespace

// A column sorts as numbers, dates or texts by what all its filled cells
// hold; empty cells first, equal keys in their old order, whole rows moving.
TEST_F(GridTest, SortRowsByNumbersDatesOrTextsMovingWholeRows) {
    struct Case {
        const char* name;
        QStringList texts;
        bool descending;
        QStringList want;
    };
    const Case cases[] = {
        {"numbers", {"10", "", "9", "1.5", "9"}, false, {"", "1.5", "9", "9", "10"}},
        {"numbers descending", {"10", "", "9", "1.5"}, true, {"10", "9", "1.5", ""}},
        {"dates", {"2009-10-1", "2009-2-1", "", "2008-12-31"}, false, {"", "2008-12-31", "2009-2-1", "2009-10-1"}},
        {"texts", {"9a", "10", "b", ""}, false, {"", "10", "9a", "b"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        grid.setRows(int(k.texts.size()) + 1);
        for (int r = 1; r <= k.texts.size(); ++r) {
            grid.setCellText(r, 1, k.texts[r - 1]);
            grid.setCellText(r, 0, QString::number(r));
        }
        const QList<int> from = grid.sortRows(1, k.descending);
        EXPECT_EQ(column(grid, 1), k.want);
        ASSERT_EQ(from.size(), grid.rows());
        EXPECT_EQ(from[0], 0);
        for (int r = 1; r < grid.rows(); ++r)
            EXPECT_EQ(grid.cellText(r, 0), QString::number(from[r]));
    }
    // Equal keys keep their order (the two 9s of the first case).
    grid.setRows(4);
    grid.setRowTexts(1, {"a", "9"});
    grid.setRowTexts(2, {"b", "9"});
    grid.setRowTexts(3, {"c", "1"});
    grid.sortRows(1);
    EXPECT_EQ(column(grid, 0), QStringList({"c", "a", "b"}));

    // Tags, cells with settings of their own and hidden rows go with their
    // rows.
    grid.setCellTag(2, 0, "id-a");
    grid.setCellLocked(2, 2);
    grid.setCellBackColor(3, 3, Qt::yellow);
    grid.setRowHidden(3, true);
    grid.sortRows(1, true);
    EXPECT_EQ(column(grid, 0), QStringList({"a", "b", "c"}));
    EXPECT_EQ(grid.cellTag(1, 0), "id-a");
    EXPECT_TRUE(grid.isCellLocked(1, 2));
    EXPECT_FALSE(grid.isCellLocked(3, 2));
    EXPECT_TRUE(grid.isRowHidden(2));
    EXPECT_FALSE(grid.isRowHidden(3));
    EXPECT_EQ(grid.cellBackColor(2, 3), QColor(Qt::yellow));
}

TEST_F(GridTest, UsersDoubleClickOnATitleSortsAndASecondReverses) {
    grid.setRowTexts(1, {"", "2"});
    grid.setRowTexts(2, {"", "3"});
    grid.setRowTexts(3, {"", "1"});
    QSignalSpy dclicked(&grid, &Grid::doubleClicked);
    QSignalSpy sorted(&grid, &Grid::rowsSorted);
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    // Off by default: the double-click is the owner's.
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    EXPECT_EQ(dclicked.count(), 1);
    EXPECT_EQ(column(grid, 1), QStringList({"2", "3", "1"}));

    grid.setUserSort(true);
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    EXPECT_EQ(column(grid, 1), QStringList({"1", "2", "3"}));
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    EXPECT_EQ(column(grid, 1), QStringList({"3", "2", "1"}));
    EXPECT_EQ(dclicked.count(), 1);
    ASSERT_EQ(sorted.count(), 2);
    EXPECT_EQ(sorted.at(1).at(1).toBool(), true);
    // Rows 1..3 held 1, 2, 3: reversed, row 1 comes from row 3.
    EXPECT_EQ(sorted.at(1).at(2).value<QList<int>>(), QList<int>({0, 3, 2, 1}));
    // A data row's double-click is still the owner's; a new list sorts
    // ascending first again.
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    EXPECT_EQ(dclicked.count(), 2);
    grid.clearRows();
    grid.setRows(3);
    grid.setRowTexts(1, {"", "5"});
    grid.setRowTexts(2, {"", "4"});
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    EXPECT_EQ(column(grid, 1), QStringList({"4", "5"}));
}

// A row written in one call reads, paints and edits as one written cell by
// cell; a cell with an item of its own gets its text there.
TEST_F(GridTest, RowTextsInOneCall) {
    grid.setColumnWidth(2, 120);
    grid.setCellBackColor(1, 3, Qt::yellow);
    grid.setRowTexts(1, {"1", "", "张喆", "item", "beyond the last column"});
    EXPECT_EQ(column(grid, 0).first(), "1");
    EXPECT_EQ(grid.cellText(1, 2), "张喆");
    EXPECT_EQ(grid.table()->item(1, 3)->text(), "item");
    EXPECT_EQ(grid.cellText(1, 4), "");
    EXPECT_GT(inkIn(grid, 1, 2), 0);
    grid.setRowTexts(2, {"a", "b"}, 2);  // from column 2 on
    EXPECT_EQ(grid.cellText(2, 1), "");
    EXPECT_EQ(grid.cellText(2, 2), "a");
    EXPECT_EQ(grid.cellText(2, 3), "b");
    grid.setRowTexts(2, {"x"});  // a shorter row keeps the cells after it
    EXPECT_EQ(grid.cellText(2, 0), "x");
    EXPECT_EQ(grid.cellText(2, 3), "b");
    grid.setRowTexts(0, {"", "标题"});
    EXPECT_EQ(grid.cellText(0, 1), "标题");
    ASSERT_TRUE(grid.editCell(1, 2));
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid.editor())->text(), "张喆");
    grid.commitEditor();
}

TEST_F(GridTest, GridLinesInTheGridsColour) {
    EXPECT_FALSE(grid.gridColor().isValid());
    grid.setGridColor(QColor(192, 192, 192));
    EXPECT_EQ(grid.gridColor(), QColor(192, 192, 192));
    QTableWidget* t = grid.table();
    const QImage shot = t->viewport()->grab().toImage();
    const QRect cell = t->visualRect(t->model()->index(1, 1));
    // The line is drawn just right of the cell.
    EXPECT_EQ(QColor(shot.pixel(cell.right() + 1, cell.center().y())), QColor(192, 192, 192));
}

// A column with decimals shows a number as Qt rounds its double, whatever the
// text's form, and any other text as it stands; its width is the shown text's.
TEST_F(GridTest, DecimalsShowTheRoundedNumberOfAnyFormOfText) {
    const QStringList whole = {"0", "7", "12", "100", "999999999999", "9999999999999", "99999999999999",
                               "123456789012345", "1234567890123456"};
    const QStringList fractions = {"", ".", ".0", ".5", ".05", ".25", ".125", ".675", ".999", ".0001"};
    const QStringList before = {"", "0", "00", "-", "+", " "};
    QStringList texts = {"", "abc", "1e3", "1,5", "．5", ".5", "inf", "-0", "-0.00", "12.5 ", "0x1A"};
    for (const QString& b : before)
        for (const QString& w : whole)
            for (const QString& f : fractions)
                texts << b + w + f;
    grid.setRows(int(texts.size()) + 1);
    for (int r = 1; r <= texts.size(); ++r)
        grid.setRowTexts(r, {QString(), texts[r - 1], texts[r - 1], texts[r - 1]});
    for (int decimals = 0; decimals <= 3; ++decimals) {
        grid.setColumnDecimals(1, decimals);
        for (int r = 1; r <= texts.size(); ++r) {
            const QString& t = texts[r - 1];
            bool ok = false;
            const double v = t.trimmed().toDouble(&ok);
            EXPECT_EQ(grid.displayText(r, 1), ok ? QString::number(v, 'f', decimals) : t)
                << "\"" << t.toStdString() << "\" with " << decimals;
        }
    }

    // The widest shown text counts, wherever it stands among the others.
    const QFontMetricsF fm(grid.table()->font());
    grid.setRows(5);
    grid.setColumnDecimals(2, 2);
    grid.setColumnWidth(2, 5);
    grid.setRowTexts(1, {QString(), QString(), "7"});
    grid.setRowTexts(2, {QString(), QString(), "123456.5"});
    grid.setRowTexts(3, {QString(), QString(), "未测"});
    grid.setRowTexts(4, {QString(), QString(), "0012"});
    grid.setColumnDecimals(3, 1);
    grid.setColumnWidth(3, 5);
    grid.setCellText(1, 3, "98765.43");
    grid.setCellBackColor(1, 3, Qt::yellow);  // measured from its item
    grid.setCellText(2, 3, "1");
    grid.widenColumnsToTexts();
    EXPECT_GE(grid.columnWidth(2), fm.horizontalAdvance("123456.50") + 7);
    EXPECT_LT(grid.columnWidth(2), fm.horizontalAdvance("123456.500") + 7);
    EXPECT_GE(grid.columnWidth(3), fm.horizontalAdvance("98765.4") + 7);
    EXPECT_LT(grid.columnWidth(3), fm.horizontalAdvance("98765.43") + 7);
}

// Cells with items of their own are measured from the item, in bold where
// they are bold, after their rows were sorted, moved down or written again;
// a cell whose own kind is a tick box is not measured, one of its own text
// kind in a tick-box column is.
TEST_F(GridTest, WideningMeasuresCellsWithItemsWhereverTheirRowsMoved) {
    const QFont plain = grid.table()->font();
    const QFont bold = boldFont();
    const QString coloured = "一段有颜色的长文字";
    const QString heavy = "粗体的长文字";
    const QString ticked = "不量的长长长长长长长长文字";
    grid.setRows(5);
    for (int c = 1; c <= 3; ++c)
        grid.setColumnWidth(c, 10);
    grid.setRowTexts(1, {"3", "a", "b", "c"});
    grid.setRowTexts(2, {"2", coloured});
    grid.setCellBackColor(2, 1, Qt::yellow);
    grid.setRowTexts(3, {"1", "d", heavy});
    grid.setCellBold(3, 2, true);
    grid.setRowTexts(4, {"4", "e", "f", "g"});
    grid.setColumnKind(3, Grid::CellKind::Check);
    grid.setCellKind(1, 3, Grid::CellKind::Text);
    grid.setCellText(1, 3, "自己是文字的格");
    grid.setCellKind(4, 3, Grid::CellKind::Check);
    grid.setCellText(4, 3, ticked);
    grid.sortRows(0);
    grid.insertRow(1);
    grid.setRowTexts(3, {"2", coloured + "又写了一次"});
    ASSERT_EQ(grid.cellText(3, 1), coloured + "又写了一次");
    ASSERT_NE(grid.table()->item(3, 1), nullptr);
    grid.widenColumnsToTexts();
    EXPECT_TRUE(fits(1, plain, coloured + "又写了一次")) << grid.columnWidth(1);
    EXPECT_TRUE(fits(2, bold, heavy)) << grid.columnWidth(2);
    EXPECT_TRUE(fits(3, plain, "自己是文字的格")) << grid.columnWidth(3);
    EXPECT_FALSE(fits(3, plain, ticked)) << grid.columnWidth(3);
}

// Texts lying elsewhere write a row as setRowTexts does: into the cells'
// items where they have them, the header row's too.
TEST_F(GridTest, RowViewsWriteAsRowTexts) {
    const QString source = "张喆,男,item,beyond";
    const QList<QStringView> parts = QStringView(source).split(u',');
    grid.setCellBackColor(1, 3, Qt::yellow);
    grid.setRowViews(1, parts);
    EXPECT_EQ(grid.cellText(1, 0), "张喆");
    EXPECT_EQ(grid.cellText(1, 1), "男");
    EXPECT_EQ(grid.table()->item(1, 3)->text(), "beyond");
    grid.setRowViews(2, {parts[1], parts[2]}, 2);
    EXPECT_EQ(grid.cellText(2, 1), "");
    EXPECT_EQ(grid.cellText(2, 2), "男");
    EXPECT_EQ(grid.cellText(2, 3), "item");
    grid.setRowViews(0, {QStringView(), parts[0]});
    EXPECT_EQ(grid.table()->item(0, 1)->text(), "张喆");
}

namespace {

// A window with a grid and a box beside it. The grid's list cells get their
// lists only as they are used, the way the entry windows fill them: column 2
// takes only an entry of its list, column 3 takes typing too, column 4 is
// locked. Keys and clicks go through the window system; no Qt warning may be
// printed on the way.
class GridKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        grid = new Grid(&window);
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.resize(500, 300);
        grid->setRows(4);
        grid->setCols(5);
        for (int r = 1; r < 4; ++r)
            grid->setCellCombo(r, 2, {}, true);
        grid->setColumnCombo(3, {}, false);
        grid->setColumnLocked(4);
        QObject::connect(grid, &Grid::comboDropDown, grid, [this](int r, int c) {
            if (c == 2)
                grid->setComboItems(r, c, {"正常", "异常", "Rare"});
            else if (c == 3)
                grid->setComboItems(r, c, {"多喝水", "B建议"});
        });
        QObject::connect(grid, &Grid::cellChanged, grid, [this](int r, int c) {
            changes << QString("%1,%2 %3").arg(r).arg(c).arg(grid->cellText(r, c));
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { EXPECT_EQ(warnings.texts(), QStringList()); }

    // Cell (r, c) current with the text given, the keyboard focus on the grid.
    void startAt(int r, int c, const QString& text) {
        grid->commitEditor();
        grid->setCellText(r, c, text);
        grid->setCurrentCell(r, c);
        grid->table()->setFocus();
        changes.clear();
    }
    QComboBox* openList() const {
        auto* cb = qobject_cast<QComboBox*>(grid->editor());
        return cb && cb->view()->isVisible() ? cb : nullptr;
    }

    testsupport::QtWarnings warnings;
    QWidget window;
    Grid* grid = nullptr;
    QLineEdit* other = nullptr;
    QStringList changes;
};

// Every keyboard way into a list cell, from row 2: what the cell holds after
// it, what the change told (the text the cell shows, told once), and where
// the current cell is. A choice by key is written when the editor closes, so
// Escape leaves the cell as it was.
TEST_F(GridKeysTest, ListCellsTakeTheirItemFromTheKeyboard) {
    struct Case {
        const char* what;
        int col;
        const char* before;
        const char* keys;
        const char* after;
        bool changed;
        int row, colAfter;  // the current cell after the keys
        bool editorOpen = false;
    };
    const Case cases[] = {
        // Only an entry of the list.
        {"a typed character", 2, "", "异 Enter", "异常", true, 2, 2},
        {"a letter, in either case", 2, "", "r Enter", "Rare", true, 2, 2},
        {"characters typed one after another", 2, "", "正常 Enter", "正常", true, 2, 2},
        {"an input method's text", 2, "", "ime:异常 Enter", "异常", true, 2, 2},
        {"an input method's texts one after another", 2, "", "ime:异 ime:常 Enter", "异常", true, 2, 2},
        {"an input method composing first", 2, "", "pre:yi ime:异 Enter", "异常", true, 2, 2},
        {"no item starts so", 2, "正常", "x Enter", "正常", false, 2, 2},
        {"F2 opens the list on the cell's item", 2, "正常", "F2 Down Enter", "异常", true, 2, 2},
        {"F4 opens the list on the cell's item", 2, "异常", "F4 Down Enter", "Rare", true, 2, 2},
        {"Alt+Down on an empty cell", 2, "", "Alt+Down Down Down Enter", "异常", true, 2, 2},
        {"typed, then the list", 2, "", "异 F4 Up Enter", "正常", true, 2, 2},
        {"Escape in the list", 2, "正常", "F4 Down Escape", "正常", false, 2, 2},
        {"Escape after typing", 2, "正常", "异 Escape", "正常", false, 2, 2},
        {"Home on the closed list", 2, "", "Rare Home Enter", "正常", true, 2, 2},
        {"Down on the closed list leaves the row with the choice", 2, "", "异 Down", "异常", true, 3, 2},
        {"Up on the closed list", 2, "", "异 Up", "异常", true, 1, 2},
        {"Down with no editor", 2, "正常", "Down", "正常", false, 3, 2},
        {"Up with no editor", 2, "正常", "Up", "正常", false, 1, 2},
        {"Tab writes and opens the next cell", 2, "", "异 Tab", "异常", true, 2, 3, true},
        // Typing too: the keys are the text.
        {"a text that differs in case from an item", 3, "", "b建议 Enter", "b建议", true, 2, 3},
        {"the start of an item is not completed", 3, "", "多 Enter", "多", true, 2, 3},
        {"the keys replace the text", 3, "旧", "新 Enter", "新", true, 2, 3},
        {"an input method's text", 3, "", "ime:多喝 Enter", "多喝", true, 2, 3},
        {"F2 opens the text", 3, "旧", "F2 水 Enter", "水", true, 2, 3},
        {"F2 on a text cell", 1, "旧", "F2 水 Enter", "水", true, 2, 1},
        // What an input method types opens a cell's editor as a key does.
        {"an input method's text on a text cell", 1, "旧", "ime:文本 Enter", "文本", true, 2, 1},
        {"an input method composing on a text cell", 1, "", "pre:wen ime:文 pre:ben ime:本 Enter", "文本", true, 2, 1},
        {"an input method composing on a cell with typing", 3, "", "pre:duo ime:多 Enter", "多", true, 2, 3},
        {"F4 shows the item the text begins", 3, "", "多 F4 Enter", "多喝水", true, 2, 3},
        {"Alt+Down and the arrows choose", 3, "旧", "Alt+Down Down Down Enter", "B建议", true, 2, 3},
        {"Escape in the list", 3, "旧", "多 F4 Escape", "旧", false, 2, 3},
        {"Escape in the text", 3, "旧", "多 Escape", "旧", false, 2, 3},
        {"Down leaves the row with the text", 3, "", "b建议 Down", "b建议", true, 3, 3},
        {"Tab on to a locked cell", 3, "", "水 Tab", "水", true, 2, 4},
        {"Backtab on to a locked cell", 2, "", "异 Backtab", "异常", true, 2, 1, true},
    };
    testsupport::SeenTable seen("The shared grid's list cells, from row 2 (column 2 list only: 正常, 异常, Rare; "
                                "column 3 with typing: 多喝水, B建议)",
                                {"column", "cell before", "keys", "cell after", "cellChanged", "current cell after"});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "column " << k.col << ", " << k.what << ": " << k.keys);
        startAt(2, k.col, QString::fromUtf8(k.before));
        testsupport::pressKeys(&window, QString::fromUtf8(k.keys));
        const QString after = QString::fromUtf8(k.after);
        EXPECT_EQ(grid->cellText(2, k.col), after);
        EXPECT_EQ(grid->displayText(2, k.col), after);
        EXPECT_EQ(changes, k.changed ? QStringList{QString("2,%1 %2").arg(k.col).arg(after)} : QStringList());
        EXPECT_EQ(std::make_pair(grid->currentRow(), grid->currentCol()), std::make_pair(k.row, k.colAfter));
        EXPECT_EQ(grid->editor() != nullptr, k.editorOpen);
        EXPECT_EQ(openList(), nullptr);
        EXPECT_TRUE(grid->hasFocusWithin());
        seen.add({QString::number(k.col), QString::fromUtf8(k.before), QString::fromUtf8(k.keys),
                  grid->cellText(2, k.col), changes.join(u'|'),
                  QString("%1,%2%3").arg(grid->currentRow()).arg(grid->currentCol())
                      .arg(grid->editor() ? " (editor open)" : "")});
    }
}

// What the open list shows first: the cell's item; with typing, the item the
// text begins. F2 opens the list of a list-only cell, the text of the other.
TEST_F(GridKeysTest, TheListOpensOnTheCurrentItem) {
    struct Case {
        int col;
        const char* before;
        const char* keys;
        bool listOpen;
        const char* shown;  // the item marked in the open list
    };
    const Case cases[] = {
        {2, "异常", "F4", true, "异常"},    {2, "Rare", "Alt+Down", true, "Rare"},
        {2, "异常", "F2", true, "异常"},    {2, "", "F4", true, ""},
        {2, "正常", "异 F4", true, "异常"}, {3, "B建议", "F4", true, "B建议"},
        {3, "", "多 Alt+Down", true, "多喝水"}, {3, "旧", "F4", true, ""},
        {3, "旧", "F2", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "column " << k.col << " holding " << k.before << ": " << k.keys);
        startAt(2, k.col, QString::fromUtf8(k.before));
        testsupport::pressKeys(&window, QString::fromUtf8(k.keys));
        QComboBox* cb = openList();
        ASSERT_EQ(cb != nullptr, k.listOpen);
        if (cb)
            EXPECT_EQ(cb->view()->currentIndex().data().toString(), QString::fromUtf8(k.shown));
        testsupport::pressKeys(&window, "Escape");
        EXPECT_EQ(grid->editor(), nullptr);
        EXPECT_EQ(grid->cellText(2, k.col), QString::fromUtf8(k.before));
        EXPECT_EQ(changes, QStringList());
    }
}

// A list cell's entry is written whole however the cell is left by the mouse:
// a text typed stays as typed, also where an item differs from it in case
// only, and a choice by key is kept.
TEST_F(GridKeysTest, AListCellLeftByAClickKeepsWhatWasTyped) {
    struct Case {
        int col;
        const char* keys;
        const char* after;
        bool toOtherBox;  // else a click on another cell of the grid
    };
    const Case cases[] = {
        {3, "b建议", "b建议", true}, {3, "b建议", "b建议", false}, {3, "ime:多", "多", true},
        {2, "异", "异常", true},     {2, "ime:rare", "Rare", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "column " << k.col << ", " << k.keys
                                        << (k.toOtherBox ? ", another box" : ", another cell"));
        startAt(2, k.col, "");
        testsupport::pressKeys(&window, QString::fromUtf8(k.keys));
        ASSERT_NE(grid->editor(), nullptr);
        if (k.toOtherBox)
            testsupport::clickInWindow(other);
        else
            testsupport::clickCellInWindow(*grid, 1, 1);
        const QString after = QString::fromUtf8(k.after);
        EXPECT_EQ(grid->editor(), nullptr);
        EXPECT_EQ(grid->cellText(2, k.col), after);
        EXPECT_EQ(changes, QStringList{QString("2,%1 %2").arg(k.col).arg(after)});
    }
}

// A click on the current cell opens its editor once the double-click interval
// is over, and only while the grid still has the focus: a click into another
// box in that time takes the keys typed there, all of them.
TEST_F(GridKeysTest, TheClicksEditorDoesNotTakeTheKeysOfAnotherBox) {
    const int interval = QApplication::doubleClickInterval();
    for (const int c : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "column " << c);
        startAt(2, c, "");
        other->clear();
        testsupport::clickCellInWindow(*grid, 2, c);
        QTest::qWait(50);
        testsupport::clickInWindow(other);
        ASSERT_EQ(QApplication::focusWidget(), other);
        testsupport::pressKeys(&window, "abc");
        QTest::qWait(interval + 100);
        testsupport::pressKeys(&window, "d");
        EXPECT_EQ(grid->editor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), other);
        EXPECT_EQ(other->text(), "abcd");
        EXPECT_EQ(grid->cellText(2, c), "");
        EXPECT_EQ(changes, QStringList());
    }

    // With the focus left on the grid the click's editor still opens.
    startAt(2, 1, "");
    testsupport::clickCellInWindow(*grid, 2, 1);
    QTest::qWait(interval + 100);
    ASSERT_NE(grid->editor(), nullptr);
    testsupport::pressKeys(&window, "152 Enter");
    EXPECT_EQ(grid->cellText(2, 1), "152");
}

}  // namespace
