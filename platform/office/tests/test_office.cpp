/*
 * Exercises writing and reading xlsx workbooks, filling docx templates and handing files to the
 * desktop, working on real files in a temporary folder per test. Hand-built zip packages imitate
 * what other programs write, and the public functions then read them. Results are compared whole,
 * as rows, document text or exact error messages, and sometimes as raw XML parts taken out of the
 * saved zip. Failure cases also check what is left behind: old files, cleared rows, a closed
 * document. The desktop tests change process-wide state, a hook and environment variables, and put
 * it back at their end.
 */
#include "platform/office/desktopopen.h"
#include "platform/office/docxtemplate.h"
#include "platform/office/workbookreader.h"
#include "platform/office/workbookwriter.h"
#include "platform/office/tests/officetestfiles.h"
#include "testsupport/plainreason.h"
#include "testsupport/qtprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace platform::office;
using officetest::Entries;

namespace {

// An unreadable file and an empty one both come back as an empty array, so a comparison means
// something only when the file is known to exist.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE may only be used in such a function; a failure ends this helper
// but not the test that called it. The bytes are flushed when f is destroyed on return, so callers
// can read the file at once.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Uses EXPECT rather than ASSERT because it has to return a value. After a failed read the caller
// goes on with whatever rows holds, and its own comparison then reports too.
QList<QStringList> readBack(const QString& path) {
    QList<QStringList> rows;
    EXPECT_TRUE(readFirstSheet(path, rows)) << path.toStdString();
    return rows;
}

// Package relationships with the main part left open as %1. Callers convert to QString for arg()
// and back to UTF-8, giving a target such as xl/workbook.xml, or /book/main.xml counted from the
// package root.
const QByteArray relsXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="%1"/>
</Relationships>)";

}  // namespace

// A round trip through writer and reader: what is set in memory must come back as the same
// strings, with column B left unset to show that gaps read as empty cells.
TEST(WorkbookWriter, ChineseTextBoldHeaderAndGapColumnReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("名单.xlsx");
    WorkbookWriter book(QStringLiteral("sheet1"));
    book.setText(0, 0, QStringLiteral("姓名"), true);
    book.setText(0, 2, QStringLiteral("年龄"), true);
    book.setText(1, 0, QStringLiteral("张喆"));
    book.setText(1, 2, QStringLiteral("5岁3个月"));
    book.setText(2, 0, QStringLiteral("李𠀀 & <王>"));
    // A number goes in as a double and comes back as its shortest text, "4.25".
    book.setNumber(2, 2, 4.25);
    // Set before column 0 of the same row, so cells reach the writer out of column order.
    book.setText(3, 3, QStringLiteral("两行\n文字"));
    // In this format _x0041_ is the escape for "A" and \x01 is not a legal XML character. Both
    // come back unchanged only if the writer escapes them and the reader undoes exactly that.
    book.setText(4, 0, QStringLiteral("_x0041_ \x01\t"));
    // Setting one cell twice keeps the later text. That text starts and ends with a space, which
    // XML readers may drop unless it is marked as preserved.
    book.setText(3, 0, QStringLiteral("replaced"));
    book.setText(3, 0, QStringLiteral(" 前后空格 "));
    book.setColumnWidth(0, 20);
    book.setColumnWidth(2, 12.5);
    ASSERT_TRUE(book.save(path));

    const QList<QStringList> rows = readBack(path);
    const QList<QStringList> expected{
        {"姓名", "", "年龄"},
        {"张喆", "", "5岁3个月"},
        {"李𠀀 & <王>", "", "4.25"},
        {" 前后空格 ", "", "", "两行\n文字"},
        {"_x0041_ \x01\t"},
    };
    // Each row ends at its last filled cell: the header has three entries, row 3 has four and row
    // 4 has one. Rows are not padded to a common width.
    EXPECT_EQ(rows, expected);
    // Only the two cells set with the bold flag may use a bold font; a style leaking into data
    // cells would add references here.
    EXPECT_EQ(officetest::boldCells(path), (QSet<QString>{"A1", "C1"}));
    const auto sheet = officetest::zipEntry(path, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet);
    // Matches only the start of the width value, so the decimals after 20 are left open to the
    // writer.
    EXPECT_TRUE(sheet->contains("width=\"20"));
    const auto workbook = officetest::zipEntry(path, "xl/workbook.xml");
    ASSERT_TRUE(workbook);
    EXPECT_TRUE(workbook->contains("name=\"sheet1\""));
}

