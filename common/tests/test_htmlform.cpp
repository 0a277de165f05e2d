// Forms, info tables and single controls.
#include "common/html.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// Turns a literal into a QString by reading its bytes as UTF-8, so the Chinese captions in the
// inputs and in the expected pages go through the same decoding. An empty literal gives an empty
// string, which Qt compares as equal to a null QString().
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Start tag expected when a form has one field per row (layout 1). The pages are compared
// character for character, so the doubled spaces between attributes and the closing CR LF belong
// to the expected text.
const char* const formTable80 =
    "<table width=80%  borderColorDark='#ddeeff'  borderColorLight='#ddeeff' border='1'  "
    "cellpadding='0' style='border-collapse: collapse'>\r\n";
// Start tag for two fields per row; only the width differs, 98% in place of 80%.
const char* const formTable98 =
    "<table width=98%  borderColorDark='#ddeeff'  borderColorLight='#ddeeff' border='1'  "
    "cellpadding='0' style='border-collapse: collapse'>\r\n";

}  // namespace

// Fixes the whole text of an input tag for both argument orders. A size or maximum length of 0
// stands for the defaults 16 and 50, while other numbers are written as given, so 8 and 4 give
// size=8 maxlength=4.
TEST(HtmlInput, EveryKind) {
    // got is filled while the array is being initialised, so the builder calls have finished
    // before the first comparison. expected stays a narrow UTF-8 literal until q() decodes it in
    // the loop.
    struct Case {
        QString got;
        const char* expected;
    };
    // The blank before the closing bracket stays when there are no extra attributes and separates
    // them when there are some. The type is written as passed, so HIDDEN keeps its capitals, and a
    // null value gives empty quotes. An ampersand is escaped even where it already begins an
    // entity, so a stored text that looks like markup is shown exactly as it was stored.
    const Case cases[] = {
        {htmlInput(q("text"), q("sName"), q("sNameID"), q("张三"), 0, 0, false, {}),
         "<input type=text name=sName ID=sNameID value='张三' size=16 maxlength=50 >\r\n"},
        {htmlInput(q("text"), q("sDanWei"), q("sDanWeiID"), q("cm"), 8, 4, false, {}),
         "<input type=text name=sDanWei ID=sDanWeiID value='cm' size=8 maxlength=4 >\r\n"},
        {htmlInput(q("text"), q("dBirthday"), q("dBirthdayID"), q("2005-03-04"), 0, 0, true, {}),
         "<input type=text name=dBirthday ID=dBirthdayID value='2005-03-04' size=16 maxlength=50 "
         "readonly  style='background-color: #C0C0C0' >\r\n"},
        {htmlInput(q("text"), q("iOrder"), q("iOrderID"), q("3"), 0, 0, false,
                   q("onChange=\"check(this)\"")),
         "<input type=text name=iOrder ID=iOrderID value='3' size=16 maxlength=50 "
         "onChange=\"check(this)\">\r\n"},
        {htmlInput(q("hidden"), q("action"), q("actionID"), q("updateBigItem"), 0, 0, false, {}),
         "<input type=hidden name=action ID=actionID value='updateBigItem' size=16 maxlength=50 "
         ">\r\n"},
        {htmlInput(q("HIDDEN"), q("id"), q("idID"), QString(), 0, 0, false, {}),
         "<input type=HIDDEN name=id ID=idID value='' size=16 maxlength=50 >\r\n"},
        // The longer argument order: the calendar click comes before the extra
        // attributes, after the read-only attributes.
        {htmlInput(q("text"), q("dCheck"), q("dCheckID"), QString(), 10, 10, true, q("add.dCheck"),
                   true, q("class=x")),
         "<input type=text name=dCheck ID=dCheckID value='' size=10 maxlength=10 readonly  "
         "style='background-color: #C0C0C0' onclick='Initial(document.add.dCheck);"
         "ShowCalendar(\"visible\");' class=x>\r\n"},
        {htmlInput(q("text"), q("a"), q("aID"), q("v"), 0, 0, false, QString(), false, QString()),
         "<input type=text name=a ID=aID value='v' size=16 maxlength=50 >\r\n"},
        // Data in the value is escaped for the single-quoted attribute.
        {htmlInput(q("text"), q("sName"), q("sNameID"), q("O'Neil <b>&amp;\""), 0, 0, false, {}),
         "<input type=text name=sName ID=sNameID value='O&#39;Neil &lt;b&gt;&amp;amp;&quot;' "
         "size=16 maxlength=50 >\r\n"},
    };
    // EXPECT_EQ does not stop at a mismatch, so one run reports each kind of input that differs.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, q(c.expected));
}

