#include "clinic/core/dbswitch.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "clinic/testing/ownserver.h"
#include "common/connect.h"
#include "platform/archive/archive.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/shell/shell.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "testsupport/smallfilesystem.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <iostream>
#include <csignal>
#include <thread>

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
    QString dataFolder() const { return env->appFolder() + "/server/vanto-data/data"; }
    // Beside the data folder: where a restore or a first switch unpacks.
    QStringList besideDataFolder() const {
        return QDir(env->appFolder() + "/server/vanto-data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString pidFile() const { return base + "/mysqld.pid"; }
    qint64 serverPid() const { return platform::shell::pidFromFile(pidFile()); }
    QByteArray fileBytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    // A backup of vanto as it is now.
    QString backupNow(const QString& name) {
        const QString file = env->path(name);
        ScriptedResponder r;
        r.fileNameValue(file);
        clinic::exportDatabase();
        EXPECT_EQ(r.shown, QStringList{"导出结束。导出到了\"" + file + "\""});
        return file;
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
    // A photo the backup does not hold stays, as an unpack over the folder leaves it.
    const QString photo = clinic::mysqlDataFolder() + "/vanto/files/2009030001.jpg";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(photo).absolutePath()));
    QFile jpg(photo);
    ASSERT_TRUE(jpg.open(QIODevice::WriteOnly));
    jpg.write("\xff\xd8 photo");
    jpg.close();
    r.messages.clear();
    r.answer(platform::ui::Answer::Yes);
    r.fileNameValue(backup);
    r.shown.clear();
    clinic::importDatabase();
    ASSERT_EQ(r.shown, (QStringList{"导入的数据库将覆盖现有的本幼儿园的数据库。建议在导入之前先将当前数据导出备份。您真的要导入吗？",
                                    "导入成功！"}));
    ASSERT_TRUE(st.dbConnection.isOpen());
    EXPECT_EQ(params(), before);
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});  // nothing of the restore left beside
    EXPECT_EQ(fileBytes(photo), QByteArray("\xff\xd8 photo"));
    EXPECT_EQ(st.whModel, 3);  // parameters read again from the restored data
    EXPECT_EQ(st.hospitalName, QString("沐城医院喆"));
    admin.open(adminConnectionString());
    EXPECT_EQ(testsupport::databaseLayout(admin), current);
}

// A backup made before the check-ups kept the notation of their acuities
// lacks that column only: the restore takes it, and the upgrade after it
// gives the restored acuities the notation the restored setting names (the
// one they were taken in), not the one in force before the restore.
TEST_F(OwnServer, ABackupOfBeforeTheAcuityNotationRestoresWithTheNotationItsSettingNames) {
    auto& st = clinic::state();
    platform::Connection admin;
    admin.open(adminConnectionString());
    const QStringList current = testsupport::databaseLayout(admin);
    admin.execute("ALTER TABLE checkbodysjtab DROP COLUMN iSLModel");
    admin.execute("ALTER TABLE checkbodysjundotab DROP COLUMN iSLModel");
    admin.execute("INSERT INTO appParamTab VALUES ('iSLModel', '1')");
    admin.execute("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) VALUES "
                  "('2025-03-01', '2009030001', 11, '1.2', -1, 1), ('2025-03-01', '2009030001', 12, '0.3', -1, 1)");
    // The backup stops the server: the test's connection goes with it.
    admin.close();
    const QString backup = backupNow("视力备份.vto");

    // Brought up to date and switched to the five-point notation since.
    ASSERT_TRUE(clinic::upgradeDatabase());
    admin.open(adminConnectionString());
    admin.execute("UPDATE appParamTab SET sParamValue = '0' WHERE sParamName = 'iSLModel'");
    admin.execute("DELETE FROM checkbodysjtab");
    ScriptedResponder r;
    r.answer(platform::ui::Answer::Yes);
    r.fileNameValue(backup);
    clinic::importDatabase();
    ASSERT_EQ(r.shown, (QStringList{"导入的数据库将覆盖现有的本幼儿园的数据库。建议在导入之前先将当前数据导出备份。您真的要导入吗？",
                                    "导入成功！"}));
    ASSERT_TRUE(st.dbConnection.isOpen());
    admin.close();
    admin.open(adminConnectionString());
    EXPECT_EQ(testsupport::databaseLayout(admin), current);
    platform::Recordset rs;
    rs.open("SELECT GROUP_CONCAT(CONCAT(sValue, '/', COALESCE(iSLModel, 'null')) ORDER BY iSmallItemID) "
            "FROM checkbodysjtab",
            admin);
    EXPECT_EQ(rs.field(0).toString(), "1.2/1,0.3/1");
    EXPECT_EQ(st.slModel, 1);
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
    ASSERT_EQ(r.shown.size(), 3) << r.shown.join("|").toStdString();
    EXPECT_EQ(r.shown[1], "无法读取压缩文件“" + bad + "”：Unrecognized archive format。数据库没有任何改动。");
    EXPECT_EQ(r.shown[2], QString("导入失败"));
    EXPECT_TRUE(clinic::state().dbConnection.isOpen());
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});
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
    {
        // The older layout is made as the server's administrator would: the
        // program's connection alters a child's records only in the upgrade.
        platform::Connection admin;
        admin.open(adminConnectionString().replace(";DATABASE=vanto;", ";DATABASE=Yey01;"));
        testsupport::makeOlderLayout(admin);
        ASSERT_NE(testsupport::databaseLayout(admin), current);
    }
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

