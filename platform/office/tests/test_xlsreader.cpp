// The Excel 97-2003 reader against workbooks a spreadsheet program saved
// from the .xlsx files beside them (files/), and against streams built here.
#include "platform/office/compoundfile_p.h"
#include "platform/office/tests/sheetread.h"
#include "platform/office/tests/xlstestfiles.h"
#include "platform/office/workbookreader.h"
#include "testsupport/plainreason.h"
#include "testsupport/qtprint.h"
#include "testsupport/testdatabase.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::office;
using namespace xlstest;
using officetest::Read;
using officetest::readBytes;
using officetest::readPath;

namespace {

QString fixture(const QString& name) { return testsupport::sourceRoot() + "/platform/office/tests/files/" + name; }

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString day(const QDate& base, qint64 days) { return base.addDays(days).toString(Qt::ISODate); }

}  // namespace

TEST(XlsReader, GivesTheCellsOfTheXlsxItWasSavedFrom) {
    for (const char* name : {"children", "kinds1900", "kinds1904", "many"}) {
        SCOPED_TRACE(name);
        const Read xlsx = readPath(fixture(QString(name) + ".xlsx"));
        const Read xls = readPath(fixture(QString(name) + ".xls"));
        ASSERT_TRUE(xlsx.ok && xls.ok);
        EXPECT_GE(xls.rows.size(), 3);
        EXPECT_EQ(xls.rows, xlsx.rows);
    }
    // What the two have in common is what the import needs: dates, whole
    // numbers without ".0", a 15-digit card number, Chinese text.
    const Read children = readPath(fixture("children.xls"));
    ASSERT_EQ(children.rows.size(), 5);
    EXPECT_EQ(children.rows[1].mid(0, 7), (QStringList{"20240101", "张喆", "1", "2019-03-04", "沐城滨江路1号",
                                                       "59187654321", "350100190304001"}));
    EXPECT_EQ(children.rows[2].mid(1, 4), (QStringList{"李玥", "女", "2018.12.31", "路'2 \"号\""}));
    EXPECT_EQ(children.rows[3].mid(0, 4), (QStringList{"", "", "男", "2020-01-01"}));
    EXPECT_EQ(children.rows[4].mid(0, 5), (QStringList{"-0.25", "王堃", "男孩", "2019-06-01 08:30:00", "两行\n地址"}));
    const Read kinds1904 = readPath(fixture("kinds1904.xls"));
    const Read kinds1900 = readPath(fixture("kinds1900.xls"));
    ASSERT_GE(kinds1904.rows.size(), 3);
    ASSERT_GE(kinds1900.rows.size(), 3);
    EXPECT_EQ(kinds1904.rows[1], (QStringList{"1904-01-01", "2018-03-06", "2018-03-06", "12:00:00", "2018-03-06 18:00:00"}));
    EXPECT_EQ(kinds1900.rows[1][1], "2014-03-05");
    // Booleans, and formulas by their stored results.
    EXPECT_EQ(kinds1900.rows[2], (QStringList{"TRUE", "FALSE", "3", "甲丙", "2014-03-06", "#DIV/0!", "TRUE"}));
    EXPECT_EQ(readPath(fixture("many.xls")).rows.value(150), (QStringList{"儿童150", "0", "2020-03-26", "2024150"}));
}

TEST(XlsReader, TheFormatIsToldByTheContentNotTheName) {
    const QList<QStringList> expected = readPath(fixture("children.xlsx")).rows;
    const Read xlsNamedXlsx = readBytes(bytesOf(fixture("children.xls")), "名单.xlsx");
    const Read xlsxNamedXls = readBytes(bytesOf(fixture("children.xlsx")), "名单.xls");
    EXPECT_TRUE(xlsNamedXlsx.ok && xlsxNamedXls.ok);
    EXPECT_EQ(xlsNamedXlsx.rows, expected);
    EXPECT_EQ(xlsxNamedXls.rows, expected);
}

