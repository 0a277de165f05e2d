// How a field becomes a form row: presets, the form's notation, the text of
// a related value, the controls by showtype and form kind, and the option
// lists of relation tables.
#include "clinic/pageengine/fields.h"
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
namespace frmMethod = clinic::frmMethod;
using testsupport::ScriptedResponder;

namespace {

// Fixture for the functions that turn a field definition into form text. tables.sql supplies
// pe_class, whose rows 1 to 3 are the relation table used here. Class 1 has type 1 and class 3 has
// type 2, so a type condition can tell them apart.
class Fields : public enginetest::EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("tables.sql");
    }
};

// Sets the basics and leaves the other members at their defaults. The size=16 and maxlength=50 in
// the expected controls come from those defaults.
fieldDef field(const char* name, int type, int showtype) {
    fieldDef f;
    f.name = QString::fromUtf8(name);
    f.nameHZ = QStringLiteral("标签");
    f.type = type;
    f.showtype = showtype;
    return f;
}

// A numeric field whose value is an id in pe_class and whose text is the sName of that row, for
// example 3 gives 中一班.
fieldDef related(const char* name) {
    fieldDef f = field(name, 2, 8);
    f.showRelationTable = QStringLiteral("pe_class");
    f.showRelationField = QStringLiteral("id");
    f.showRelationShowField = QStringLiteral("sName");
    return f;
}

TEST_F(Fields, PresetsFromDefaults) {
    // The second pair's name really is "x$". It shows that a preset drops just the leading "$":
    // "$x$" looks up "x$" and finds it, while "$sName$" looks up "sName$" and finds nothing,
    // although sName is there.
    pairs("iC_id=5&x$=dollar&sName=名");
    const QDate today = QDate::currentDate();
    // Names match in any case, as "$ic_id" finds iC_id. A name without a pair gives an empty
    // preset, and text without "$" is taken as it is. "$DateTime" carries today's date with a
    // fixed time of 0:0:0.
    const std::pair<const char*, QString> cases[] = {
        {"$date", today.toString("yyyy-MM-dd")},
        {"$DateTime", today.toString("yyyy-MM-dd") + " 0:0:0"},
        {"$user", "adm"},
        {"$year", QString::number(today.year())},
        {"$month", QString::number(today.month())},
        {"$ic_id", "5"},
        {"$x$", "dollar"},
        {"$sName$", ""},
        {"$nothing", ""},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& [def, want] : cases) {
        fieldDef f = field("f", 4, 1);
        f.default_ = QString::fromUtf8(def);
        // pairs() fills the parameters of window 1, which are handed over here. The definition is
        // printed on failure to tell the cases apart.
        EXPECT_EQ(presetFieldValue(f, st().webFormParams[1].params), want) << def;
    }
}

