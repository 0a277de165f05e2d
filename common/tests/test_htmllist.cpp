// List tables: records, links, locks, spans, escaping and the pager.
#include "common/html.h"

#include "platform/base/apperror.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace common;

namespace {

// Decodes a literal as UTF-8, for the inputs as well as the expected pages, so the Chinese
// headings and link texts are compared as characters and not as bytes.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Opening of a record row, which changes the background under the mouse. Heading rows open with a
// plain row tag, so this text also marks where a record begins.
const char* const rowStart =
    "<tr onMouseMove=\"this.style.background='CCFFCC'\" "
    "onMouseOut=\"this.style.background='ffffff'\">\r\n";

// The table start and heading rows of a list without group headings,
// columns or links.
const char* const bareTable =
    "<table  width='96%' borderColorDark='#4694A2'  borderColorLight='#4694A2' border='1'  "
    "cellpadding='0' style='border-collapse: collapse'>\r\n"
    "<tr>\r\n"
    "</tr>\r\n"
    "<tr>\r\n"
    "</tr>\r\n"
    "</table>\r\n";

// Builds a cell in the member order column span, row span, content, lock. isHtml keeps its default
// of false, so the content is treated as plain text and escaped.
ListCell cell(const char* colSpan, const char* rowSpan, const char* content,
              const char* lock = "") {
    return {q(colSpan), q(rowSpan), q(content), q(lock)};
}

// What follows the table of a list: the pager.
QString afterTable(const QString& list) {
    // Looks for the first table end, so it suits only lists whose cells hold no table of their
    // own.
    const qsizetype end = list.indexOf(q("</table>\r\n"));
    // 10 is the length of the table end searched for: eight characters of tag plus CR LF. Without
    // a table end the result is a null string, which also equals the empty pager expected for page
    // count 0.
    return end < 0 ? QString() : list.mid(end + 10);
}

// The records of a list: what follows the heading rows, up to the table end.
QString records(const QString& list) {
    // The inner search finds the end of the first heading row and the outer one, starting 7
    // characters later, the end of the second; 7 is the length of the row end with its CR LF. This
    // relies on a list having two heading rows even when both are empty, as in bareTable.
    const qsizetype headEnd = list.indexOf(q("</tr>\r\n"), list.indexOf(q("</tr>\r\n")) + 7);
    const qsizetype end = list.indexOf(q("</table>\r\n"));
    // Skips the second row end and stops before the table end. With headEnd 200 and end 500 it
    // takes 500 - 200 - 7 = 293 characters from position 207.
    return list.mid(headEnd + 7, end - headEnd - 7);
}

// An empty records array for calls that need none.
ListRows none;

// Takes the records by value because the builder writes defaults back into the array it is given;
// the copy keeps the caller's records unchanged between calls.
QString byAction(ListRows rows, bool more, bool edit, bool del, int pageCount = 0,
                 int nowPage = 0, int pageSize = 0) {
    // Fixed here are one heading, the action prefix "p", the default table width (-1), type index
    // 0, no extra query and the query name "q". Callers vary only the link kinds and the paging
    // numbers.
    return htmlListTableByAction({}, {q("名称")}, rows, q("p"), more, edit, del, -1, pageCount,
                                 nowPage, pageSize, 0, QString(), q("q"));
}

}  // namespace

