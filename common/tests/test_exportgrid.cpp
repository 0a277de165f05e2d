/*
 * Exports grids with exportGridToExcel(), then reads the written workbooks back and compares them.
 * The fixture replaces the open hook, so a finished export only adds its path to opened. Cell
 * texts are compared through readBack(), while bold cells, the sheet name and cell types are
 * looked up in the workbook's own zip entries. An empty returned path means failure, and in that
 * case opened must stay empty too.
 */
#include "common/exportgrid.h"

#include "platform/office/desktopopen.h"
#include "platform/office/tests/officetestfiles.h"
#include "platform/office/workbookreader.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <vector>

using common::GridSource;

namespace {

// A grid as the forms hold it: row 0 the header, column 0 the row headers.
struct TestGrid : GridSource {
    // Rows are counted from cells but columns from widths, so a test must fill both. A row shorter
    // than widths reads as empty texts at its end, whereas a row or width index out of range
    // throws.
    std::vector<QStringList> cells;
    std::vector<int> widths;
    int rows() const override { return int(cells.size()); }
    int cols() const override { return int(widths.size()); }
    int columnWidth(int c) const override { return widths.at(size_t(c)); }
    QString text(int r, int c) const override { return cells.at(size_t(r)).value(c); }
};

// Three children under a header. Column 2 has width 0, which makes it the hidden one, so its id
// texts must not reach the sheet. The second child carries an apostrophe and angle brackets, which
// the sheet must give back unchanged; the third has gaps, one of them at the end of its row.
TestGrid childList() {
    TestGrid g;
    g.widths = {30, 80, 0, 60, 100};
    g.cells = {
        {"序号", "姓名", "内部编号", "性别", "出生日期"},
        {"1", "张喆", "id-7", "男", "2019-03-15"},
        {"2", "O'Brien <李>", "id-8", "", "2020-01-02"},
        {"3", "", "id-9", "女", ""},
    };
    return g;
}

// Every export of a test is caught here instead of being opened.
class ExportGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this, so TearDown() has to put the previous one back before the
        // fixture is destroyed. Returning true reports the file as opened.
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override { platform::office::setOpenHook(previous_); }

    QList<QStringList> readBack(const QString& path) {
        QList<QStringList> rows;
        EXPECT_TRUE(platform::office::readFirstSheet(path, rows));
        return rows;
    }

    testsupport::TempEnvironment env;
    QStringList opened;

private:
    platform::office::OpenHook previous_;
};

}  // namespace

TEST_F(ExportGrid, HeaderBoldColumnsKeptHiddenColumnEmpty) {
    const QString path = common::exportGridToExcel(childList());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), env.appFolder() + "/appWeb/excel");
    EXPECT_EQ(opened, QStringList{path});

    // Grid column c is sheet column c (A is 1); the row headers are not copied.
    const QList<QStringList> expected{
        {"姓名", "", "性别", "出生日期"},
        {"张喆", "", "男", "2019-03-15"},
        {"O'Brien <李>", "", "", "2020-01-02"},
        {"", "", "女"},
    };
    // The last row has three texts, not four: its birth date is empty, and an empty cell at the
    // end of a row is not read back. Empty cells before a filled one do keep their place.
    EXPECT_EQ(readBack(path), expected);
    // B1 is missing because the hidden column gets no bold header either.
    EXPECT_EQ(officetest::boldCells(path), (QSet<QString>{"A1", "C1", "D1"}));
    const auto book = officetest::zipEntry(path, "xl/workbook.xml");
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->contains("name=\"sheet1\""));
    // Texts stay texts: nothing is turned into a number or a date.
    const auto sheet = officetest::zipEntry(path, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet);
    // t="s" marks a shared string. D2 holds 2019-03-15, which must not become a date number.
    EXPECT_TRUE(sheet->contains("<c r=\"D2\" t=\"s\">")) << sheet->toStdString();
    EXPECT_TRUE(sheet->contains("<c r=\"C2\" t=\"s\">")) << sheet->toStdString();
}

TEST_F(ExportGrid, EveryExportIsANewFile) {
    const QString first = common::exportGridToExcel(childList());
    ASSERT_FALSE(first.isEmpty());
    // Taken before the second export, so that a later change to the first file would show.
    const QByteArray firstBytes = [&] {
        QFile f(first);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TestGrid other = childList();
    other.cells[1][1] = "王五";
    const QString second = common::exportGridToExcel(other);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);
    // Row and column count from 0 here, and the row headers are gone, so grid cell [1][1] is found
    // at 1, 0.
    EXPECT_EQ(platform::office::sheetCell(readBack(second), 1, 0), "王五");
    EXPECT_EQ(opened, (QStringList{first, second}));
}

TEST_F(ExportGrid, HeaderOnlyAndEmptyGrids) {
    TestGrid header = childList();
    header.cells.resize(1);
    const QString path = common::exportGridToExcel(header);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"姓名", "", "性别", "出生日期"}}));

    // No rows and no columns is not a failure: a workbook is still written, and it reads back
    // without rows.
    TestGrid empty;
    const QString none = common::exportGridToExcel(empty);
    ASSERT_FALSE(none.isEmpty());
    EXPECT_TRUE(readBack(none).isEmpty());
}

TEST_F(ExportGrid, FailureIsSilentAndLeavesNoFile) {
    // The export folder cannot be made: a file stands where it would be.
    QDir().mkpath(env.appFolder() + "/appWeb");
    QFile blocker(env.appFolder() + "/appWeb/excel");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(common::exportGridToExcel(childList()), QString());
    EXPECT_TRUE(opened.isEmpty());
    // Without this removal the next export would fail on the folder again and never reach the long
    // cell.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));

    // A cell the workbook cannot hold ends the export; its reserved file goes.
    TestGrid tooLong = childList();
    // An Excel cell holds at most 32,767 characters, so 40,000 is too many.
    tooLong.cells[1][1] = QString(40000, QLatin1Char('x'));
    EXPECT_EQ(common::exportGridToExcel(tooLong), QString());
    EXPECT_TRUE(opened.isEmpty());
    // Hidden files are listed as well, so a leftover dot file would also fail the test.
    EXPECT_TRUE(QDir(env.appFolder() + "/appWeb/excel").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportGrid, PlainTableWidgetHeadersAreRowZero) {
    QTableWidget table(2, 3);
    table.setHorizontalHeaderLabels({"姓名", "编号", "班级"});
    table.setVerticalHeaderLabels({"甲", "乙"});
    // Cells 0 and 1 of the second row get no item at all and must export as empty texts.
    table.setItem(0, 0, new QTableWidgetItem("张三"));
    table.setItem(0, 1, new QTableWidgetItem("secret"));
    table.setItem(0, 2, new QTableWidgetItem("大一班"));
    table.setItem(1, 2, new QTableWidgetItem("小班"));
    table.setColumnHidden(1, true);
    const QString path = common::exportGridToExcel(table);
    ASSERT_FALSE(path.isEmpty());
    // Widget column 0 lands in sheet column A and the labels 甲 and 乙 are dropped. Hidden column 1
    // stays as an empty B, without its header or "secret".
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"姓名", "", "班级"}, {"张三", "", "大一班"}, {"", "", "小班"}}));
    EXPECT_EQ(officetest::boldCells(path), (QSet<QString>{"A1", "C1"}));
}