// Rows and columns of 0 stand for 6 and 50. The text follows the opening tag directly and the
// closing tag follows the text, because a blank added between them would become part of the edited
// value.
TEST(HtmlTextarea, DefaultsAndEscapedText) {
    EXPECT_EQ(htmlTextarea(q("sInfo"), q("sInfoID"), q("多喝水"), 0, 0),
              q("<textarea name=sInfo ID=sInfoID rows=6 cols=50>多喝水</textarea>\r\n"));
    // Non-zero rows and columns are used as given. A null text leaves the element empty but still
    // closed, since a textarea needs its end tag.
    EXPECT_EQ(htmlTextarea(q("TJReportInfo"), q("TJReportInfoID"), QString(), 3, 80),
              q("<textarea name=TJReportInfo ID=TJReportInfoID rows=3 cols=80></textarea>\r\n"));
    // A stored text cannot end the textarea early.
    EXPECT_EQ(htmlTextarea(q("s"), q("sID"), q("a</textarea><b>&'"), 0, 0),
              q("<textarea name=s ID=sID rows=6 cols=50>a&lt;/textarea&gt;&lt;b&gt;&amp;&#39;"
                "</textarea>\r\n"));
}

TEST(HtmlSelect, PreselectIgnoringCaseAndEscaping) {
    // Each option is a pair, the value first and the visible text second. The first two values
    // differ only in case, which lets one selected text, Abc, match both while being identical to
    // neither.
    const HtmlOptions options = {{q("abc"), q("甲")}, {q("ABC"), q("乙")}, {q("x"), q("丙")}};
    // Every option equal to the selected value ignoring case is marked.
    EXPECT_EQ(htmlSelect(q("sKind"), options, q("Abc"), {}),
              q("<select  name='sKind' >\r\n"
                "<option value='abc' selected>甲</option>\r\n"
                "<option value='ABC' selected>乙</option>\r\n"
                "<option value='x'>丙</option>\r\n"
                "</select>\r\n"));
    // No option matches: none is marked.
    EXPECT_EQ(htmlSelect(q("sKind"), options, q("y"), q("onChange=\"go()\"")),
              q("<select  name='sKind' onChange=\"go()\">\r\n"
                "<option value='abc'>甲</option>\r\n"
                "<option value='ABC'>乙</option>\r\n"
                "<option value='x'>丙</option>\r\n"
                "</select>\r\n"));
    // An empty option list is no error: the select is written and closed with nothing in it.
    EXPECT_EQ(htmlSelect(q("e"), {}, QString(), {}), q("<select  name='e' >\r\n</select>\r\n"));

    // Values and texts from the database are escaped; the comparison is made
    // on the stored value.
    EXPECT_EQ(htmlSelect(q("sSchool"), {{q("O'Neil&<1>"), q("O'Neil & <1>")}}, q("o'neil&<1>"), {}),
              q("<select  name='sSchool' >\r\n"
                "<option value='O&#39;Neil&amp;&lt;1&gt;' selected>O&#39;Neil &amp; &lt;1&gt;"
                "</option>\r\n"
                "</select>\r\n"));

    // The longer argument order with a change source.
    EXPECT_EQ(htmlSelect(q("iBig"), {{q("1"), q("一")}}, q("1"), q("add.iBig"), q("add.iSmall"),
                         q("id=z")),
              q("<select  name='iBig' onchange=\"javascript:changeitem(document.add.iBig,"
                "document.add.iSmall);\"  id=z>\r\n"
                "<option value='1' selected>一</option>\r\n"
                "</select>\r\n"));
    // An empty source, the fourth argument, switches the change handler off even though a target
    // is given, so the longer order then yields the same text as the shorter one. In the block
    // above, source add.iBig and target add.iSmall become the two arguments of changeitem, both
    // with "document." put in front.
    EXPECT_EQ(htmlSelect(q("iBig"), {{q("1"), q("一")}}, q("2"), QString(), q("ignored"), QString()),
              htmlSelect(q("iBig"), {{q("1"), q("一")}}, q("2"), QString()));
}