// The last cell of a record is its id: it is never shown as a column, but goes into the links of
// the action cell. Three headings therefore go with four cells per record.
TEST(HtmlListTable, RecordsSpansLocksAndEmptyCells) {
    // In the first record the spans 1, 2 and 0 add up to the three columns, which is why the third
    // cell is dropped. The last record mixes a set row span, explicit spans of 1 and a content
    // that only looks like an entity.
    ListRows rows = {
        // Empty spans count 1; a "0" span leaves the cell and its content out.
        {cell("", "", "a"), cell("2", "", "b"), cell("0", "", "dropped"), cell("", "", "1")},
        // Every shown cell empty: nothing at all, not counted.
        {cell("", "", ""), cell("", "", ""), cell("", "", ""), cell("", "", "2")},
        // A lock mark in any shown cell: cells, but no action cell and no "</tr>".
        {cell("", "", "c"), cell("", "", "", "-1"), cell("", "0", "x"), cell("", "", "3")},
        {cell("", "3", "d"), cell("1", "1", "&nbsp;"), cell("", "", "e"), cell("", "", "4")},
    };
    // Only the edit flag is on, so an action cell holds a single link. Its action is the prefix
    // plus Edit, here listEdit.
    const QString got = htmlListTableByAction({}, {q("一"), q("二"), q("三")}, rows, q("list"),
                                              false, true, false, -1, 0, 0, 0, 0, {}, {});
    // Three row starts appear for four records, as the all-empty one leaves no trace. In the
    // locked record the empty cell is filled with a non-breaking space, and the cell with row span
    // 0 is missing just as one with column span 0 would be.
    EXPECT_EQ(records(got),
              q(rowStart) +
                  q("<td height='100%' rowspan='1' colspan='1'>a</td>\r\n"
                    "<td height='100%' rowspan='1' colspan='2'>b</td>\r\n"
                    "<td height='100%'>\r\n"
                    "<a href='javascript:noAction();' value='action=listEdit&id=1' "
                    "id='editID1'>修改</a>&nbsp;\r\n"
                    "</td>\r\n"
                    "</tr>\r\n") +
                  q(rowStart) +
                  q("<td height='100%' rowspan='1' colspan='1'>c</td>\r\n"
                    "<td height='100%' rowspan='1' colspan='1'>&nbsp;</td>\r\n") +
                  q(rowStart) +
                  // Content is text: an "&nbsp;" typed into a name shows as typed.
                  q("<td height='100%' rowspan='3' colspan='1'>d</td>\r\n"
                    "<td height='100%' rowspan='1' colspan='1'>&amp;nbsp;</td>\r\n"
                    "<td height='100%' rowspan='1' colspan='1'>e</td>\r\n"
                    "<td height='100%'>\r\n"
                    "<a href='javascript:noAction();' value='action=listEdit&id=4' "
                    "id='editID4'>修改</a>&nbsp;\r\n"
                    "</td>\r\n"
                    "</tr>\r\n"));
}

TEST(HtmlListTable, HeadingsAndActionColumn) {
    // One visible cell and the id 9. With no link kind on, the id must not appear anywhere in the
    // page.
    ListRows rows = {{ListCell::text(q("甲")), ListCell::text(q("9"))}};
    // No link kind shown: no "操作" heading and no action cell.
    EXPECT_EQ(htmlListTableByAction({}, {q("建议")}, rows, q("smallGrade"), false, false, false,
                                    -1, 0, 0, 0, 0, {}, {}),
              q("<table  width='96%' borderColorDark='#4694A2'  borderColorLight='#4694A2' "
                "border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n"
                "<tr>\r\n"
                "</tr>\r\n"
                "<tr>\r\n"
                "<td bgcolor='#F7F7F7'><b>建议</B></td>\r\n"
                "</tr>\r\n") +
                  q(rowStart) +
                  q("<td height='100%' rowspan='1' colspan='1'>甲</td>\r\n"
                    "</tr>\r\n"
                    "</table>\r\n"));

    // Group headings: written only when the first key is set; they then name
    // the action column themselves.
    const GroupHeaders groups = {{q("1"), q("<i>身体</i>"), q("2"), q("")},
                                 {q(""), q("操作"), q(""), q("2")}};
    // The group entries are key, text, column span, row span. Only the first key decides whether
    // the group row is written: the second entry has an empty key and still gets its cell. Table
    // width 100 becomes 100%, whereas -1 stands for 96%.
    const QString grouped = htmlListTableByAction(groups, {q("身高"), q("体重")}, none, q("p"), true,
                                                  false, false, 100, 0, 0, 0, 0, {}, {});
    // Empty group spans count as 1, and the group text is written as markup. Although the report
    // links are on, the second heading row gets no action heading of its own, because the group
    // row already supplies one that reaches down over both rows.
    EXPECT_EQ(grouped,
              q("<table  width='100%' borderColorDark='#4694A2'  borderColorLight='#4694A2' "
                "border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n"
                "<tr>\r\n"
                "<td  align='center' bgColor='#f7f7f7' rowspan='1' colspan='2'><b><i>身体</i>"
                "</b></td>\r\n"
                "<td  align='center' bgColor='#f7f7f7' rowspan='2' colspan='1'><b>操作</b></td>\r\n"
                "</tr>\r\n"
                "<tr>\r\n"
                "<td bgcolor='#F7F7F7'><b>身高</B></td>\r\n"
                "<td bgcolor='#F7F7F7'><b>体重</B></td>\r\n"
                "</tr>\r\n"
                "</table>\r\n"));
    // An empty first key (what noGroupHeaders holds) is the same as none.
    const GroupHeaders noGroupHeaders(3);
    // Both calls share rows, and the builder fills empty spans in it. The comparison holds
    // whichever call runs first, since a stored span of "1" gives the same cell as an empty one.
    EXPECT_EQ(htmlListTableByAction(noGroupHeaders, {q("a")}, rows, q("p"), true, true, true, -1, 0,
                                    0, 0, 0, {}, {}),
              htmlListTableByAction({}, {q("a")}, rows, q("p"), true, true, true, -1, 0, 0, 0, 0,
                                    {}, {}));
}