namespace {

const QString kImportQuestion =
    "导入的数据库将覆盖现有的本幼儿园的数据库。建议在导入之前先将当前数据导出备份。您真的要导入吗？";

// A copy of the backup whose table childsjtab cannot be read.
QString withUnreadableTable(const QString& backup, const QString& work) {
    const QString folder = work + "/unpacked";
    clinic::testing::OwnServerTest::unpackWithUnreadableTable(backup, folder);
    const QString broken = work + "/broken.vto";
    EXPECT_TRUE(platform::archive::packFolder(folder, broken));
    return broken;
}

// The table files of a database's folder with their sizes: a server writes
// the headers of the tables it opens, so the bytes of .MYI files are not
// compared.
QStringList tableFiles(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        out << QDir(folder).relativeFilePath(fi.filePath()) + (fi.suffix() == "MYI" ? QString() : " " + QString::number(fi.size()));
    }
    out.sort();
    return out;
}

}  // namespace

// The upgrade of the restored data fails on a table that cannot be read: the
// error window names the statement, the restore says it failed, and the
// database is the one from before the restore.
TEST_F(OwnServer, ARestoreWhoseUpgradeFailsSaysSoAndPutsTheDatabaseBack) {
    auto& st = clinic::state();
    const QString broken = withUnreadableTable(backupNow("备份.vto"), env->path("work"));

    st.dbConnection.execute("delete from appParamTab");
    st.dbConnection.execute("insert into appParamTab values ('iWeightHeight', '2'), ('sHistolName', '导入前')");
    clinic::getAppParam();
    const QStringList paramsBefore = params();
    const QStringList layoutBefore = testsupport::databaseLayout(st.dbConnection);
    const QString live = dataFolder() + "/vanto";
    const QByteArray frmBefore = fileBytes(live + "/childsjtab.frm");
    const QStringList filesBefore = tableFiles(live);

    ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    r.answer(platform::ui::Answer::Yes);
    r.fileNameValue(broken);
    clinic::importDatabase();

    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "[错误报告]",
                                    "导入的数据库没能更新为本程序的表结构（原因见错误报告）。已恢复为导入前的数据库。",
                                    "导入失败"}));
    const QString crlf = "\r\n";
    EXPECT_EQ(seen.report.section(crlf, 0, 0), QString("在modMain 的 upgradeDatabase()中发生如下错误："));
    EXPECT_TRUE(seen.report.section(crlf, 1, 1).contains("Incorrect information in file")) << seen.report.toStdString();
    const QString statement = seen.report.section(crlf, -2, -2);
    EXPECT_TRUE(statement.startsWith("[相关sql]ALTER TABLE `childsjtab` ADD COLUMN")) << statement.toStdString();

    ASSERT_TRUE(st.dbConnection.isOpen());
    EXPECT_EQ(st.currentDbName, QString("vanto"));
    EXPECT_EQ(params(), paramsBefore);
    EXPECT_EQ(testsupport::databaseLayout(st.dbConnection), layoutBefore);
    EXPECT_EQ(fileBytes(live + "/childsjtab.frm"), frmBefore);
    EXPECT_EQ(tableFiles(live), filesBefore);
    EXPECT_EQ(st.whModel, 2);
    EXPECT_EQ(st.hospitalName, QString("导入前"));
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});
}

namespace {

// What the pid file is made to say while the server runs.
struct PidFileCase {
    const char* name;
    std::function<void(const QString& pidFile, qint64 other)> spoil;
};

}  // namespace

// Stopping counts only when nothing serves or holds the data: with a pid
// file that is gone, holds no id or names another process, the server runs
// on, and a backup or restore says so, packs nothing and changes nothing.
TEST_F(OwnServer, BackupAndRestoreAreRefusedWhileTheServerRunsUnnamed) {
    auto& st = clinic::state();
    const QString backup = backupNow("备份.vto");
    st.dbConnection.execute("insert into appParamTab values ('sTel', '还在')");
    const QStringList paramsBefore = params();
    const QByteArray saved = fileBytes(pidFile());
    const qint64 server = serverPid();
    ASSERT_GT(server, 0);
    QProcess other;
    other.start("/bin/sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());

    const PidFileCase cases[] = {
        {"removed", [](const QString& f, qint64) { QFile::remove(f); }},
        {"no id", [](const QString& f, qint64) {
             QFile pid(f);
             pid.open(QIODevice::WriteOnly | QIODevice::Truncate);
             pid.write("not a process id\n");
         }},
        {"another process", [](const QString& f, qint64 pid) {
             QFile file(f);
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             file.write(QByteArray::number(pid) + "\n");
         }},
    };
    // The pid file comes back whatever happens: the server is stopped by it at the end.
    struct PutBack {
        QString path;
        QByteArray bytes;
        ~PutBack() {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(bytes);
        }
    };
    for (const PidFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PutBack putBack{pidFile(), saved};
        c.spoil(pidFile(), other.processId());
        const QString target = env->path(QString("被拒绝的备份-%1.vto").arg(c.name));
        ScriptedResponder r;
        r.fileNameValue(target);
        clinic::exportDatabase();
        ASSERT_EQ(r.shown.size(), 2) << r.shown.join("|").toStdString();
        EXPECT_TRUE(r.shown[0].startsWith("无法确认数据库服务器已经停止：有数据库服务器在“" + base + "/mysqld.sock”上应答；"
                                          "有数据库服务器在127.0.0.1的端口"))
            << r.shown[0].toStdString();
        EXPECT_TRUE(r.shown[0].contains("正在使用数据库文件夹“" + dataFolder() + "”")) << r.shown[0].toStdString();
        EXPECT_TRUE(r.shown[0].endsWith("上应答；进程" + QString::number(server) + "（mariadbd）正在使用数据库文件夹“" +
                                        dataFolder() + "”。数据库服务器运行时不能打包它的文件，所以没有导出。"))
            << r.shown[0].toStdString();
        EXPECT_EQ(r.shown[1], QString("导出失败"));
        EXPECT_FALSE(QFileInfo::exists(target));

        r.shown.clear();
        r.fileNameValue(backup);
        clinic::importDatabase();
        ASSERT_EQ(r.shown.size(), 3) << r.shown.join("|").toStdString();
        EXPECT_EQ(r.shown[0], kImportQuestion);
        EXPECT_TRUE(r.shown[1].endsWith("。数据库服务器运行时不能覆盖它的文件，所以没有导入，数据库没有任何改动。"))
            << r.shown[1].toStdString();
        EXPECT_EQ(r.shown[2], QString("导入失败"));

        // The server ran on untouched, and so did the program's connection.
        EXPECT_TRUE(platform::shell::isRunning(server));
        ASSERT_TRUE(st.dbConnection.isOpen());
        EXPECT_EQ(params(), paramsBefore);
        EXPECT_EQ(besideDataFolder(), QStringList{"data"});
    }
    other.kill();
    other.waitForFinished();
}

// The server stops, but another process works in the data folder: nothing
// is packed or unpacked, and the server is started again.
TEST_F(OwnServer, BackupAndRestoreAreRefusedWhileAProcessHoldsTheDataFolder) {
    auto& st = clinic::state();
    const QString backup = backupNow("备份.vto");
    st.dbConnection.execute("insert into appParamTab values ('sTel', '还在')");
    const QStringList paramsBefore = params();
    QProcess holder;
    holder.setWorkingDirectory(dataFolder() + "/vanto");
    holder.start("/bin/sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    const QString holds = "进程" + QString::number(holder.processId()) + "（sleep）正在使用数据库文件夹“" + dataFolder() + "”。";

    const qint64 first = serverPid();
    const QString target = env->path("被拒绝的备份.vto");
    ScriptedResponder r;
    r.fileNameValue(target);
    clinic::exportDatabase();
    EXPECT_EQ(r.shown, (QStringList{"无法确认数据库服务器已经停止：" + holds + "数据库服务器运行时不能打包它的文件，所以没有导出。",
                                    "导出失败"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(platform::shell::isRunning(first));
    ASSERT_TRUE(st.dbConnection.isOpen());  // on the server started again

    r.shown.clear();
    r.fileNameValue(backup);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion,
                                    "无法确认数据库服务器已经停止：" + holds +
                                        "数据库服务器运行时不能覆盖它的文件，所以没有导入，数据库没有任何改动。",
                                    "导入失败"}));
    ASSERT_TRUE(st.dbConnection.isOpen());
    EXPECT_EQ(params(), paramsBefore);
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});
    holder.kill();
    holder.waitForFinished();
}

