// Page head, tail, blocks, escaping and whole pages built from all builders.
#include "common/html.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// Decodes the literals as UTF-8, so this source file has to stay saved in UTF-8 for the Chinese
// text to compare equal.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The head of a page of width 90 on "#ffffff", split around the title.
const char* const head90Start =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "<STYLE type=text/css>body {\r\n"
    "font-size: 11pt;\r\n"
    "font-family: Tahoma,宋体;\r\n"
    "scrollbar-base-color: &HFFC0C0;\r\n"
    "scrollbar-arrow-color: &HFFC0C0;\r\n"
    "background-color: #ffffff;\r\n"
    "}\r\n"
    "table,td {\r\n"
    "    font-size: 11pt;\r\n"
    "    font-family: Tahoma,宋体;\r\n"
    "}\r\n"
    "table.tbody {\r\n"
    "    background-color: #000000;\r\n"
    "    width: 90%;\r\n"
    "    border: 0px;\r\n"
    "}\r\n"
    "td.thead {\r\n"
    "    background-color: #BCFF79;\r\n"
    "    padding: 2px;\r\n"
    "}\r\n"
    "td.middle {\r\n"
    "    background-color: #FFFBEE;\r\n"
    "}\r\n"
    "A {\r\n"
    "    color: #0000FF;\r\n"
    "text-decoration: none;\r\n"
    "}\r\n"
    "A:hover {\r\n"
    "    color: #3F8805;\r\n"
    "    text-decoration: none;\r\n"
    "}\r\n"
    "A.c1 {\r\n"
    "    color: green;\r\n"
    "    text-decoration: none;\r\n"
    "}\r\n"
    "A.c1:hover {\r\n"
    "    color: red;\r\n"
    "    text-decoration: none;\r\n"
    "}\r\n"
    "</STYLE>\r\n"
    "<title>";

// Everything from the end of the title to the end of the shared script. clickAction() folds a
// block by toggling its div, and noAction() is the empty target of the list links, so following
// one does not leave the page. CNumber() drops commas before converting, so "1,200" gives 1200,
// and text that is no number gives 0.
const char* const head90End =
    "</title>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<script language=\"JavaScript\">\r\n"
    "<!-- \r\n"
    "function clickAction(selDiv){\r\n"
    "    sDiv= eval(selDiv);\r\n"
    "    if (sDiv.style.display == \"none\") {\r\n"
    "        sDiv.style.display = \"block\";\r\n"
    "    }else{\r\n"
    "        sDiv.style.display = \"none\";\r\n"
    "    }\r\n"
    "}\r\n"
    "function noAction(){\r\n"
    "}\r\n"
    "\r\n"
    "function resetKJNum(s){ \r\n"
    "    return (''+s).replace(/,/g,''); \r\n"
    "} \r\n"
    "function CNumber(var1){\r\n"
    "var1=resetKJNum(var1);\r\n"
    "if (isNaN(var1)){\r\n"
    "    return 0;\r\n"
    "}else{\r\n"
    "    return Number(var1);\r\n"
    "}\r\n"
    "}\r\n"
    "//-->\r\n"
    "</script>\r\n";

// Scrolls to the element focusObj by adding its own offset to that of its offset parent. Most
// pages here have no such element; the empty catch swallows the error that this raises.
const char* const tail =
    "<script language=javascript>   try{window.scrollTo(0,document.focusObj.offsetTop+"
    "document.focusObj.offsetParent.offsetTop);}catch(e){}</script></body>\r\n"
    "</html>\r\n";

// Puts the title in unescaped, so it serves only for titles without markup characters. The
// escaping of titles has its own test below.
QString head90(const char* title) {
    return q(head90Start) + q(title) + q(head90End);
}

}  // namespace