TEST(HtmlListTable, EscapingOfCellsAndIds) {
    // The three cells are plain text, ready markup and the id. ListCell::text has its content
    // escaped, while ListCell::html passes it through, so the caller answers for what is inside
    // such a cell.
    ListRows rows = {{
        ListCell::text(q("O'Neil <b>&")),
        ListCell::html(q("<a href='javascript:noAction();' value='methodName=x&primarykeyvalue=1' "
                         "id='x1'>查看</a> ")),
        ListCell::text(q("7' onclick='x")),
    }};
    // The id is placed in two single-quoted attributes, value and id. Its apostrophes have to be
    // escaped in both; otherwise the text after the 7 would become an attribute of the link.
    EXPECT_EQ(records(htmlListTableByAction({}, {q("a"), q("b")}, rows, q("p"), true, false, false,
                                            -1, 0, 0, 0, 0, {}, {})),
              q(rowStart) +
                  q("<td height='100%' rowspan='1' colspan='1'>O&#39;Neil &lt;b&gt;&amp;</td>\r\n"
                    "<td height='100%' rowspan='1' colspan='1'><a href='javascript:noAction();' "
                    "value='methodName=x&primarykeyvalue=1' id='x1'>查看</a> </td>\r\n"
                    "<td height='100%'>\r\n"
                    "<a href='javascript:noAction();' value='action=pMore&id=7&#39; "
                    "onclick=&#39;x' id='moreID7&#39; onclick=&#39;x'>报表</a>&nbsp;\r\n"
                    "</td>\r\n"
                    "</tr>\r\n"));
}

