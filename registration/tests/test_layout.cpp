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

#include <QApplication>
#include <QDialog>
#include <QPointer>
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

}  // namespace
