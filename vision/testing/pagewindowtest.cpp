/*
 * Drives the application's page windows through a real browser for tests. A test starts the
 * program, finds a window by its key or puts HTML into one, then types and clicks and waits for
 * the browser to settle. Procedures registered by a test write their calls into a shared list,
 * which the test can compare afterwards.
 */
#include "vision/testing/pagewindowtest.h"

#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/modMain.h"
#include "vision/core/pages.h"
#include "vision/core/pagewindows.h"
#include "vision/core/state.h"

#include <QObject>

namespace vision::testing {

namespace {

// Name and value pairs are written in their own order as {a=1&b=2}; any other argument is its
// plain string form.
QString argText(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<common::ParamPairs>()) {
        QStringList parts;
        for (const auto& p : v.value<common::ParamPairs>())
            parts << p.name + "=" + p.value;
        return "{" + parts.join("&") + "}";
    }
    return v.toString();
}

}  // namespace

void PageWindowTest::SetUp() {
    browsertest::prepareEngineEnvironment();
    // A fatal failure in the base set-up returns from here, so the windows are not touched on a
    // half-built fixture.
    ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
    vision::destroyWindows();
}

void PageWindowTest::TearDown() {
    // Windows go before the base fixture is taken down, the reverse of the order in SetUp.
    vision::destroyWindows();
    VisionTest::TearDown();
}

vision::frmMain* PageWindowTest::start() {
    vision::Main();
    // As the screening window's "全园筛查" opens it.
    vision::frmMain* m = &vision::showStartWindow();
    // A loaded page is not enough: ids must be bound too, or a click could come before its
    // handler.
    if (m)
        EXPECT_TRUE(browsertest::waitUntil([&] { return waitLoaded(m->WebEdit) && !m->boundIds().isEmpty(); }));
    return m;
}

vision::frmWEB* PageWindowTest::window(const QString& key) {
    // Slot 0 means that no window is open for the key.
    const int i = st().openSlotOf(key);
    return i ? st().webForms.value(i).data() : nullptr;
}

bool PageWindowTest::waitLoaded(platform::Browser* browser) {
    return browsertest::waitLoaded(*browser);
}

// The HTML travels through the shared state, so it must be set before showPage, which is given
// only the browser.
void PageWindowTest::show(vision::frmWEB* w, const QString& html) {
    st().pageHtml = html;
    bool done = false;
    // Connected before the page is shown, so that a completion signalled during the call is not
    // missed.
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { done = true; });
    vision::showPage(w->WebEdit);
    EXPECT_TRUE(browsertest::waitUntil([&] { return done && w->WebEdit->isIdle(); }));
    // The handler writes to a local variable, so it must not outlive this call.
    QObject::disconnect(c);
}

void PageWindowTest::type(platform::Browser* browser, const QString& name, const QString& value) {
    EXPECT_TRUE(browsertest::typeInto(*browser, name, value)) << name.toStdString();
}

bool PageWindowTest::clickAndWait(platform::Browser* browser, const QString& id, const std::function<bool()>& done) {
    // Looking first makes a missing element fail at once with its id. The id is placed in a
    // single-quoted script string and must hold no quote itself.
    if (!browsertest::runInPage(*browser, "!!document.getElementById('" + id + "')").toBool()) {
        ADD_FAILURE() << "no element " << id.toStdString();
        return false;
    }
    browsertest::userClick(*browser, id);
    return browsertest::waitUntil([&] { return done() && browser->isIdle(); });
}

void PageWindowTest::record(const QString& name, const QString& page) {
    // The handler keeps a pointer to the fixture, whose list it extends in call order, for example
    // "p(1, {a=2})".
    st().procedures.add(name, [this, name, page](const QVariantList& args) {
        QStringList a;
        for (const QVariant& v : args)
            a << argText(v);
        calls << name + "(" + a.join(", ") + ")";
        return page;
    });
}

}  // namespace vision::testing