TEST(HtmlListTable, LinksOnlyOnTheFirstPageSizeRecords) {
    // The limit counts written records, not array positions. With page size 2, "a" is the first
    // and "b" the second although it is third in the array, so "b" still has its link and "c" does
    // not.
    ListRows rows = {
        {ListCell::text(q("a")), ListCell::text(q("1"))},
        {ListCell::text(QString()), ListCell::text(q("2"))},  // left out, not counted
        {ListCell::text(q("b")), ListCell::text(q("3"))},
        {ListCell::text(q("c")), ListCell::text(q("4"))},
    };
    // The delete link ends in a space entity without a semicolon, in contrast to the report and
    // edit links. The texts are compared exactly, so this difference has to stay in the expected
    // strings.
    const QString linkOf1 =
        q("<a href='javascript:noAction();' value='action=pDelete&id=1' id='deleteID1'>删除</a>"
          "&nbsp\r\n");
    const QString linkOf3 =
        q("<a href='javascript:noAction();' value='action=pDelete&id=3' id='deleteID3'>删除</a>"
          "&nbsp\r\n");
    // Common start of the records in this test, up to the content of their only visible cell. Past
    // the limit the action cell is still opened and closed, which keeps the columns aligned.
    const QString rowOf = q(rowStart) + q("<td height='100%' rowspan='1' colspan='1'>");
    // Page size 2 with a pager: the third written record gets an empty cell.
    EXPECT_EQ(records(byAction(rows, false, false, true, 1, 1, 2)),
              rowOf + q("a</td>\r\n<td height='100%'>\r\n") + linkOf1 + q("</td>\r\n</tr>\r\n") +
                  rowOf + q("b</td>\r\n<td height='100%'>\r\n") + linkOf3 +
                  q("</td>\r\n</tr>\r\n") + rowOf +
                  q("c</td>\r\n<td height='100%'>\r\n</td>\r\n</tr>\r\n"));
    // Page count 0: every record has its links, whatever the page size.
    EXPECT_EQ(records(byAction(rows, false, false, true, 0, 1, 0)).count(q("删除</a>")), 3);
    // No records: only the heading rows.
    EXPECT_EQ(byAction({}, false, false, false),
              q("<table  width='96%' borderColorDark='#4694A2'  borderColorLight='#4694A2' "
                "border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n"
                "<tr>\r\n"
                "</tr>\r\n"
                "<tr>\r\n"
                "<td bgcolor='#F7F7F7'><b>名称</B></td>\r\n"
                "</tr>\r\n"
                "</table>\r\n"));
}

// Forward links appear while the current page is below the page count, back links while it is
// above 1. The numbered line then lists pages from 1 to the page count, with the current one in
// red instead of linked.
TEST(HtmlListTable, PagerOfActionLinks) {
    // pager is what must follow the table end, so an empty text means that no pager is written.
    struct Case {
        int pageCount;
        int nowPage;
        const char* pager;
    };
    // Next and previous are the current page plus or minus 1 and are not limited to existing
    // pages: page 5 of 2 links back to page 4, and page 0 of 1 forward to page 1. The numbered
    // links carry IDs such as b_page2X, which keeps them apart from a next link to the same page
    // with the ID page2.
    const Case cases[] = {
        {0, 1, ""},
        {1, 1,
         "总共1页，当前第1页&nbsp;\r\n"
         "<br>&nbsp;<font color=red size=2>1</font><br>"},
        {3, 1,
         "总共3页，当前第1页&nbsp;\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=2&typeIndex=4&queryName=q' "
         "id='page2'>下一页</a>|&nbsp\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=3&typeIndex=4&queryName=q' "
         "id='lastPage3'>末页</a>|&nbsp\r\n"
         "<br>&nbsp;<font color=red size=2>1</font>"
         "&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=2&typeIndex=4&"
         "queryName=q'  id='b_page2X'>2</a>\r\n"
         "&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=3&typeIndex=4&"
         "queryName=q'  id='b_page3X'>3</a>\r\n"
         "<br>"},
        {3, 3,
         "总共3页，当前第3页&nbsp;\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&queryName=q' "
         "id='firstPage'>首页</a>|&nbsp\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=2&typeIndex=4&queryName=q' "
         "id='page2'>上一页</a>|&nbsp\r\n"
         "<br>&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&"
         "queryName=q'  id='b_page1X'>1</a>\r\n"
         "&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=2&typeIndex=4&"
         "queryName=q'  id='b_page2X'>2</a>\r\n"
         "&nbsp;<font color=red size=2>3</font><br>"},
        // Beyond the last page: back links only, no page in red.
        {2, 5,
         "总共2页，当前第5页&nbsp;\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&queryName=q' "
         "id='firstPage'>首页</a>|&nbsp\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=4&typeIndex=4&queryName=q' "
         "id='page4'>上一页</a>|&nbsp\r\n"
         "<br>&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&"
         "queryName=q'  id='b_page1X'>1</a>\r\n"
         "&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=2&typeIndex=4&"
         "queryName=q'  id='b_page2X'>2</a>\r\n"
         "<br>"},
        // Page 0 (no records): forward links only.
        {1, 0,
         "总共1页，当前第0页&nbsp;\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&queryName=q' "
         "id='page1'>下一页</a>|&nbsp\r\n"
         "|<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&queryName=q' "
         "id='lastPage1'>末页</a>|&nbsp\r\n"
         "<br>&nbsp;<a href='javascript:noAction();' value='action=pTurnPage&page=1&typeIndex=4&"
         "queryName=q'  id='b_page1X'>1</a>\r\n"
         "<br>"},
    };
    for (const Case& c : cases) {
        // Page size 10 has no influence on the text, as there are no records. The 4 and the "q"
        // return in the links as typeIndex and queryName.
        const QString got = htmlListTableByAction({}, {}, none, q("p"), false, false, false, -1,
                                                  c.pageCount, c.nowPage, 10, 4, {}, q("q"));
        // The table part must stay the same for all page numbers. The streamed page count and
        // current page identify the failing case, since the loop runs on after a mismatch.
        EXPECT_TRUE(got.startsWith(q(bareTable))) << c.pageCount << "/" << c.nowPage;
        EXPECT_EQ(afterTable(got), q(c.pager)) << c.pageCount << "/" << c.nowPage;
    }
}

