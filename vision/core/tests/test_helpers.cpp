/*
 * Checks the text helpers and the two exports to Excel, one from a query and one from a grid. The
 * export tests write real workbooks below the test's application folder, then read them back as
 * rows and, where the cell type or bold type matters, from the sheet's XML. The hook that would
 * open a finished workbook is replaced by one that records the path, so a test can tell whether an
 * export got as far as opening its file.
 */
#include "common/exportgrid.h"
#include "platform/office/desktopopen.h"
#include "platform/office/tests/officetestfiles.h"
#include "platform/office/workbookreader.h"
#include "vision/core/helpers.h"
#include "vision/testing/visiontest.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <vector>

namespace {

// A length at or beyond the end returns the whole text. Characters are counted, not bytes: 2
// covers both Chinese ones.
TEST(VisionHelpers, LeftTextAndNowText) {
    const QString five = "王堃abc";
    for (int n : {5, 6, 100})
        EXPECT_EQ(vision::leftText(five, n), five);
    EXPECT_EQ(vision::leftText(five, 2), QString("王堃"));
    EXPECT_EQ(vision::leftText(five, 0), QString());

    // The clock is read before and after the call because the minute may change in between; the
    // result has to match one of the two.
    const QString before = QDateTime::currentDateTime().toString("yyyy-M-d H:m");
    const QString now = vision::nowText();
    // The parts carry no leading zeros: 2024-3-5 9:7:4 matches, 09:07 does not.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-[1-9]\\d?-[1-9]\\d? (0|[1-9]\\d?):(0|[1-9]\\d?):(0|[1-9]\\d?)$")
                    .match(now)
                    .hasMatch())
        << now.toStdString();
    const QString after = QDateTime::currentDateTime().toString("yyyy-M-d H:m");
    EXPECT_TRUE(now.startsWith(before + ":") || now.startsWith(after + ":")) << now.toStdString();
}

// The column count comes from widths, not from the cells, and a row that is too short reads as
// empty texts.
struct TestGrid : common::GridSource {
    std::vector<QStringList> cells;
    std::vector<int> widths;
    int rows() const override { return int(cells.size()); }
    int cols() const override { return int(widths.size()); }
    int columnWidth(int c) const override { return widths.at(size_t(c)); }
    QString text(int r, int c) const override { return cells.at(size_t(r)).value(c); }
};

class VisionExports : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        openLocal();
        // Returning true reports the file as opened without starting a program.
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        platform::office::setOpenHook(previous_);
        VisionTest::TearDown();
    }
    QList<QStringList> readBack(const QString& path) {
        QList<QStringList> rows;
        EXPECT_TRUE(platform::office::readFirstSheet(path, rows));
        return rows;
    }
    // An absent sheet gives an empty text, so the checks on its content fail without a crash.
    QString sheetXml(const QString& path) {
        const auto sheet = officetest::zipEntry(path, "xl/worksheets/sheet1.xml");
        return sheet ? QString::fromUtf8(*sheet) : QString();
    }
    QStringList exportFiles() {
        return QDir(env->appFolder() + "/appWeb/excel").entryList(QDir::Files | QDir::Hidden);
    }
    QStringList opened;

private:
    platform::office::OpenHook previous_;
};

TEST_F(VisionExports, QueryTitlesThenRecordsWithNumberAndDateCells) {
    // The rows cover a quote and angle brackets, which the XML must escape, a NULL birthday and a
    // birthday that is no date.
    localExec("INSERT INTO studentTab (sStudentID, sName, iSex, dBirthday) VALUES "
              "('01', '张喆', 1, '2020-01-02'), ('02', 'O''Brien <李>', 0, NULL), ('03', '', 1, '不详')");
    const QString path =
        vision::exportQueryToExcel("select sStudentID, sName, iSex, dBirthday from studentTab order by id",
                                   "学号,姓名,性别,出生日期");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(QFileInfo(path).absolutePath(), env->appFolder() + "/appWeb/excel");
    // The NULL at the end of the second record leaves no cell, so its row reads back with three
    // texts, while the empty name inside the third keeps its place.
    const QList<QStringList> expected{
        {"学号", "姓名", "性别", "出生日期"},
        {"01", "张喆", "1", "2020-01-02"},
        {"02", "O'Brien <李>", "0"},
        {"03", "", "1", "不详"},
    };
    EXPECT_EQ(readBack(path), expected);
    const QString xml = sheetXml(path);
    // The student number stays text; sex is a number cell and the birthday a
    // date value (a number with a date format), not a text.
    EXPECT_TRUE(xml.contains("<c r=\"A2\" t=\"s\">")) << xml.toStdString();
    EXPECT_TRUE(QRegularExpression("<c r=\"C2\"( s=\"\\d+\")?><v>1</v>").match(xml).hasMatch()) << xml.toStdString();
    // 43832 is the Excel day number of 2020-01-02; the unreadable birthday in D4 stays text.
    EXPECT_TRUE(QRegularExpression("<c r=\"D2\" s=\"\\d+\"><v>43832</v>").match(xml).hasMatch()) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<c r=\"D4\" t=\"s\">"));
    EXPECT_TRUE(officetest::boldCells(path).isEmpty());
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

TEST_F(VisionExports, QueryWithoutRecordsAndAFailingQuery) {
    // The titles are written as given, three of them over one selected field, and also when no
    // record follows.
    const QString path = vision::exportQueryToExcel("select sName from studentTab", "学号,姓名,性别");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"学号", "姓名", "性别"}}));

    opened.clear();
    testsupport::ScriptedResponder r;
    // A failing query returns an empty path, opens nothing, leaves no file behind and shows no
    // message.
    EXPECT_EQ(vision::exportQueryToExcel("select nothing from noSuchTable", "a,b"), QString());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(exportFiles().size(), 1);  // only the first export's
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

// A column of width 0 keeps its place but its texts are left out, so 视力 stays in column D. C1 is
// empty and thus not among the bold title cells.
TEST_F(VisionExports, GridKeepsItsColumnZeroWhenItHasATitle) {
    TestGrid g;
    g.widths = {40, 80, 0, 60};
    g.cells = {{"序号", "姓名", "内部", "视力"}, {"1", "张喆", "x", "5.0"}, {"2", "王堃", "y", ""}};
    QString path = vision::exportGridToExcel(g);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"序号", "姓名", "", "视力"}, {"1", "张喆", "", "5.0"}, {"2", "王堃"}}));
    EXPECT_EQ(officetest::boldCells(path), (QSet<QString>{"A1", "B1", "D1"}));

    // An empty top left cell marks row headers: left out, column 1 first.
    g.cells[0][0] = "";
    path = vision::exportGridToExcel(g);
    ASSERT_FALSE(path.isEmpty());
    // With column 0 dropped everything moves one to the left: 姓名 is now A1, the zero-width column
    // B and 视力 C1.
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"姓名", "", "视力"}, {"张喆", "", "5.0"}, {"王堃"}}));
    EXPECT_EQ(officetest::boldCells(path), (QSet<QString>{"A1", "C1"}));
    EXPECT_EQ(opened.size(), 2);
}

}  // namespace