// Fields come out in array order. A caption equal to "hidden", ignoring case, means that the
// content is written on its own with no row or label; the other fields start a new row with a
// label cell and a content cell.
TEST(HtmlForm, OneFieldPerRowWithHiddenFieldsAndCaptions) {
    // The second text of a field is finished markup that htmlForm writes unchanged, so whoever
    // builds it must already have escaped the data inside it.
    const HtmlFields fields = {
        {q("hidden"), q("<input type=hidden name=id ID=idID value='3'>")},
        {q("名称"), q("<input type=text name=sName>")},
        {q("单位"), q("<input type=text name=sDanWei> <a href='javascript:noAction();'>选</a>")},
        {q("Hidden"), q("<input type=hidden name=action ID=actionID value='addSmallItem'>")},
    };
    // Hidden inputs keep their place in the order: one stands between the table start and the
    // first row, the other just before the button row. With one field per row the field rows get
    // no closing tag; only the button row is closed.
    const QString expected = q("<form name=addSmallItem id=addSmallItemID action=>\r\n") +
                             q(formTable80) +
                             q("<input type=hidden name=id ID=idID value='3'>\r\n"
                               "<tr>\r\n"
                               "<td width='20%' bgcolor='#F7F7F7' align='right'>名称</td>\r\n"
                               "<td width='80%' align='left' >&nbsp;&nbsp;<input type=text "
                               "name=sName></td>\r\n"
                               "<tr>\r\n"
                               "<td width='20%' bgcolor='#F7F7F7' align='right'>单位</td>\r\n"
                               "<td width='80%' align='left' >&nbsp;&nbsp;<input type=text "
                               "name=sDanWei> <a href='javascript:noAction();'>选</a></td>\r\n"
                               "<input type=hidden name=action ID=actionID "
                               "value='addSmallItem'>\r\n"
                               "<tr>\r\n"
                               "<td  bgcolor='#F7F7F7' align='right'>&nbsp;</td>\r\n"
                               "<td  align='left' bgcolor='#F7F7F7'>\r\n"
                               "&nbsp;&nbsp;<input type='button' value='下一步' "
                               "name='addSmallItemOK' ID=addSmallItemOKID>\r\n"
                               "</td>\r\n"
                               "</tr>\r\n"
                               "</table>\r\n"
                               "</form>\r\n");
    // Label width 20 leaves 100 - 20 = 80 for the content cell, and the final 1 is the layout.
    // actionFormDef derives the names from the action: addSmallItem gives the form ID
    // addSmallItemID, the button name addSmallItemOK and the button ID addSmallItemOKID, with no
    // reset button.
    EXPECT_EQ(htmlForm(actionFormDef(q("addSmallItem"), q("下一步")), fields, 20, 1), expected);

    // An empty caption writes "提交"; one grade editor gives a label width of 1.
    const QString one = htmlForm(actionFormDef(q("addSmallGrade")), {{q("等级"), q("x")}}, 1, 1);
    // A partial check is enough here, because the full comparison above already fixes the frame
    // around these cells.
    EXPECT_TRUE(one.contains(q("<td width='1%' bgcolor='#F7F7F7' align='right'>等级</td>\r\n"
                               "<td width='99%' align='left' >&nbsp;&nbsp;x</td>\r\n")));
    EXPECT_TRUE(one.contains(
        q("<input type='button' value='提交' name='addSmallGradeOK' ID=addSmallGradeOKID>")));
}