TEST(HtmlHead, WholeHeadWithWidthColourAndTitle) {
    // Compares the whole string, so line breaks, indentation and the order of the style rules are
    // all part of what is fixed here.
    EXPECT_EQ(htmlHead(q("设置医院名称"), 90, q("#ffffff")), head90("设置医院名称"));

    // Width and colour land in their own lines and nowhere else.
    QString welcome = head90("散居儿童体检");
    // The pattern occurs once in the head, in the body rule, so one line changes and the table
    // colours stay as they were. Should the pattern stop matching after an edit of the expected
    // head, nothing would be replaced and the comparison below would fail.
    welcome.replace(q("background-color: #ffffff;"), q("background-color: #F7F7F7;"));
    EXPECT_EQ(htmlHead(q("散居儿童体检"), 90, q("#F7F7F7")), welcome);
    QString wide = head90("x");
    wide.replace(q("    width: 90%;"), q("    width: 98%;"));
    EXPECT_EQ(htmlHead(q("x"), 98, q("#ffffff")), wide);
}

TEST(HtmlHead, LongerArgumentOrder) {
    // Flags and the second argument change nothing; the header text adds a bar
    // between the body tag and the script.
    EXPECT_EQ(htmlHead(q("儿童列表"), true, QString(), 90, q("#ffffff"), true, true),
              head90("儿童列表"));
    // The second argument is a string here and a bool above, and neither leaves a trace in the
    // page. The null third argument is the header text, and without it there is no bar.
    EXPECT_EQ(htmlHead(q("提示"), QString(), QString(), 90, q("#ffffff"), false, false),
              head90("提示"));

    // The bar is inserted right after the body tag. Its text is escaped, so 当前 <位置> arrives with
    // &lt; and &gt;, and no line break follows the closing table tag, which puts the script tag on
    // the same line.
    QString withBar = head90("t");
    withBar.replace(q("<body>\r\n"),
                    q("<body>\r\n"
                      "<table class='tbody' bgcolor='#ffffff' width='100%' cellspacing='0' "
                      "align='center' cellPadding='0' height='25'>\r\n"
                      "<tr><td class='right' height=''  bgcolor='#ffffff'>当前 &lt;位置&gt;\r\n"
                      "</td></tr>\r\n"
                      "</table>"));
    EXPECT_EQ(htmlHead(q("t"), false, q("当前 <位置>"), 90, q("#ffffff"), false, false), withBar);
}

TEST(HtmlHead, TitleIsShownAsTyped) {
    const QString page = htmlHead(q("O'Neil <b>&"), 90, q("#ffffff"));
    // Looking for the title line is enough, since the rest of the head is compared in full above.
    EXPECT_TRUE(page.contains(q("<title>O&#39;Neil &lt;b&gt;&amp;</title>\r\n")));
}

TEST(HtmlTail, ScrollScriptThenEnd) {
    EXPECT_EQ(htmlTail(), q(tail));
}

TEST(HtmlBlock, BeginAndEnd) {
    // The second argument names the block and appears twice, as the div's id and as the argument
    // of clickAction() in the title row. The script evaluates that name to find the div, so the
    // two must agree or the block can no longer be folded.
    EXPECT_EQ(htmlBlockBegin(q("编辑体检大项名称"), q("updateBigItem")),
              q("<table class='tbody'  width='100%' cellspacing='1' align='center' "
                "cellPadding='0'>\r\n"
                "<tr onClick=\"clickAction(div_updateBigItem); return false;\"><td "
                "class='thead'>编辑体检大项名称</td></tr>\r\n"
                "<tr><td class='middle'>\r\n"
                "<div id='div_updateBigItem' align='center'><br>\r\n"));
    // Closes the div, row and table that the begin call opened. A begin without its end would
    // leave whatever follows inside the block.
    EXPECT_EQ(htmlBlockEnd(), q("<br></div>\r\n</tr>\r\n</table>\r\n"));

    // A title holding a stored name shows it as typed and cannot end the row.
    EXPECT_TRUE(htmlBlockBegin(q("给O'Neil <td>&添加"), q("addSmallItem"))
                    .contains(q("<td class='thead'>给O&#39;Neil &lt;td&gt;&amp;添加</td></tr>")));
}