namespace {

// The launcher of the install folder: a program that leaves a mark.
QString markingLauncher(const QString& mark) {
    QSettings s(platform::programSettingsPath(), QSettings::IniFormat);
    s.setValue("commands/launcher", QStringList{"/usr/bin/touch", mark});
    return mark;
}

}  // namespace

// A client looking at the server while the first switch to a kindergarten
// unpacks its database sees no database of that name, then all of it.
TEST_F(OwnServer, TheFirstSwitchsDatabaseAppearsWhole) {
    platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
    const QString cs = adminConnectionString();
    std::atomic<bool> done{false};
    QList<int> looks;  // tables seen; -1 while there is no such database
    std::thread client([&] {
        try {
            platform::Connection c;
            c.open(cs);
            while (!done) {
                platform::Recordset rs;
                rs.open("SELECT (SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'yey07'), "
                        "(SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'yey07')",
                        c);
                const int count = rs.field(0).toString() == "0" ? -1 : rs.field(1).toString().toInt();
                if (looks.isEmpty() || looks.last() != count)
                    looks << count;
            }
        } catch (const platform::AppError& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    });
    ScriptedResponder r;
    clinic::enterYeyData("Yey07", "第七幼儿园");
    done = true;
    client.join();
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
    const QString whole = scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'yey07'");
    ASSERT_GT(whole.toInt(), 10);
    ASSERT_FALSE(looks.isEmpty());
    for (int look : looks)
        EXPECT_TRUE(look == -1 || look == whole.toInt()) << look << " of " << whole.toStdString() << " tables seen";
    EXPECT_EQ(looks.last(), whole.toInt());
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});
}

// A kindergarten's database whose upgrade fails: the error window names the
// statement, and the switch stops there: no hand-off, no launcher.
TEST_F(OwnServer, ASwitchWhoseUpgradeFailsStopsThere) {
    const QString mark = markingLauncher(env->path("launcher-started"));
    const QString folder = dataFolder() + "/yey02";
    ASSERT_NO_FATAL_FAILURE(unpackWithUnreadableTable(VANTO_TEMPLATE_ZIP, folder));

    ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    clinic::enterYeyData("yey02", "第二幼儿园");
    EXPECT_EQ(r.shown, QStringList{"[错误报告]"});
    EXPECT_EQ(seen.report.section("\r\n", 0, 0), QString("在modMain 的 upgradeDatabase()中发生如下错误："));
    EXPECT_TRUE(seen.report.section("\r\n", -2, -2).startsWith("[相关sql]ALTER TABLE `childsjtab` ADD COLUMN"))
        << seen.report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(platform::appFolder() + "/snowdb.txt"));
    // The program is back on the database it was on.
    EXPECT_TRUE(clinic::state().dbConnection.isOpen());
    EXPECT_EQ(clinic::state().currentDbName, QString("vanto"));
    QThread::msleep(300);  // a launcher started would have left its mark by now
    EXPECT_FALSE(QFileInfo::exists(mark));

    // Mended, the next switch goes through.
    ASSERT_NO_FATAL_FAILURE(mendUnreadableTable(folder));
    r.shown.clear();
    clinic::enterYeyData("yey02", "第二幼儿园");
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
    EXPECT_EQ(fileBytes(platform::appFolder() + "/snowdb.txt"), QByteArray("yey02\r\n"));
    for (int i = 0; i < 200 && !QFileInfo::exists(mark); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(mark));
}

