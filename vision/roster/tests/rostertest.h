#pragma once
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/roster/roster.h"
#include "vision/testing/pagewindowtest.h"

#include <QApplication>
#include <QPointer>

// vistrel started on a fresh local file with the register's routines, the
// windows reached through the start window's menu.
class RosterTest : public vision::testing::PageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        vision::registerRoster();
    }

    // A class that entered last September and leaves in two years (iXN 1: a
    // virtual class); its id.
    int addClass(const QString& code, int seq, int xn = 0) {
        const int year = QDate::currentDate().year();
        localExec("insert into classTab (sClassID,dCreateTime,dLeaveTime,iStartClass,iSequence,iXN) "
                  "values (?,?,?,1,?,?)",
                  {code, QString::number(year - 1) + "-09-01", QString::number(year + 2) + "-07-01", seq, xn});
        return localScalar("select max(id) from classTab").toInt();
    }
    int addChild(int classId, const QString& no, const QString& name, const QVariant& status = 1,
                 const QVariant& mz = QVariant(), const QVariant& sex = 1) {
        localExec("insert into studentTab (sStudentID,sName,iC_id,dBirthday,iSex,iStatus,sMZ,dInsertDate) "
                  "values (?,?,?,'2005-03-04',?,?,?,null)",
                  {no, name, classId, sex, status, mz});
        return localScalar("select max(id) from studentTab").toInt();
    }
    vision::frmWEB* openStudents() {
        vision::frmMain* m = start();
        return m ? openByMenu(m, "menuStudent", "student") : nullptr;
    }

    // Opens the page window of the menu entry and waits for its first page.
    vision::frmWEB* openByMenu(vision::frmMain* m, const QString& menuId, const QString& key) {
        browsertest::userClick(*m->WebEdit, menuId);
        EXPECT_TRUE(browsertest::waitUntil([&] { return window(key) != nullptr; })) << menuId.toStdString();
        vision::frmWEB* w = window(key);
        if (w)
            EXPECT_TRUE(waitLoaded(w->WebEdit));
        return w;
    }

    // Clicks and waits until the window's page has been dispatched.
    void submit(vision::frmWEB* w, const QString& id) {
        bool done = false;
        auto c = QObject::connect(w, &vision::frmWEB::pageDispatched, [&] { done = true; });
        browsertest::userClick(*w->WebEdit, id);
        EXPECT_TRUE(browsertest::waitUntil([&] { return done; })) << id.toStdString();
        QObject::disconnect(c);
        QApplication::processEvents();
        if (!w->isHidden())
            waitLoaded(w->WebEdit);
    }

    // Clicks and waits until the window shows the next page.
    void submitAndLoad(vision::frmWEB* w, const QString& id) {
        bool loaded = false;
        auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        browsertest::userClick(*w->WebEdit, id);
        EXPECT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); })) << id.toStdString();
        QObject::disconnect(c);
    }

    QString bodyText(vision::frmWEB* w) {
        return browsertest::runInPage(*w->WebEdit, "document.body.innerText").toString();
    }
    QString fieldValue(vision::frmWEB* w, const QString& name) {
        return browsertest::runInPage(*w->WebEdit, "document.getElementsByName('" + name + "')[0].value").toString();
    }
    QString selected(vision::frmWEB* w, const QString& name) {
        return browsertest::runInPage(*w->WebEdit, "(function(){var s=document.getElementsByName('" + name +
                                                       "')[0];return s.selectedIndex<0?'':s.options[s.selectedIndex].text;})()")
            .toString();
    }
};