TEST(HtmlListTable, ExtraQueryOfThePager) {
    // Every "page" of the extra query, in any case and inside longer keys,
    // becomes "pageSearch"; the builder adds the leading "&".
    const QString got = htmlListTableByAction({}, {}, none, q("listQuery"), false, false, false, -1,
                                              2, 2, 10, 1, q("x=1&page=2&nowPage=2&sName=PAGEa"),
                                              q("child"));
    // The extra query goes between typeIndex and queryName. Renaming its page key leaves the link
    // with a single parameter called page, the one that names the target. The replacement works on
    // plain text and so reaches values too: PAGEa turns into pageSearcha.
    EXPECT_EQ(afterTable(got),
              q("总共2页，当前第2页&nbsp;\r\n"
                "|<a href='javascript:noAction();' value='action=listQueryTurnPage&page=1&"
                "typeIndex=1&x=1&pageSearch=2&nowpageSearch=2&sName=pageSearcha&queryName=child' "
                "id='firstPage'>首页</a>|&nbsp\r\n"
                "|<a href='javascript:noAction();' value='action=listQueryTurnPage&page=1&"
                "typeIndex=1&x=1&pageSearch=2&nowpageSearch=2&sName=pageSearcha&queryName=child' "
                "id='page1'>上一页</a>|&nbsp\r\n"
                "<br>&nbsp;<a href='javascript:noAction();' value='action=listQueryTurnPage&page=1&"
                "typeIndex=1&x=1&pageSearch=2&nowpageSearch=2&sName=pageSearcha&queryName=child'  "
                "id='b_page1X'>1</a>\r\n"
                "&nbsp;<font color=red size=2>2</font><br>"));
    // A searched text with an apostrophe cannot end the link's value early.
    const QString quoted = htmlListTableByAction({}, {}, none, q("p"), false, false, false, -1, 2, 1,
                                                 10, 0, q("sName=O'Neil"), q("q"));
    // Only the next link is checked, because page 1 of 2 has no back links and the rest of the
    // pager is fixed by the tests above.
    EXPECT_TRUE(quoted.contains(q("value='action=pTurnPage&page=2&typeIndex=0&sName=O&#39;Neil&"
                                  "queryName=q'")));
}