// Every failed save must leave the earlier file byte for byte as it was, so one good file is
// written first and then attacked from several sides.
TEST(WorkbookWriter, FailureLeavesTheOldFileAndNoLeftovers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    WorkbookWriter first;
    first.setText(0, 0, "old");
    ASSERT_TRUE(first.save(path));
    const QByteArray before = fileBytes(path);

    // Square brackets are not allowed in Excel sheet names; the constructor takes the name and the
    // refusal shows at save.
    WorkbookWriter badName(QStringLiteral("bad[name]"));
    badName.setText(0, 0, "new");
    EXPECT_FALSE(badName.save(path));
    // A negative row cannot be reported by setText here, so the writer has to remember it and fail
    // in save.
    WorkbookWriter badCell;
    badCell.setText(-1, 0, "new");
    EXPECT_FALSE(badCell.save(path));
    // Excel holds at most 32767 characters in a cell, so 40000 must be refused rather than cut.
    WorkbookWriter tooLong;
    tooLong.setText(0, 0, QString(40000, QLatin1Char('x')));
    EXPECT_FALSE(tooLong.save(path));
    // The writer named first has already saved successfully, so only the target path can be the
    // cause of these two failures.
    EXPECT_FALSE(first.save(dir.filePath("no-such-folder/book.xlsx")));
    EXPECT_FALSE(first.save(QString()));

    EXPECT_EQ(fileBytes(path), before);
    // Hidden files are listed too, so a temporary file with a leading dot would also count as a
    // leftover.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});

    // A successful save replaces the whole workbook instead of merging into it: "old" in A1 is
    // gone and only B1 remains.
    WorkbookWriter second;
    second.setText(0, 1, "new");
    ASSERT_TRUE(second.save(path));
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"", "new"}}));
}

// References are one-based letters and digits, results are zero-based. AB12 gives column 1*26+2-1
// = 27 and row 11. XFD1048576 is the last cell of a sheet: 24*676+6*26+4-1 = 16383. One step
// beyond in either direction fails, as do row 0, missing parts, trailing letters and dollar signs.
TEST(WorkbookReader, CellReferences) {
    struct Case {
        const char* ref;
        bool ok;
        int row, col;
    } cases[] = {
        {"A1", true, 0, 0},      {"AB12", true, 11, 27},      {"ab12", true, 11, 27},
        {"Z9", true, 8, 25},     {"AA1", true, 0, 26},        {"XFD1048576", true, 1048575, 16383},
        {"XFE1", false, 0, 0},   {"A1048577", false, 0, 0},   {"A0", false, 0, 0},
        {"1A", false, 0, 0},     {"A", false, 0, 0},          {"", false, 0, 0},
        {"A1B", false, 0, 0},    {"ABCD1", false, 0, 0},      {"$A$1", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at values no valid reference yields, so a success that forgets to fill them in is
        // caught. After a failure they are not examined.
        int row = -1, col = -1;
        EXPECT_EQ(parseCellReference(QString::fromLatin1(c.ref), row, col), c.ok) << c.ref;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.ref;
            EXPECT_EQ(col, c.col) << c.ref;
        }
    }
}

