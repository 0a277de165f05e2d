/*
 * Compares the output of the HTML builders with golden texts, mostly character for character, so
 * that blanks, attribute order and line ends count too. An expected page head is put together from
 * headStart, styleSheet, the title with the body tag, and pageScript; the other builders return
 * fragments of a page. Page margins come from the shared state(), which the fixture resets around
 * each test, while the other inputs are arguments. Input values, option captions and margins must
 * come out escaped, whereas the markup of form fields goes in as it stands.
 */
#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"

#include <gtest/gtest.h>

using namespace nutrition;

namespace {

// The golden texts below are written with LF; every line of a page ends with
// CR LF.
QString crlf(const char* text) { return QString::fromUtf8(text).replace("\n", "\r\n"); }

// Fits only calls with the VML and script-file switches off; with them on, the html tag and the
// lines before the style sheet change.
const char* const headStart = R"(<html>
<head>
<meta http-equiv="Content-Type"content="text/html; charset=gb2312">
)";

// Contains the width 90 and the colour #ffffff that PlainHead and HeadWithMargins pass to
// htmlHead; a call with other values needs another text.
const char* const styleSheet = R"(<STYLE type=text/css>body {
font-size: 11pt;
scrollbar-base-color: &HFFC0C0;
scrollbar-arrow-color: &HFFC0C0;
background-color: #ffffff
}
table,td {
    font-size: 11pt;
}
table.tbody {
    background-color: #000000;
    width: 90%;
    border: 0px;
}
td.thead {
    background-color: #BCFF79;
    padding: 2px;
}
td.middle {
    background-color: #FFFBEE;
}
A {
    color: #0000FF;
text-decoration: none;
}
A:hover {
    color: #3F8805;
    text-decoration: none;
}
A.c1 {
    color: green;
    text-decoration: none;
}
A.c1:hover {
    color: red;
    text-decoration: none;
}
</STYLE>
)";

// Some lines end in a blank before the line break, as the one with resetKJNum does, and the exact
// comparison needs them. clickAction is what the block titles from htmlBlockBegin call to show or
// hide their div.
const char* const pageScript = "<script language=\"JavaScript\">\n"
                               "<!-- \n"
                               "function clickAction(selDiv){\n"
                               "    sDiv= eval(selDiv);\n"
                               "    if (sDiv.style.display == \"none\") {\n"
                               "        sDiv.style.display = \"block\";\n"
                               "    }else{\n"
                               "        sDiv.style.display = \"none\";\n"
                               "    }\n"
                               "}\n"
                               "function noAction(){\n"
                               "}\n"
                               "\n"
                               "function resetKJNum(s){ \n"
                               "    return (''+s).replace(/,/g,''); \n"
                               "} \n"
                               "function CNumber(var1){\n"
                               "var1=resetKJNum(var1);\n"
                               "if (isNaN(var1)){\n"
                               "    return 0;\n"
                               "}else{\n"
                               "    return Number(var1);\n"
                               "}\n"
                               "}\n"
                               "//-->\n"
                               "</script>\n";

class Builders : public ::testing::Test {
protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }
};

// The body tag keeps a blank before its closing bracket even without margins, and the script
// follows it, inside the body.
TEST_F(Builders, PlainHead) {
    EXPECT_EQ(htmlHead("0岁进餐标准", "", 90, "#ffffff", false, false, false),
              crlf(headStart) + crlf(styleSheet) + crlf("<title>0岁进餐标准</title>\n</head>\n<body >\n") +
                  crlf(pageScript));
}

TEST_F(Builders, HeadWithMargins) {
    auto& st = state();
    st.leftPad = "30";
    st.rightPad = "30";
    st.topPad = "30";
    EXPECT_EQ(htmlHead("儿童膳食指导", "", 90, "#ffffff", false, false, true),
              crlf(headStart) + crlf(styleSheet) +
                  crlf("<title>儿童膳食指导</title>\n</head>\n"
                       "<body  topmargin='30px' leftmargin='30px' rightmargin='30px'>\n") +
                  crlf(pageScript));
    // Top first, then left, then right; an empty setting leaves the number empty.
    st.leftPad = "12";
    st.rightPad = "";
    st.topPad = "7";
    // Three different values reveal swapped margins, which three times 30 cannot.
    EXPECT_TRUE(htmlHead("t", "", 90, "#ffffff", false, false, true)
                    .contains("<body  topmargin='7px' leftmargin='12px' rightmargin='px'>\r\n"));
}

