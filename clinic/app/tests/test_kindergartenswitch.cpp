// The switch to a kindergarten's database as a nurse makes it in pelmora: a
// double-click on the kindergarten's node in the window of kindergartens,
// sent to the window at the node's place, with a server of the test's own.
#include "clinic/app/program.h"
#include "clinic/core/dbswitch.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/testing/ownserver.h"
#include "clinic/testing/pagewindowtest.h"
#include "common/connect.h"
#include "platform/archive/archive.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

class KindergartenSwitch : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        browsertest::prepareEngineEnvironment();
        clinic::destroyWindows();
        clinic::registerPageWindows();
        platform::ensureAppFolder();
        platform::Connection admin;
        admin.open(adminConnectionString());
        // The server's vanto has the reference rows already.
        testsupport::runSqlScript(admin, testsupport::sourceRoot() + "/db/vanto/demo.sql");
        platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
        platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
        QSettings s(platform::programSettingsPath(), QSettings::IniFormat);
        s.setValue("commands/launcher", QStringList{"/usr/bin/touch", mark()});
        clinic::registerClinicModules();
        clinic::installPelmoraVariants();
    }
    void TearDown() override {
        clinic::destroyWindows();
        clinic::state().pageProcedures.clear();
        clinic::state().windows.clear();
        OwnServerTest::TearDown();
    }

    QString mark() const { return env->path("launcher-started"); }
    QString dataFolder() const { return clinic::mysqlDataFolder(); }
    QByteArray handOff() const {
        QFile f(platform::appFolder() + "/snowdb.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("none");
    }

    // pelmora as its main starts it, with the window of kindergartens open.
    clinic::frmWEB* startWithKindergartens() {
        common::closeDatabase();
        clinic::resetState();
        clinic::Main();
        clinic::mainWindowIfAny()->ToolbarHealth_ButtonClick("xx_yey");
        const int slot = clinic::state().openSlotOf("yey");
        clinic::frmWEB* w = slot ? clinic::state().webForms.value(slot).data() : nullptr;
        EXPECT_TRUE(w);
        if (w)
            EXPECT_TRUE(browsertest::waitUntil([&] { return w->WebEdit->snapshot().loaded && w->WebEdit->isIdle(); }));
        return w;
    }

    // A double-click on the node, at its place in the window.
    static void doubleClickNode(clinic::frmWEB* w, const QString& key) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->show();
        w->show();
        QTreeWidget* tree = w->webTree;
        QTreeWidgetItem* node = clinic::testing::treeNode(tree, key);
        ASSERT_TRUE(node) << key.toStdString();
        tree->scrollToItem(node);
        QApplication::processEvents();
        QWidget* top = tree->window();
        const QPoint at = tree->viewport()->mapTo(top, tree->visualItemRect(node).center());
        ASSERT_EQ(QApplication::widgetAt(top->mapToGlobal(at)), tree->viewport());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
    }
};

// A kindergarten's database whose tables cannot be brought up to date: the
// error window names the statement and the switch stops, with no hand-off
// and no launcher. Mended, the next double-click switches.
TEST_F(KindergartenSwitch, AFailedUpgradeStopsTheSwitchThatTheTreeStarts) {
    const QString folder = dataFolder() + "/hy";
    ASSERT_NO_FATAL_FAILURE(unpackWithUnreadableTable(VANTO_TEMPLATE_ZIP, folder));

    ScriptedResponder r;
    clinic::frmWEB* w = startWithKindergartens();
    ASSERT_TRUE(w);
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(w, "item1=2&item2=hy"));
    EXPECT_EQ(r.shown, QStringList{"[错误报告]"});
    EXPECT_EQ(seen.report.section("\r\n", 0, 0), QString("在modMain 的 upgradeDatabase()中发生如下错误："));
    EXPECT_TRUE(seen.report.section("\r\n", -2, -2).startsWith("[相关sql]ALTER TABLE `childsjtab` ADD COLUMN"))
        << seen.report.toStdString();
    EXPECT_EQ(handOff(), QByteArray("none"));
    QThread::msleep(300);  // a launcher started would have left its mark by now
    EXPECT_FALSE(QFileInfo::exists(mark()));

    ASSERT_NO_FATAL_FAILURE(mendUnreadableTable(folder));
    r.shown.clear();
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(w, "item1=2&item2=hy"));
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
    EXPECT_EQ(clinic::state().currentDbName, QString("hy"));
    EXPECT_EQ(handOff(), QByteArray("hy\r\n"));
    EXPECT_TRUE(browsertest::waitUntil([&] { return QFileInfo::exists(mark()); }));
}