// A hand-off that cannot be written is a failure of the switch, which goes
// to the tree dispatch's handler; the launcher is not started.
TEST_F(OwnServer, ASwitchWhoseHandOffCannotBeWrittenStartsNoLauncher) {
    platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
    const QString mark = markingLauncher(env->path("launcher-started"));
    ASSERT_TRUE(QDir().mkpath(platform::appFolder() + "/snowdb.txt"));  // a folder where the file goes
    ScriptedResponder r;
    try {
        clinic::enterYeyData("yey03", "第三幼儿园");
        ADD_FAILURE() << "the switch said nothing";
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.description(), "路径/文件访问错误：" + platform::appFolder() + "/snowdb.txt");
        // Back on the database it was on before the failure is told.
        EXPECT_TRUE(clinic::state().dbConnection.isOpen());
        EXPECT_EQ(clinic::state().currentDbName, QString("vanto"));
    }
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(mark));
}

namespace {

QString sSchoolName(platform::Connection& c) {
    platform::Recordset rs;
    rs.open("select sParamValue from appParamTab where sParamName='sSchoolName'", c);
    return rs.eof() ? QString("none") : rs.field(0).toString();
}

// The launchers that a switch was to start, and those it was not: the first
// have left their marks before the others are looked for, so a launcher
// started wrongly has had the time to leave its own.
void expectLaunchers(const QStringList& started, const QStringList& notStarted) {
    for (const QString& mark : started)
        EXPECT_TRUE(browsertest::waitUntil([&] { return QFileInfo::exists(mark); })) << mark.toStdString();
    for (const QString& mark : notStarted)
        EXPECT_FALSE(QFileInfo::exists(mark)) << mark.toStdString();
}

}  // namespace

// A switch whose connection to the kindergarten's database fails stops and
// says so: nothing handed to the launcher, no launcher, the program back on
// the database it was on, and a first switch's new database taken away, so
// that once the cause is mended the next switch is a first one and writes
// the kindergarten's name.
TEST_F(OwnServer, ASwitchWhoseConnectionFailsSaysSoAndStartsNoLauncher) {
    platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
    auto& st = clinic::state();
    const QString adminPassword = platform::programSetting("database/adminPassword");
    const struct Case {
        const char* name;
        QString code, yeyName;
        bool first;  // the kindergarten has no database yet
        QString stays;  // a folder of the data folder that the switch leaves
        std::function<void()> spoil, mend;
        QStringList before;  // what connectDatabase says itself
        QString failure;     // the words of the failure the message names
        bool backOnVanto;
    } cases[] = {
        {"the administrator's password changed", "yey11", "第十一幼儿园", true, "",
         [] { platform::setProgramSetting("database/adminPassword", "wrong1"); },
         [&] { platform::setProgramSetting("database/adminPassword", adminPassword); },
         {"没有权限访问指定数据库，请确认是否导入了指定数据库！"}, "Access denied for user 'root'", true},
        {"a folder the server does not read as the database", "yey12", "第十二幼儿园", false, "Yey12",
         [this] { ASSERT_TRUE(platform::archive::unpackInto(VANTO_TEMPLATE_ZIP, dataFolder() + "/Yey12")); },
         [this] { ASSERT_TRUE(QDir().rename(dataFolder() + "/Yey12", dataFolder() + "/yey12")); }, {},
         "Unknown database 'yey12'", true},
        {"the server stopped", "yey13", "第十三幼儿园", true, "", [this] { ASSERT_NO_FATAL_FAILURE(stopServer()); },
         [this] { ASSERT_NO_FATAL_FAILURE(startServer()); }, {}, "Can't connect to server", false},
    };
    QStringList started, notStarted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dataFolder() + "/" + c.code;
        ASSERT_NO_FATAL_FAILURE(c.spoil());
        notStarted << markingLauncher(env->path(QString("launcher-%1-failed").arg(c.code)));
        ScriptedResponder r;
        clinic::enterYeyData(c.code, c.yeyName);
        ASSERT_EQ(r.shown.size(), c.before.size() + 1) << r.shown.join("|").toStdString();
        EXPECT_EQ(r.shown.mid(0, c.before.size()), c.before);
        const QString said = r.shown.last();
        EXPECT_TRUE(said.startsWith("无法连接幼儿园“" + c.yeyName + "”的数据库“" + c.code + "”：")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.failure)) << said.toStdString();
        if (c.backOnVanto)
            EXPECT_TRUE(said.endsWith("。没有切换到这个幼儿园。")) << said.toStdString();
        else
            EXPECT_TRUE(said.contains("。没有切换到这个幼儿园。重新连接数据库“vanto”没有成功：")) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(platform::appFolder() + "/snowdb.txt"));
        EXPECT_FALSE(QFileInfo::exists(folder));
        if (!c.stays.isEmpty())
            EXPECT_TRUE(QFileInfo(dataFolder() + "/" + c.stays).isDir());
        EXPECT_EQ(besideDataFolder(), QStringList{"data"});
        EXPECT_EQ(st.currentDbName, QString("vanto"));
        EXPECT_EQ(st.dbConnection.isOpen(), c.backOnVanto);

        ASSERT_NO_FATAL_FAILURE(c.mend());
        // A server started again writes its settings anew.
        platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
        started << markingLauncher(env->path(QString("launcher-%1").arg(c.code)));
        r.shown.clear();
        clinic::enterYeyData(c.code, c.yeyName);
        EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
        EXPECT_EQ(st.currentDbName, c.code);
        EXPECT_EQ(fileBytes(platform::appFolder() + "/snowdb.txt"), (c.code + "\r\n").toUtf8());
        EXPECT_EQ(sSchoolName(st.dbConnection), c.first ? c.yeyName : QString());
        QFile::remove(platform::appFolder() + "/snowdb.txt");
        common::connectDatabase("vanto");
    }
    expectLaunchers(started, notStarted);
}