// The cells' own number formats decide, as in an .xlsx: FreeXL alone would
// take "0 \"md\"" for a date, and count a forged serial number day by day.
TEST(XlsReader, NumberFormatsGiveDatesAsTheXlsxReaderDoes) {
    const QByteArray formats = format(164, "yyyy\\-mm\\-dd") + format(165, "0 \"md\"") + format(166, "[h]:mm") +
                               cellFormat(0) + cellFormat(14) + cellFormat(164) + cellFormat(165) + cellFormat(166) +
                               cellFormat(22);
    QList<qint32> forged(250, 536870911);
    const QByteArray cells = dimension(3, 256) + number(0, 0, 1, 43000) + number(0, 1, 2, 43000.5) +
                             number(0, 2, 3, 43000) + number(0, 3, 4, 1.25) + number(0, 4, 5, 43000.75) +
                             number(0, 5, 0, 43000) + mulRk(1, 0, 1, {2958465, 2958466, -5, 60}) +
                             mulRk(2, 0, 1, forged);
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904);
        const Read r = readBytes(file(stream(formats + (date1904 ? dateMode1904() : QByteArray()), {{cells}})));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.rows.size(), 3);
        const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        EXPECT_EQ(r.rows[0], (QStringList{day(base, 43000), day(base, 43000), "43000", "06:00:00",
                                          day(base, 43000) + " 18:00:00", "43000"}));
        if (!date1904)
            EXPECT_EQ(r.rows[1], (QStringList{"9999-12-31", "2958466", "-5", "1900-02-29"}));
        EXPECT_EQ(r.rows[2], QStringList(250, "536870911"));
    }
}

// Only the first sheet is read: what the others hold never refuses the
// workbook. The files are one workbook saved by a spreadsheet program from
// children.xlsx with three sheets added (a table with a formula naming the
// first sheet; a chart of the table; a note), once as it is, once with a
// picture and a text box on the fourth sheet and the chart on the third, and
// once with a second chart on the first sheet.
TEST(XlsReader, ReadsTheFirstSheetWhateverTheOthersHold) {
    const QList<QStringList> children = readPath(fixture("children.xlsx")).rows;
    ASSERT_EQ(children.size(), 5);
    for (const char* name : {"children-sheets.xls", "children-chart.xls", "children-firstchart.xls"}) {
        SCOPED_TRACE(name);
        const Read r = readPath(fixture(name));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.rows, children);
    }

    // What other programs write: a chart keeps its series as cells in its
    // own substream, with dimensions of its own. And what FreeXL, handed the
    // whole workbook, sizes anew and loses (and leaks) the cells of the sheet
    // it read last for: a sheet without dimensions, or one named without a
    // substream.
    const QByteArray sheet = dimension(2, 2) + number(0, 0, 0, 1) + number(1, 1, 0, 2);
    const QByteArray series = dimension(3, 3) + number(0, 0, 0, 7) + number(2, 2, 0, 8);
    const QByteArray chart = bof(0x0020) + series + eof();
    const QList<QStringList> cells{{"1"}, {"", "2"}};
    // Sheets named in an order of their own: the second one's substream first.
    const auto reordered = [&](const QByteArray& secondSheet) {
        const QByteArray second = bof(0x0010) + secondSheet + eof(), first = bof(0x0010) + sheet + eof();
        QByteArray out = bof(0x0005);
        const qsizetype sheetsAt = out.size() + 2 * boundSheet(0, 0, "s1").size() + eof().size();
        return out + boundSheet(quint32(sheetsAt + second.size()), 0, "s1") + boundSheet(quint32(sheetsAt), 0, "s2") +
               eof() + second + first;
    };
    struct Case {
        const char* what;
        QByteArray stream;
        QList<QStringList> rows;
    } cases[] = {
        {"a chart in a later sheet", stream({}, {{sheet}, {series + chart}}), cells},
        {"a chart in the first sheet", stream({}, {{sheet + chart + number(1, 0, 0, 3)}}), {{"1"}, {"3", "2"}}},
        {"a chart sheet", stream({}, {{sheet}, {series, 2}}), cells},
        {"a macro sheet", stream({}, {{sheet}, {series, 1}}), cells},
        {"a later sheet without dimensions", stream({}, {{sheet}, {number(0, 0, 0, 7) + number(4, 4, 0, 8)}}), cells},
        {"a later sheet sized twice", stream({}, {{sheet}, {series + series}}), cells},
        {"a record longer than the format allows in a later sheet",
         stream({}, {{sheet}, {series + record(0x00FF, QByteArray(9000, 'x'))}}), cells},
        {"a later sheet whose cells would not fit", stream({}, {{sheet}, {dimension(1, 1) + number(9, 9, 0, 7)}}), cells},
        {"sheets named in another order", reordered(series), cells},
        {"the first sheet read last, another without dimensions", reordered(number(0, 0, 0, 7)), cells},
        {"a sheet named without a substream",
         stream({}, {{sheet}, {series}, {}}).chopped(bof(0x0010).size() + eof().size()), cells},
        {"a sheet named inside the first sheet", stream({}, {{sheet + boundSheet(0x7FFFFFFF, 0, "s0")}, {series}}),
         cells},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = readBytes(file(c.stream));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.rows, c.rows);
    }
}