// A workbook as other programs write it: the first sheet is not sheet1.xml,
// strings shared, inline and rich, cells missing, positions left out, dates
// and times by their number formats.
TEST(WorkbookReader, SparseSheetOfAnotherProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.xlsx");
    // The order of the sheet elements decides which sheet is first, not sheetId or the
    // relationship number. Here that is rId2, which leads to data.xml.
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="名单" sheetId="2" r:id="rId2"/><sheet name="other" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    // Targets without a leading slash are relative to the workbook's folder, so
    // worksheets/data.xml means xl/worksheets/data.xml; /xl/styles.xml counts from the package
    // root.
    const QByteArray workbookRels =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>
</Relationships>)";
    // String 1 is rich text: its runs are joined, _x000A_ becomes a line break and the phonetic
    // rPh text is left out. String 2 is a single space that must survive.
    const QByteArray strings =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>张三</t></si>
<si><r><t>第一</t></r><r><rPr><b/></rPr><t>行_x000A_第二行</t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>
<si><t xml:space="preserve"> </t></si>
</sst>)";
    // A cell's s attribute is an index into cellXfs, not a format number: s="1" is format 14, a
    // date, and s="4" is the custom format 164. In format 165 the letters m and s stand inside
    // quotes, so s="5" remains a plain number.
    const QByteArray styles =
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="0.00 &quot;ms&quot;"/></numFmts>
<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="20"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>
</styleSheet>)";
    // The row without a number follows row 12 and becomes row 13, and its cells without references
    // fill A to D. E5 and C17 have a style but no value. The t attribute decides how v is read:
    // shared string index, boolean, formula text, error or ISO date.
    const QByteArray data =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="2"><c r="B2" t="s"><v>0</v></c><c r="D2" t="s"><v>1</v></c><c r="F2" t="s"><v>99</v></c></row>
<row r="5"><c r="D5" t="inlineStr"><is><t xml:space="preserve"> 内联 </t></is></c><c r="E5" s="1"/><c r="F5" t="s"><v>2</v></c></row>
<row r="12"><c r="AB12"><v>0.30000000000000004</v></c></row>
<row><c><v>1E+20</v></c><c t="b"><v>1</v></c><c t="str"><f>A1</f><v>公式</v></c><c t="e"><v>#DIV/0!</v></c></row>
<row r="14"><c r="A14" s="1"><v>43539</v></c><c r="B14" s="2"><v>43539.5</v></c><c r="C14" s="3"><v>0.75</v></c><c r="D14" s="4"><v>43539</v></c><c r="E14"><v>-12.50</v></c><c r="F14" s="5"><v>43539</v></c></row>
<row r="15"><c r="A15"><v>123456789012345678</v></c><c r="B15"><v>1.5E-10</v></c><c r="C15"><v>0.000001234</v></c><c r="D15"><v>-0</v></c><c r="E15"><v>1234567.891234567</v></c><c r="F15" t="d"><v>2019-03-15T00:00:00</v></c></row>
<row r="17" spans="1:3"><c r="C17" s="1"/></row>
</sheetData></worksheet>)";
    // sheet1.xml holds a decoy text, so a reader that goes by the usual file name instead of the
    // relationships fails the comparison.
    ASSERT_TRUE(officetest::writeZip(
        path, Entries{
                  {"_rels/.rels", QString::fromUtf8(relsXml).arg("xl/workbook.xml").toUtf8()},
                  {"xl/workbook.xml", workbook},
                  {"xl/_rels/workbook.xml.rels", workbookRels},
                  {"xl/strings.xml", strings},
                  {"xl/styles.xml", styles},
                  {"xl/worksheets/sheet1.xml",
                   R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>)"},
                  {"xl/worksheets/data.xml", data},
              }));

    const QList<QStringList> rows = readBack(path);
    ASSERT_EQ(rows.size(), 15);  // row 17 has no value
    // AB is column index 27, so the row needs 28 entries, the first 27 of them empty.
    QStringList row12(28);
    row12[27] = "0.3";
    const QList<QStringList> expected{
        {},
        {"", "张三", "", "第一行\n第二行"},  // F2 points past the strings
        {},
        {},
        {"", "", "", " 内联 ", "", " "},
        {},
        {},
        {},
        {},
        {},
        {},
        row12,
        {"100000000000000000000", "TRUE", "公式", "#DIV/0!"},
        {"2019-03-15", "2019-03-15 12:00:00", "18:00:00", "2019-03-15", "-12.5", "43539"},
        {"123456789012346000", "0.00000000015", "0.000001234", "0", "1234567.89123457", "2019-03-15"},
    };
    // Day 43539 is 2019-03-15, .5 adds 12:00:00, and 0.75 alone is the time 18:00:00. Numbers are
    // shown with 15 significant digits and no exponent: 0.30000000000000004 becomes 0.3, and
    // 123456789012345678 becomes 123456789012346000. Negative zero loses its sign.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(sheetCell(rows, 11, 27), "0.3");
    // Positions outside the rows, or past the end of a short row, give an empty string, so callers
    // need not check row lengths.
    EXPECT_EQ(sheetCell(rows, 11, 28), "");
    EXPECT_EQ(sheetCell(rows, 40, 0), "");
    EXPECT_EQ(sheetCell(rows, -1, 0), "");
    // The count comes from the widest row, here row 12, not from the first.
    EXPECT_EQ(sheetColumnCount(rows), 28);
}

