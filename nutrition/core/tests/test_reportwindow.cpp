/*
 * Drives the report window frmWEB_C with real clicks and checks which registered operation a
 * submitted form reaches, and what an operation may do to the window that called it. The fixture
 * registers recording handlers under four names in state().reportActions. A test shows a page and
 * waits until its button is bound, then submit() clicks it and waits for the dispatch, which ends
 * in calls. The handlers and the office open hook refer to the fixture, so TearDown takes them out
 * before it goes.
 */
#include "nutrition/core/modWeb.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "platform/browser/browser.h"
#include "platform/office/desktopopen.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

struct Call {
    QString action;
    QString pairs;
    int recordId;
};

QString pairsText(const common::ParamPairs& pairs) {
    QStringList out;
    for (const auto& p : pairs)
        out << p.name + "=" + p.value;
    return out.join("&");
}

// A page of the editors' shape: one form, its submit button bound by id.
QString formPage(const QString& fields) {
    // The form is defined for addFood whatever its fields say, so the button keeps the id
    // addFoodOKID that ready() and submit() use. Which operation runs is decided by the hidden
    // action field.
    QStringList def = actionFormDef("addFood");
    return htmlHead("测试", "", 90, "#ffffff", false, false, false) +
           htmlForm(def, {{"名称", htmlInput("text", "sFoodName", "sFoodNameID", "米饭", 20, 50, 0, "", "", "")},
                          {"HIDDEN", fields}},
                    30, 95, "", 0) +
           htmlTail();
}

QString hidden(const QString& name, const QString& value) {
    return htmlInput("hidden", name, name + "ID", value, 16, 50, 0, "", "", "");
}

class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        browsertest::prepareEngineEnvironment();
        env_ = std::make_unique<testsupport::TempEnvironment>();
        QDir().mkpath(env_->appFolder() + "/appWeb");
        resetState();
        for (const char* name : {"addFood", "updateFood", "updateAge0", "foodEdit"})
            state().reportActions.add(name, [this, name](const ReportAction& a) {
                // Recorded before onCall, so the count is already right when the handler changes
                // the page or closes the window.
                calls.push_back({name, pairsText(a.pairs), a.recordId});
                if (onCall)
                    onCall(a);
            });
        previousOpen_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override {
        platform::office::setOpenHook(previousOpen_);
        state().reportActions.clear();
        resetState();
        env_.reset();
    }

    // Waits until the window's page has loaded and its button is bound.
    bool ready(frmWEB_C& w) {
        return browsertest::waitUntil([&] { return w.boundIds().contains("addFoodOKID") && w.WebEdit->isIdle(); });
    }
    // A user's click on the submit button, and the dispatch it causes: true
    // when the operations were called expectedCalls times in all. The
    // dispatch follows the click's arrival queued.
    bool submit(frmWEB_C& w, int expectedCalls) {
        browsertest::ClickRecorder clicks(*w.WebEdit);
        browsertest::userClick(*w.WebEdit, "addFoodOKID");
        if (!clicks.waitForClicks(1))
            return false;
        // The count is the total since calls was last cleared, so a second click waits for 2. More
        // calls than expected also pass here, which is why the tests compare the exact size
        // afterwards.
        return browsertest::waitUntil([&] { return int(calls.size()) >= expectedCalls; }, 500);
    }
    // Shows page in the window with comeFrom as given and waits for the binding.
    void showIn(frmWEB_C& w, const QString& page, const QString& comeFrom) {
        w.comeFrom = comeFrom;
        // A window used again may still have the same button id bound from the page before, so the
        // load of the new page is awaited before ready() is asked.
        bool loaded = false;
        auto c = QObject::connect(w.WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        w.showPageHere(page);
        ASSERT_TRUE(browsertest::waitUntil([&] { return loaded; }));
        QObject::disconnect(c);
        ASSERT_TRUE(ready(w));
    }

    std::vector<Call> calls;
    std::function<void(const ReportAction&)> onCall;
    QStringList opened;
    std::unique_ptr<testsupport::TempEnvironment> env_;
    platform::office::OpenHook previousOpen_;
};

TEST_F(ReportWindowTest, TheWindowHasTheSharedControlsAllShown) {
    // The window is not shown here, so its controls are not visible in any case; isHidden asks
    // about the control itself.
    frmWEB_C w;
    EXPECT_EQ(w.windowTitle(), "窗体");
    EXPECT_EQ(w.cmdPrint->text(), "打  印");
    EXPECT_FALSE(w.cmdExcel->isHidden());
    EXPECT_FALSE(w.labInfo->isHidden());
    EXPECT_EQ(w.labInfo->text(), "如何去掉页脚和页眉？");
}

