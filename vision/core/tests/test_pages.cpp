/*
 * Pins the exact HTML text, down to CRLF line ends and attribute spacing, that the page builders
 * return for page heads and list tables. Head tests pass a title, heading, width, colour and two
 * flags to htmlHead and compare the result with text assembled from shared helpers. Table tests
 * feed headings, group headers and rows of cells to htmlListTableByAction and check which rows,
 * links and pager lines come out. No window or browser is involved, so a changed blank in the
 * markup shows up here first.
 */
#include "common/html.h"
#include "vision/core/pages.h"
#include "vision/testing/pagehead.h"

#include <gtest/gtest.h>

namespace {

using vision::testing::crlfLines;
using vision::testing::headScript;
using vision::testing::headStyleSheet;

// A second argument of 0 with an empty heading gives no bar above the content. The width and
// colour are expected to pass unchanged into the shared plain head.
TEST(VisionPages, HeadWithoutHeaderBarOrFlags) {
    EXPECT_EQ(vision::htmlHead("提示", 0, "", 90, "#F7F7F7", false, false),
              vision::testing::plainPageHead("提示", "90", "#F7F7F7"));
}

TEST(VisionPages, HeadWithHeaderBarScriptAndVml) {
    // Both texts must arrive escaped: the title "A & B" as "A &amp; B", and the <b> of the heading
    // as "&lt;b&gt;". The VML namespace sits in the html tag and its behaviour rule comes before
    // the head, while the script reference follows the content type.
    const QString expected =
        crlfLines({"<html  xmlns:v='urn:schemas-microsoft-com:vml'>", "<STYLE>", "v\\:* { Behavior: url(#default#VML) }",
                   "</STYLE>", "<head>", "<meta http-equiv=\"Content-Type\"content=\"text/html; charset=gb2312\">",
                   "<SCRIPT language=JavaScript src='dyn-table.js'></SCRIPT>"}) +
        headStyleSheet("100", "#ffffff") +
        crlfLines({"<title>A &amp; B</title>", "</head>", "<body  topmargin='30px' leftmargin='30px' rightmargin='30px'>",
                   "<table class='tbody' bgcolor='#ffffff' width='100%' cellspacing='0' align='center' "
                   "cellPadding='0' height='25'>",
                   "<tr><td class='right' height=''  bgcolor='#ffffff'>小一班 &lt;b&gt;", "</td></tr>"}) +
        "</table>" + headScript();
    EXPECT_EQ(vision::htmlHead("A & B", 7, "小一班 <b>", 100, "#ffffff", true, true), expected);
    // Only the script flag: its reference right after the content type.
    const QString dyn = vision::htmlHead("t", 0, "", 90, "#fff", true, false);
    EXPECT_TRUE(dyn.startsWith(crlfLines({"<html>", "<head>",
                                          "<meta http-equiv=\"Content-Type\"content=\"text/html; charset=gb2312\">",
                                          "<SCRIPT language=JavaScript src='dyn-table.js'></SCRIPT>",
                                          "<STYLE type=text/css>body {"})));
}

// Builds a table cell from UTF-8 text. The lock argument matters on the first cell of a row, where
// "-1" takes the row's links away.
common::ListCell cell(const char* text, const char* lock = "") {
    common::ListCell c = common::ListCell::text(QString::fromUtf8(text));
    c.lock = QString::fromUtf8(lock);
    return c;
}

// The opening tag shared by the data rows. It has no line end of its own: crlfLines adds one, and
// text joined by hand has to add it.
const char* const kRowStart =
    "<tr onMouseMove=\"this.style.background='CCFFCC'\" onMouseOut=\"this.style.background='ffffff'\">";

TEST(VisionPages, ChildListOfSevenColumnsWithItsLinks) {
    const common::ColumnHeads heads{"学号", "姓名", "性别", "出生日期", "状态", "插班", "离园"};
    common::ListRows rows;
    // Seven headings but eight cells: the extra last cell is the record id. It is not shown as a
    // column and only goes into the links, here as id=7 and editID7.
    rows << common::ListRow{cell("01"), cell("张喆"), cell("男"), cell("2021-02-01"), cell("在校"), cell(""),
                            cell(""), cell("7")};
    // Everything but the id is empty, so this row must leave no trace: the expected text closes
    // the table right after the row of id 7.
    rows << common::ListRow{cell(""), cell(""), cell(""), cell(""), cell(""), cell(""), cell(""), cell("8")};
    QString expected = crlfLines({"<table  width='96%' borderColorDark='#4694A2'  borderColorLight='#4694A2' border='1'  "
                              "cellpadding='0' style='border-collapse: collapse'>",
                              "<tr>"});
    for (const QString& h : heads)
        expected += "<td bgcolor='#F7F7F7'><b>" + h + "</B></td>\r\n";
    // The links bring a heading of their own after the seven given ones, since this table has no
    // group headers.
    expected += crlfLines({"<td  bgcolor='#F7F7F7'><b>操作</b></td>", "</tr>", kRowStart});
    // An empty cell is written as "&nbsp;", so the two blank columns still get their td.
    for (const char* t : {"01", "张喆", "男", "2021-02-01", "在校", "&nbsp;", "&nbsp;"})
        expected += "<td height='100%' rowspan='1' colspan='1'>" + QString::fromUtf8(t) + "</td>\r\n";
    expected += crlfLines({"<td height='100%'>",
                       "<a href='javascript:noAction();' value='action=studentEdit&id=7' id='editID7'>修改</a>&nbsp;",
                       "<a href='javascript:noAction();' value='action=studentDelete&id=7' id='deleteID7'>删除</a>&nbsp",
                       "</td>", "</tr>", "</table>"});
    // The width -1 stands for the default of 96%. The name "student" is the prefix of the link
    // actions, giving studentEdit and studentDelete, and the two true flags ask for both links.
    EXPECT_EQ(vision::htmlListTableByAction({}, heads, rows, "student", false, true, true, -1, 0, 0, 0, 0, "", ""),
              expected);
}

TEST(VisionPages, GroupHeadersLockedRowsWidthAndPager) {
    // After key and text come colspan and then rowspan, with an empty value written as 1: {"g",
    // "基本", "2", ""} becomes rowspan 1, colspan 2. The key on the first entry is enough for the
    // row to appear, although the other two have none.
    const common::GroupHeaders groups{{"g", "基本", "2", ""}, {"", "视力", "", "2"}, {"", "操作", "1", "2"}};
    common::ListRows rows{{cell("小一班", "-1"), cell("5.0"), cell("3")}, {cell("小二班"), cell("4.8"), cell("4")}};
    const QString start = "<table  width='100%' borderColorDark='#4694A2'  borderColorLight='#4694A2' border='1'  "
                          "cellpadding='0' style='border-collapse: collapse'>\r\n";
    // Takes rowspan before colspan, the reverse of the order in the group header fields above.
    auto group = [](const char* row, const char* col, const char* t) {
        return QString("<td  align='center' bgColor='#f7f7f7' rowspan='%1' colspan='%2'><b>%3</b></td>\r\n")
            .arg(row, col, QString::fromUtf8(t));
    };
    const QString titles = "<tr>\r\n<td bgcolor='#F7F7F7'><b>班级</B></td>\r\n<td bgcolor='#F7F7F7'><b>视力</B></td>\r\n</tr>\r\n";
    // No link shown: the last group header is left out, and no "操作" title.
    QString withoutLinks = start + "<tr>\r\n" + group("1", "2", "基本") + group("2", "1", "视力") + "</tr>\r\n" +
                           titles + kRowStart + "\r\n<td height='100%' rowspan='1' colspan='1'>小一班</td>\r\n" +
                           "<td height='100%' rowspan='1' colspan='1'>5.0</td>\r\n" + kRowStart +
                           "\r\n<td height='100%' rowspan='1' colspan='1'>小二班</td>\r\n" +
                           "<td height='100%' rowspan='1' colspan='1'>4.8</td>\r\n</tr>\r\n</table>\r\n";
    // The empty heading in the middle is dropped and does not count as a column. Two headings
    // remain, so each row shows two cells and the third, its id, stays out of the output.
    EXPECT_EQ(vision::htmlListTableByAction(groups, {"班级", "", "视力"}, rows, "class", false, false, false, 100, 0,
                                            0, 0, 0, "", ""),
              withoutLinks);
    // With links every group header stays; the locked row has no links.
    const QString withLinks = vision::htmlListTableByAction(groups, {"班级", "视力"}, rows, "class", false, true,
                                                            false, 100, 0, 0, 0, 0, "", "");
    EXPECT_TRUE(withLinks.contains(group("2", "1", "操作")));
    EXPECT_FALSE(withLinks.contains("<b>操作</b></td>\r\n</tr>\r\n" + QString(kRowStart)));  // no title of its own
    // The lock "-1" on the first cell suppresses the edit link of id 3, while the unlocked row of
    // id 4 keeps its link.
    EXPECT_FALSE(withLinks.contains("editID3"));
    EXPECT_TRUE(withLinks.contains("value='action=classEdit&id=4' id='editID4'"));

    // Without rows: the header rows alone; a group header without key: no row.
    EXPECT_EQ(vision::htmlListTableByAction({{"", "x", "", ""}}, {"班级"}, {}, "class", false, false, false, 50, 0, 0,
                                            0, 0, "", ""),
              start.left(start.indexOf("100%")) + "50%" + start.mid(start.indexOf("100%") + 4) +
                  "<tr>\r\n<td bgcolor='#F7F7F7'><b>班级</B></td>\r\n</tr>\r\n</table>\r\n");

    // A pager of three pages on page 2.
    const QString paged = vision::htmlListTableByAction({}, {"班级"}, rows, "class", false, false, false, -1, 3, 2, 20,
                                                        1, "pageX=1", "q");
    // On page 2 of 3, first and previous both lead to page 1, next and last both to page 3, and
    // the current number is plain red text instead of a link. Each link carries the type index 1
    // and the query name "q", and the passed "pageX=1" comes back as "pageSearchX=1".
    EXPECT_TRUE(paged.endsWith(
        crlfLines({"</table>", "总共3页，当前第2页&nbsp;",
               "|<a href='javascript:noAction();' value='action=classTurnPage&page=1&typeIndex=1&pageSearchX=1&queryName=q' id='firstPage'>首页</a>|&nbsp",
               "|<a href='javascript:noAction();' value='action=classTurnPage&page=1&typeIndex=1&pageSearchX=1&queryName=q' id='page1'>上一页</a>|&nbsp",
               "|<a href='javascript:noAction();' value='action=classTurnPage&page=3&typeIndex=1&pageSearchX=1&queryName=q' id='page3'>下一页</a>|&nbsp",
               "|<a href='javascript:noAction();' value='action=classTurnPage&page=3&typeIndex=1&pageSearchX=1&queryName=q' id='lastPage3'>末页</a>|&nbsp",
               "<br>&nbsp;<a href='javascript:noAction();' value='action=classTurnPage&page=1&typeIndex=1&pageSearchX=1&queryName=q'  id='b_page1X'>1</a>",
               "&nbsp;<font color=red size=2>2</font>&nbsp;<a href='javascript:noAction();' value='action=classTurnPage&page=3&typeIndex=1&pageSearchX=1&queryName=q'  id='b_page3X'>3</a>"}) +
        "<br>"))
        << paged.toStdString();
}

}  // namespace
