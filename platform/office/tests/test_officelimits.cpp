// Each limit of the Office readers with an input just under it (read) and one
// just over it (refused with the reader's error).
#include "platform/office/docxtemplate.h"
#include "platform/office/officelimits.h"
#include "platform/office/tests/officetestfiles.h"
#include "platform/office/tests/sheetread.h"
#include "platform/office/tests/xlstestfiles.h"
#include "platform/office/workbookreader.h"
#include "testsupport/qtprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::office;
using officetest::Entries;
using xlstest::dimension;

namespace {

// A workbook of one sheet with these rows, and a shared-string table when
// strings is given.
Entries workbookWith(const QByteArray& rows, const QByteArray& strings = QByteArray()) {
    Entries e{
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
    };
    if (!strings.isNull())
        e.append({"xl/sharedStrings.xml", "<sst>" + strings + "</sst>"});
    return e;
}

using officetest::Read;

Read readWorkbook(const Entries& entries) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.xlsx");
    EXPECT_TRUE(officetest::writeZip(path, entries));
    return officetest::readPath(path);
}

qint64 cellsOf(const QList<QStringList>& rows) {
    qint64 n = 0;
    for (const QStringList& r : rows)
        n += r.size();
    return n;
}

}  // namespace

TEST(OfficeLimits, SharedStrings) {
    const QByteArray table = QByteArray("<si/>").repeated(int(maxSharedStrings) - 1) + "<si><t>最后</t></si>";
    const QByteArray cell = "<row><c t=\"s\"><v>" + QByteArray::number(maxSharedStrings - 1) + "</v></c></row>";
    const Read under = readWorkbook(workbookWith(cell, table));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{"最后"}}));

    const Read over = readWorkbook(workbookWith(cell, table + "<si/>"));
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.rows.isEmpty());
    EXPECT_EQ(over.error, "共享字符串表超过1000000个字符串");
}

TEST(OfficeLimits, Rows) {
    const QByteArray last = "<row r=\"1048576\"><c><v>7</v></c></row>";
    const Read under = readWorkbook(workbookWith(last));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows.size(), maxSheetRows);
    EXPECT_EQ(under.rows.last(), QStringList{"7"});

    const Read over = readWorkbook(workbookWith(last + "<row><c><v>8</v></c></row>"));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "工作表超过1048576行");
}

// A cell in the last column makes its row hold 16384 cells: a sheet of a
// few kilobytes would otherwise take gigabytes.
TEST(OfficeLimits, Cells) {
    const auto rows = [](int n) {
        QByteArray out;
        for (int i = 1; i <= n; ++i)
            out += "<row><c r=\"XFD" + QByteArray::number(i) + "\"><v>1</v></c></row>";
        return out;
    };
    const int fit = int(maxSheetCells / 16384);  // 122 rows: 1998848 cells
    const Read under = readWorkbook(workbookWith(rows(fit)));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(cellsOf(under.rows), qint64(fit) * 16384);
    EXPECT_EQ(under.rows.last().last(), "1");

    const Read over = readWorkbook(workbookWith(rows(fit + 1)));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "工作表超过2000000个单元格");
}

TEST(OfficeLimits, PartSizeOnceUnpacked) {
    QByteArray sheet = "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>";
    sheet += QByteArray(maxPartSize - sheet.size(), ' ');
    Entries entries = workbookWith({});
    entries[2].second = sheet;
    const Read under = readWorkbook(entries);
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{"1"}}));

    entries[2].second += ' ';
    const Read over = readWorkbook(entries);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "文件中的xl/worksheets/sheet1.xml解压后有67108865字节，超过上限67108864字节");

    // The template reads its parts the same way.
    QTemporaryDir dir;
    ASSERT_TRUE(officetest::writeZip(dir.filePath("big.docx"),
                                     {{"word/document.xml", "<w:document/>" + QByteArray(maxPartSize, ' ')}}));
    DocxTemplate doc;
    QString error;
    EXPECT_FALSE(doc.open(dir.filePath("big.docx"), &error));
    EXPECT_EQ(error, "文件中的word/document.xml解压后有67108877字节，超过上限67108864字节");
}

TEST(OfficeLimits, PartsOfAPackage) {
    Entries entries = workbookWith("<row><c><v>1</v></c></row>");
    while (entries.size() < maxPackageParts)
        entries.append({QString("xl/media/p%1.bin").arg(entries.size()), "x"});
    const Read under = readWorkbook(entries);
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{"1"}}));

    entries.append({QString("xl/media/one-more.bin"), QByteArray("x")});
    const Read over = readWorkbook(entries);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "文件含有10001个部件，超过上限10000个");

    QTemporaryDir dir;
    entries.prepend({"word/document.xml", "<w:document/>"});
    ASSERT_TRUE(officetest::writeZip(dir.filePath("many.docx"), entries));
    DocxTemplate doc;
    QString error;
    EXPECT_FALSE(doc.open(dir.filePath("many.docx"), &error));
    EXPECT_EQ(error, "文件含有10002个部件，超过上限10000个");
}