TEST(HtmlListTable, MethodLinksFromTheWindowParameters) {
    // The id begins with its own parameter. It is appended after "id=" and its ampersand stays as
    // it is in the links, whereas an ampersand in a shown text cell is escaped.
    ListRows rows = {{ListCell::text(q("a")), ListCell::text(q("&primarykeyvalue=8"))}};
    // The window pairs name a method for each link kind. allPageNum "0" means no pager.
    ParamPairs params = {{q("moreMethodName"), q("moreQueryHTML")},
                         {q("editMethodName"), q("editQueryHTML")},
                         {q("deleteMethodName"), q("deleteQueryHTML")},
                         {q("allPageNum"), q("0")}};
    const QString cells = q("<td height='100%' rowspan='1' colspan='1'>a</td>\r\n");
    // The method name comes from moreMethodName, and the same id text ends both the value and the
    // ID of the link.
    const QString more =
        q("<a href='javascript:noAction();' value='methodName=moreQueryHTML&id=&primarykeyvalue=8' "
          "id='moreID&primarykeyvalue=8'>报表</a>&nbsp;\r\n");
    const QString edit =
        q("<a href='javascript:noAction();' value='methodName=editQueryHTML&id=&primarykeyvalue=8' "
          "id='editID&primarykeyvalue=8'>修改</a>&nbsp;\r\n");
    // The links stand in the fixed order report, edit, delete, independent of the order of the
    // pairs.
    const QString del =
        q("<a href='javascript:noAction();' "
          "value='methodName=deleteQueryHTML&id=&primarykeyvalue=8' "
          "id='deleteID&primarykeyvalue=8'>删除</a>&nbsp\r\n");

    // No show pairs at all: every link kind is shown.
    EXPECT_EQ(records(htmlListTableByMethod({}, {q("名")}, rows, -1, params)),
              q(rowStart) + cells + q("<td height='100%'>\r\n") + more + edit + del +
                  q("</td>\r\n</tr>\r\n"));
    // "0" hides a kind; any other value shows it.
    params.append({q("showDelete"), q("0")});
    // Pair names are matched ignoring case, so this entry counts as showMore. Its value "no" still
    // shows the link, because only "0" hides one.
    params.append({q("SHOWMORE"), q("no")});
    EXPECT_EQ(records(htmlListTableByMethod({}, {q("名")}, rows, -1, params)),
              q(rowStart) + cells + q("<td height='100%'>\r\n") + more + edit +
                  q("</td>\r\n</tr>\r\n"));
    // Only the first pair of a name counts.
    params.append({q("showMore"), q("0")});
    // SHOWMORE with "no" stands before this pair and wins. If names were matched by exact case,
    // the new "0" would be found instead and the report link would vanish.
    EXPECT_TRUE(records(htmlListTableByMethod({}, {q("名")}, rows, -1, params)).contains(more));

    // All hidden: no "操作" and no action cell.
    const ParamPairs hidden = {{q("showMore"), q("0")}, {q("showEdit"), q("0")},
                               {q("showDelete"), q("0")}};
    // The width 50 is written without a percent sign here, while the builder by action adds one.
    // No allPageNum is given, and a missing page count means no pager.
    EXPECT_EQ(htmlListTableByMethod({}, {q("名")}, rows, 50, hidden),
              q("<table border='1' width='50' borderColorDark='#4694A2'  "
                "borderColorLight='#4694A2' border='1'  cellpadding='0' "
                "style='border-collapse: collapse'>\r\n"
                "<tr>\r\n"
                "</tr>\r\n"
                "<tr>\r\n"
                "<td bgcolor='#F7F7F7'><b>名</B></td>\r\n"
                "</tr>\r\n") +
                  q(rowStart) + cells + q("</tr>\r\n</table>\r\n"));
    // No window pairs at all fails as a look-up in them does.
    EXPECT_THROW(htmlListTableByMethod({}, {q("名")}, rows, -1, ParamPairs{}), platform::AppError);
}