// A first switch from a template that is damaged: a table the checker finds
// damaged refuses the template before any folder appears; a definition the
// server cannot read makes the name's update fail, and the database is taken
// away again. Either failure goes to the tree dispatch's handler with the
// program back on vanto, nothing handed to the launcher and no launcher;
// from a sound template the next switch is a first one and names the
// kindergarten.
TEST_F(OwnServer, AFirstSwitchFromADamagedTemplateLeavesNoDatabase) {
    auto& st = clinic::state();
    const struct Case {
        const char* name;
        QString file, code;
        QByteArray bytes;
        QString failure;
    } cases[] = {
        {"an empty index file", "checkbodysjtab.MYI", "yey15", "",
         "空白数据库中有损坏的数据表：“checkbodysjtab”（'./checkbodysjtab.MYI' is not a MyISAM-table）"},
        {"a definition the server cannot read", "appparamtab.frm", "yey14", QByteArray(100, '\x5a'), "appparamtab"},
    };
    QStringList started, notStarted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString unpacked = env->path(QString("template-%1").arg(c.code));
        ASSERT_TRUE(platform::archive::unpackInto(VANTO_TEMPLATE_ZIP, unpacked));
        {
            QFile f(unpacked + "/" + c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        const QString broken = unpacked + ".zip";
        ASSERT_TRUE(platform::archive::packFolder(unpacked, broken));
        platform::setProgramSetting("server/template", broken);
        notStarted << markingLauncher(env->path(QString("launcher-%1-failed").arg(c.code)));
        ScriptedResponder r;
        try {
            clinic::enterYeyData(c.code, "第十四幼儿园");
            ADD_FAILURE() << "the switch said nothing";
        } catch (const platform::AppError& e) {
            EXPECT_TRUE(e.description().contains(c.failure)) << e.description().toStdString();
        }
        EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/" + c.code));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?", {c.code}),
                  QString("0"));
        EXPECT_FALSE(QFileInfo::exists(platform::appFolder() + "/snowdb.txt"));
        EXPECT_EQ(besideDataFolder(), QStringList{"data"});
        ASSERT_TRUE(st.dbConnection.isOpen());
        EXPECT_EQ(st.currentDbName, QString("vanto"));

        platform::setProgramSetting("server/template", VANTO_TEMPLATE_ZIP);
        started << markingLauncher(env->path(QString("launcher-%1").arg(c.code)));
        clinic::enterYeyData(c.code, "第十四幼儿园");
        EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join("|").toStdString();
        EXPECT_EQ(sSchoolName(st.dbConnection), QString("第十四幼儿园"));
        EXPECT_EQ(fileBytes(platform::appFolder() + "/snowdb.txt"), (c.code + "\r\n").toUtf8());
        QFile::remove(platform::appFolder() + "/snowdb.txt");
        common::connectDatabase("vanto");
    }
    expectLaunchers(started, notStarted);
}

namespace {

// The tables of vanto as the server lists them.
QStringList vantoTables(const QString& cs) {
    platform::Connection c;
    c.open(cs);
    platform::Recordset rs;
    rs.open("SHOW TABLES", c);
    QStringList tables;
    for (; !rs.eof(); rs.moveNext())
        tables << rs.field(0).toString();
    return tables;
}

// Runs a table maintenance statement ("%1" for the table) on each table of
// vanto, each on a connection of its own (the driver loses its place after
// the result of such a statement), and hands each row of its result to each.
void forEachTable(const QString& cs, const QString& statement,
                  const std::function<void(const QString& table, platform::Recordset& row)>& each) {
    for (const QString& table : vantoTables(cs)) {
        platform::Connection c;
        c.open(cs);
        platform::Recordset rs;
        for (rs.open(statement.arg("`" + table + "`"), c); !rs.eof(); rs.moveNext())
            each(table, rs);
    }
}

// What the server's check says of each table of vanto that is not sound,
// as "table: words"; empty when every table checks OK.
QStringList tablesNotSound(const QString& cs) {
    QStringList notSound;
    forEachTable(cs, "CHECK TABLE %1", [&](const QString& table, platform::Recordset& rs) {
        if (rs["Msg_type"].toString() != "status" || rs["Msg_text"].toString() != "OK")
            notSound << table + ": " + rs["Msg_text"].toString();
    });
    return notSound;
}

// The rows of every table of vanto, as the server sums them up.
QStringList tableChecksums(const QString& cs) {
    QStringList sums;
    forEachTable(cs, "CHECKSUM TABLE %1 EXTENDED",
                 [&](const QString& table, platform::Recordset& rs) { sums << table + " " + rs.field(1).toString(); });
    return sums;
}

}  // namespace