TEST(WorkbookReader, PrefixedElementsAnd1904Dates) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prefixed.xlsx");
    // Elements carry the prefix x and the relationship id the prefix rel, so names must be matched
    // without relying on the usual prefixes. No relationship mentions book/styles.xml, so B1 turns
    // into a date only if the reader also looks beside the workbook.
    ASSERT_TRUE(officetest::writeZip(
        path,
        Entries{
            {"_rels/.rels", QString::fromUtf8(relsXml).arg("/book/main.xml").toUtf8()},
            {"book/main.xml",
             R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:workbookPr date1904="1"/><x:sheets><x:sheet name="a" sheetId="1" rel:id="s1"/></x:sheets></x:workbook>)"},
            {"book/_rels/main.xml.rels",
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="s/one.xml"/></Relationships>)"},
            {"book/styles.xml",
             R"(<x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:cellXfs><x:xf numFmtId="0"/><x:xf numFmtId="14"/></x:cellXfs></x:styleSheet>)"},
            {"book/s/one.xml",
             R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="B1" s="1"><x:v>0</x:v></x:c><x:c r="C1" t="inlineStr"><x:is><x:r><x:t>富</x:t></x:r><x:r><x:t>文本</x:t></x:r></x:is></x:c></x:row></x:sheetData></x:worksheet>)"},
        }));
    // With date1904 set, day 0 is 1904-01-01. The two inline runs are joined into one text.
    EXPECT_EQ(readBack(path), (QList<QStringList>{{"", "1904-01-01", "富文本"}}));
}

