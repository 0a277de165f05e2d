/*
 * Gives the screening tests a running program, helpers that act on its page window and helpers
 * that write and read the local file. A test puts in its rows with the add helpers and calls
 * openHealth for the window that the other helpers take. It then acts through doubleClick and
 * submit, which wait for the page, and checks the outcome through childTexts, field or resultsOf.
 */
#pragma once
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pagewindows.h"
#include "vision/reports/summaries.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/screening/modHealth.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/slmodel.h"
#include "vision/testing/pagewindowtest.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

// vistrel from its start-up with the screening page window open on a
// kindergarten's local file, every screening routine registered.
class ScreeningTest : public vision::testing::PageWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up ends this one too, so nothing is registered on a
        // half-built fixture.
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        openLocal();
        // Registration has to come before start(), which openHealth calls, because loadHealthItems
        // is among the routines registered to run at start-up.
        vision::registerHealthItems();
        vision::registerCheckSessions();
        vision::registerReports();
        vision::registerSLModel();
        vision::registerHealth();
        vision::registerClassEntry();
    }

    // The page window of the screenings, after its first page.
    vision::frmWEB* openHealth() {
        // Null when the program did not start or the window is missing, so a test must check the
        // result before using it.
        if (!start())
            return nullptr;
        vision::newFrmWeb("health", "视力筛查", true, "");
        vision::frmWEB* w = window("health");
        EXPECT_TRUE(w);
        // EXPECT_TRUE does not stop the function, hence the separate guard before the window is
        // used.
        if (w)
            EXPECT_TRUE(waitLoaded(w->WebEdit));
        return w;
    }

    // Searches the whole tree, nested nodes included, for the key held in the item's user data
    // rather than its shown text. The first match wins; null when there is none.
    static QTreeWidgetItem* node(vision::frmWEB* w, const QString& key) {
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    // The texts of a node's children (of the roots for null).
    static QStringList childTexts(vision::frmWEB* w, QTreeWidgetItem* parent) {
        QStringList texts;
        const int n = parent ? parent->childCount() : w->webTree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            texts << (parent ? parent->child(i) : w->webTree->topLevelItem(i))->text(0);
        return texts;
    }

    // A double-click on the node of that key; waits for the page it shows
    // when waitPage is set.
    void doubleClick(vision::frmWEB* w, const QString& key, bool waitPage = true) {
        QTreeWidgetItem* n = node(w, key);
        ASSERT_TRUE(n) << key.toStdString();
        bool loaded = false;
        // Connected before the double-click, so that a page completing quickly is not missed.
        auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        w->webTree->setCurrentItem(n);
        w->webTree_DblClick();
        if (waitPage)
            EXPECT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); })) << key.toStdString();
        // The lambda holds a reference to the local flag, so the connection must not outlive this
        // call.
        QObject::disconnect(c);
        QApplication::processEvents();
    }

    // Clicks the page's button and waits until the click has been dispatched
    // and whatever page it showed has loaded.
    void submit(vision::frmWEB* w, const QString& id) {
        // Three waits in a fixed order: until the window lists the button among its bound ids,
        // until pageDispatched tells that the click was handled, and last for the page that the
        // handling may have shown. Clicking before the button is bound could leave the second wait
        // without its signal.
        bool done = false;
        auto c = QObject::connect(w, &vision::frmWEB::pageDispatched, [&] { done = true; });
        EXPECT_TRUE(browsertest::waitUntil([&] { return w->boundIds().contains(id); })) << id.toStdString();
        browsertest::userClick(*w->WebEdit, id);
        EXPECT_TRUE(browsertest::waitUntil([&] { return done; })) << id.toStdString();
        QObject::disconnect(c);
        QApplication::processEvents();
        waitLoaded(w->WebEdit);
    }

    // Reads the first element of that name. The name is pasted into a quoted script string, so it
    // must not contain a single quote.
    QString field(vision::frmWEB* w, const QString& name) {
        return browsertest::runInPage(*w->WebEdit, "document.getElementsByName('" + name + "')[0].value").toString();
    }

    // The class name is made from the id: id 7 becomes "C7".
    void addClass(int id, const char* created, const char* left, int sequence = 1, int startClass = 1) {
        localExec("INSERT INTO classTab (id, sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) "
                  "VALUES (?, ?, ?, ?, ?, ?, 0)",
                  {id, QString("C%1").arg(id), created, left, sequence, startClass});
    }
    void addSession(int id, const char* date, int type, const QString& info, int teacher = 0) {
        localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo, iTeacher) VALUES (?, ?, ?, ?, ?)",
                  {id, date, type, info, teacher});
    }
    void addResult(int session, int child, int item, const QVariant& value, int cure = -1,
                   const QVariant& advice = QVariant()) {
        // With the defaults, iCure is stored as -1 and the advice as NULL.
        localExec("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue, iCure, sJianKangJianYi) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {session, child, item, value, cure, advice});
    }
    // "item=value" of the stored rows of a child in a session, by item.
    QString resultsOf(int session, int child) {
        // The inner query sorts the rows before they are joined by blanks, and coalesce keeps a
        // NULL column from wiping out its whole entry. Item 12 with value "4.9" and the defaults
        // of addResult reads "12=4.9/-1/". Without rows group_concat yields NULL.
        return localScalar("SELECT group_concat(iSmallItemID || '=' || coalesce(sValue,'') || '/' || coalesce(iCure,'') "
                           "|| '/' || coalesce(sJianKangJianYi,''), ' ') FROM (SELECT * FROM checkBodyAllTab "
                           "WHERE iMainID=? AND iS_id=? ORDER BY iSmallItemID)",
                           {session, child});
    }
};