TEST_F(ReportWindowTest, ActionsAreDispatchedByNameIgnoringCase) {
    // Dispatch needs comeFrom to be yy_sw, in upper or lower case. addFood gets the record id -1;
    // the update operations get the id field, or 0 if it is absent or empty. With two action
    // fields the first wins: updateAge0 before addFood calls updateAge0. foodEdit is registered,
    // yet a submit does not reach it.
    struct Case {
        const char* comeFrom;
        const char* fields;  // the hidden fields of the form
        const char* called;  // "" for none
        int recordId;
    } cases[] = {
        {"YY_SW", "action=ADDFOOD", "addFood", -1},
        {"yy_sw", "action=updateAge0&action=addFood", "updateAge0", 0},
        {"yy_sw", "action=updateFood&id=12", "updateFood", 12},
        {"yy_sw", "action=updateFood&id=40000", "updateFood", 40000},
        {"yy_sw", "action=updateFood", "updateFood", 0},
        {"yy_sw", "action=updateFood&id=", "updateFood", 0},
        {"yy_sw", "action=foodEdit", "", 0},
        {"yy_sw", "action=noSuchAction", "", 0},
        {"yy_sw", "id=3", "", 0},
        {"", "action=addFood", "", 0},
        {"other", "action=addFood", "", 0},
    };
    frmWEB_C w;
    w.resize(800, 600);
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comeFrom) + " " + c.fields);
        calls.clear();
        QString fields;
        for (const QString& part : QString(c.fields).split('&')) {
            const QStringList kv = part.split('=');
            fields += hidden(kv[0], kv.value(1));
        }
        ASSERT_NO_FATAL_FAILURE(showIn(w, formPage(fields), c.comeFrom));
        // One call is asked for even where none is due, so that submit() waits its full time
        // before the row counts as not dispatched.
        const bool arrived = submit(w, 1);
        if (*c.called == '\0') {
            EXPECT_FALSE(arrived);
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_TRUE(arrived);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].action, QString(c.called));
        EXPECT_EQ(calls[0].recordId, c.recordId);
        // The whole form reaches the operation.
        EXPECT_TRUE(calls[0].pairs.startsWith("sFoodName=米饭&")) << calls[0].pairs.toStdString();
    }
}

TEST_F(ReportWindowTest, AnOperationShowsTheNextPageOrClosesTheWindowFromItsOwnClick) {
    onCall = [](const ReportAction& a) {
        // The first click arrives with -1, from addFood, and gets the second page; that page's id
        // 7 leads to the other branch. The close is queued, as the window is still handling the
        // click.
        if (a.recordId == -1)
            a.window.showPageHere(formPage(hidden("action", "updateFood") + hidden("id", "7")));
        else
            a.window.closeQueued();
    };
    const QString first = formPage(hidden("action", "addFood"));
    ScriptedResponder r;
    // openReportWindow returns after the window has closed, so the clicks are made from this
    // callback, set before the opening.
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<frmWEB_C*>(d);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->comeFrom, "yy_sw");
        ASSERT_TRUE(ready(*w));
        ASSERT_TRUE(submit(*w, 1));
        // The next page is this window's and the program's page now.
        ASSERT_TRUE(browsertest::waitUntil(
            [&] { return w->WebEdit->snapshot().find("idID") && w->boundIds().contains("addFoodOKID"); }));
        // The field idID exists on the second page alone, while both have the button addFoodOKID;
        // the wait above therefore cannot end on the first page.
        EXPECT_EQ(w->pageHtml, state().pageHtml);
        w->cmdExcel_Click();
        ASSERT_TRUE(submit(*w, 2));
        // The window closes once the click is over; the opener goes on.
        EXPECT_TRUE(browsertest::waitUntil([&] { return !w->isVisible(); }));
    });
    openReportWindow(first);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].action, "updateFood");
    EXPECT_EQ(calls[1].recordId, 7);
    EXPECT_EQ(r.dialogTitles, QStringList{"窗体"});
    // "导为Excel" wrote the page the window showed.
    ASSERT_EQ(opened.size(), 1);
    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("idID"));
}

TEST_F(ReportWindowTest, AnEmptyPageOpensNoWindow) {
    ScriptedResponder r;
    // The page from before has to survive the call, which shows that an empty page is not stored
    // in the state.
    state().pageHtml = "之前的页面";
    openReportWindow(QString());
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(state().pageHtml, "之前的页面");
}

}  // namespace