// The first switch to a kindergarten makes its database from the template
// and names it after the kindergarten.
TEST_F(KindergartenSwitch, TheFirstSwitchFromTheTreeMakesTheDatabase) {
    ScriptedResponder r;
    clinic::frmWEB* w = startWithKindergartens();
    ASSERT_TRUE(w);
    ASSERT_FALSE(QFileInfo::exists(dataFolder() + "/yg"));
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(w, "item1=2&item2=yg"));
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
    EXPECT_TRUE(QFileInfo(dataFolder() + "/yg").isDir());
    EXPECT_EQ(clinic::state().currentDbName, QString("yg"));
    platform::Recordset rs;
    rs.open("select sParamValue from appParamTab where sParamName='sSchoolName'", clinic::state().dbConnection);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).toString(), QString("阳光幼儿园"));
    EXPECT_EQ(handOff(), QByteArray("yg\r\n"));
    EXPECT_TRUE(browsertest::waitUntil([&] { return QFileInfo::exists(mark()); }));
}

// A switch whose connection fails, as the nurse meets it: the double-click
// says that the kindergarten's database could not be connected and that
// nothing was switched, hands nothing to the launcher and starts none; the
// program works on vanto. With the password of the settings mended, the next
// double-click makes the kindergarten's database and switches.
TEST_F(KindergartenSwitch, ASwitchWhoseConnectionFailsSaysSoAndStartsNoLauncher) {
    ScriptedResponder r;
    clinic::frmWEB* w = startWithKindergartens();
    ASSERT_TRUE(w);
    const QString adminPassword = platform::programSetting("database/adminPassword");
    platform::setProgramSetting("database/adminPassword", "wrong1");
    QSettings s(platform::programSettingsPath(), QSettings::IniFormat);
    const QString failedMark = env->path("launcher-failed");
    s.setValue("commands/launcher", QStringList{"/usr/bin/touch", failedMark});
    s.sync();
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(w, "item1=2&item2=yg"));
    ASSERT_EQ(r.shown.size(), 2) << r.shown.join("|").toStdString();
    EXPECT_EQ(r.shown[0], QString("没有权限访问指定数据库，请确认是否导入了指定数据库！"));
    EXPECT_TRUE(r.shown[1].startsWith("无法连接幼儿园“阳光幼儿园”的数据库“yg”：")) << r.shown[1].toStdString();
    EXPECT_TRUE(r.shown[1].endsWith("。没有切换到这个幼儿园。")) << r.shown[1].toStdString();
    EXPECT_EQ(handOff(), QByteArray("none"));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/yg"));
    EXPECT_EQ(clinic::state().currentDbName, QString("vanto"));
    platform::Recordset rs;
    rs.open("select count(*) from childsjtab", clinic::state().dbConnection);
    EXPECT_FALSE(rs.eof());
    rs.close();

    platform::setProgramSetting("database/adminPassword", adminPassword);
    s.setValue("commands/launcher", QStringList{"/usr/bin/touch", mark()});
    s.sync();
    r.shown.clear();
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(w, "item1=2&item2=yg"));
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
    EXPECT_EQ(clinic::state().currentDbName, QString("yg"));
    rs.open("select sParamValue from appParamTab where sParamName='sSchoolName'", clinic::state().dbConnection);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).toString(), QString("阳光幼儿园"));
    EXPECT_EQ(handOff(), QByteArray("yg\r\n"));
    EXPECT_TRUE(browsertest::waitUntil([&] { return QFileInfo::exists(mark()); }));
    // The launcher of the failed switch would have left its mark by now.
    EXPECT_FALSE(QFileInfo::exists(failedMark));
}

}  // namespace