// A restore takes only a backup whose tables are sound. A backup whose zip
// is sound but one of whose tables is cut, emptied or overwritten names the
// table with what the checker found, says it failed, and leaves the
// database as it was: every table checks OK and holds the same rows.
TEST_F(OwnServer, ARestoreOfABackupWithADamagedTableNamesItAndChangesNothing) {
    auto& st = clinic::state();
    ASSERT_NO_FATAL_FAILURE(loadDemoWithChild("2020010001"));
    for (const char* date : {"2024-05-01", "2024-08-01"})
        for (int item = 1; item <= 6; ++item)
            exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi) "
                 "VALUES (?, '2020010001', ?, ?, 0, 0, '')",
                 {QString(date), item, QString("值%1").arg(item)});
    const QString backup = backupNow("备份.vto");
    const QString unpacked = env->path("unpacked");
    ASSERT_TRUE(platform::archive::unpackInto(backup, unpacked));
    // What the restore would undo: the database moved on since the backup.
    exec("DELETE FROM checkbodysjtab WHERE dCheckTime = '2024-08-01'");
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES ('2020010002', '李小红', 2, '2020-03-01', '')");
    const QString cs = adminConnectionString();
    const QStringList rowsBefore = tableChecksums(cs);
    ASSERT_EQ(tablesNotSound(cs), QStringList());
    clinic::getAppParam();
    const QString hospitalBefore = st.hospitalName;

    const struct Case {
        const char* name;
        QString file;
        std::function<void(QFile&)> damage;
        QString table, words;
    } cases[] = {
        {"a data file cut to half", "checkbodysjtab.MYD", [](QFile& f) { ASSERT_TRUE(f.resize(f.size() / 2)); },
         "checkbodysjtab", "Size of datafile is:"},
        {"an empty index file", "checkbodysjtab.MYI", [](QFile& f) { ASSERT_TRUE(f.resize(0)); }, "checkbodysjtab",
         "is not a MyISAM-table"},
        {"a data file overwritten", "childsjtab.MYD",
         [](QFile& f) {
             const qint64 size = f.size();
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(size, '\x5a'));
             f.close();
         },
         "childsjtab", "Wrong bytesec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = env->path(QString("damaged-%1").arg(c.name).replace(' ', '-'));
        ASSERT_EQ(platform::shell::run("/bin/cp", {"-a", unpacked, copy}), 0);
        QFile file(copy + "/" + c.file);
        ASSERT_NO_FATAL_FAILURE(c.damage(file));
        const QString damaged = copy + ".vto";
        ASSERT_TRUE(platform::archive::packFolder(copy, damaged));

        ScriptedResponder r;
        r.fileNameValue(damaged);
        clinic::importDatabase();
        ASSERT_EQ(r.shown.size(), 3) << r.shown.join("|").toStdString();
        EXPECT_EQ(r.shown[0], kImportQuestion);
        EXPECT_TRUE(r.shown[1].startsWith("要导入的数据库中有损坏的数据表：“" + c.table + "”（")) << r.shown[1].toStdString();
        EXPECT_TRUE(r.shown[1].contains(c.words)) << r.shown[1].toStdString();
        EXPECT_TRUE(r.shown[1].endsWith("）。数据库没有任何改动。")) << r.shown[1].toStdString();
        EXPECT_EQ(r.shown[2], QString("导入失败"));

        EXPECT_EQ(tablesNotSound(cs), QStringList());
        EXPECT_EQ(tableChecksums(cs), rowsBefore);
        EXPECT_EQ(besideDataFolder(), QStringList{"data"});
        ASSERT_TRUE(st.dbConnection.isOpen());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab"), QString("6"));
        EXPECT_EQ(st.hospitalName, hospitalBefore);
    }
    // Without the checker nothing is taken, the sound backup neither.
    const QString noChecker = env->path("no-such-checker");
    platform::setProgramSetting("server/tableChecker", noChecker);
    ScriptedResponder r;
    r.fileNameValue(backup);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion,
                                    "找不到检查数据表的程序“" + noChecker +
                                        "”，无法确认要导入的数据库的数据表完好。数据库没有任何改动。",
                                    "导入失败"}));
    EXPECT_EQ(tableChecksums(cs), rowsBefore);
    // With it, the sound backup restores.
    platform::setProgramSetting("server/tableChecker", "");
    r.shown.clear();
    r.fileNameValue(backup);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "导入成功！"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab"), QString("12"));
    EXPECT_EQ(tablesNotSound(cs), QStringList());
}

namespace {

// The rows of every table of vanto, counted.
QStringList tableRowCounts(const QString& cs) {
    QStringList counts;
    forEachTable(cs, "SELECT COUNT(*) FROM %1",
                 [&](const QString& table, platform::Recordset& rs) { counts << table + " " + rs.field(0).toString(); });
    return counts;
}

}  // namespace