TEST(HtmlEscape, TextAndQueryAttributes) {
    // The five characters that matter in HTML are replaced, while blanks and Chinese text pass
    // through unchanged.
    EXPECT_EQ(htmlEscape(q("a&b<c>d\"e'f 张喆")), q("a&amp;b&lt;c&gt;d&quot;e&#39;f 张喆"));
    // Text that already looks escaped is escaped again, so a value must go through this function
    // exactly once on its way to the page.
    EXPECT_EQ(htmlEscape(q("&amp;")), q("&amp;amp;"));
    // A null string compares equal to an empty one in Qt, so this asks only for a result without
    // characters.
    EXPECT_EQ(htmlEscape(QString()), QString());

    // Pairs for htmlEscapeQuery(), which leaves an ampersand alone when it plainly starts a
    // parameter, as in &nowPage=2, and escapes it otherwise. A trailing &, a & followed directly
    // by =, and &lt without an equals sign are therefore escaped. &not_x=1 is too, although it has
    // a name and an equals sign: HTML reads &not without a semicolon when an underscore follows,
    // and the browser would turn it into another character.
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Ordinary query strings stay exactly as written.
        {"methodName=listQueryHTML&nowPage=2", "methodName=listQueryHTML&nowPage=2"},
        {"&primarykeyvalue=5", "&primarykeyvalue=5"},
        {"&x=1&pageSearch=2", "&x=1&pageSearch=2"},
        // Anything that could end the attribute or read as a reference does not.
        {"O'Neil", "O&#39;Neil"},
        {"a\"b<c>", "a&quot;b&lt;c&gt;"},
        {"x&amp;y", "x&amp;amp;y"},
        {"x&#39;", "x&amp;#39;"},
        {"a&", "a&amp;"},
        {"&=1", "&amp;=1"},
        {"&not_x=1", "&amp;not_x=1"},
        {"&lt", "&amp;lt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(htmlEscapeQuery(q(c.text)), q(c.expected)) << c.text;
}

// The list page of the big items: a list block with edit and delete links, a
// line of text, the add form in a block, the tail.
TEST(HtmlPage, SettingsListAndAddForm) {
    // The last cell of a row is the record's id and gets no column of its own: there are two cells
    // but one heading. The id goes into the links instead, so "12" becomes id=12 in the value and
    // editID12 as the element id.
    ListRows rows = {
        {ListCell::text(q("身高")), ListCell::text(q("1"))},
        {ListCell::text(q("老师体检：O'Neil <b>&")), ListCell::text(q("12"))},
    };
    QString page = htmlHead(q("所有体检项目大类"), 90, q("#ffffff"));
    page += htmlBlockBegin(q("所有体检项目大类"), q("listHealthBigItem"));
    // The link actions come from the name passed in, with Edit or Delete added: listHealthBigItem
    // gives listHealthBigItemEdit. The empty first argument leaves the bare first row in the
    // table, and with these numbers no pager follows it.
    page += htmlListTableByAction({}, {q("名称")}, rows, q("listHealthBigItem"), false, true, true,
                                  -1, 0, 0, 0, 0, QString(), QString());
    page += htmlBlockEnd();
    // Text between blocks is appended as it stands, without escaping or a surrounding tag, so it
    // must already be valid page content.
    page += q("在使用体检项目之前，你已经仔细看一下帮助中与此相关的内容。");
    page += htmlBlockBegin(q("添加一个新体检大项"), q("addBigItem"));
    // Each field pairs a label with the finished markup of its control. The label HIDDEN is a
    // marker, not text: the form puts out that input without a table row or label cell. The zero
    // size and maximum length of the hidden input come out as 16 and 50, while 16 and 10 for the
    // name are used as given.
    const HtmlFields fields = {
        {q("名称"), htmlInput(q("text"), q("sName"), q("sNameID"), QString(), 16, 10, false, {})},
        {q("使用于"),
         htmlSelect(q("iTeacher"), {{q("0"), q("儿童")}, {q("1"), q("老师")}}, q("0"), {})},
        {q("HIDDEN"),
         htmlInput(q("hidden"), q("action"), q("actionID"), q("addBigItem"), 0, 0, false, {})},
    };
    // 20 is the label column's share in percent, which leaves 80 for the control. The form's name
    // also yields its id addBigItemID and the button addBigItemOK, so renaming the form changes
    // the ids that a click is told apart by.
    page += htmlForm(actionFormDef(q("addBigItem")), fields, 20, 1);
    page += htmlBlockEnd();
    page += htmlTail();

    // Written out literally instead of being built with the helpers, so an error in a builder
    // cannot hide in the expectation. The uneven spacing, the </B> closing a <b> and the form rows
    // without an end tag belong to the output and must not be tidied here alone.
    const QString expected =
        head90("所有体检项目大类") +
        q("<table class='tbody'  width='100%' cellspacing='1' align='center' cellPadding='0'>\r\n"
          "<tr onClick=\"clickAction(div_listHealthBigItem); return false;\"><td "
          "class='thead'>所有体检项目大类</td></tr>\r\n"
          "<tr><td class='middle'>\r\n"
          "<div id='div_listHealthBigItem' align='center'><br>\r\n"
          "<table  width='96%' borderColorDark='#4694A2'  borderColorLight='#4694A2' border='1'  "
          "cellpadding='0' style='border-collapse: collapse'>\r\n"
          "<tr>\r\n"
          "</tr>\r\n"
          "<tr>\r\n"
          "<td bgcolor='#F7F7F7'><b>名称</B></td>\r\n"
          "<td  bgcolor='#F7F7F7'><b>操作</b></td>\r\n"
          "</tr>\r\n"
          "<tr onMouseMove=\"this.style.background='CCFFCC'\" "
          "onMouseOut=\"this.style.background='ffffff'\">\r\n"
          "<td height='100%' rowspan='1' colspan='1'>身高</td>\r\n"
          "<td height='100%'>\r\n"
          "<a href='javascript:noAction();' value='action=listHealthBigItemEdit&id=1' "
          "id='editID1'>修改</a>&nbsp;\r\n"
          "<a href='javascript:noAction();' value='action=listHealthBigItemDelete&id=1' "
          "id='deleteID1'>删除</a>&nbsp\r\n"
          "</td>\r\n"
          "</tr>\r\n"
          "<tr onMouseMove=\"this.style.background='CCFFCC'\" "
          "onMouseOut=\"this.style.background='ffffff'\">\r\n"
          "<td height='100%' rowspan='1' colspan='1'>老师体检：O&#39;Neil &lt;b&gt;&amp;</td>\r\n"
          "<td height='100%'>\r\n"
          "<a href='javascript:noAction();' value='action=listHealthBigItemEdit&id=12' "
          "id='editID12'>修改</a>&nbsp;\r\n"
          "<a href='javascript:noAction();' value='action=listHealthBigItemDelete&id=12' "
          "id='deleteID12'>删除</a>&nbsp\r\n"
          "</td>\r\n"
          "</tr>\r\n"
          "</table>\r\n"
          "<br></div>\r\n"
          "</tr>\r\n"
          "</table>\r\n"
          "在使用体检项目之前，你已经仔细看一下帮助中与此相关的内容。"
          "<table class='tbody'  width='100%' cellspacing='1' align='center' cellPadding='0'>\r\n"
          "<tr onClick=\"clickAction(div_addBigItem); return false;\"><td "
          "class='thead'>添加一个新体检大项</td></tr>\r\n"
          "<tr><td class='middle'>\r\n"
          "<div id='div_addBigItem' align='center'><br>\r\n"
          "<form name=addBigItem id=addBigItemID action=>\r\n"
          "<table width=80%  borderColorDark='#ddeeff'  borderColorLight='#ddeeff' border='1'  "
          "cellpadding='0' style='border-collapse: collapse'>\r\n"
          "<tr>\r\n"
          "<td width='20%' bgcolor='#F7F7F7' align='right'>名称</td>\r\n"
          "<td width='80%' align='left' >&nbsp;&nbsp;<input type=text name=sName ID=sNameID "
          "value='' size=16 maxlength=10 >\r\n"
          "</td>\r\n"
          "<tr>\r\n"
          "<td width='20%' bgcolor='#F7F7F7' align='right'>使用于</td>\r\n"
          "<td width='80%' align='left' >&nbsp;&nbsp;<select  name='iTeacher' >\r\n"
          "<option value='0' selected>儿童</option>\r\n"
          "<option value='1'>老师</option>\r\n"
          "</select>\r\n"
          "</td>\r\n"
          "<input type=hidden name=action ID=actionID value='addBigItem' size=16 maxlength=50 >\r\n"
          "\r\n"
          "<tr>\r\n"
          "<td  bgcolor='#F7F7F7' align='right'>&nbsp;</td>\r\n"
          "<td  align='left' bgcolor='#F7F7F7'>\r\n"
          "&nbsp;&nbsp;<input type='button' value='提交' name='addBigItemOK' ID=addBigItemOKID>\r\n"
          "</td>\r\n"
          "</tr>\r\n"
          "</table>\r\n"
          "</form>\r\n"
          "<br></div>\r\n"
          "</tr>\r\n"
          "</table>\r\n") +
        q(tail);
    EXPECT_EQ(page, expected);
}

// The edit form of a stored name with an apostrophe, angle brackets and an
// ampersand: the value is escaped, the markup around it is not.
TEST(HtmlPage, EditFormOfAStoredName) {
    // The input's value sits in single quotes, so a raw apostrophe would end it after the O and
    // lose the rest of the name.
    const QString name = q("O'Neil <b>&");
    QString page = htmlHead(q("编辑体检大项名称"), 90, q("#ffffff"));
    page += htmlBlockBegin(q("编辑体检大项名称"), q("updateBigItem"));
    // Differs from the add form in three ways: the text field starts with the stored name, the
    // select is given "1" and so marks the second option, and a hidden id says which record is
    // edited. That field's label is in lower case and is treated just like HIDDEN.
    const HtmlFields fields = {
        {q("名称"), htmlInput(q("text"), q("sName"), q("sNameID"), name, 16, 10, false, {})},
        {q("使用于"),
         htmlSelect(q("iTeacher"), {{q("0"), q("儿童")}, {q("1"), q("老师")}}, q("1"), {})},
        {q("hidden"), htmlInput(q("hidden"), q("id"), q("idID"), q("12"), 0, 0, false, {})},
        {q("HIDDEN"),
         htmlInput(q("hidden"), q("action"), q("actionID"), q("updateBigItem"), 0, 0, false, {})},
    };
    page += htmlForm(actionFormDef(q("updateBigItem")), fields, 20, 1);
    page += htmlBlockEnd();
    page += htmlTail();

    // The id input comes before the action input because hidden fields keep their place in the
    // list. Both follow the visible rows here only because they were listed last.
    const QString expected =
        head90("编辑体检大项名称") +
        q("<table class='tbody'  width='100%' cellspacing='1' align='center' cellPadding='0'>\r\n"
          "<tr onClick=\"clickAction(div_updateBigItem); return false;\"><td "
          "class='thead'>编辑体检大项名称</td></tr>\r\n"
          "<tr><td class='middle'>\r\n"
          "<div id='div_updateBigItem' align='center'><br>\r\n"
          "<form name=updateBigItem id=updateBigItemID action=>\r\n"
          "<table width=80%  borderColorDark='#ddeeff'  borderColorLight='#ddeeff' border='1'  "
          "cellpadding='0' style='border-collapse: collapse'>\r\n"
          "<tr>\r\n"
          "<td width='20%' bgcolor='#F7F7F7' align='right'>名称</td>\r\n"
          "<td width='80%' align='left' >&nbsp;&nbsp;<input type=text name=sName ID=sNameID "
          "value='O&#39;Neil &lt;b&gt;&amp;' size=16 maxlength=10 >\r\n"
          "</td>\r\n"
          "<tr>\r\n"
          "<td width='20%' bgcolor='#F7F7F7' align='right'>使用于</td>\r\n"
          "<td width='80%' align='left' >&nbsp;&nbsp;<select  name='iTeacher' >\r\n"
          "<option value='0'>儿童</option>\r\n"
          "<option value='1' selected>老师</option>\r\n"
          "</select>\r\n"
          "</td>\r\n"
          "<input type=hidden name=id ID=idID value='12' size=16 maxlength=50 >\r\n"
          "\r\n"
          "<input type=hidden name=action ID=actionID value='updateBigItem' size=16 "
          "maxlength=50 >\r\n"
          "\r\n"
          "<tr>\r\n"
          "<td  bgcolor='#F7F7F7' align='right'>&nbsp;</td>\r\n"
          "<td  align='left' bgcolor='#F7F7F7'>\r\n"
          "&nbsp;&nbsp;<input type='button' value='提交' name='updateBigItemOK' "
          "ID=updateBigItemOKID>\r\n"
          "</td>\r\n"
          "</tr>\r\n"
          "</table>\r\n"
          "</form>\r\n"
          "<br></div>\r\n"
          "</tr>\r\n"
          "</table>\r\n") +
        q(tail);
    EXPECT_EQ(page, expected);
}

// A list page whose links name methods, on page 2 of 3, as the page engine
// builds it (no tail): ids that are query pieces stay as written.
TEST(HtmlPage, MethodListWithPager) {
    // The table takes its link targets and paging from these pairs. The edit and delete methods
    // are named outright instead of being formed from a list name, nowPage and allPageNum drive
    // the pager, and with showMore at 0 the name moreQueryHTML appears nowhere in the page.
    const ParamPairs params = {
        {q("methodName"), q("listQueryHTML")},    {q("queryName"), q("child")},
        {q("nowPage"), q("2")},                   {q("allPageNum"), q("3")},
        {q("onePageNum"), q("2")},                {q("showMore"), q("0")},
        {q("listMethodName"), q("listQueryHTML")}, {q("moreMethodName"), q("moreQueryHTML")},
        {q("editMethodName"), q("editQueryHTML")}, {q("deleteMethodName"), q("deleteQueryHTML")},
    };
    // The last cell is again the record's key, but as a piece of a query. Placed after "id=" it
    // gives id=&primarykeyvalue=5, with its ampersand left unescaped because a name and an equals
    // sign follow. The empty cell in the second row is shown as &nbsp;.
    ListRows rows = {
        {ListCell::text(q("张三")), ListCell::text(q("男")), ListCell::text(q("&primarykeyvalue=5"))},
        {ListCell::text(q("O'Neil <x>")), ListCell::text(QString()),
         ListCell::text(q("&primarykeyvalue=6"))},
    };
    QString page = htmlHead(q("儿童列表"), false, QString(), 98, q("#ffffff"), false, false);
    page += htmlBlockBegin(q("儿童记录列表"), q("searchQuery"));
    page += htmlListTableByMethod({}, {q("姓名"), q("性别")}, rows, -1, params);
    page += htmlBlockEnd();

    // Only the table width differs from the 90 percent head, so one replacement gives the expected
    // start of the page.
    QString expectedHead = head90("儿童列表");
    expectedHead.replace(q("    width: 90%;"), q("    width: 98%;"));
    // The pager for page 2 of 3 links first to 1, previous to 2 - 1 = 1, next to 2 + 1 = 3 and
    // last to 3. Links with the same target still carry different ids, such as firstPage, page1
    // and b_page1X, so each can be told apart when clicked. In the row of numbers the current page
    // is plain red text without a link.
    const QString expected =
        expectedHead +
        q("<table class='tbody'  width='100%' cellspacing='1' align='center' cellPadding='0'>\r\n"
          "<tr onClick=\"clickAction(div_searchQuery); return false;\"><td "
          "class='thead'>儿童记录列表</td></tr>\r\n"
          "<tr><td class='middle'>\r\n"
          "<div id='div_searchQuery' align='center'><br>\r\n"
          "<table border='1' width='96%'  borderColorDark='#4694A2'  borderColorLight='#4694A2' "
          "border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n"
          "<tr>\r\n"
          "</tr>\r\n"
          "<tr>\r\n"
          "<td bgcolor='#F7F7F7'><b>姓名</B></td>\r\n"
          "<td bgcolor='#F7F7F7'><b>性别</B></td>\r\n"
          "<td  bgcolor='#F7F7F7'><b>操作</b></td>\r\n"
          "</tr>\r\n"
          "<tr onMouseMove=\"this.style.background='CCFFCC'\" "
          "onMouseOut=\"this.style.background='ffffff'\">\r\n"
          "<td height='100%' rowspan='1' colspan='1'>张三</td>\r\n"
          "<td height='100%' rowspan='1' colspan='1'>男</td>\r\n"
          "<td height='100%'>\r\n"
          "<a href='javascript:noAction();' value='methodName=editQueryHTML&id=&primarykeyvalue=5' "
          "id='editID&primarykeyvalue=5'>修改</a>&nbsp;\r\n"
          "<a href='javascript:noAction();' "
          "value='methodName=deleteQueryHTML&id=&primarykeyvalue=5' "
          "id='deleteID&primarykeyvalue=5'>删除</a>&nbsp\r\n"
          "</td>\r\n"
          "</tr>\r\n"
          "<tr onMouseMove=\"this.style.background='CCFFCC'\" "
          "onMouseOut=\"this.style.background='ffffff'\">\r\n"
          "<td height='100%' rowspan='1' colspan='1'>O&#39;Neil &lt;x&gt;</td>\r\n"
          "<td height='100%' rowspan='1' colspan='1'>&nbsp;</td>\r\n"
          "<td height='100%'>\r\n"
          "<a href='javascript:noAction();' value='methodName=editQueryHTML&id=&primarykeyvalue=6' "
          "id='editID&primarykeyvalue=6'>修改</a>&nbsp;\r\n"
          "<a href='javascript:noAction();' "
          "value='methodName=deleteQueryHTML&id=&primarykeyvalue=6' "
          "id='deleteID&primarykeyvalue=6'>删除</a>&nbsp\r\n"
          "</td>\r\n"
          "</tr>\r\n"
          "</table>\r\n"
          "总共3页，当前第2页&nbsp;\r\n"
          "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=1' "
          "id='firstPage'>首页</a>|&nbsp\r\n"
          "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=1' "
          "id='page1'>上一页</a>|&nbsp\r\n"
          "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=3' "
          "id='page3'>下一页</a>|&nbsp\r\n"
          "|<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=3' "
          "id='lastPage3'>末页</a>|&nbsp\r\n"
          "<br>&nbsp;<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=1'  "
          "id='b_page1X'>1</a>\r\n"
          "&nbsp;<font color=red size=2>2</font>"
          "&nbsp;<a href='javascript:noAction();' value='methodName=listQueryHTML&nowPage=3'  "
          "id='b_page3X'>3</a>\r\n"
          "<br><br></div>\r\n"
          "</tr>\r\n"
          "</table>\r\n");
    EXPECT_EQ(page, expected);
}

// The detail page: a frame of the caller's, the info table in two columns
// (no "cols" key: layout 0), the tail.
TEST(HtmlPage, DetailPageWithInfoTable) {
    // Five fields, of which three are shown. Those labelled hidden or HIDDEN are dropped together
    // with their values, so the 7 appears nowhere, and they take no place in the two-column
    // layout: 性别 still lands beside 姓名.
    const HtmlFields fields = {
        {q("姓名"), q("O'Neil <b>&")},
        {q("hidden"), q("7")},
        {q("性别"), q("男")},
        {q("住址"), q("沐城")},
        {q("HIDDEN"), QString()},
    };
    QString page = htmlHead(q("儿童详细信息"), false, QString(), 100, q("#ffffff"), false, false);
    // 35 is the label share in percent for the whole row. Two label and value pairs share a row,
    // so a label gets 35 / 2 = 17.5 and a value (100 - 35) / 2 = 32.5.
    page += htmlInfoTable(fields, 35, 0);
    page += htmlTail();

    QString expectedHead = head90("儿童详细信息");
    expectedHead.replace(q("    width: 90%;"), q("    width: 100%;"));
    // With three visible fields the last one stands alone in the second row. No filler cells are
    // added and that row has no end tag, so the table closes straight after the cell.
    const QString expected =
        expectedHead +
        q("\r\n"
          "<table  width=98% borderColorDark='#ddeeff'  borderColorLight='#ddeeff' border='1'  "
          "cellpadding='0' style='border-collapse: collapse'>\r\n"
          "<tr>\r\n"
          "<td width='17.5%' align='right'  bgcolor='#F7F7F7'>姓名</td>\r\n"
          "<td width='32.5%' align='left' >&nbsp;&nbsp;O&#39;Neil &lt;b&gt;&amp;</td>\r\n"
          "<td width='17.5%' align='right'  bgcolor='#F7F7F7'>性别</td>\r\n"
          "<td width='32.5%' align='left' >&nbsp;&nbsp;男</td>\r\n"
          "</tr>\r\n"
          "<tr>\r\n"
          "<td width='17.5%' align='right'  bgcolor='#F7F7F7'>住址</td>\r\n"
          "<td width='32.5%' align='left' >&nbsp;&nbsp;沐城</td>\r\n"
          "</table>\r\n") +
        q(tail);
    EXPECT_EQ(page, expected);
}