TEST(XlsReader, RefusesWhatItCannotReadWhole) {
    const QByteArray children = bytesOf(fixture("children.xls"));
    const QByteArray sheet = dimension(2, 2) + number(0, 0, 0, 1) + number(1, 1, 0, 2);
    const QByteArray good = stream({}, {{sheet}});
    ASSERT_TRUE(readBytes(file(good)).ok);
    QByteArray biff5 = good;
    biff5[5] = 0x05;
    QByteArray otherName = file(good);
    otherName.replace(utf16("Workbook"), utf16("Workbool"));
    // A workbook of Excel 5.0/95 keeps its stream under the name "Book".
    QByteArray book = file(biff5);
    const qsizetype entry = book.indexOf(utf16("Workbook"));
    book.replace(entry, 16, utf16("Book") + QByteArray(8, '\0'));
    book[entry + 64] = 10;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"half of a saved workbook", children.left(children.size() / 2), "损坏"},
        {"its header alone", children.left(300), "文件不是复合文档格式"},
        {"a password", bytesOf(fixture("children-password.xls")), "工作簿设有密码保护"},
        {"a text file", "姓名,性别,出生日期\r\n甲,男,2005-1-1\r\n", "文件不是Excel工作簿"},
        {"a signature and nothing", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'),
         "复合文档的文件头已损坏"},
        {"another kind of compound file", otherName, "文件不是Excel工作簿"},
        {"an Excel 95 workbook", book, "文件不是Excel 97-2003工作簿"},
        {"an Excel 95 stream named as a later one", file(biff5), "文件不是Excel 97-2003工作簿"},
        {"a chart as first sheet", file(stream({}, {{QByteArray(), 2}, {sheet}})), "文件中没有可读的第一个工作表"},
        {"the first sheet cut", file(good.left(good.size() - 8)), "文件中没有可读的第一个工作表"},
        {"a cell before the dimensions", file(stream({}, {{number(0, 0, 0, 1) + sheet}})), "字节处已损坏"},
        {"a label past its record",
         file(stream({}, {{sheet + record(0x0204, u16(0) + u16(1) + u16(0) + u16(40) + '\x01' + utf16("甲"))}})),
         "字节处已损坏"},
        {"a formula record shorter than its fields", file(stream({}, {{sheet + record(0x0006, u16(0))}})),
         "字节处已损坏"},
        {"a record longer than the format allows", file(stream({}, {{sheet + record(0x00FF, QByteArray(8225, 'x'))}})),
         "字节处已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = readBytes(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
        EXPECT_TRUE(testsupport::isPlainChinese(r.error, {"Excel"}));
    }
}

TEST(XlsReader, CompoundFileKeepsTheStreamWhole) {
    for (const qsizetype size : {qsizetype(1), qsizetype(4095), qsizetype(4096), qsizetype(70001), qsizetype(8) << 20}) {
        QByteArray s(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            s[i] = char(i * 7 + i / 512);
        QString error;
        const auto back = detail::readWorkbookStream(file(s), &error);
        ASSERT_TRUE(back) << size << " " << error.toStdString();
        EXPECT_EQ(*back, s + QByteArray(std::max<qsizetype>(0, 4096 - size), '\0')) << size;
    }
}