// The header argument goes into a table of its own between the body tag and the page script. The
// VML switch adds a namespace to the html tag and a style rule in front of the head.
TEST_F(Builders, HeadWithHeaderScriptFileAndVml) {
    const QString h = htmlHead("标题", "<b>头</b>", 75, "#eeeeee", true, true, false);
    const QString expectedStart =
        crlf("<html  xmlns:v='urn:schemas-microsoft-com:vml'>\n<STYLE>\nv\\:* { Behavior: url(#default#VML) }\n"
             "</STYLE>\n<head>\n<meta http-equiv=\"Content-Type\"content=\"text/html; charset=gb2312\">\n"
             "<SCRIPT language=JavaScript src='dyn-table.js'></SCRIPT>\n<STYLE type=text/css>body {\n");
    // The expected start stops at the first style rule, so colour and width are checked apart:
    // #eeeeee lands in the body rule and 75 in the table width.
    EXPECT_TRUE(h.startsWith(expectedStart));
    EXPECT_TRUE(h.contains("background-color: #eeeeee\r\n}\r\n"));
    EXPECT_TRUE(h.contains("    width: 75%;\r\n"));
    // The page colour goes only into the body rule.
    EXPECT_EQ(h.count("#eeeeee"), 1);
    EXPECT_TRUE(h.contains(crlf("<title>标题</title>\n</head>\n<body >\n"
                                "<table class='tbody' bgcolor='#ffffff' width='100%' cellspacing='0' align='center' "
                                "cellPadding='0' height='25'>\n"
                                "<tr><td class='right' height=''  bgcolor='#ffffff'><b>头</b>\n"
                                "</td></tr>\n"
                                "</table><script language=\"JavaScript\">\n")));
}

// Margins sit between single quotes in the body tag; an unescaped quote in topPad would end the
// attribute and turn the rest into an onload handler.
TEST_F(Builders, AQuoteInAMarginCannotBreakTheBodyTag) {
    state().topPad = "30' onload='alert(1)";
    state().leftPad = "<b>";
    state().rightPad = "\"";
    const QString h = htmlHead("t", "", 90, "#ffffff", false, false, true);
    EXPECT_TRUE(h.contains("<body  topmargin='30&#39; onload=&#39;alert(1)px' leftmargin='&lt;b&gt;px' "
                           "rightmargin='&quot;px'>"))
        << h.toStdString();
}

TEST_F(Builders, TailAndBlock) {
    EXPECT_EQ(htmlTail(), "</body>\r\n</html>\r\n");
    // One key gives three names: updateAge0 becomes div_name_updateAge0, div_titleID_updateAge0
    // and div_updateAge0. The last is the div that a click toggles, so the id and the clickAction
    // argument must agree.
    EXPECT_EQ(htmlBlockBegin("0岁进餐标准", "updateAge0", true),
              crlf("<table border='1' width='100%' cellspacing='0' cellpadding='0' style='border-collapse: collapse' "
                   "bordercolorlight='#000000'>\n"
                   "<tr><td><div name='div_name_updateAge0' id='div_titleID_updateAge0' "
                   "onClick='clickAction(div_updateAge0); return false;' style='background:#C6CEFC'> <b>0岁进餐标准</b>"
                   "</div> <div id='div_updateAge0' style='background:#ffffff' align='center'><br>"));
    EXPECT_FALSE(htmlBlockBegin("t", "x", false).endsWith("<br>"));
    EXPECT_EQ(htmlBlockEnd(false), "</div>\r\n</tr>\r\n</table>\r\n");
    EXPECT_EQ(htmlBlockEnd(true), "</div>\r\n</tr>\r\n</table>\r\n<br>");
}

// The label width 30 is shared by the two labels of a row: 30 / 2 = 15, and each field gets 50 -
// 15 = 35, so 15 + 35 + 15 + 35 fills 100. The row breaks after the second field, and the entry
// named hidden gets no cells.
TEST_F(Builders, FormWithThreeFieldsAndAHiddenOne) {
    // Not const, as htmlForm writes default captions back into the list.
    QStringList def = actionFormDef("addFood");
    const FormFields fields{{"名称", "<input name=a>"},
                            {"简拼", "<input name=b>"},
                            {"类别", "<select name=c></select>"},
                            {"hidden", "<input type=hidden name=action value='addFood'>"}};
    EXPECT_EQ(htmlForm(def, fields, 30, 95, "", 0),
              crlf("<form name=addFood id=addFoodID action=>\n"
                   "<table border='1' width='95%' bgcolor='#FFFFFF' cellspacing='0' bordercolor='#EFEFEF'>\n"
                   "<tr>\n"
                   "<td width='15%' bgcolor='#F7F7F7' align='right'>名称</td>\n"
                   "<td width='35%' align='left'>&nbsp;&nbsp;<input name=a></td>\n"
                   "<td width='15%' bgcolor='#F7F7F7' align='right'>简拼</td>\n"
                   "<td width='35%' align='left'>&nbsp;&nbsp;<input name=b></td>\n"
                   "</tr><tr>\n"
                   "<td width='15%' bgcolor='#F7F7F7' align='right'>类别</td>\n"
                   "<td width='35%' align='left'>&nbsp;&nbsp;<select name=c></select></td>\n"
                   "<input type=hidden name=action value='addFood'>\n"
                   "<tr>\n"
                   "<td  colspan='4' align='center'>\n"
                   "<input type='button' value='提交' name='addFoodOK' ID=addFoodOKID>\n"
                   "</td>\n"
                   "</tr>\n"
                   "</table>\n"
                   "</form>\n"));
    // The default caption is written back; the hidden reset keeps its empty one.
    EXPECT_EQ(def[9], "提交");
    EXPECT_EQ(def[10], "");
}