// A restore takes every table of the database from the backup, each with
// its own layout, or nothing. A backup without a table, without one of a
// table's files, or with one table's files under another's names names the
// table and what is wrong, says it failed, and leaves the database as it was
// (every table's rows, summed and counted); nothing of today's database is
// put beside the backup's tables.
TEST_F(OwnServer, ARestoreOfABackupThatIsNotWholeNamesTheTableAndChangesNothing) {
    auto& st = clinic::state();
    ASSERT_NO_FATAL_FAILURE(loadDemoWithChild("2020010001"));
    for (int item = 1; item <= 6; ++item)
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi) "
             "VALUES ('2024-05-01', '2020010001', ?, ?, 0, 0, '')",
             {item, QString("值%1").arg(item)});
    const QString backup = backupNow("备份.vto");
    const QString unpacked = env->path("unpacked");
    ASSERT_TRUE(platform::archive::unpackInto(backup, unpacked));
    // The database moved on since the backup: a child added, with a check-up.
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES ('2020010002', '李小红', 2, '2020-03-01', '')");
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi) "
         "VALUES ('2024-08-01', '2020010002', 1, '80', 0, 0, '')");
    const QString cs = adminConnectionString();
    const QStringList sumsBefore = tableChecksums(cs), countsBefore = tableRowCounts(cs);

    const auto removeFile = [](const QString& folder, const QString& file) {
        ASSERT_TRUE(QFile::remove(folder + "/" + file)) << file.toStdString();
    };
    const struct Case {
        const char* name;
        std::function<void(const QString& folder)> change;
        QString said;
    } cases[] = {
        {"without the check-ups' table",
         [&](const QString& f) {
             for (const char* ext : {".frm", ".MYD", ".MYI"})
                 removeFile(f, QString("checkbodysjtab") + ext);
         },
         "要导入的数据库中缺少数据表：“checkbodysjtab”。数据库没有任何改动。"},
        {"without the check-ups' index", [&](const QString& f) { removeFile(f, "checkbodysjtab.MYI"); },
         "要导入的数据库中有损坏的数据表：“checkbodysjtab”（缺少文件checkbodysjtab.MYI）。数据库没有任何改动。"},
        {"without the register's data", [&](const QString& f) { removeFile(f, "childsjtab.MYD"); },
         "要导入的数据库中有损坏的数据表：“childsjtab”（缺少文件childsjtab.MYD）。数据库没有任何改动。"},
        {"the parameters' files under the register's names",
         [&](const QString& f) {
             for (const char* ext : {".frm", ".MYD", ".MYI"}) {
                 removeFile(f, QString("childsjtab") + ext);
                 ASSERT_TRUE(QFile::copy(f + "/appparamtab" + ext, f + "/childsjtab" + ext));
             }
         },
         "要导入的数据库中有表结构不对的数据表：“childsjtab”（缺少列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = env->path(QString("broken-%1").arg(c.name).replace(' ', '-'));
        ASSERT_EQ(platform::shell::run("/bin/cp", {"-a", unpacked, copy}), 0);
        ASSERT_NO_FATAL_FAILURE(c.change(copy));
        const QString broken = copy + ".vto";
        ASSERT_TRUE(platform::archive::packFolder(copy, broken));

        ScriptedResponder r;
        r.fileNameValue(broken);
        clinic::importDatabase();
        std::cout << c.name << ": " << r.shown.join(" | ").toStdString() << "\n";
        ASSERT_EQ(r.shown.size(), 3) << r.shown.join("|").toStdString();
        EXPECT_EQ(r.shown[0], kImportQuestion);
        EXPECT_TRUE(r.shown[1].startsWith(c.said)) << r.shown[1].toStdString();
        EXPECT_EQ(r.shown[2], QString("导入失败"));
        EXPECT_EQ(tableChecksums(cs), sumsBefore);
        EXPECT_EQ(tableRowCounts(cs), countsBefore);
        EXPECT_EQ(tablesNotSound(cs), QStringList());
        EXPECT_EQ(besideDataFolder(), QStringList{"data"});
        ASSERT_TRUE(st.dbConnection.isOpen());
        if (QString(c.name).startsWith("the parameters'")) {
            // The register's columns the upgrade would have given the
            // parameters' rows are named, and the parameters' own.
            EXPECT_TRUE(r.shown[1].contains("sNo、")) << r.shown[1].toStdString();
            EXPECT_TRUE(r.shown[1].contains("多出列sparamname、sparamvalue）。已恢复为导入前的数据库。"))
                << r.shown[1].toStdString();
        }
    }
    // The backup whole restores: the child added since is gone with its check-up.
    ScriptedResponder r;
    r.fileNameValue(backup);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "导入成功！"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab WHERE sNo = '2020010002'"), QString("0"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab"), QString("6"));
}

// A backup onto a disk that is full says so and that it failed; by then the
// server runs again, the program works on it and no part of the backup is
// left on the disk, where an older backup of the name stays as it was. When
// the server does not start again, the message says that too.
TEST_F(OwnServer, ABackupOntoAFullDiskSaysSoAndLeavesTheProgramWorking) {
    const QString disk = env->path("stick");
    testsupport::SmallFileSystem small(disk, 2);
    if (!small.made())
        GTEST_SKIP() << "no small file system here: " << small.why().toStdString();
    auto& st = clinic::state();
    const QString older = disk + "/旧备份.vto";
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older backup");
    }
    ASSERT_TRUE(small.fill(16 * 1024));
    const QString startCommand = platform::programSetting("server/startCommand");
    const struct Case {
        const char* name;
        QString target;
        bool serverStarts;
    } cases[] = {
        {"a new file", disk + "/备份.vto", true},
        {"over an older backup", older, true},
        {"a server that does not start again", disk + "/备份.vto", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.serverStarts)
            platform::setProgramSetting("server/startCommand", "/bin/false");
        ScriptedResponder r;
        r.fileNameValue(c.target);
        clinic::exportDatabase();
        ASSERT_EQ(r.shown.size(), 2) << r.shown.join("|").toStdString();
        const QString full = "无法写入文件“" + c.target + "”：磁盘空间不足";
        EXPECT_TRUE(r.shown[0].startsWith("打包“")) << r.shown[0].toStdString();
        if (c.serverStarts)
            EXPECT_TRUE(r.shown[0].endsWith("”时出错：" + full)) << r.shown[0].toStdString();
        else
            EXPECT_TRUE(r.shown[0].endsWith("”时出错：" + full +
                                            "。数据库服务器没有重新启动起来，请启动数据库服务器后重新启动本程序。"))
                << r.shown[0].toStdString();
        EXPECT_EQ(r.shown[1], QString("导出失败"));
        EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{".filler", "旧备份.vto"}));
        EXPECT_EQ(fileBytes(older), QByteArray("an older backup"));
        EXPECT_EQ(st.dbConnection.isOpen(), c.serverStarts);
        if (!c.serverStarts) {
            platform::setProgramSetting("server/startCommand", startCommand);
            ASSERT_NO_FATAL_FAILURE(startServer());
            common::connectDatabase("vanto");
        }
        // The program works on the server: it stores, reads and backs up
        // elsewhere.
        st.dbConnection.execute("insert into appParamTab values ('sTel', ?)", {QString(c.name)});
        EXPECT_EQ(scalar("select count(*) from appParamTab where sParamValue = ?", {QString(c.name)}),
                  QString("1"));
        backupNow(QString("备份-%1.vto").arg(c.name));
    }
}