TEST(WorkbookReader, FailsCleanlyOnWhatIsNoWorkbook) {
    QTemporaryDir dir;
    // Begins with the zip signature, so a check of the first bytes alone would let it through.
    writeFile(dir.filePath("garbage.xlsx"), "PK\x03\x04 this is not really a zip");
    writeFile(dir.filePath("text.xlsx"), "姓名,性别\n张三,1\n");
    ASSERT_TRUE(officetest::writeZip(dir.filePath("empty.zip"), {{"readme.txt", "hello"}}));
    // A sound package whose main part is a Word document, so being a readable zip is not enough.
    ASSERT_TRUE(officetest::writeZip(
        dir.filePath("letter.xlsx"),
        {{"_rels/.rels", QString::fromUtf8(relsXml).arg("word/document.xml").toUtf8()},
         {"word/document.xml", R"(<w:document xmlns:w="w"><w:body/></w:document>)"}}));
    // There is no _rels/.rels here, yet the expected reason names the sheet part, so the reader
    // has to reach the workbook at its usual place. The sheet XML breaks off after a complete
    // cell, and that cell must not be returned.
    ASSERT_TRUE(officetest::writeZip(
        dir.filePath("broken.xlsx"),
        {{"xl/workbook.xml",
          R"(<workbook xmlns:r="r"><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1</v></c>"}}));
    // The first sheet is a chart sheet, which has no cells. It must be reported as such and not be
    // looked for as a worksheet.
    ASSERT_TRUE(officetest::writeZip(
        dir.filePath("chart.xlsx"),
        {{"xl/workbook.xml",
          R"(<workbook xmlns:r="r"><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships><Relationship Id="rId1" Type="x/chartsheet" Target="chartsheets/sheet1.xml"/></Relationships>)"},
         {"xl/chartsheets/sheet1.xml", "<chartsheet/>"}}));
    // The reasons are compared word for word because they are shown to users; a folder gets the
    // same reason as a missing file.
    const QString sheetPart = "xl/worksheets/sheet1.xml";
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {dir.filePath("missing.xlsx"), "找不到文件：" + dir.filePath("missing.xlsx")},
        {dir.filePath("garbage.xlsx"), "文件不是Excel工作簿"},
        {dir.filePath("text.xlsx"), "文件不是Excel工作簿"},
        {dir.filePath("empty.zip"), "文件不是Excel工作簿"},
        {dir.filePath("letter.xlsx"), "文件不是Excel工作簿"},
        {dir.filePath("broken.xlsx"), "文件中的" + sheetPart + "不是可读的XML"},
        {dir.filePath("chart.xlsx"), "文件中没有可读的第一个工作表"},
        {dir.path(), "找不到文件：" + dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Filled beforehand so that the check below proves a failed read clears the caller's list.
        QList<QStringList> rows{{"left", "over"}};
        QString error;
        EXPECT_FALSE(readFirstSheet(c.path, rows, &error));
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(testsupport::isPlainChinese(error, {c.path, sheetPart, "Excel", "XML"}));
    }
}

namespace {

// Each paragraph sets one trap: studentName spread over three runs with a spelling mark between,
// hospital starting inside a hyperlink, deleted text, a tab between a and b, ab split over two
// runs, and a text box nested between the halves of an outer "sex".
const QByteArray documentXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><w:body>
<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>姓名：</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>stu</w:t></w:r><w:proofErr w:type="spellStart"/><w:r><w:t>dent</w:t></w:r><w:r><w:t xml:space="preserve">Name 性别：sex</w:t></w:r></w:p>
<w:p><w:hyperlink w:anchor="x"><w:r><w:t>hosp</w:t></w:r></w:hyperlink><w:r><w:t>ital</w:t></w:r><w:r><w:delText>deleted</w:delText></w:r></w:p>
<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r><w:r><w:t>R1 R1</w:t></w:r></w:p>
<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>
<w:p><w:r><w:t>se</w:t></w:r><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>se</w:t></w:r><w:r><w:t>x</w:t></w:r></w:p></w:txbxContent></w:pict></w:r><w:r><w:t>x</w:t></w:r></w:p>
</w:body></w:document>)";

const QByteArray stylesXml = R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)";

// Builds the smallest package the tests need; passing another document swaps only
// word/document.xml, which is how a prefix change or broken XML is tried.
QString makeDocx(const QTemporaryDir& dir, const QString& name, const QByteArray& document = documentXml) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(officetest::writeZip(
        path, Entries{
                  {"[Content_Types].xml",
                   R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
                  {"_rels/.rels", QString::fromUtf8(relsXml).arg("word/document.xml").toUtf8()},
                  {"word/document.xml", document},
                  {"word/styles.xml", stylesXml},
              }));
    return path;
}

}  // namespace