TEST_F(Fields, ValuesInTheFormsNotation) {
    struct Case {
        int type;
        const char* in;
        const char* out;
    };
    // Type 2 rounds 3.7 to 4 and drops the thousands comma, and type 3 drops trailing zeros. Types
    // 1 to 3 turn empty text into 0. Dates gain leading zeros while times lose them, so 08:05:03
    // becomes 8:5:3, and missing time parts become 0. Text that is no date or time comes back
    // unchanged in types 5 and 10, but "abc" in type 1 becomes 0.
    const Case cases[] = {
        {1, "", "0"},          {1, "abc", "0"},       {2, "3.7", "4"},       {2, "1,200", "1200"},
        {3, "", "0"},          {3, "12.50", "12.5"},  {5, "2009-3-20", "2009-03-20"},
        {5, "", ""},           {5, "abc", "abc"},     {5, "2009/03/20 08:00:00", "2009-03-20"},
        {6, "2009-03-20 08:05:03", "2009-03-20 8:5:3"}, {6, "2009-3-20", "2009-03-20 0:0:0"},
        {10, "08:05:03", "8:5:3"}, {10, "9:05", "9:5:0"}, {10, "late", "late"},
        {4, " as typed ", " as typed "}, {0, "x", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFieldValue(field("f", c.type, 1), QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.type << " " << c.in;
}

TEST_F(Fields, ShownTextComesFromTheRelationTable) {
    // The blank in "i Type" is deliberate: the placeholder $iType$ below must still find this
    // pair.
    pairs("iC_id=2&i Type=1");
    fieldDef f = related("iClass");
    EXPECT_EQ(fieldShownText(f, "3", st().webFormParams[1].params), QString("中一班"));
    // No class has id 9, so the lookup falls back to 未知 and does not show the bare number.
    EXPECT_EQ(fieldShownText(f, "9", st().webFormParams[1].params), QString("未知"));
    // a type condition whose value is a window pair, also one written with a blank
    f.showRelationTypeField = "iType";
    // The placeholder becomes 1. Class 1 meets the condition; class 3 exists but has type 2, so it
    // counts as not found.
    f.showRelationTypeValue = "$iType$";
    EXPECT_EQ(fieldShownText(f, "1", st().webFormParams[1].params), QString("小一班"));
    EXPECT_EQ(fieldShownText(f, "3", st().webFormParams[1].params), QString("未知"));
    // A placeholder without a pair matches no row, so the condition is not simply dropped.
    f.showRelationTypeValue = "$missing$";
    EXPECT_EQ(fieldShownText(f, "1", st().webFormParams[1].params), QString("未知"));
    // selects and hidden fields show their value
    for (int showtype : {2, 7}) {
        // The relation is still set on f, so this shows that the showtype alone turns the lookup
        // off.
        f.showtype = showtype;
        EXPECT_EQ(fieldShownText(f, "1", st().webFormParams[1].params), QString("1"));
    }
    fieldDef plain = field("sName", 4, 8);
    // The text comes back unescaped. Escaping happens later in fieldControlHTML, so doing it here
    // too would escape twice.
    EXPECT_EQ(fieldShownText(plain, "<值>", st().webFormParams[1].params), QString("<值>"));
}

TEST_F(Fields, ControlsByShowtypeAndFormKind) {
    const QString hint = "<font color=#ff000>提示</font>";
    const QString crlf = "\r\n";
    // Takes the field by value, so the hint is set on a copy and the caller's f keeps its own
    // info.
    auto control = [&](fieldDef f, FormKind kind, const QString& value = "v", const QString& shown = "显示") {
        f.info = "提示";
        return fieldControlHTML(f, value, shown, kind);
    };
    // The opening shared by the expected text boxes. The second form adds readonly and the grey
    // background, for values that are chosen through a link.
    const QString input = "<input type=text name=f ID=fID value='v' size=16 maxlength=50 ";
    const QString readOnly = "<input type=text name=f ID=fID value='v' size=16 maxlength=50 readonly  "
                             "style='background-color: #C0C0C0' ";
    fieldDef f = field("f", 4, 1);
    f.onChange = "a()";
    f.onClick = "b()";
    EXPECT_EQ(control(f, FormKind::Add), input + " onChange=\"a()\" onClick=\"b()\">" + crlf + hint);
    // The same showtype with a date type: the box turns read-only and gains a date link, and its
    // events are kept. Here the hint follows the link directly, without a line end.
    f.type = 5;
    EXPECT_EQ(control(f, FormKind::Edit),
              readOnly + " onChange=\"a()\" onClick=\"b()\">" + crlf +
                  "<a href='javascript:noAction();' value='callType=openNew&action=selectDate&fieldName=f' "
                  "id='selectDatef'><font color='#0000ff'>选择</font></a>" + hint);

    f = field("f", 4, 3);
    // The value is escaped, so a "<t>" in the data cannot close or open markup inside the
    // textarea.
    EXPECT_EQ(control(f, FormKind::Add, "<t>"), "<textarea name=f ID=fID rows=6 cols=50>&lt;t&gt;</textarea>" + crlf + hint);
    f = field("f", 4, 7);
    f.size = 8;
    f.maxlength = 9;
    EXPECT_EQ(control(f, FormKind::Add), "<input type=hidden name=f ID=fID value='v' size=8 maxlength=9 >" + crlf + hint);
    f = field("f", 4, 8);
    // Plain text without an input, so the form carries no value for this field. The shown text is
    // escaped.
    EXPECT_EQ(control(f, FormKind::Add, "v", "<显示>"), "&lt;显示&gt;" + hint);
    f = field("f", 4, 9);
    // Shows the text and keeps the raw value in a hidden input, so it still goes along with the
    // form.
    EXPECT_EQ(control(f, FormKind::Edit),
              "显示<input type=hidden name=f ID=fID value='v' size=16 maxlength=50 >" + crlf + hint);

    struct Picker {
        int showtype;
        // Whether the box is locked, so that the value can come through the link alone.
        bool readOnly;
        const char* link;
    };
    const Picker pickers[] = {
        {10, true, "action=selectMulUser&fieldName=f' id='selMuluserf'>选择</a>"},
        {14, true, "action=selectMulUser_1&fieldName=f' id='selMuluser_1f'>选择</a>"},
        {15, true, "action=selectMulUser_2&fieldName=f' id='selMuluser_2f'>选择</a>"},
        {16, true, "action=selectOneUser&fieldName=f' id='selOneuserf'>选择</a>"},
        {17, true, "action=selectOneUser_1&fieldName=f' id='selOneuser_1f'>选择</a>"},
        {18, true, "action=selectOneUser_2&fieldName=f' id='selOneuser_2f'>选择</a>"},
        {19, false, "action=selectKeCheng&fieldName=f' id='selKeChengf'>选择</a>"},
        {20, false, "action=selectJiSuanQi&fieldName=f' id='selJiSuanQif'>计算器</a>"},
        {22, false, "action=selectYPSNO&fieldName=f' id='selectYPSNOf'>选择</a>"},
        {23, false, "action=autoNo&fieldName=f' id='autoNof'>自动编号</a>"},
    };
    for (const Picker& p : pickers) {
        f = field("f", 4, p.showtype);
        // The expected text below contains no onChange: picker controls leave the field's events
        // out.
        f.onChange = "never()";
        EXPECT_EQ(control(f, FormKind::Add),
                  (p.readOnly ? readOnly : input) + ">" + crlf +
                      "<a href='javascript:noAction();' value='callType=openNew&" + p.link + crlf + hint)
            << p.showtype;
    }
    f = field("f", 4, 21);
    // The link's id depends on the form here, selFood when adding and selGood when editing, while
    // the action stays the same.
    EXPECT_TRUE(control(f, FormKind::Add).contains("action=selectGood&fieldName=f' id='selFoodf'>选择</a>"));
    EXPECT_TRUE(control(f, FormKind::Edit).contains("action=selectGood&fieldName=f' id='selGoodf'>选择</a>"));

    // file fields: the preview image only for picture names, in any case
    f = field("sPhotoFile", 4, 13);
    // "sPhotoFile" and "myPIC" get a preview image whose id is the field name plus "Preview".
    // "doc" gets the same box and links without an image.
    EXPECT_TRUE(control(f, FormKind::Add).endsWith(
        "id='setEmptysPhotoFile'>&nbsp;&nbsp;清空</a>&nbsp;<img id='sPhotoFilePreview' alt='预览选中的图' />" + crlf +
        hint));
    f = field("myPIC", 4, 13);
    EXPECT_TRUE(control(f, FormKind::Add).contains("<img id='myPICPreview'"));
    f = field("doc", 4, 13);
    EXPECT_EQ(control(f, FormKind::Add),
              "<input type=text name=doc ID=docID value='v' size=16 maxlength=50 readonly  "
              "style='background-color: #C0C0C0' >" + crlf +
                  "<a href='javascript:noAction();' value='callType=openNew&action=selectFile&fieldName=doc' "
                  "id='selFiledoc'>选择</a>&nbsp;&nbsp;<a href='javascript:noAction();' "
                  "value='callType=openNew&action=setEmpty&fieldName=doc' id='setEmptydoc'>&nbsp;&nbsp;清空</a>" +
                  crlf + hint);

    // the class-and-child block on the add form, its shown text on the edit form
    f = field("anything", 2, 12);
    // The block uses fixed names and ignores the field's own name and value: neither "anything"
    // nor "v" appears. Each of the two ids is a hidden input paired with a visible label box.
    EXPECT_EQ(control(f, FormKind::Add),
              "<input type=hidden name=iC_id ID=iC_idID value='' size=10 maxlength=255 readonly  "
              "style='background-color: #C0C0C0' >" + crlf +
                  "<input type=text name=iC_id_label ID=iC_id_labelID value='' size=16 maxlength=50 readonly  "
                  "style='background-color: #C0C0C0' >" + crlf +
                  "<input type=hidden name=iS_id ID=iS_idID value='' size=10 maxlength=255 readonly  "
                  "style='background-color: #C0C0C0' >" + crlf +
                  "<input type=text name=iS_id_label ID=iS_id_labelID value='' size=16 maxlength=50 readonly  "
                  "style='background-color: #C0C0C0' >" + crlf +
                  "<a href='javascript:noAction();' value='callType=openNew&action=selectClassStudent' "
                  "id='selClassStudent'>选择</a>" + crlf + hint);
    EXPECT_EQ(control(f, FormKind::Edit), "显示" + hint);
    // no control: the add form shows the hint only, the edit form the text
    for (int showtype : {4, 5, 6, 11, 24, -1}) {
        f = field("f", 4, showtype);
        EXPECT_EQ(control(f, FormKind::Add), hint) << showtype;
        EXPECT_EQ(control(f, FormKind::Edit), "显示" + hint) << showtype;
    }
}

TEST_F(Fields, SelectsOfferTheRelationTable) {
    fieldDef f = related("iClass");
    f.showtype = 2;
    f.onChange = "c()";
    const QString html = fieldControlHTML(f, "2", "", FormKind::Add);
    // The option whose id equals the value is marked, here 2. No info was set, so the hint's font
    // tags remain but are empty.
    EXPECT_EQ(html, "<select  name='iClass'  onChange=\"c()\">\r\n"
                    "<option value='1'>小一班</option>\r\n"
                    "<option value='2' selected>小二班</option>\r\n"
                    "<option value='3'>中一班</option>\r\n"
                    "</select>\r\n<font color=#ff000></font>");
    // The value 7 matches no class, so no option is marked and none is added for it.
    EXPECT_FALSE(fieldControlHTML(f, "7", "", FormKind::Add).contains("selected"));
}

TEST_F(Fields, OptionListsOfRelationTables) {
    // Flattens each option to "value=text". A lone "=" in the expectations is therefore one blank
    // option, not an empty list.
    auto options = [&](const QString& typeField, const QString& typeValue, bool all) {
        QStringList out;
        for (const auto& o : frmMethod::getSelect("pe_class", "id", "sName", typeField, typeValue, all))
            out << o.value + "=" + o.text;
        return out;
    };
    EXPECT_EQ(options("", "", false), (QStringList{"1=小一班", "2=小二班", "3=中一班"}));
    EXPECT_EQ(options("", "", true), (QStringList{"=全部", "1=小一班", "2=小二班", "3=中一班"}));
    EXPECT_EQ(options("iType", "2", false), QStringList{"3=中一班"});
    // The blank inside the name is ignored when $iC_id$ is resolved, so the condition becomes type
    // 2 and leaves class 3.
    pairs("iC _id=2");
    EXPECT_EQ(options("iType", "$iC_id$", false), QStringList{"3=中一班"});
    // Replaces the earlier pairs, so $iC_id$ has no value. The result is one blank option, not the
    // unfiltered list.
    pairs("other=1");
    EXPECT_EQ(options("iType", "$iC_id$", false), QStringList{"="});
    // With no rows, the list holds the blank option, or 全部 in its place when that is asked for.
    exec("DELETE FROM pe_class");
    EXPECT_EQ(options("", "", false), QStringList{"="});
    EXPECT_EQ(options("", "", true), QStringList{"=全部"});

    // a NULL label and a table that is not there are reported
    exec("INSERT INTO pe_class (id, sName) VALUES (1, NULL)");
    ScriptedResponder r;
    // From here on, errors are collected in reports so that the test can count them.
    catchReports(r);
    // A failure gives a really empty list: even the 全部 option, asked for here, is missing.
    EXPECT_TRUE(options("", "", true).isEmpty());
    EXPECT_TRUE(frmMethod::getSelect("pe_none", "id", "sName", "", "", false).isEmpty());
    // One report for each of the two failing calls.
    ASSERT_EQ(reports.size(), 2);
    for (const QString& report : reports)
        EXPECT_TRUE(report.contains("在frmMethod 的 getSelect()中发生如下错误："));
}

}  // namespace