// The template is read whole: a larger file is refused before it is read.
// (Files of holes, so that the test takes no disk.)
TEST(OfficeLimits, TemplateFileSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.docx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(maxDocumentFileSize + 1));
    f.close();
    DocxTemplate doc;
    QString error;
    EXPECT_FALSE(doc.open(path, &error));
    EXPECT_EQ(error, "文件超过268435456字节：" + path);

    ASSERT_TRUE(QFile(path).resize(maxDocumentFileSize));
    EXPECT_FALSE(doc.open(path, &error));
    EXPECT_EQ(error, "文件不是Word文档");  // read, and then judged
}

// A part that is there must be read: left out, its texts would be wrong
// without an error.
TEST(OfficeLimits, AnUnreadableStringTableOrStyleSheetRefusesTheWorkbook) {
    const QByteArray cell = "<row><c t=\"s\"><v>0</v></c></row>";
    Read r = readWorkbook(workbookWith(cell, "<si><t>a</t></si>"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, (QList<QStringList>{{"a"}}));

    Entries broken = workbookWith(cell, "<si><t>a</t></si>");
    broken.last().second = "<sst><si><t>a</t>";
    r = readWorkbook(broken);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "文件中的xl/sharedStrings.xml不是可读的XML");

    Entries styles = workbookWith("<row><c s=\"1\"><v>45000</v></c></row>");
    styles.append({QString("xl/styles.xml"), QByteArray("<styleSheet><cellXfs><xf numFmtId=\"14\"/>")});
    r = readWorkbook(styles);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "文件中的xl/styles.xml不是可读的XML");
}

// An .xls is read whole: a larger file is refused before it is read.
TEST(XlsLimits, FileSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.xls");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    ASSERT_TRUE(f.resize(maxBinaryWorkbookSize + 1));
    f.close();
    QList<QStringList> rows;
    QString error;
    EXPECT_FALSE(readFirstSheet(path, rows, &error));
    EXPECT_EQ(error, "文件超过67108864字节：" + path);

    ASSERT_TRUE(QFile(path).resize(maxBinaryWorkbookSize));
    EXPECT_FALSE(readFirstSheet(path, rows, &error));
    EXPECT_EQ(error, "复合文档的文件头已损坏");  // read, and then judged
}

// Each sheet counts as large as its dimensions say, however few cells it
// holds, and the cells of all sheets count together.
TEST(XlsLimits, CellsOfAllSheets) {
    const int rows = int(maxSheetCells / 256);  // 7812 rows of 256: 1999872 cells
    const QByteArray first = dimension(rows, 256) + xlstest::number(quint16(rows - 1), 255, 0, 7);
    const Read under = officetest::readBytes(xlstest::file(xlstest::stream({}, {{first}, {dimension(1, 128)}})));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows.size(), rows);
    EXPECT_EQ(under.rows.last().size(), 256);
    EXPECT_EQ(under.rows.last().last(), "7");

    const Read over = officetest::readBytes(xlstest::file(xlstest::stream({}, {{first}, {dimension(1, 129)}})));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "各工作表共超过2000000个单元格");
    // A sheet of a few bytes that claims the whole grid.
    EXPECT_EQ(officetest::readBytes(xlstest::file(xlstest::stream({}, {{dimension(65536, 256)}}))).error,
              "各工作表共超过2000000个单元格");
    EXPECT_EQ(officetest::readBytes(xlstest::file(xlstest::stream({}, {{dimension(65537, 1)}}))).error,
              "工作表超过65536行");
    EXPECT_EQ(officetest::readBytes(xlstest::file(xlstest::stream({}, {{dimension(1, 257)}}))).error,
              "工作表超过256列");
}

TEST(XlsLimits, Sheets) {
    QList<xlstest::Sheet> sheets(maxWorkbookSheets, xlstest::Sheet{dimension(0, 0)});
    sheets[0].records = dimension(1, 1) + xlstest::number(0, 0, 0, 1);
    const Read under = officetest::readBytes(xlstest::file(xlstest::stream({}, sheets)));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{"1"}}));

    sheets.append(xlstest::Sheet{dimension(0, 0)});
    const Read over = officetest::readBytes(xlstest::file(xlstest::stream({}, sheets)));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "工作簿超过1000个工作表");
}

