/*
 * Loads pages into a real browser widget through showPage and checks the pairs collectClickParams
 * reads for a clicked element, the file showPage writes, and the message when that file cannot be
 * written. The page travels through shared state: show() puts it in state().pageHtml, showPage is
 * given just the browser, and show() waits for the load to end. click() needs such a loaded page,
 * because it binds and clicks an element by id before it collects the pairs.
 */
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace browsertest;
using namespace nutrition;

namespace {

// Keeps order, repeats and empty values visible: a pair with neither name nor value comes out as
// (,) and no pairs as an empty text.
QString pairsText(const common::ParamPairs& pairs) {
    QStringList out;
    for (const auto& p : pairs)
        out << "(" + p.name + "," + p.value + ")";
    return out.join(QString());
}

// One browser for the suite; each test shows the pages it needs through
// showPage, into the install folder of a private environment.
class PageBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prepareEngineEnvironment();
        browser_ = new platform::Browser;
        browser_->resize(900, 700);
        browser_->show();
    }
    static void TearDownTestSuite() {
        delete browser_;
        browser_ = nullptr;
    }
    void SetUp() override {
        env_ = std::make_unique<testsupport::TempEnvironment>();
        QDir().mkpath(env_->appFolder() + "/appWeb");
        resetState();
    }
    void TearDown() override {
        resetState();
        env_.reset();
    }
    platform::Browser& browser() { return *browser_; }

    // Shows html through showPage and waits until it has loaded.
    void show(const QString& html) {
        state().pageHtml = html;
        bool complete = false;
        // Connected before showPage, so that a load that ends quickly is not missed.
        auto c = QObject::connect(browser_, &platform::Browser::documentComplete, [&] { complete = true; });
        showPage(browser_);
        EXPECT_TRUE(waitUntil([&] { return complete && browser_->isIdle(); }));
        // The handler writes to a local of this call, and browser_ lives on, so it must not stay
        // connected.
        QObject::disconnect(c);
    }
    // A user's click on the element, and the pairs the program reads of it.
    common::ParamPairs click(const QString& id) {
        EXPECT_TRUE(browser().bindClick(id));
        EXPECT_TRUE(waitIdle(browser()));
        // The recorder has to exist before the click it is to count; the pairs are collected after
        // the click has arrived.
        ClickRecorder recorder(browser());
        userClick(browser(), id);
        EXPECT_TRUE(recorder.waitForClicks(1));
        return collectClickParams(browser_, id);
    }
    void run(const QString& script) { runInPage(browser(), script); }

    static inline platform::Browser* browser_ = nullptr;
    std::unique_ptr<testsupport::TempEnvironment> env_;
};

const char* const formPage =
    "<form name=f1 id=f1ID action=>"
    "<input type=text name=sFoodName value='米饭'>"
    "<input type=checkbox name=iCY1 checked><input type=checkbox name=iCY2>"
    "<input type=radio name=r value=1><input type=radio name=r value=2 checked><input type=radio name=r value=3>"
    "<textarea name=age0JC>第一行\n    第二行</textarea>"
    "<select name=iFoodClass><option value='101'>谷</option><option value='102' selected>薯</option></select>"
    "<input type=hidden name=SEARCH_INFO value='a---1-+-b---2'>"
    "<input type=hidden name=search_info value='c---3'>"
    "<input type=reset name=rs value='取消'>"
    "<input type=hidden name=action value='addFood'>"
    "<input type='button' value='提交' name='f1OK' ID=f1OKID>"
    "</form>"
    "<form name=f2><input type=text name=q value=''><input type='button' name='f2OK' id=f2OKID value='x'></form>"
    "<input type=button id=outsideID value='无表单'>"
    "<a href='#' id=lnk value='iFId=1&iFoodClass=101'>类</a>"
    "<a href='#' id=bare>无值</a>"
    "<input type=text id=KEYUP_q name=keyq value='5'>"
    "<input type=text id=blur_w name=w value='7'>";

