#include "clinic/core/dbswitch.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "clinic/testing/ownserver.h"
#include "common/connect.h"
#include "platform/archive/archive.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/shell/shell.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testsupport::ScriptedResponder;

namespace {

// A server of the test's own, so that stopping and restarting it touches no
// other test, and a page window to hide and show.
class OwnServer : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        window = new clinic::frmWEB;
        clinic::state().webForms = {nullptr, window};
        clinic::state().webFormSlots = {clinic::webFormSlot{}, clinic::webFormSlot{1, "db_dr"}};
        clinic::state().webFormParams = {clinic::webFormParam{}, clinic::webFormParam{}};
        clinic::state().currentWebIndex = 1;
    }
    void TearDown() override {
        common::closeDatabase();
        delete window;
        OwnServerTest::TearDown();
    }
    QStringList params() {
        auto& st = clinic::state();
        platform::Recordset rs;
        rs.open("select sParamName, sParamValue from appParamTab order by sParamName", st.dbConnection);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs["sParamName"].toString() + "=" + rs["sParamValue"].toString();
        return out;
    }
    clinic::frmWEB* window = nullptr;
};

// The backup is of an older release's layout: the restore brings it up to
// date.
TEST_F(OwnServer, BackupAndRestoreStopThePackAndRestartTheServer) {
    auto& st = clinic::state();
    platform::Connection admin;
    admin.open(adminConnectionString());
    const QStringList current = testsupport::databaseLayout(admin);
    testsupport::makeOlderLayout(admin);
    admin.close();
    st.dbConnection.execute("insert into appParamTab values (?, ?), (?, ?)",
                            {QString("sHistolName"), QString("沐城医院喆"), QString("iWeightHeight"), QString("3")});
    const QStringList before = params();
    const QString backup = env->path("备份.vto");
    ScriptedResponder r;
    r.fileNameValue(backup);
    clinic::exportDatabase();
    ASSERT_EQ(r.texts(), QStringList{"导出结束。导出到了\"" + backup + "\""});
    // The target is asked for as a name that need not exist yet.
    ASSERT_EQ(r.fileRequests.size(), 1);
    EXPECT_EQ(r.fileRequests[0].kind, platform::ui::FileKind::AnyName);
    EXPECT_TRUE(r.fileRequests[0].initial.startsWith("vantodb"));
    EXPECT_TRUE(r.fileRequests[0].initial.endsWith(".vto"));
    EXPECT_EQ(r.fileRequests[0].filter, QString("幼儿园管理系统数据库文件 (*.vto)"));
    EXPECT_TRUE(platform::archive::listEntries(backup).contains("appparamtab.MYD"));
    ASSERT_TRUE(st.dbConnection.isOpen());

    st.dbConnection.execute("delete from appParamTab");
    st.dbConnection.execute("insert into appParamTab values ('iWeightHeight', '1')");
    r.messages.clear();
    r.answer(platform::ui::Answer::Yes);
    r.fileNameValue(backup);
    clinic::importDatabase();
    ASSERT_EQ(r.texts().value(1), QString("导入成功！"));
    ASSERT_TRUE(st.dbConnection.isOpen());
    EXPECT_EQ(params(), before);
    EXPECT_EQ(st.whModel, 3);  // parameters read again from the restored data
    EXPECT_EQ(st.hospitalName, QString("沐城医院喆"));
    admin.open(adminConnectionString());
    EXPECT_EQ(testsupport::databaseLayout(admin), current);
}

TEST_F(OwnServer, CancelAndNoChangeNothing) {
    ScriptedResponder r;
    clinic::exportDatabase();  // no file chosen
    r.answer(platform::ui::Answer::No);
    clinic::importDatabase();
    EXPECT_EQ(r.texts().size(), 1);  // the import question only
    EXPECT_TRUE(clinic::state().dbConnection.isOpen());
}

TEST_F(OwnServer, ARestoreFromAFileThatIsNoArchiveSaysItFailedAndKeepsTheServer) {
    const QString bad = env->path("bad.vto");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an archive");
    f.close();
    ScriptedResponder r;
    r.fileNameValue(bad);
    clinic::importDatabase();
    EXPECT_EQ(r.texts().value(1), QString("导入失败"));
    EXPECT_TRUE(clinic::state().dbConnection.isOpen());
}

TEST_F(OwnServer, AnUnsafeKindergartenCodeIsRefusedBeforeAnythingHappens) {
    ScriptedResponder r;
    const QStringList before = QDir(clinic::mysqlDataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& code : {"../evil", "a/b", "x\"y", "a:b", "a b", "", "中文"}) {
        clinic::enterYeyData(code, "园");
        EXPECT_EQ(QDir(clinic::mysqlDataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << code.toStdString();
    }
    EXPECT_EQ(clinic::state().currentDbName, QString("vanto"));
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(platform::appFolder() + "/snowdb.txt"));
}

}  // namespace

namespace {

TEST_F(OwnServer, KindergartenSwitchUnpacksTheTemplateOnceAndConnects) {
    platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
    auto& st = clinic::state();
    ScriptedResponder r;
    clinic::enterYeyData("Yey01", "花园幼儿园'喆");
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
    ASSERT_TRUE(st.dbConnection.isOpen());
    EXPECT_EQ(st.currentDbName, QString("Yey01"));
    EXPECT_TRUE(QFileInfo(clinic::mysqlDataFolder() + "/yey01").isDir());
    platform::Recordset rs;
    rs.open("select sParamValue from appParamTab where sParamName='sSchoolName'", st.dbConnection);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).toString(), QString("花园幼儿园'喆"));
    rs.close();
    QFile snow(platform::appFolder() + "/snowdb.txt");
    ASSERT_TRUE(snow.open(QIODevice::ReadOnly));
    EXPECT_EQ(snow.readAll(), QByteArray("Yey01\r\n"));

    // the second choice reuses the database: its name is not written again,
    // and the layout of an older release there is brought up to date
    st.dbConnection.execute("update appParamTab set sParamValue='kept' where sParamName='sSchoolName'");
    const QStringList current = testsupport::databaseLayout(st.dbConnection);
    testsupport::makeOlderLayout(st.dbConnection);
    common::connectDatabase("vanto");
    clinic::enterYeyData("YEY01", "另一个名字");
    EXPECT_EQ(st.currentDbName, QString("YEY01"));
    rs.open("select sParamValue from appParamTab where sParamName='sSchoolName'", st.dbConnection);
    EXPECT_EQ(rs.field(0).toString(), QString("kept"));
    rs.close();
    EXPECT_EQ(testsupport::databaseLayout(st.dbConnection), current);

    // on the kindergarten's database the pages refuse changes
    int stores = 0;
    st.pageProcedures.add("addOrUpdateBigItem", [&](const QVariantList&) { ++stores; return QString(); });
    st.webFormSlots[1].windowKey = "jk_sz";
    st.pageHtml = "<html><body><a href='javascript:noAction();' id=a1 value='action=addBigItem&sName=x'>add</a></body></html>";
    clinic::showPage(window->WebEdit);
    ASSERT_TRUE(browsertest::waitUntil([&] { return window->boundIds().contains("a1") && window->WebEdit->isIdle(); }));
    browsertest::userClick(*window->WebEdit, "a1");
    ASSERT_TRUE(browsertest::waitUntil([&] { return !r.messages.isEmpty(); }));
    EXPECT_TRUE(r.texts().last().startsWith("【青禾版】只可以查看幼儿园的儿保数据"));
    EXPECT_EQ(stores, 0);
    st.pageProcedures.clear();
}

}  // namespace