TEST(HtmlForm, TwoFieldsPerRow) {
    // Three visible fields and a hidden one: the second row holds one pair and
    // is not closed before the four-cell button row.
    const HtmlFields fields = {
        {q("姓名"), q("A")},
        {q("性别"), q("B")},
        {q("生日"), q("C")},
        {q("HIDDEN"), q("<input type=hidden name=x>")},
    };
    // Both widths are halved for two pairs: 35 / 2 = 17.5 and (100 - 35) / 2 = 32.5, so a full row
    // adds up to 100. The fraction must be kept, as whole-number division would write 17 and 32.
    // The button row needs four cells to match the two pairs, and its button sits in the second.
    const QString expected = q("<form name=add id=addId action=>\r\n") + q(formTable98) +
                             q("<tr>\r\n"
                               "<td width='17.5%' bgcolor='#F7F7F7' align='right'>姓名</td>\r\n"
                               "<td width='32.5%' align='left' >&nbsp;&nbsp;A</td>\r\n"
                               "<td width='17.5%' bgcolor='#F7F7F7' align='right'>性别</td>\r\n"
                               "<td width='32.5%' align='left' >&nbsp;&nbsp;B</td>\r\n"
                               "</tr>\r\n"
                               "<tr>\r\n"
                               "<td width='17.5%' bgcolor='#F7F7F7' align='right'>生日</td>\r\n"
                               "<td width='32.5%' align='left' >&nbsp;&nbsp;C</td>\r\n"
                               "<input type=hidden name=x>\r\n"
                               "<tr>\r\n"
                               "<td  bgcolor='#F7F7F7' align='right'>&nbsp;</td>\r\n"
                               "<td  align='left' bgcolor='#F7F7F7'>\r\n"
                               "</td><td  align='left' bgcolor='#F7F7F7'>\r\n"
                               "&nbsp;&nbsp;<input type='button' value='提交' name='addOK' "
                               "ID=addOKID>\r\n"
                               "</td><td  align='left' bgcolor='#F7F7F7'>\r\n"
                               "</td>\r\n"
                               "</tr>\r\n"
                               "</table>\r\n"
                               "</form>\r\n");
    // The eleven texts of the longer form, as the page engine fills them.
    const HtmlFormDef def = HtmlFormDef::fromArray({q("add"), q("addId"), QString(), q("1"), q("0"),
                                                    q("addOK"), QString(), q("addOKID"), QString(),
                                                    QString(), QString()});
    // In this six-argument order the fourth argument is the width and the last is the layout, but
    // in the four-argument order the fourth is the layout. A call changed from one order to the
    // other has to move that number.
    EXPECT_EQ(htmlForm(def, fields, 35, 0, QString(), 2), expected);
    // Any layout other than 1 is two fields a row; the width in the longer
    // order has no effect.
    EXPECT_EQ(htmlForm(def, fields, 35, 77, QString(), 0), expected);

    // Label width 20 gives 10 and 40.
    const QString twenty = htmlForm(def, {{q("a"), q("b")}}, 20, 2);
    // Halving 20 and 80 gives whole numbers, which are written without a decimal part: 10%, not
    // 10.0%.
    EXPECT_TRUE(twenty.contains(q("<td width='10%' bgcolor='#F7F7F7' align='right'>a</td>\r\n"
                                  "<td width='40%' align='left' >&nbsp;&nbsp;b</td>\r\n")));
}