TEST(DocxTemplate, ReplacesAcrossRunsAndSavesUnderANewName) {
    QTemporaryDir dir;
    const QString tpl = makeDocx(dir, "baobiao1.docx");
    const QByteArray tplBytes = fileBytes(tpl);

    DocxTemplate doc;
    ASSERT_TRUE(doc.open(tpl));
    // Paragraphs are joined by line breaks and the tab element becomes \t. Deleted text is left
    // out, and the text box follows as a paragraph of its own after the one that contains it.
    EXPECT_EQ(doc.text(), "姓名：studentName 性别：sex\nhospital\na\tbR1 R1\nab\nsex\nsex");
    EXPECT_EQ(doc.replace("STUDENTNAME", "x"), 0);  // case counts unless told otherwise
    // The return value counts the places replaced. The \x01 cannot be stored in XML and is
    // dropped, as the expected text below shows.
    EXPECT_EQ(doc.replace("STUDENTNAME", "<王&五>\x01\"", Qt::CaseInsensitive), 1);
    EXPECT_EQ(doc.replace("hospital", "市妇幼保健院"), 1);
    EXPECT_EQ(doc.replace("ab", "[ab]"), 1);        // not across the tab
    EXPECT_EQ(doc.replace("R1", "R1R1"), 2);        // the inserted text is not searched again
    EXPECT_EQ(doc.replace("sex", "男"), 2);         // the text box's own, not across the picture
    // An empty search text would match everywhere, so it counts as no match.
    EXPECT_EQ(doc.replace("", "x"), 0);
    // The outer "sex" of the last paragraph stays although text() shows it in one piece, because a
    // picture lies between its two runs.
    const QString expected = "姓名：<王&五>\" 性别：男\n市妇幼保健院\na\tbR1R1 R1R1\n[ab]\nsex\n男";
    EXPECT_EQ(doc.text(), expected);

    const QString out = dir.filePath("temp/57baobiao1.docx");
    // saveAs does not create folders, so the target folder has to exist first.
    QDir().mkpath(dir.filePath("temp"));
    ASSERT_TRUE(doc.saveAs(out));
    // Saving elsewhere must leave the template unchanged, since it is filled in again for later
    // documents.
    EXPECT_EQ(fileBytes(tpl), tplBytes);

    DocxTemplate again;
    ASSERT_TRUE(again.open(out));
    EXPECT_EQ(again.text(), expected);
    const auto xml = officetest::zipEntry(out, "word/document.xml");
    ASSERT_TRUE(xml);
    EXPECT_TRUE(xml->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    // The replacement is escaped and takes the bold run where the match began.
    EXPECT_TRUE(xml->contains(QString("<w:b/></w:rPr><w:t xml:space=\"preserve\">&lt;王&amp;五&gt;\"</w:t>").toUtf8()))
        << xml->toStdString();
    // Deleted text is missing from text() but must still be in the saved file.
    EXPECT_TRUE(xml->contains("<w:delText>deleted</w:delText>"));
    // Parts other than the document are carried over with the same bytes.
    EXPECT_EQ(officetest::zipEntry(out, "word/styles.xml"), std::optional<QByteArray>(stylesXml));
    EXPECT_TRUE(officetest::zipEntry(out, "[Content_Types].xml"));

    // Saving over an existing copy replaces it.
    DocxTemplate fresh;
    ASSERT_TRUE(fresh.open(tpl));
    ASSERT_TRUE(fresh.saveAs(out));
    // Opening on an object that already holds a document replaces it; the original names show that
    // the new file was read.
    ASSERT_TRUE(again.open(out));
    EXPECT_EQ(again.text(), "姓名：studentName 性别：sex\nhospital\na\tbR1 R1\nab\nsex\nsex");
}

TEST(DocxTemplate, OtherPrefixForTheWordNamespace) {
    QTemporaryDir dir;
    const QString tpl = makeDocx(
        dir, "other.docx",
        R"(<doc:document xmlns:doc="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><doc:body><doc:p><doc:r><doc:t>da</doc:t></doc:r><doc:r><doc:t>te</doc:t></doc:r></doc:p></doc:body></doc:document>)");
    DocxTemplate doc;
    ASSERT_TRUE(doc.open(tpl));
    // Also split over two runs, so both the lookup of text elements and the joining of runs must
    // go by namespace and not by the prefix w.
    EXPECT_EQ(doc.replace("date", "2024-05-01"), 1);
    EXPECT_EQ(doc.text(), "2024-05-01");
}

TEST(DocxTemplate, OnePassNeverSearchesWhatItPutIn) {
    QTemporaryDir dir;
    // The first paragraph reads "StudentName / Age / Rsl R1 / date" once its three runs are
    // joined.
    const QString tpl = makeDocx(
        dir, "one-pass.docx",
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
        R"(<w:p><w:r><w:t>Student</w:t></w:r><w:r><w:t>Name / Age / R</w:t></w:r><w:r><w:t>sl R1 / date</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>A1A2</w:t></w:r></w:p></w:body></w:document>)");
    DocxTemplate doc;
    ASSERT_TRUE(doc.open(tpl));
    // "Sage" holds "age" and the date text holds "A1": neither is touched.
    const QList<DocxTemplate::Replacement> list = {
        {"studentname", "Sage"}, {"age", "4岁7个月"}, {"R1", "√正常"},  {"Rsl", "R1"},
        {"A1", "○"},             {"A2", "√"},         {"date", "A1 age"}, {"", "never"},
    };
    // Seven places: studentname, age, Rsl, R1, date, A1 and A2. Rsl becomes "R1" and stays so,
    // though R1 is itself in the list; replacing entry by entry would change it again. The empty
    // search text is skipped.
    EXPECT_EQ(doc.replaceAll(list, Qt::CaseInsensitive), 7);
    EXPECT_EQ(doc.text(), "Sage / 4岁7个月 / R1 √正常 / A1 age\n○√");
    // Of two finds that begin at one place, the longer wins whatever the order.
    DocxTemplate prefix;
    ASSERT_TRUE(prefix.open(makeDocx(dir, "prefix.docx")));
    // One for hospital and two for R1. The shorter hosp is listed first but must not win, or
    // "Hital" would remain.
    EXPECT_EQ(prefix.replaceAll({{"hosp", "H"}, {"hospital", "医院"}, {"R1", "x"}}), 3);
    EXPECT_EQ(prefix.text().section('\n', 1, 2), "医院\na\tbx x");
    // Without an open document there is nothing to search, and the count is 0 rather than an
    // error.
    DocxTemplate closed;
    EXPECT_EQ(closed.replaceAll(list), 0);
}

TEST(DocxTemplate, FailsOnMissingOrGarbageFiles) {
    QTemporaryDir dir;
    writeFile(dir.filePath("garbage.docx"), "not a document");
    ASSERT_TRUE(officetest::writeZip(dir.filePath("nodoc.docx"), {{"word/styles.xml", stylesXml}}));
    // A valid package that names a workbook as its main part, the counterpart of the Word file
    // offered to the workbook reader.
    ASSERT_TRUE(officetest::writeZip(
        dir.filePath("book.docx"),
        {{"_rels/.rels", QString::fromUtf8(relsXml).arg("xl/workbook.xml").toUtf8()},
         {"xl/workbook.xml", R"(<workbook><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"}}));
    makeDocx(dir, "badxml.docx", "<w:document><w:body><w:p>");
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"missing.docx", "无法读取文件：" + dir.filePath("missing.docx")},
        {"garbage.docx", "文件不是Word文档"},
        {"nodoc.docx", "文件不是Word文档"},
        {"book.docx", "文件不是Word文档"},
        {"badxml.docx", "文件中的word/document.xml不是可读的文档"},
    };
    // After a failed open the object must be harmless to use: it replaces nothing and writes no
    // file.
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        DocxTemplate doc;
        QString error;
        EXPECT_FALSE(doc.open(dir.filePath(name), &error));
        EXPECT_EQ(error, reason);
        EXPECT_TRUE(testsupport::isPlainChinese(error, {dir.filePath(name), "word/document.xml", "Word"}));
        EXPECT_FALSE(doc.isOpen());
        EXPECT_EQ(doc.replace("a", "b"), 0);
        EXPECT_FALSE(doc.saveAs(dir.filePath("out.docx")));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("out.docx")));

    DocxTemplate doc;
    // The document is good, so only the target path can make these saves fail.
    ASSERT_TRUE(doc.open(makeDocx(dir, "good.docx")));
    EXPECT_FALSE(doc.saveAs(dir.filePath("no-such-folder/out.docx")));
    EXPECT_FALSE(doc.saveAs(QString()));
    // A failed open forgets the document that was open.
    EXPECT_FALSE(doc.open(dir.filePath("garbage.docx")));
    EXPECT_FALSE(doc.saveAs(dir.filePath("out.docx")));
}

