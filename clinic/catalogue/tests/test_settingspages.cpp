/*
 * Checks settings that live twice, as rows of appParamTab and, for some of them, as fields of the
 * program's state. An update procedure has to store the row and then bring the field into line,
 * and an edit procedure has to build a page that presets the current value. The first fixture
 * calls the procedures by their registered names or directly and looks at the table, the state and
 * the page text. The second sends the same values through a page window, so that escaping, form
 * submission and dispatch are covered too. ScriptedResponder collects the messages and dialogs,
 * which lets a test tell success shown as a page from success shown in a message.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/settingspages.h"
#include "clinic/testing/connectedtest.h"
#include "clinic/testing/pagewindowtest.h"
#include "common/html.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <functional>

using browsertest::runInPage;
using browsertest::userClick;
using browsertest::waitUntil;
using testsupport::ScriptedResponder;

namespace {

class SettingsPages : public clinic::testing::ConnectedTest {
protected:
    // A fatal failure inside the base SetUp returns only from that function. The macro makes this
    // one return as well, so nothing is registered after a failed set-up.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        clinic::registerSettingsPages();
    }
    // The procedures sit in the program's shared state and would still be registered when the next
    // test starts.
    void TearDown() override {
        clinic::state().pageProcedures.clear();
        ConnectedTest::TearDown();
    }
    // Tells a row that was updated in place ("1") from a second one inserted beside it ("2").
    QString rowCount(const QString& name) {
        return scalar("SELECT COUNT(*) FROM appParamTab WHERE sParamName=?", {name});
    }
    QString rowValue(const QString& name) {
        return scalar("SELECT sParamValue FROM appParamTab WHERE sParamName=?", {name});
    }
    // EXPECT_TRUE lets the test run on, so a missing name must not be dereferenced. The fallback
    // text differs from the empty string an update answers, which makes the caller's comparison
    // fail too.
    QString call(const QString& name, const QVariantList& args = {}) {
        const auto* f = st().pageProcedures.find(name);
        EXPECT_TRUE(f) << name.toStdString();
        return f ? (*f)(args) : QString("not registered");
    }
};

// The procedure and its row are given apart because their names differ: updateiWHModel writes the
// row iWeightHeight.
struct UpdateCase {
    const char* proc;
    const char* row;
    QVariant value;
    const char* stored;
    // A function and not a value, since the list is built before the update runs and the field has
    // to be read after it.
    std::function<QString()> mirror;
};

QList<UpdateCase> updateCases() {
    // The lambdas outlive this function. They stay valid because s refers to the program's state,
    // not to a local copy.
    auto& s = clinic::state();
    return {
        {"updateHistolName", "sHistolName", QString("市\"妇幼'<&>喆"), "市\"妇幼'<&>喆", [&s] { return s.hospitalName; }},
        {"updateiWHModel", "iWeightHeight", 4, "4", [&s] { return QString::number(s.whModel); }},
        {"updateiYingYangModel", "iYingYangModel", 2, "2", [&s] { return QString::number(s.yingYangModel); }},
        {"updateSLModel", "iSLModel", 1, "1", [&s] { return QString::number(s.slModel); }},
    };
}

TEST_F(SettingsPages, EachUpdateStoresTheRowAndChangesTheValueAtOnce) {
    // With the row missing the update has to insert it, with the row present it has to replace
    // 'old'. Both must end with exactly one row.
    for (bool present : {false, true}) {
        for (const UpdateCase& c : updateCases()) {
            SCOPED_TRACE(std::string(c.proc) + (present ? " row present" : " row missing"));
            exec("DELETE FROM appParamTab");
            if (present)
                exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES (?, 'old')", {QString(c.row)});
            ScriptedResponder r;
            // A known text beforehand shows that the success text below was put there by the
            // update.
            st().pageHtml = "settings page";
            EXPECT_EQ(call(c.proc, {c.value}), QString());
            EXPECT_EQ(rowCount(c.row), QString("1"));
            EXPECT_EQ(rowValue(c.row), QString::fromUtf8(c.stored));
            EXPECT_EQ(c.mirror(), QString::fromUtf8(c.stored));
            // These updates report success by replacing the page and show no message; the remark's
            // update does the opposite.
            EXPECT_EQ(st().pageHtml, QString("更新成功！"));
            EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
            // the other rows are left alone
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM appParamTab"), QString("1"));
        }
    }
}

// The row is stored under SHISTOLNAME and updated as sHistolName. A case-sensitive match would
// miss it and leave two rows.
TEST_F(SettingsPages, RowKeysMatchIgnoringCaseAndAnEmptyNameIsStored) {
    exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('SHISTOLNAME', 'old')");
    st().hospitalName = "old";
    clinic::updateHistolName(QString());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM appParamTab"), QString("1"));
    EXPECT_EQ(rowValue("sHistolName"), QString());
    EXPECT_EQ(st().hospitalName, QString());
    // The blanks at both ends must survive, so the name may not be trimmed on its way to the
    // table.
    clinic::updateHistolName("  两边空格 ");
    EXPECT_EQ(rowValue("sHistolName"), QString("  两边空格 "));
}

TEST_F(SettingsPages, RemarkIsStoredWithLineBreaksAndLeavesThePage) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "row present" : "row missing");
        exec("DELETE FROM appParamTab");
        if (present)
            exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('TJReportInfo', 'old')");
        ScriptedResponder r;
        st().pageHtml = "remark page";
        // Holds both kinds of quote, a ready-made entity, a line break and a closing tag, so a
        // missing or doubled escape changes the text or the page.
        const QString remark = "第一行 \"注意\" 'a' <b>&amp;\n</textarea>喆";
        EXPECT_EQ(call("updateTJReportInfo", {remark}), QString());
        EXPECT_EQ(rowCount("TJReportInfo"), QString("1"));
        EXPECT_EQ(rowValue("TJReportInfo"), remark);
        EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
        EXPECT_EQ(st().pageHtml, QString("remark page"));
        // shown back in the text area, escaped, so the page cannot be broken by it
        const QString page = call("editTJReportInfo");
        EXPECT_TRUE(page.contains("<textarea cols=50 rows=5 name=TJReportInfo id=TJReportInfoID>" +
                                  common::htmlEscape(remark) + "</textarea>"));
        // Only the page's own closing tag may count; the one inside the remark has to appear
        // escaped.
        EXPECT_EQ(page.count("</textarea>"), 1);
    }
}

TEST_F(SettingsPages, AFailingStatementIsReportedAndChangesNothing) {
    // Without the table each of the three updates fails at its statement.
    exec("DROP TABLE appParamTab");
    st().hospitalName = "old";
    st().whModel = 3;
    st().pageHtml = "page";
    ScriptedResponder r;
    testsupport::expectErrorWindows(r, {"在modSheZhi 的 updateHistolName()中发生如下错误：",
                                        "在modSheZhi 的 updateiWHModel()中发生如下错误：",
                                        "在modSheZhi 的 updateTJReportInfo()中发生如下错误："});
    clinic::updateHistolName("new");
    clinic::updateiWHModel(5);
    clinic::updateTJReportInfo("x");
    // The fields keep their old values, so an update may change the state only once its row is
    // stored.
    EXPECT_EQ(st().hospitalName, QString("old"));
    EXPECT_EQ(st().whModel, 3);
    EXPECT_EQ(st().pageHtml, QString("page"));
    EXPECT_FALSE(r.texts().contains("更新成功！"));
    // Error windows may arrive as messages or as dialogs. The sum proves one for each failed call,
    // with nothing shown besides.
    EXPECT_EQ(r.messages.size() + r.dialogTitles.size(), 3);
}

TEST_F(SettingsPages, PagesCarryTheirFormsAndPresetTheCurrentValues) {
    st().hospitalName = "A'\"<&>喆";
    const QString hn = call("editHistolName");
    EXPECT_TRUE(hn.contains("<title>设置医院名称</title>"));
    EXPECT_TRUE(hn.contains(common::htmlInput("text", "sHistolName", "sHistolNameID", st().hospitalName, 16, 50,
                                              false, "")));
    // The name contains this sequence, so finding it raw anywhere in the page would mean that it
    // went in unescaped.
    EXPECT_FALSE(hn.contains("<&>"));
    EXPECT_TRUE(hn.contains("updateHistolNameOKID"));
    // The hidden field carries the name of the procedure that the submitted form is meant for.
    EXPECT_TRUE(hn.contains(common::htmlInput("hidden", "action", "actionID", "updateHistolName", 0, 0, false, "")));
    EXPECT_TRUE(hn.endsWith(common::htmlTail()));

    st().slModel = 1;
    const QString sl = call("editiSLModel");
    EXPECT_TRUE(sl.contains(common::htmlSelect("iSLModel", {{"0", "对数值，如4.5,5.0"}, {"1", "非对数值，如1.0,1.5"}}, "1", "")));
    EXPECT_TRUE(sl.contains("updateSLModelOKID"));

    const QString tj = call("editTJReportInfo");
    EXPECT_TRUE(tj.contains("此备注会显示在儿童体检报告中。<br>"));
    EXPECT_FALSE(tj.contains(common::htmlTail()));
}

TEST_F(SettingsPages, GrowthPageSelectsOnlyOfferedValues) {
    const common::HtmlOptions wh = {{"1", "WHO标准(旧2006年前)"}, {"2", "中国标准(旧2005年前)"}, {"3", "WHO标准(新2006年)"},
                                    {"4", "中国标准(新2005年城市)"}, {"5", "中国标准(新2005年郊区)"}};
    const common::HtmlOptions yy = {{"1", "标准一"}, {"2", "标准二"}};
    // The pairs cover no match (0, 0), a match in the second list only (6, 2) and a match in both
    // (3, 1).
    for (auto [w, y] : {std::pair{0, 0}, std::pair{6, 2}, std::pair{3, 1}}) {
        SCOPED_TRACE(w);
        st().whModel = w;
        st().yingYangModel = y;
        const QString page = call("editiWHModel");
        EXPECT_TRUE(page.contains(common::htmlSelect("iWHModel", wh, QString::number(w), "")));
        EXPECT_TRUE(page.contains(common::htmlSelect("iYingYangModel", yy, QString::number(y), "")));
        // Counts the word over the whole page: 0, 1 and 2 for the three pairs. A value outside its
        // list must leave that list with nothing selected and not fall back to an option.
        EXPECT_EQ(page.count("selected"), int(w >= 1 && w <= 5) + int(y >= 1));
        EXPECT_TRUE(page.contains("updateiWHModelOKID"));
        EXPECT_TRUE(page.contains("updateiYingYangModelOKID"));
        EXPECT_TRUE(page.contains("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;>0.5：重度肥胖．会归并到肥胖儿管理中<br></div>"));
    }
}

// Through the real page window: the page shown, typed into, submitted by its
// button and dispatched to the procedure.
class SettingsPageWindow : public clinic::testing::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        clinic::registerCatalogue();
        clinic::registerSettingsPages();
    }
    QString rowValue(const QString& name) {
        return scalar("SELECT sParamValue FROM appParamTab WHERE sParamName=?", {name});
    }
};

TEST_F(SettingsPageWindow, HospitalNameRoundTripsThroughThePage) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    st().webFormSlots[1].windowKey = "jk_sjtj";
    st().hospitalName = "旧'\"<&>喆";
    show(w, clinic::editHistolName());
    ASSERT_TRUE(w->WebEdit->snapshot().find("sHistolName"));
    // The snapshot holds the value after the page was parsed, so equality means that the escaping
    // was undone exactly once.
    EXPECT_EQ(w->WebEdit->snapshot().find("sHistolName")->value, st().hospitalName);
    // The doubled backslash reaches the script as \', so the name typed in has a plain apostrophe.
    runInPage(*w->WebEdit, "document.getElementById('sHistolNameID').value = '新\"院\\'<&>喆'; true");
    userClick(*w->WebEdit, "updateHistolNameOKID");
    // The click is handled asynchronously. The state and the row may be read only after the
    // success page has appeared.
    ASSERT_TRUE(waitForBody(w, "更新成功！"));
    EXPECT_EQ(st().hospitalName, QString("新\"院'<&>喆"));
    EXPECT_EQ(rowValue("sHistolName"), QString("新\"院'<&>喆"));
    // shown again with the stored name
    show(w, clinic::editHistolName());
    EXPECT_EQ(w->WebEdit->snapshot().find("sHistolName")->value, QString("新\"院'<&>喆"));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(SettingsPageWindow, SelectsAndRemarkSubmitFromTheSettingsWindow) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    st().webFormSlots[1].windowKey = "jk_sz";
    // The remark is put into the table alone, so the page has to take it from there.
    exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('TJReportInfo', ?)", {QString("a<&>\"'喆\nb")});
    show(w, clinic::editTJReportInfo());
    ASSERT_TRUE(w->WebEdit->snapshot().find("TJReportInfo"));
    EXPECT_EQ(w->WebEdit->snapshot().find("TJReportInfo")->value, QString("a<&>\"'喆\nb"));
    runInPage(*w->WebEdit, "document.getElementById('TJReportInfoID').value += '</textarea>'; true");
    userClick(*w->WebEdit, "updateTJReportInfoOKID");
    // The remark's success comes as a message and the page stays, so the wait is for the message
    // and not for a new body.
    ASSERT_TRUE(waitUntil([&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(rowValue("TJReportInfo"), QString("a<&>\"'喆\nb</textarea>"));
    EXPECT_EQ(w->WebEdit->snapshot().title, QString("设置体检报告备注内容"));

    st().whModel = 1;
    show(w, clinic::editiWHModel());
    // Sets the list by its form name; the value 5 then has to arrive both in whModel and in the
    // row iWeightHeight.
    runInPage(*w->WebEdit, "document.getElementsByName('iWHModel')[0].value = '5'; true");
    userClick(*w->WebEdit, "updateiWHModelOKID");
    ASSERT_TRUE(waitForBody(w, "更新成功！"));
    EXPECT_EQ(st().whModel, 5);
    EXPECT_EQ(rowValue("iWeightHeight"), QString("5"));
}

}  // namespace
