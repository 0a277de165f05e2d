/*
 * Starts the program on a test database and drives its page windows as a user would, through tree
 * double-clicks, typed fields and clicks. A test calls start() for the first window and hands it
 * to the other helpers. Those that wait poll until their condition holds and the browser is idle,
 * because pages load and bind asynchronously. SetUp and TearDown both clear the global windows and
 * state, so that one test leaves nothing to the next.
 */
#include "clinic/testing/pagewindowtest.h"

#include "clinic/core/frmAllTree.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pages.h"
#include "clinic/core/pagewindows.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"

#include <QDir>
#include <QObject>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace clinic::testing {

void loadDemoDatabase(platform::Connection& admin) {
    const QDir reference(testsupport::sourceRoot() + "/db/vanto/reference");
    for (const QString& f : reference.entryList({"*.sql"}, QDir::Files, QDir::Name))
        if (f != "food.sql")
            testsupport::runSqlScript(admin, reference.filePath(f));
    testsupport::runSqlScript(admin, testsupport::sourceRoot() + "/db/vanto/demo.sql");
}

// The iterator walks the whole tree, nested nodes included, and the first node whose user-role
// data equals key is returned.
QTreeWidgetItem* treeNode(QTreeWidget* tree, const QString& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

void inNodeWindow(testsupport::ScriptedResponder& r, clinic::frmWEB* page, const QString& key,
                  const std::function<void(QDialog*)>& inside) {
    // Set by the dialog handler, so a double-click that opens no window fails the test instead of
    // silently skipping inside. The handler captures locals by reference, so the window must be
    // shown before this function returns.
    bool opened = false;
    r.onDialog([&](QDialog* d) {
        opened = true;
        inside(d);
    });
    QTreeWidgetItem* node = treeNode(page->webTree, key);
    ASSERT_TRUE(node) << key.toStdString();
    page->webTree->setCurrentItem(node);
    page->webTree_DblClick();
    EXPECT_TRUE(opened) << key.toStdString();
}

void PageWindowTest::SetUp() {
    DatabaseTest::SetUp();
    clinic::destroyWindows();
    clinic::resetState();
    clinic::registerPageWindows();
    platform::ensureAppFolder();
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('adm','')");
    platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
}

void PageWindowTest::TearDown() {
    clinic::destroyWindows();
    clinic::state().pageProcedures.clear();
    clinic::state().windows.clear();
    clinic::resetState();
    DatabaseTest::TearDown();
}

clinic::frmWEB* PageWindowTest::start() {
    clinic::Main();
    // value() gives null when there is no window 1; the failure is recorded and null returned, so
    // callers check the pointer.
    clinic::frmWEB* w = st().webForms.value(1);
    EXPECT_TRUE(w);
    if (w)
        EXPECT_TRUE(browsertest::waitLoaded(*w->WebEdit));
    return w;
}

void PageWindowTest::show(clinic::frmWEB* w, const QString& html) {
    st().pageHtml = html;
    bool done = false;
    // Connected before the page is shown, so that a load finishing early is not missed.
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { done = true; });
    clinic::showPage(w->WebEdit);
    EXPECT_TRUE(browsertest::waitUntil([&] { return done && w->WebEdit->isIdle(); }));
    // The handler writes to the local done, which is gone once this function returns.
    QObject::disconnect(c);
}

void PageWindowTest::type(clinic::frmWEB* w, const QString& name, const QString& value) {
    EXPECT_TRUE(browsertest::typeInto(*w->WebEdit, name, value)) << name.toStdString();
}

bool PageWindowTest::clickAndWait(clinic::frmWEB* w, const QString& id, const std::function<bool()>& done) {
    // The live page is asked only when the snapshot lacks the id. The id stands between single
    // quotes in the script, so it must hold none itself.
    if (!w->WebEdit->snapshot().find(id) &&
        !browsertest::runInPage(*w->WebEdit, "!!document.getElementById('" + id + "')").toBool()) {
        ADD_FAILURE() << "no element " << id.toStdString();
        return false;
    }
    browsertest::userClick(*w->WebEdit, id);
    // done is polled repeatedly, so it should only look at state and not change it.
    return browsertest::waitUntil([&] { return done() && w->WebEdit->isIdle(); });
}

bool PageWindowTest::waitForTitle(clinic::frmWEB* w, const QString& title) {
    return browsertest::waitUntil(
        [&] { return w->WebEdit->snapshot().title == title && w->WebEdit->isIdle(); });
}

// The whole body text must equal text, not merely contain it; only the page's outer blanks are
// ignored.
bool PageWindowTest::waitForBody(clinic::frmWEB* w, const QString& text) {
    return browsertest::waitUntil(
        [&] { return w->WebEdit->snapshot().bodyText.trimmed() == text && w->WebEdit->isIdle(); });
}

QString PageWindowTest::title(clinic::frmWEB* w) { return w->WebEdit->snapshot().title; }

}  // namespace clinic::testing
