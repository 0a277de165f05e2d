/*
 * Checks the setting that picks how visual acuity is written, 0 or 1, from the settings page
 * through the stored row to the value in memory and the grading. The fixture opens the local
 * database and registers the page's handler, then drives the page in a real report window or calls
 * updateSLModel directly. Each test empties appParamTab first, so the row it finds is its own.
 * Results are checked in the messages shown, in the table and in st().slModel.
 */
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/localtables.h"
#include "vision/screening/modPub.h"
#include "vision/screening/slmodel.h"
#include "vision/testing/pagewindowtest.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

class Notation : public vision::testing::PageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        openLocal();
        vision::registerSLModel();
    }
    // Matches the key in any case and joins the hits with commas, so a doubled key would show as
    // "islmodel=0,iSLModel=1" and fail the comparison.
    QString rows() {
        return localScalar("select group_concat(sParam || '=' || sParamValue) from appParamTab "
                           "where lower(sParam)='islmodel'");
    }
    // The page in the report window as the screening window opens it; the
    // option chosen and submitted when choice is not empty.
    QString submitInReportWindow(const QString& choice) {
        QString selected;
        ScriptedResponder r;
        r.onDialog([&](QDialog* d) {
            auto* w = static_cast<vision::frmWEB_C*>(d);
            // A failed ASSERT leaves only this handler, not the test; the caller then gets an
            // empty string and fails on its own comparison.
            ASSERT_TRUE(waitLoaded(w->WebEdit));
            // The button does nothing until its id is bound, so a click before that would be lost.
            ASSERT_TRUE(browsertest::waitUntil([&] { return w->boundIds().contains("updateSLModelOKID"); }));

            EXPECT_FALSE(w->cmdExcel->isVisibleTo(w));
            // defaultSelected reflects the selected attribute in the markup. "0:true" means the
            // page itself marked option 0; "0:false" would be the browser falling back to the
            // first option.
            selected = browsertest::runInPage(*w->WebEdit,
                                              "(function(){var s=document.getElementsByName('iSLModel')[0];"
                                              "var o=s.options[s.selectedIndex];return o.value+':'+o.defaultSelected;})()")
                           .toString();
            if (choice.isEmpty())
                return;
            ASSERT_TRUE(browsertest::typeInto(*w->WebEdit, "iSLModel", choice));
            browsertest::userClick(*w->WebEdit, "updateSLModelOKID");
            EXPECT_TRUE(browsertest::waitUntil([&] { return !r.texts().isEmpty(); }));
            // The page with the form stays.
            EXPECT_EQ(w->WebEdit->snapshot().title, QString("设置视力标准"));
        });
        vision::showReport(vision::editiSLModel(), false);
        // Copied out because the responder ends with this call.
        lastTexts = r.texts();
        return selected;
    }
    QStringList lastTexts;
};

TEST_F(Notation, ThePagePreselectsInsertsThenUpdatesAndGradingFollows) {
    localExec("delete from appParamTab");
    vision::getAppParam();
    ASSERT_EQ(st().slModel, 0);
    const common::AgeArray five{5, 0};
    // 0.8 in decimal notation is low at five; read as five-point it is far below.
    ASSERT_EQ(vision::gradeAcuity(five, "1.0"), 2);

    // No row: the five-point option is the one the page selects.
    EXPECT_EQ(submitInReportWindow("1"), QString("0:true"));
    EXPECT_EQ(lastTexts, QStringList{"更新成功！"});
    EXPECT_EQ(rows(), QString("iSLModel=1"));
    EXPECT_EQ(st().slModel, 1);
    EXPECT_EQ(vision::gradeAcuity(five, "1.0"), 0);

    // The page now preselects the decimal notation; storing 0 updates the row.
    EXPECT_EQ(submitInReportWindow("0"), QString("1:true"));
    EXPECT_EQ(rows(), QString("iSLModel=0"));
    EXPECT_EQ(st().slModel, 0);
    // Storing the same value again updates and says so again.
    ScriptedResponder r;
    // Called without the page; the new responder holds this call's message alone.
    vision::updateSLModel(0);
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(rows(), QString("iSLModel=0"));
}

TEST_F(Notation, AKeyOfAnotherCaseIsUpdatedNotDoubled) {
    localExec("delete from appParamTab");
    localExec("insert into appParamTab (sParam,sParamValue) values ('islmodel','0')");
    ScriptedResponder r;
    vision::updateSLModel(1);
    EXPECT_EQ(rows(), QString("islmodel=1"));
    // Clears the state in memory, so the 1 checked below must come from the stored row.
    vision::resetState();
    openLocal();
    vision::getAppParam();
    EXPECT_EQ(st().slModel, 1);
}

TEST_F(Notation, AValueOfNeitherOptionSelectsNoneAndAFailedStoreKeepsTheNotation) {
    localExec("delete from appParamTab");
    localExec("insert into appParamTab (sParam,sParamValue) values ('iSLModel','7')");
    vision::getAppParam();
    const QString page = vision::editiSLModel();
    EXPECT_FALSE(page.contains("selected")) << page.toStdString();

    // The row exists, so the store takes the update path, and the trigger aborts it.
    localExec("create trigger refuse before update on appParamTab begin select raise(abort,'refused'); end");
    ScriptedResponder r;
    testsupport::expectErrorWindows(r, {"在modSheZhi 的 updateSLModel()中发生如下错误："});
    vision::updateSLModel(1);
    // The value in memory still matches the row: a failed store changes neither.
    EXPECT_EQ(st().slModel, 7);
    EXPECT_TRUE(r.texts().isEmpty());
    EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
    EXPECT_EQ(rows(), QString("iSLModel=7"));
}

}  // namespace