TEST(XlsLimits, SharedStrings) {
    QStringList strings(int(maxSharedStrings) - 1, "x");
    strings.append("最后");
    const QByteArray sheet = dimension(1, 1) + xlstest::labelSst(0, 0, quint32(maxSharedStrings - 1));
    const Read under = officetest::readBytes(xlstest::file(xlstest::stream(xlstest::sharedStrings(strings), {{sheet}})));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{"最后"}}));

    strings.append("y");
    const Read over = officetest::readBytes(xlstest::file(xlstest::stream(xlstest::sharedStrings(strings), {{sheet}})));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "共享字符串表超过1000000个字符串");

    // A table that claims more strings than it holds.
    const Read claims = officetest::readBytes(xlstest::file(xlstest::stream(xlstest::sharedStrings({"a"}, maxSharedStrings), {{sheet}})));
    EXPECT_FALSE(claims.ok);
    EXPECT_EQ(claims.error, "共享字符串表应有1000000个字符串，实际只有1个");
}

// A string's characters may go on into the next record of the table, but no
// further: FreeXL reads no more of them.
TEST(XlsLimits, StringSizes) {
    const QByteArray sheet = dimension(1, 2) + xlstest::labelSst(0, 0, 0) + xlstest::labelSst(0, 1, 1);
    const auto tableOf = [](const QString& longOne) {
        // The first string fills most of the SST record, the long one begins
        // in it and goes on into CONTINUE records of at most 8224 bytes.
        QByteArray data = xlstest::u32(2) + xlstest::u32(2) + xlstest::string(QString(4000, u'甲'));
        const QByteArray s = xlstest::string(longOne);
        const qsizetype head = 8224 - data.size() - 3;  // whole characters of the long one in the SST record
        data += s.left(3 + head - head % 2);
        QByteArray out = xlstest::record(0x00FC, data);
        for (qsizetype at = 3 + head - head % 2; at < s.size(); at += 8222)
            out += xlstest::record(0x003C, '\x01' + s.mid(at, 8222));
        return out;
    };
    const QString fits(4000, u'乙'), tooLong(8000, u'丙');
    const Read under = officetest::readBytes(xlstest::file(xlstest::stream(tableOf(fits), {{sheet}})));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{QString(4000, u'甲'), fits}}));

    const Read over = officetest::readBytes(xlstest::file(xlstest::stream(tableOf(tooLong), {{sheet}})));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "共享字符串表已损坏");
}

// The compound file's entries claim sizes and sectors the file must hold.
TEST(XlsLimits, StreamsClaimOnlyWhatTheFileHolds) {
    const QByteArray stream = xlstest::stream({}, {{dimension(1, 1) + xlstest::number(0, 0, 0, 1)}});
    const QByteArray good = xlstest::file(stream + QByteArray(5000 - stream.size(), '\0'));
    ASSERT_TRUE(officetest::readBytes(good).ok);
    // The Workbook entry's size, in the directory sector that ends the file.
    const qsizetype sizeAt = good.size() - 512 + 128 + 120;
    ASSERT_EQ(qFromLittleEndian<quint32>(good.constData() + sizeAt), 5000u);
    QByteArray longer = good;
    qToLittleEndian<quint32>(5000 + 512, longer.data() + sizeAt);
    EXPECT_EQ(officetest::readBytes(longer).error, "数据流标明有5512字节，超过了其扇区中的数据");
    QByteArray huge = good;
    qToLittleEndian<quint32>(0x7FFFFFFF, huge.data() + sizeAt);
    EXPECT_EQ(officetest::readBytes(huge).error, "数据流标明有2147483647字节，超过了文件的大小");
    // A sector table that counts more sectors than the file has.
    QByteArray table = good;
    qToLittleEndian<quint32>(100000, table.data() + 44);
    EXPECT_EQ(officetest::readBytes(table).error, "复合文档的扇区表已损坏");
}

TEST(XlsLimits, CellFormats) {
    QByteArray formats;
    for (int i = 0; i < 8192; ++i)
        formats += xlstest::cellFormat(0);
    const QByteArray sheet = dimension(1, 1) + xlstest::number(0, 0, 8191, 2);
    const Read under = officetest::readBytes(xlstest::file(xlstest::stream(formats, {{sheet}})));
    ASSERT_TRUE(under.ok) << under.error.toStdString();
    EXPECT_EQ(under.rows, (QList<QStringList>{{"2"}}));
    const Read over = officetest::readBytes(xlstest::file(xlstest::stream(formats + xlstest::cellFormat(0), {{sheet}})));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "工作簿超过8192种单元格格式");
}