// The builders leave their defaults in the caller's arrays: "1" for empty
// spans, "&nbsp;" (markup) for the empty contents of written records; an
// all-empty record gets its spans only. The same arrays build the same table
// again.
TEST(HtmlListTable, DefaultsGoBackIntoTheCallersArrays) {
    // The first group entry leaves both spans empty and the second only its row span, so the
    // checks below can tell filled defaults from values that were already set.
    GroupHeaders groups = {{q("1"), q("身体"), q(""), q("")}, {q(""), q("操作"), q("2"), q("")}};
    // The first record has a shown empty cell and a dropped one. The second has only empty
    // contents besides its id and is therefore not written, yet its spans are filled.
    ListRows rows = {{cell("", "", "a"), cell("", "", ""), cell("0", "", "x"), cell("", "", "7")},
                     {cell("", "", ""), cell("", "", ""), cell("", "2", ""), cell("", "", "8")}};
    // This result is kept for comparison with a second build from the changed arrays.
    const QString first = htmlListTableByAction(groups, {q("a"), q("b"), q("c")}, rows, q("p"), true, true,
                                                false, -1, 0, 0, 0, 0, {}, {});
    EXPECT_EQ(groups[0].colSpan, "1");
    EXPECT_EQ(groups[0].rowSpan, "1");
    // A span that was set survives; only empty ones are replaced by "1".
    EXPECT_EQ(groups[1].colSpan, "2");
    EXPECT_EQ(groups[1].rowSpan, "1");
    // Expected state of one cell, addressed by record r and column c. The id cells in column 3
    // stay untouched, including their empty spans. The contents of the second record must remain
    // empty: with a stored space entity it would no longer count as all-empty and would appear in
    // the next build.
    struct Want {
        int r, c;
        const char *colSpan, *rowSpan, *content;
    } want[] = {
        {0, 0, "1", "1", "a"}, {0, 1, "1", "1", "&nbsp;"}, {0, 2, "0", "1", "x"}, {0, 3, "", "", "7"},
        {1, 0, "1", "1", ""},  {1, 1, "1", "1", ""},       {1, 2, "1", "2", ""},  {1, 3, "", "", "8"},
    };
    for (const Want& w : want) {
        // Adds the record and column to the failure messages of the three checks below, which
        // would otherwise look alike for all eight cells.
        SCOPED_TRACE(testing::Message() << w.r << "," << w.c);
        const ListCell& got = rows[w.r][w.c];
        EXPECT_EQ(got.colSpan, q(w.colSpan));
        EXPECT_EQ(got.rowSpan, q(w.rowSpan));
        EXPECT_EQ(got.content, q(w.content));
    }
    // The filler is an entity, so the cell must be marked as markup along with it. Otherwise a
    // second build would escape the ampersand and show the entity as typed text.
    EXPECT_TRUE(rows[0][1].isHtml);
    // Reads the spans and fillers left by the first build and must give the identical page, so a
    // caller may reuse its arrays.
    EXPECT_EQ(htmlListTableByAction(groups, {q("a"), q("b"), q("c")}, rows, q("p"), true, true, false, -1, 0, 0,
                                    0, 0, {}, {}),
              first);

    ListRows byMethod = {{cell("", "", ""), cell("", "", "x"), cell("", "", "9")}};
    // The page is not needed here, only its effect on the records. The allPageNum pair is passed
    // because an empty set of window pairs raises an error.
    htmlListTableByMethod({}, {q("a"), q("b")}, byMethod, -1, ParamPairs{{q("allPageNum"), q("0")}});
    EXPECT_EQ(byMethod[0][0].content, "&nbsp;");
    EXPECT_EQ(byMethod[0][1].rowSpan, "1");
}

// The link method names are read for every link, from the window's pairs as
// they are then; the show and page pairs once, at the start.
TEST(HtmlListTable, MethodNamesAreReadForEveryLink) {
    // showEdit starts as "1" so that the later change to "0" would be noticeable if the builder
    // read it again.
    ParamPairs window = {{q("editMethodName"), q("editOld")}, {q("showEdit"), q("1")}};
    ListRows rows = {{cell("", "", "a"), cell("", "", "1")}, {cell("", "", "b"), cell("", "", "2")}};
    // Runs in the yield before the first record, after the start's reads.
    QTimer::singleShot(0, [&] {
        // Replaces the value of the existing pair. Since only the first pair of a name counts,
        // merely appending a new one would leave editOld in force.
        setParam(window, q("editMethodName"), q("editNew"));
        // Comes too late to have an effect: the decision to show edit links was already made at
        // the start.
        setParam(window, q("showEdit"), q("0"));
    });
    // The pairs are passed as a function so that the builder can fetch them anew. The explicit
    // reference return type matters: without it the lambda would return a copy of window instead
    // of window itself.
    const QString html = htmlListTableByMethod({}, {q("名")}, rows, -1,
                                               [&]() -> const ParamPairs& { return window; });
    // One edit link per record proves two things at once: the name was read after the timer ran,
    // and the show pair was not read again. The page is printed on failure.
    EXPECT_EQ(html.count(q("value='methodName=editNew&id=")), 2) << html.toStdString();
    EXPECT_FALSE(html.contains(q("editOld")));
}