TEST_F(PageBrowser, ClickPairsFollowTheProgramsRules) {
    show(htmlHead("表单", "", 90, "#ffffff", false, false, false) + formPage + htmlTail());
    // What the user changed before the click counts.
    run("document.getElementsByName('iCY2')[0].checked = true;"
        "document.getElementsByName('iCY1')[0].checked = false;"
        "document.getElementsByName('sFoodName')[0].value = '面条'; true");
    // A box gives 1 or 0, a radio group the value of its checked button, and the push buttons
    // nothing. The value of SEARCH_INFO is also split, at -+- into parts and at --- into name and
    // value: a---1-+-b---2 adds (a,1)(b,2) after the form's own pairs. The lower-case search_info
    // stays a plain pair, with no (c,3).
    EXPECT_EQ(pairsText(click("f1OKID")),
              QString("(sFoodName,面条)(iCY1,0)(iCY2,1)(r,2)(age0JC,第一行\n    第二行)(iFoodClass,102)"
                      "(SEARCH_INFO,a---1-+-b---2)(search_info,c---3)(action,addFood)(a,1)(b,2)"));
    // A form with an empty field and no SEARCH_INFO.
    EXPECT_EQ(pairsText(click("f2OKID")), "(q,)");
    // A link has no form; its value attribute is split at & and =.
    EXPECT_EQ(pairsText(click("lnk")), "(iFId,1)(iFoodClass,101)");
    EXPECT_EQ(pairsText(click("KEYUP_q")), "(keyq,5)");
    EXPECT_EQ(pairsText(click("blur_w")), "(w,7)");
    // Elements that cannot be read give no pairs, and no error.
    EXPECT_EQ(pairsText(click("outsideID")), "");
    EXPECT_EQ(pairsText(click("bare")), "");
    EXPECT_EQ(pairsText(collectClickParams(browser_, "noSuchId")), "");
}

TEST_F(PageBrowser, AnEmptySearchInfoAddsOneEmptyPair) {
    show("<form><input type=hidden name=SEARCH_INFO value=''><input type=button id=go value=g></form>");
    // The empty value still counts as one part, which gives an empty name and an empty value.
    EXPECT_EQ(pairsText(click("go")), "(SEARCH_INFO,)(,)");
}

TEST_F(PageBrowser, ShowPageWritesTheFileAndLoadsItIntoAFreshBrowser) {
    platform::Browser fresh;
    fresh.resize(400, 300);
    fresh.show();
    const QString html = htmlHead("新页", "", 90, "#ffffff", false, false, false) + "<p>张喆 堃 玥</p>" + htmlTail();
    state().pageHtml = html;
    bool complete = false;
    QObject::connect(&fresh, &platform::Browser::documentComplete, [&] { complete = true; });
    showPage(&fresh);
    ASSERT_TRUE(waitUntil([&] { return complete && fresh.isIdle(); }));
    EXPECT_EQ(fresh.snapshot().title, "新页");
    EXPECT_EQ(fresh.snapshot().bodyText.trimmed(), "张喆 堃 玥");
    QFile f(env_->appFolder() + "/appWeb/temp.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // showPage adds a line end to the page and writes it in the ANSI encoding, so the bytes are
    // compared after the same conversion.
    EXPECT_EQ(f.readAll(), platform::toAnsi(html + "\r\n"));
}

TEST_F(PageBrowser, AHeadlessReportIsReadAsGb18030) {
    // These pages have no head and name no charset, so the right text comes back only if the bytes
    // are decoded as they were written.
    for (const char* text : {"张喆", "喆", "Name: 喆 (3 years)", "姓名：张喆 身高 98.5 cm"}) {
        show(QString("<p>") + QString::fromUtf8(text) + "</p>");
        EXPECT_EQ(browser().snapshot().bodyText.trimmed(), QString::fromUtf8(text));
    }
}

TEST_F(PageBrowser, AnUnwritablePageFileIsReportedAndNoEarlierPageShown) {
    show("<p>另一个儿童的报告</p>");
    const QString file = env_->appFolder() + "/appWeb/temp.htm";
    // A folder in the file's place cannot be written, whoever runs the test.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    testsupport::ScriptedResponder r;
    // Even with the file unwritable, show() expects a load to complete.
    show("<p>这个儿童的报告</p>");
    ASSERT_EQ(r.texts().size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("页面文件无法写入，页面未能显示：")) << r.texts()[0].toStdString();
    // Both pages contain this word, so its absence rules out the old page as well as the new one.
    EXPECT_FALSE(browser().snapshot().bodyText.contains("报告"));
}

}  // namespace