TEST_F(Builders, FormOneFieldPerRowWithResetAndExtraMarkup) {
    // Index 3 is "0" and index 4 is "1", which gives a reset button and no submit button. Indexes
    // 6 and 8 hold the name and id of the reset button, 9 and 10 the two captions.
    QStringList def{"f", "fID", "", "0", "1", "fOK", "fReset", "fOKID", "fResetID", "", ""};
    const QString h = htmlForm(def, {{"甲", "x"}, {"乙", "y"}}, 25, 80, "<p>附</p>", 1);
    EXPECT_EQ(h, crlf("<form name=f id=fID action=>\n"
                      "<table border='1' width='80%' bgcolor='#FFFFFF' cellspacing='0' bordercolor='#EFEFEF'>\n"
                      "<tr>\n"
                      "<td width='12.5%' bgcolor='#F7F7F7' align='right'>甲</td>\n"
                      "<td width='37.5%' align='left'>&nbsp;&nbsp;x</td>\n"
                      "</tr><tr>\n"
                      "<td width='12.5%' bgcolor='#F7F7F7' align='right'>乙</td>\n"
                      "<td width='37.5%' align='left'>&nbsp;&nbsp;y</td>\n"
                      "</tr><tr>\n"
                      "<td  colspan='4' align='center'>\n"
                      "&nbsp;<input type='reset' value='取消' name='fReset' id='fResetID' "
                      "onclick='javascript:window.history.go(-1)'>\n"
                      "</td>\n"
                      "</tr>\n"
                      "</table>\n"
                      "<p>附</p></form>\n"));
    // Only the button that is shown gets its default caption.
    EXPECT_EQ(def[9], "");
    EXPECT_EQ(def[10], "取消");
}

TEST_F(Builders, InputAndTextarea) {
    // The empty optional arguments still leave their separating blanks, hence the three before the
    // closing bracket.
    EXPECT_EQ(htmlInput("hidden", "action", "actionID", "updateAge0", 16, 50, 0, "", "", ""),
              "<input type=hidden name=action ID=actionID value='updateAge0' size=16 maxlength=50   >");
    // The calendar argument 1 adds the click handler, which reaches its target field as
    // document.form1.d.
    EXPECT_EQ(htmlInput("text", "d", "dID", "2024-03-10", 0, 0, 1, "form1.d", "readonly", "class=x"),
              "<input type=text name=d ID=dID value='2024-03-10' size=0 maxlength=0 readonly "
              "style='background-color: #C0C0C0' onclick='Initial(document.form1.d);ShowCalendar(\"visible\");' "
              "class=x>");
    EXPECT_EQ(htmlInput("text", "n", "nID", "a'b", 10, 20, 0, "", "", ""),
              "<input type=text name=n ID=nID value='a&#39;b' size=10 maxlength=20   >");
    // Without the escaping, the closing tag inside the text would end the field early. The CR LF
    // in the text stays as it is.
    EXPECT_EQ(htmlTextarea({"age0JC", "age0JCID", "1-2月：\r\n    早晨</textarea>", "20", "100"}),
              "<textarea name=age0JC ID=age0JCID rows=20 cols=100>1-2月：\r\n    早晨&lt;/textarea&gt;</textarea>");
}

// Marking does not stop at the first match: Ab selects both ab and AB.
TEST_F(Builders, SelectMarksEveryOptionEqualIgnoringCase) {
    const SelectOptions options{{"101", "谷类"}, {"ab", "甲"}, {"AB", "乙"}, {"x'y", "<丙>"}};
    EXPECT_EQ(htmlSelect("iFoodClass", options, "Ab", "", "", ""),
              crlf("<select  name='iFoodClass' >\n"
                   "<option value='101'>谷类</option>\n"
                   "<option value='ab' selected>甲</option>\n"
                   "<option value='AB' selected>乙</option>\n"
                   "<option value='x&#39;y'>&lt;丙&gt;</option>\n"
                   "</select>"));
    EXPECT_FALSE(htmlSelect("s", options, "none", "", "", "").contains("selected"));
    // Naming two form fields adds the onchange call that passes both to changeitem. With no
    // options the list still opens and closes, with a line break between.
    EXPECT_EQ(htmlSelect("s", {}, "", "form1.a", "form1.b", "id=sID"),
              crlf("<select  name='s' onchange=\"javascript:changeitem(document.form1.a,document.form1.b);\"  "
                   "id=sID>\n</select>"));
}

}  // namespace