TEST(HtmlListTable, MethodPagerFirstAndLastPage) {
    // The numbers arrive as texts. listMethodName supplies the method for the pager links, just as
    // the other method names do for the record links.
    const ParamPairs first = {{q("nowPage"), q("1")},
                              {q("allPageNum"), q("2")},
                              {q("onePageNum"), q("1")},
                              {q("listMethodName"), q("listQueryHTML")}};
    // On page 1 of 2 the next and the last page are both page 2, so two links share a target and
    // differ in their IDs, page2 and lastPage2. These links pass the target as nowPage, not as
    // page.
    EXPECT_EQ(afterTable(htmlListTableByMethod({}, {}, none, -1, first)),
              q("总共2页，当前第1页&nbsp;\r\n"
                "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=2' "
                "id='page2'>下一页</a>|&nbsp\r\n"
                "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=2' "
                "id='lastPage2'>末页</a>|&nbsp\r\n"
                "<br>&nbsp;<font color=red size=2>1</font>"
                "&nbsp;<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=2'  "
                "id='b_page2X'>2</a>\r\n"
                "<br>"));
    // onePageNum is left out this time, and the pager is still complete.
    const ParamPairs last = {{q("nowPage"), q("2")},
                             {q("allPageNum"), q("2")},
                             {q("listMethodName"), q("listQueryHTML")}};
    // Page 2 - 1 = 1 is both the previous and the first page. The first link's ID is plain
    // firstPage, without a number.
    EXPECT_EQ(afterTable(htmlListTableByMethod({}, {}, none, -1, last)),
              q("总共2页，当前第2页&nbsp;\r\n"
                "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=1' "
                "id='firstPage'>首页</a>|&nbsp\r\n"
                "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=1' "
                "id='page1'>上一页</a>|&nbsp\r\n"
                "<br>&nbsp;<a href='javascript:noAction();' value='methodName=listQueryHTML&"
                "nowPage=1'  id='b_page1X'>1</a>\r\n"
                "&nbsp;<font color=red size=2>2</font><br>"));
    // Page count 0 or missing: no pager.
    EXPECT_EQ(afterTable(htmlListTableByMethod({}, {}, none, -1, {{q("nowPage"), q("1")}})),
              QString());
}

// Index access maps 0 to 3 onto column span, row span, content and lock, the same order that
// cell() uses for its initialiser.
TEST(ListCell, FieldsByIndex) {
    ListCell c;
    c[0] = q("2");
    c[1] = q("3");
    c[2] = q("x");
    c[3] = q("-1");
    EXPECT_EQ(c.colSpan, q("2"));
    EXPECT_EQ(c.rowSpan, q("3"));
    EXPECT_EQ(c.content, q("x"));
    EXPECT_EQ(c.lock, q("-1"));
    // Writing the content by index does not mark it as markup, so such a cell is escaped like
    // other text.
    EXPECT_FALSE(c.isHtml);
    try {
        // 4 is the first index past the last member and must raise an error, not reach isHtml or
        // memory beyond the cell.
        c[4] = q("y");
        // Reached only if the access raised nothing; without it the test would pass silently in
        // that case.
        FAIL() << "no error";
    } catch (const platform::AppError& e) {
        // The type of the exception alone is not enough: the number must identify a subscript
        // error, since AppError carries other errors too.
        EXPECT_EQ(e.number(), platform::errSubscript);
    }
}