TEST(DesktopOpen, HookAndEnvironmentKeepTestsFromOpening) {
    QTemporaryDir dir;
    const QString file = dir.filePath("book.xlsx");
    writeFile(file, "x");
    QStringList opened;
    // The hook is process-wide and captures opened by reference, so it has to be cleared before
    // this test ends. Its false is passed back as the result of the call.
    setOpenHook([&](const QString& p) {
        opened << p;
        return false;
    });
    EXPECT_FALSE(openWithDefaultApp(file));
    EXPECT_FALSE(openWithDefaultApp(dir.filePath("missing.xlsx")));
    EXPECT_FALSE(openWithDefaultApp(QString()));
    // Only the existing file reached the hook; missing and empty paths are refused before it is
    // asked.
    EXPECT_EQ(opened, QStringList{file});
    setOpenHook({});

    const QByteArray old = qgetenv("VANTO_NO_DESKTOP_OPEN");
    // With the hook gone, the variable alone decides: an existing file is reported as opened,
    // while a missing one still fails.
    qputenv("VANTO_NO_DESKTOP_OPEN", "1");
    EXPECT_TRUE(openWithDefaultApp(file));
    EXPECT_FALSE(openWithDefaultApp(dir.filePath("missing.xlsx")));
    qputenv("VANTO_NO_DESKTOP_OPEN", old);
}

