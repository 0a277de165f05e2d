#pragma once
// pelrico started from its start function, as its main starts it, and what
// its start leaves forgotten again.
#include "clinic/app/program.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "registration/modMain.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/testdatabase.h"

#include <QAction>
#include <QString>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pelricotest {

// Waits until the page window's page has loaded and been bound.
inline bool waitForPage(clinic::frmWEB* w) { return browsertest::waitLoaded(*w->WebEdit); }

// pelrico's start until its first page has loaded and been bound: that page
// window, or null (the failure said) when it did not open or load.
inline clinic::frmWEB* start() {
    registration::startPelrico();
    clinic::frmWEB* w = clinic::state().webForms.value(1);
    EXPECT_TRUE(w) << "no page window";
    if (!w)
        return nullptr;
    const bool loaded = waitForPage(w);
    EXPECT_TRUE(loaded) << "its page did not load";
    return loaded ? w : nullptr;
}

// A click on the main window's toolbar button of a key, as the user clicks it.
inline void clickToolbar(const QString& key) {
    clinic::mdiFrmMain* m = clinic::mainWindowIfAny();
    ASSERT_TRUE(m);
    QAction* a = m->toolbarButton(key);
    ASSERT_TRUE(a) << key.toStdString();
    auto* b = qobject_cast<QToolButton*>(m->ToolbarHealth->widgetForAction(a));
    ASSERT_TRUE(b) << key.toStdString();
    b->click();
}

// What a start of pelrico leaves beyond a reset of the state: its windows,
// page procedures and window builders; pelmora's variants go back in place
// of its own.
inline void forget() {
    clinic::destroyWindows();
    clinic::state().pageProcedures.clear();
    clinic::state().windows.clear();
    clinic::installPelmoraVariants();
    clinic::resetState();
}

}  // namespace pelricotest

// pelrico on a fresh database, in the test's install folder, with nothing of
// a start before; what its start leaves is forgotten at the end.
class PelricoTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        clinic::destroyWindows();
        clinic::resetState();
        platform::ensureAppFolder();
    }
    void TearDown() override {
        pelricotest::forget();
        DatabaseTest::TearDown();
    }
};