// What restores and first switches cut short by a crash left beside the
// data folder goes at the next backup or restore, each folder named after
// the program that made it; a database's folder of before a restore stays
// and is named (it may be the only copy of the database as it was), and the
// folders of a program that still runs are left to it.
TEST_F(OwnServer, LeftoversOfARestoreCutShortGoAtTheNextBackupOrRestore) {
    QProcess ended;
    ended.start("/bin/sleep", {"0.01"});
    ASSERT_TRUE(ended.waitForStarted());
    const QString dead = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start("/bin/sleep", {"60"});
    ASSERT_TRUE(running.waitForStarted());
    const QString alive = QString::number(running.processId());
    const QString beside = env->appFolder() + "/server/vanto-data/";
    const QString before = ".restore-" + dead + "-aB3dE9-before";
    const QString others = ".restore-" + alive + "-Lk8jH7";
    for (const QString& left : {".restore-" + dead + "-aB3dE9", before, ".restore-" + dead + "-Zz9yX1-failed",
                                ".unpack-" + dead + "-Qw1eR2", others, QString(".restore-Ab12Cd")}) {
        ASSERT_TRUE(QDir().mkpath(beside + left + "/sub"));
        QFile f(beside + left + "/appparamtab.MYD");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("rows");
    }
    const QString named = "上次导入数据库时程序中途停止了，导入前的数据库文件还保存在“" + beside + before +
                          "”。请确认现在的数据库无误后再删除它。";
    const QStringList stays = {".restore-" + dead + "-aB3dE9-before", others, "data"};

    const QString backup = env->path("备份.vto");
    ScriptedResponder r;
    r.fileNameValue(backup);
    clinic::exportDatabase();
    EXPECT_EQ(r.shown, (QStringList{named, "导出结束。导出到了\"" + backup + "\""}));
    EXPECT_EQ(besideDataFolder(), stays);
    EXPECT_EQ(fileBytes(beside + before + "/appparamtab.MYD"), QByteArray("rows"));

    r.shown.clear();
    r.fileNameValue(backup);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, named, "导入成功！"}));
    EXPECT_EQ(besideDataFolder(), stays);
    running.kill();
    running.waitForFinished();
}

// A restore asks of a backup the tables of the layout the program knows, not
// those a restore once brought in: a table made by hand comes in with the
// backup that holds it, and a sound backup without it restores after that
// (and the database is then that backup's, without the table). A backup of
// an earlier release, without the tables and columns added since, restores
// onto today's layout and is brought up to it; a backup without a table of
// the layout is refused even when today's database lacks the table too.
TEST_F(OwnServer, ARestoreAsksForTheProgramsTablesNotThoseARestoreBroughtIn) {
    auto& st = clinic::state();
    // The test's mark of which backup the database is.
    auto mark = [&] { return scalar("SELECT sParamValue FROM appParamTab WHERE sParamName = 'sTel'"); };
    exec("INSERT INTO appParamTab VALUES ('sTel', '无手工表')");
    const QString plain = backupNow("无手工表.vto");
    exec("CREATE TABLE zzextra (id INT PRIMARY KEY, sNote VARCHAR(20)) ENGINE=MyISAM");
    exec("INSERT INTO zzextra VALUES (1, '手工')");
    exec("UPDATE appParamTab SET sParamValue = '有手工表' WHERE sParamName = 'sTel'");
    const QString extra = backupNow("有手工表.vto");
    const QString cs = adminConnectionString();
    const QStringList layout = testsupport::databaseLayout(st.dbConnection);
    exec("DROP TABLE zzextra");

    ScriptedResponder r;
    r.fileNameValue(extra);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "导入成功！"}));
    EXPECT_EQ(mark(), QString("有手工表"));
    EXPECT_EQ(scalar("SELECT sNote FROM zzextra WHERE id = 1"), QString("手工"));
    EXPECT_EQ(testsupport::databaseLayout(st.dbConnection), layout);

    r.shown.clear();
    r.fileNameValue(plain);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "导入成功！"}));
    EXPECT_EQ(mark(), QString("无手工表"));
    EXPECT_FALSE(vantoTables(cs).contains("zzextra"));
    EXPECT_EQ(tablesNotSound(cs), QStringList());

    // An earlier release's backup onto today's layout.
    {
        platform::Connection admin;
        admin.open(cs);
        const QStringList current = testsupport::databaseLayout(admin);
        testsupport::makeOlderLayout(admin);
        admin.execute("UPDATE appParamTab SET sParamValue = '旧版' WHERE sParamName = 'sTel'");
        const QString older = backupNow("旧版.vto");
        r.shown.clear();
        r.fileNameValue(plain);
        clinic::importDatabase();
        ASSERT_EQ(r.shown, (QStringList{kImportQuestion, "导入成功！"}));
        ASSERT_EQ(testsupport::databaseLayout(admin), current);
        r.shown.clear();
        r.fileNameValue(older);
        clinic::importDatabase();
        EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "导入成功！"}));
        EXPECT_EQ(mark(), QString("旧版"));
        EXPECT_EQ(testsupport::databaseLayout(admin), current);
    }

    // A table of the layout that neither the backup nor today's database has.
    const QString unpacked = env->path("without-jk_month");
    ASSERT_TRUE(platform::archive::unpackInto(plain, unpacked));
    for (const char* ext : {".frm", ".MYD", ".MYI"})
        ASSERT_TRUE(QFile::remove(unpacked + "/jk_month" + ext));
    const QString without = unpacked + ".vto";
    ASSERT_TRUE(platform::archive::packFolder(unpacked, without));
    exec("DROP TABLE jk_month");
    const QStringList sumsBefore = tableChecksums(cs);
    r.shown.clear();
    r.fileNameValue(without);
    clinic::importDatabase();
    EXPECT_EQ(r.shown, (QStringList{kImportQuestion, "要导入的数据库中缺少数据表：“jk_month”。数据库没有任何改动。", "导入失败"}));
    EXPECT_EQ(tableChecksums(cs), sumsBefore);
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});
}