TEST(HtmlForm, ResetButtonExtraRowAndHiddenSubmit) {
    // The nine texts are form name, ID and action, the switches for submit and reset, the two
    // button names, then the two button IDs. Texts left off the end count as empty, so both
    // captions fall back to their defaults.
    HtmlFormDef def = HtmlFormDef::fromArray({q("f"), q("fID"), q("go.htm"), q("1"), q("1"),
                                              q("fOK"), q("fCancel"), q("fOKID"), q("fCancelID")});
    // With no fields the button row is the first row of the table. The extra row comes after it,
    // spans both columns and is written as markup, so its text must be escaped by the caller.
    EXPECT_EQ(htmlForm(def, {}, 20, 0, q("<b>注</b>"), 1),
              q("<form name=f id=fID action=go.htm>\r\n") + q(formTable80) +
                  q("<tr>\r\n"
                    "<td  bgcolor='#F7F7F7' align='right'>&nbsp;</td>\r\n"
                    "<td  align='left' bgcolor='#F7F7F7'>\r\n"
                    "&nbsp;&nbsp;<input type='button' value='提交' name='fOK' ID=fOKID>\r\n"
                    "&nbsp;<input type='reset' value='取消' name='fCancel' id='fCancelID' "
                    "onclick='javascript:window.history.go(-1)'>\r\n"
                    "</td>\r\n"
                    "</tr>\r\n"
                    "<tr><td colspan=2><b>注</b></td></tr>\r\n"
                    "</table>\r\n"
                    "</form>\r\n"));

    // "0" (or anything but 1) hides a button; a caption is written as text.
    def = HtmlFormDef::fromArray({q("f"), q("fID"), QString(), q("0")});
    // The array ends after its fourth text, so showSubmit is off because of the "0" and showReset
    // because its text is absent.
    EXPECT_FALSE(def.showSubmit);
    EXPECT_FALSE(def.showReset);
    // Without fields an input tag could only be a button, so finding none proves that both are
    // gone.
    EXPECT_FALSE(htmlForm(def, {}, 20, 1).contains(q("<input")));
    // htmlForm reads the members at the time of the call, so a definition may still be adjusted
    // after fromArray.
    def.showSubmit = true;
    // Written raw, the apostrophe would end the single-quoted value attribute.
    def.submitCaption = q("保存'<");
    EXPECT_TRUE(htmlForm(def, {}, 20, 1).contains(q("value='保存&#39;&lt;'")));
}

// In contrast to htmlForm, htmlInfoTable takes the contents as plain text and escapes them itself,
// so passing finished markup would show its tags on the page.
TEST(HtmlInfoTable, OneAndTwoPairsPerRow) {
    // A form writes the content of a hidden field; an info table drops it completely.
    const HtmlFields fields = {
        {q("姓名"), q("O'Neil <b>&")},
        {q("hidden"), q("never shown")},
        {q("性别"), q("男")},
    };
    // The label width is split as in a form: 35 and 65 for one pair, 20 / 2 = 10 and 80 / 2 = 40
    // for two. Rows are closed only in the two-pair layout, and the output begins with a line
    // break ahead of the table.
    EXPECT_EQ(htmlInfoTable(fields, 35, 1),
              q("\r\n"
                "<table  width=98% borderColorDark='#ddeeff'  borderColorLight='#ddeeff' "
                "border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n"
                "<tr>\r\n"
                "<td width='35%'  align='right'  bgcolor='#F7F7F7'>姓名</td>\r\n"
                "<td width='65%' align='left'>&nbsp;&nbsp;O&#39;Neil &lt;b&gt;&amp;</td>\r\n"
                "<tr>\r\n"
                "<td width='35%'  align='right'  bgcolor='#F7F7F7'>性别</td>\r\n"
                "<td width='65%' align='left'>&nbsp;&nbsp;男</td>\r\n"
                "</table>\r\n"));
    // The hidden field is not counted: the two visible ones share a row.
    EXPECT_EQ(htmlInfoTable(fields, 20, 2),
              q("\r\n"
                "<table  width=98% borderColorDark='#ddeeff'  borderColorLight='#ddeeff' "
                "border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n"
                "<tr>\r\n"
                "<td width='10%' align='right'  bgcolor='#F7F7F7'>姓名</td>\r\n"
                "<td width='40%' align='left' >&nbsp;&nbsp;O&#39;Neil &lt;b&gt;&amp;</td>\r\n"
                "<td width='10%' align='right'  bgcolor='#F7F7F7'>性别</td>\r\n"
                "<td width='40%' align='left' >&nbsp;&nbsp;男</td>\r\n"
                "</tr>\r\n"
                "</table>\r\n"));
}
