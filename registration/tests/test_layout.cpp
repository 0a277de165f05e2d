// pelrico's windows on the demo database, started from its start function,
// each as the registration desk meets it: the main window with each page
// window its toolbar opens, and the windows its trees open (modally). Every
// text shows whole, and no widget lies over a control. With VANTO_SCREENSHOTS
// set to a folder, each window is also saved there as a picture to look at.
#include "clinic/testing/pagewindowtest.h"
#include "registration/tests/pelricotest.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"
#include "testsupport/windowkeys.h"
#include "common/frmUser.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using pelricotest::clickToolbar;
using testsupport::expectTextsWhole;
using testsupport::ScriptedResponder;

class PelricoWindows : public PelricoTest {
protected:
    void SetUp() override {
        PelricoTest::SetUp();
        clinic::testing::loadDemoDatabase(admin());
    }

    // The page window of a key once its page has loaded.
    static clinic::frmWEB* pageWindow(const QString& key) {
        clinic::AppState& st = clinic::state();
        clinic::frmWEB* w = st.webForms.value(st.openSlotOf(key));
        EXPECT_TRUE(w) << key.toStdString();
        if (w)
            EXPECT_TRUE(pelricotest::waitForPage(w));
        return w;
    }
    // The window a node of a page window's tree opens, looked at as it opens.
    static QString lookAtNodeWindow(ScriptedResponder& r, clinic::frmWEB* page, const QString& key) {
        QString title;
        r.onDialog([&](QDialog* d) {
            title = d->windowTitle();
            expectTextsWhole(d, title);
        });
        QTreeWidgetItem* item = clinic::testing::treeNode(page->webTree, key);
        EXPECT_TRUE(item) << key.toStdString();
        if (item) {
            page->webTree->setCurrentItem(item);
            page->webTree_DblClick();
        }
        return title;
    }
};

TEST_F(PelricoWindows, EveryWindowShowsItsTextsWholeAndNothingLiesOverAControl) {
    ScriptedResponder r;
    registration::startPelrico();
    clinic::frmWEB* home = pageWindow("jk_sjtj");
    ASSERT_TRUE(home);
    clinic::mdiFrmMain* main = clinic::mainWindowIfAny();
    ASSERT_TRUE(main);
    // As the main window opens on a desktop without a window manager.
    main->showNormal();
    QApplication::processEvents();
    expectTextsWhole(main, "mdiFrmMain " + home->windowTitle());

    // The windows of the registration tree.
    QStringList opened;
    for (const char* key : {"item1=2&item2=1", "item1=2&item2=2", "item1=2&item2=3", "item1=2&item2=4",
                            "item1=3&item2=4"})
        opened << lookAtNodeWindow(r, home, QString::fromUtf8(key));
    EXPECT_EQ(opened, QStringList({"儿童建档", "儿童档案修改", "换卡或补卡", "儿童档案列表", "常用数据设置"}));

    // The toolbar's page windows, and the kindergarten editor of the
    // kindergartens' tree.
    clickToolbar("tj_xm");
    clinic::frmWEB* items = pageWindow("jk_sz");
    ASSERT_TRUE(items);
    expectTextsWhole(main, "mdiFrmMain " + items->windowTitle());
    clickToolbar("xx_yey");
    clinic::frmWEB* schools = pageWindow("yey");
    ASSERT_TRUE(schools);
    expectTextsWhole(main, "mdiFrmMain " + schools->windowTitle());
    EXPECT_EQ(lookAtNodeWindow(r, schools, "item1=1"), "幼儿园管理");

    // 散居体检: the check-up window in place of the registration window.
    QPointer<clinic::frmWEB> closed(home);
    clickToolbar("tj_sjet");
    ASSERT_TRUE(browsertest::waitUntil([&] { return closed.isNull(); }, 5000));
    clinic::frmWEB* checkups = pageWindow("jk_sjtj");
    ASSERT_TRUE(checkups);
    expectTextsWhole(main, "mdiFrmMain " + checkups->windowTitle());
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// 儿童建档 as the mouse rests on each list button beside a list box: the tip
// says which list the button keeps, for every list of the window.
TEST_F(PelricoWindows, EveryListButtonOfTheRegistrationWindowSaysWhichListItKeeps) {
    clinic::frmWEB* page = pelricotest::start();
    ASSERT_TRUE(page);
    const char* const lists[17] = {nullptr,       "管理血型",     "管理托幼机构", "管理文化程度", "管理职业",
                                   "管理文化程度", "管理职业",     "管理户籍情况", "管理分娩方式", "管理会阴侧切",
                                   "管理胎次",     "管理新生儿情况", "管理出生地点", "管理喂养情况", "管理喂养情况",
                                   "管理喂养情况", "管理喂养情况"};
    const char* const boxes[17] = {nullptr,    "血型",     "托幼机构", "父亲文化程度", "父亲职业", "母亲文化程度",
                                   "母亲职业", "户籍情况", "分娩方式", "会阴侧切",     "胎次",     "新生儿情况",
                                   "出生地点", "住院期间", "第一个月", "四个月内",     "四至六月"};
    ScriptedResponder r;
    clinic::testing::inNodeWindow(r, page, QStringLiteral("item1=2&item2=1"), [&](QDialog* d) {
        auto* f = dynamic_cast<common::frmUser*>(d);
        ASSERT_TRUE(f);
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        testsupport::SeenTable seen("儿童建档: the tip shown where the mouse rests on each list button",
                                    {"list box", "tip"});
        for (int n = 1; n <= 16; ++n) {
            // No tip shown, and the mouse off the button, so that coming onto
            // it starts the tip's wait.
            QToolTip::hideText();
            ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
            QTest::mouseMove(d->windowHandle(), QPoint(2, 2));
            QTest::mouseMove(d->windowHandle(), testsupport::pointOn(f->cmdSelect(n)));
            const bool shown = QTest::qWaitFor([] { return QToolTip::isVisible() && !QToolTip::text().isEmpty(); }, 5000);
            const QString tip = shown ? QToolTip::text() : QStringLiteral("(none)");
            seen.add({QString::fromUtf8(boxes[n]), tip});
            EXPECT_EQ(tip, QString::fromUtf8(lists[n])) << "list " << n;
        }
        QToolTip::hideText();
    });
}

}  // namespace