// A desktop whose opener exists but that has no program for the type: the
// opener would start and say yes, so the desktop's own answer is asked first.
TEST(DesktopOpen, ADesktopWithoutAProgramForTheTypeOpensNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("book.xlsx");
    writeFile(file, "x");
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    const QString opened = dir.filePath("opened.txt");
    const QString answer = dir.filePath("answer.txt");
    // Writes an executable shell script into the private bin folder. It is closed before use so
    // that its whole text is on disk when something runs it.
    auto script = [&](const QString& name, const QByteArray& body) {
        QFile f(bin + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString asked = dir.filePath("asked.txt");
    script("xdg-mime", "echo \"$@\" >> '" + asked.toUtf8() + "'; cat '" + answer.toUtf8() + "'\n");
    script("xdg-open", "echo \"$1\" >> '" + opened.toUtf8() + "'\n");

    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldNoOpen = qgetenv("VANTO_NO_DESKTOP_OPEN");
    // The private folder goes in front so its scripts win, and the old path stays behind it
    // because the scripts still need cat.
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    // While set, this variable makes the call succeed without asking the desktop, so it has to go
    // for the scripts to be reached.
    qunsetenv("VANTO_NO_DESKTOP_OPEN");

    // An empty answer means no program is registered for the type: the call must fail and the
    // opener must not have run.
    writeFile(answer, "");
    EXPECT_FALSE(openWithDefaultApp(file));
    EXPECT_FALSE(QFile::exists(opened));

    writeFile(answer, "calc.desktop\n");
    EXPECT_TRUE(openWithDefaultApp(file));
    QFile record(opened);
    // The opener may still be running when the call returns, so its record is awaited for up to
    // 100 * 50 ms, five seconds.
    for (int i = 0; i < 100 && !record.exists(); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The opener gets the absolute path; trimmed() removes the line break that echo adds.
    EXPECT_EQ(QString::fromUtf8(record.readAll()).trimmed(), QFileInfo(file).absoluteFilePath());
    QFile queries(asked);
    ASSERT_TRUE(queries.open(QIODevice::ReadOnly));
    // One query per call, two in all, each asking for the xlsx type by its MIME name. The answer
    // is therefore not kept from the first call.
    EXPECT_EQ(QString::fromUtf8(queries.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList(2, "query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));

    // Later tests in the same process see these variables, so both are put back.
    qputenv("PATH", oldPath);
    qputenv("VANTO_NO_DESKTOP_OPEN", oldNoOpen);
}
