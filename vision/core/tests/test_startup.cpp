/*
 * Runs the program's start-up against prepared databases and checks the shared state it leaves
 * behind and the messages it shows. Tests put rows into the main database with exec() and into the
 * local file with localExec(), call runMain() with a ScriptedResponder and then read st().
 * runMain() gives true when the start ended the program and false when it passed. Since the state
 * outlives a run, tests that start the program repeatedly call vision::resetState() between runs.
 * The last test skips runMain() and drives the error window over connections it opens itself.
 */
#include "common/connect.h"
#include "common/frmErr.h"
#include "common/errors.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "vision/core/classcache.h"
#include "vision/core/modMain.h"
#include "vision/testing/visiontest.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QThread>

using testsupport::ScriptedResponder;

namespace {

// Fixture with a script that takes the place of an installer, a wait for the trace the script
// leaves, and a reader for the columns of the local table sj.
class VisionStartup : public vision::testing::VisionTest {
protected:
    // A command that writes its own path and arguments into a marker file.
    // The marker is written beside and renamed, so that it never shows
    // before its line does.
    QString markerCommand(const QString& name) {
        const QString script = env->path(name);
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // For a script /t/x the line goes to /t/x.part, and mv then turns that into /t/x.ran. The
        // single quotes keep a path with blanks in one piece.
        f.write(QString("#!/bin/sh\necho \"$0 $*\" > '%1.part' && mv '%1.part' '%1.ran'\n").arg(script).toUtf8());
        // Closing flushes the buffered text, so the script is complete before it can be run.
        f.close();
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return script;
    }
    QString waitForMarker(const QString& script) {
        // 1500 rounds of 20 ms give the script about 30 seconds at worst; the loop stops as soon
        // as the marker exists.
        QFile m(script + ".ran");
        // The installer is started, not waited for: a loaded machine may
        // take a while to run it.
        for (int i = 0; i < 1500 && !m.exists(); ++i)
            QThread::msleep(20);
        // A marker that never came yields an empty string, so the caller's comparison fails
        // instead of the test hanging.
        if (!m.open(QIODevice::ReadOnly))
            return {};
        // echo ends its line with a newline, which trimmed() removes so that the text can be
        // compared with path and arguments alone.
        return QString::fromUtf8(m.readAll()).trimmed();
    }
    QStringList sjColumns() {
        QStringList names;
        platform::Recordset rs;
        // table_info gives one row per column in table order, and no rows for a table that does
        // not exist, which would leave the list empty.
        rs.open("PRAGMA table_info(sj)", local());
        for (; !rs.eof(); rs.moveNext())
            names << rs["name"].toString();
        return names;
    }
};

TEST_F(VisionStartup, PassesWithUserConnectionsTablesParametersAndCaches) {
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('nurse','00001')");
    // The key is in capitals here and written sCompany in the next test. Both must be found, so
    // the lookup must not depend on case.
    exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('SCOMPANY','沐城妇幼')");
    // The blanks around the name are deliberate input: schoolName is expected without them.
    localExec("INSERT INTO appParamTab (sParam, sParamValue) VALUES ('schoolName','  阳光幼儿园 ')");
    localExec("INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) "
              "VALUES ('A', date('now','-10 days'), date('now','+700 days'), 2, 1, 0)");
    // iC_id 1 relies on the class inserted just before having received id 1.
    localExec("INSERT INTO studentTab (sName, dBirthday, iSex, iC_id) VALUES ('张喆','2022-05-01',1,1)");
    QStringList calls;
    // The start-up reaches these modules by name through the procedure registry. The lambdas only
    // log, so that order and arguments can be compared afterwards.
    st().procedures.add("loadHealthItems", [&](const QVariantList&) { calls << "loadHealthItems"; return QString(); });
    st().procedures.add("frmSJ", [&](const QVariantList& a) {
        calls << "frmSJ " + a.value(0).toString();
        return QString();
    });
    // The log-on must be stored before runMain(), which takes the current user from it.
    logon("nurse");
    ScriptedResponder r;
    EXPECT_FALSE(runMain(r));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_EQ(calls, (QStringList{"loadHealthItems", "frmSJ false"}));
    EXPECT_EQ(st().currentUser, QString("nurse"));
    EXPECT_EQ(st().userRights, QString("00001"));
    EXPECT_EQ(st().companyName, QString("沐城妇幼"));
    EXPECT_TRUE(st().dbConnection.isOpen());
    EXPECT_TRUE(st().localConnection.isOpen());
    EXPECT_EQ(st().localDbPath, localPath());
    EXPECT_FALSE(st().localDbPath.contains("//"));
    EXPECT_EQ(st().showClassNo, 0);
    // The whole list is compared in order, so a column of sj that is added, dropped or moved fails
    // here.
    EXPECT_EQ(sjColumns(), (QStringList{"id", "sName", "dBirthday", "iSex", "dCheckDate", "iSmallId1", "iSmallId2",
                                         "iSmallId3", "iSmallId4", "iSmallId5", "iSmallId6", "iSmallId7",
                                         "iSmallId8", "sValue", "sNo", "sSchool", "sClass", "iSLModel1", "iSLModel2"}));
    EXPECT_EQ(st().schoolName, QString("阳光幼儿园"));
    EXPECT_EQ(st().provinceName, QString("澜江省"));
    // The inserted class is read at index 1 of a cache of size 2. ASSERT stops the test here,
    // because the checks below would otherwise index into a shorter cache.
    ASSERT_EQ(st().classCache.size(), 2);
    EXPECT_EQ(st().hasClasses, -1);
    // The inserted row holds no such name, only the sequence 2, the start class 1 and its dates;
    // the display name comes from the cache.
    EXPECT_EQ(st().classCache(1).displayName, QString("小二班"));
    EXPECT_EQ(st().classCache(1).children(1).sName, QString("张喆"));
}

TEST_F(VisionStartup, CompanyNameHasItsDefault) {
    // nullptr means no row and "" a row with an empty value; both must lead to the default, while
    // "x" replaces it. The list type is spelled out because it cannot be deduced from nullptr
    // mixed with string literals.
    for (const char* value : std::initializer_list<const char*>{nullptr, "", "x"}) {
        SCOPED_TRACE(value ? value : "no row");
        exec("DELETE FROM appParamTab");
        if (value)
            exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('sCompany', ?)", {QString(value)});
        // Without the reset, a name left by the previous pass could satisfy the check.
        vision::resetState();
        ScriptedResponder r;
        EXPECT_FALSE(runMain(r));
        EXPECT_EQ(st().companyName, value && *value ? QString(value) : QString("沐城市妇幼保健院"));
    }
}

// Each refusal ends the program through platform::ui after its one message.
TEST_F(VisionStartup, RefusalsEndTheProgramWithTheirMessage) {
    // The fifth character decides: '11110' has a 0 there, '1111' and NULL have none, and all three
    // are refused, while '00007' has a 7 and passes.
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('zero','11110'),('short','1111'),('five','00007'),"
         "('qvd','0000'),('nulls',NULL)");
    struct Case {
        const char* user;
        const char* message;  // nullptr: the start-up passes
    } cases[] = {
        {"", "未正常登录！"},
        {"nobody", "非正常登录--未指导指定用户！"},
        {"zero", "您无操作此功能之权限！"},
        {"short", "您无操作此功能之权限！"},
        {"nulls", "您无操作此功能之权限！"},
        {"five", nullptr},
        {"ADM", nullptr},
        {"QVD", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        vision::resetState();
        // The empty name means that nobody has logged on, so the stored value is removed instead
        // of being written empty.
        if (*c.user)
            logon(c.user);
        else
            platform::settings::remove("tolvan", "mcv", "nowlogon");
        ScriptedResponder r;
        EXPECT_EQ(runMain(r), c.message != nullptr);
        EXPECT_EQ(r.texts(), c.message ? QStringList{c.message} : QStringList{});
        for (const platform::ui::Message& m : r.messages)
            EXPECT_EQ(m.title, "幼儿园儿童视力筛查系统");  // the program's title, not its file's name
        if (!*c.user)
            EXPECT_FALSE(st().dbConnection.isOpen());  // before any connection
        // ADM has no row and the row of qvd holds '0000', yet both pass with a string of sevens;
        // for these two names the table does not decide.
        if (!c.message)
            EXPECT_EQ(st().userRights, QString(c.user) == "five" ? QString("00007") : QString("777777777777777"));
    }
}

// vistrel changes nothing in vanto, whether its start refuses the user or
// passes.
TEST_F(VisionStartup, LeavesADatabaseOfAnOlderReleaseAsItFindsIt) {
    testsupport::makeOlderLayout(admin());
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('zero','11110')");
    // The layout is taken after the older form and the user row are in place, so a difference can
    // only come from runMain().
    const QStringList older = testsupport::databaseLayout(admin());
    for (const char* user : {"nobody", "zero", "adm"}) {
        SCOPED_TRACE(user);
        vision::resetState();
        logon(user);
        ScriptedResponder r;
        EXPECT_EQ(runMain(r), QString(user) != "adm") << r.texts().join("|").toStdString();
        EXPECT_EQ(testsupport::databaseLayout(admin()), older);
    }
}

TEST_F(VisionStartup, ConnectionFailuresEndWithTheirMessages) {
    // A refused log-on: its message, then the next query fails into the
    // start-up's own message.
    platform::setProgramSetting("database/userPassword", "wrong-password");
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    EXPECT_EQ(r.texts(), (QStringList{"没有权限访问指定数据库，请确认是否导入了指定数据库！",
                                      "连接数据库错误！数据库连接已关闭。"}));
    // Two texts but one end: the first message does not stop the start-up, the second does.
    EXPECT_EQ(r.endCount, 1);
}

TEST_F(VisionStartup, MissingServerDriverStartsItsInstaller) {
    platform::setProgramSetting("database/driver", "No Such ODBC Driver");
    const QString installer = markerCommand("odbc-installer");
    {
        // QSettings writes its pending changes when it is destroyed, so the block must end before
        // runMain() reads the file.
        QSettings s(platform::programSettingsPath(), QSettings::IniFormat);
        // The list keeps program and argument apart. The installer of the local driver further
        // down is set as a plain string and runs without arguments.
        s.setValue("commands/odbcInstaller", QStringList{installer, "--quiet"});
    }
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    EXPECT_EQ(r.texts(), QStringList{"你需要安装MyODBC数据源驱动，点击“确定”将进行安装。安装完成后重新启动程序。"});
    EXPECT_EQ(waitForMarker(installer), installer + " --quiet");
}

TEST_F(VisionStartup, LocalFileFailuresNameTheFile) {
    // The fixture's connection is closed first, since an open handle could keep the removed file
    // in use.
    local().close();
    QFile::remove(localPath());
    {
        ScriptedResponder r;
        EXPECT_TRUE(runMain(r));
        EXPECT_EQ(r.texts(), QStringList{"连接数据库错误！找不到数据库文件：" + localPath()});
        // SQLite by default creates an empty database when it opens a path that does not exist;
        // the start-up must report the missing file and leave none behind.
        EXPECT_FALSE(QFile::exists(localPath()));
        EXPECT_FALSE(st().localConnection.isOpen());
    }
    {
        QFile f(localPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This file exists but lacks the SQLite header, so the start-up gets past the missing-file
        // case and the driver's own text ends up in the message.
        f.write(QByteArray(4096, 'z'));
    }
    vision::resetState();
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    ASSERT_EQ(r.texts().size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("连接数据库错误！")) << r.texts()[0].toStdString();
    EXPECT_TRUE(r.texts()[0].contains("not a database"));
    EXPECT_TRUE(r.texts()[0].endsWith(localPath()));
}

TEST_F(VisionStartup, OnlyAMissingLocalDriverOffersItsInstaller) {
    // A failure whose text holds "access" is told as it is.
    st().procedures.add("loadHealthItems", [](const QVariantList&) -> QString {
        // Throwing from a registered procedure lets the test choose the error text that the
        // start-up has to sort, without breaking a driver.
        throw platform::AppError(5, "loadHealthItems", "Access is not possible");
    });
    {
        ScriptedResponder r;
        EXPECT_TRUE(runMain(r));
        EXPECT_EQ(r.texts(), QStringList{"连接数据库错误！Access is not possible"});
        EXPECT_FALSE(st().localConnection.isOpen());
    }
    // One whose text holds "leaut" past its first letter is told the old
    // advice on the operating system.
    st().procedures.clear();
    vision::resetState();
    st().procedures.add("loadHealthItems", [](const QVariantList&) -> QString {
        throw platform::AppError(5, "loadHealthItems", "Class not registered: Cleaut");
    });
    {
        ScriptedResponder r;
        EXPECT_TRUE(runMain(r));
        EXPECT_EQ(r.texts(), QStringList{"您的机器的操作系统有问题，如果低于windows2000，最好升级到windows2000。"});
        EXPECT_EQ(r.endCount, 1);
    }
    // The throwing procedure goes away first, so that only the missing driver can cause the next
    // message.
    st().procedures.clear();
    vision::resetState();
    platform::setProgramSetting("database/localDriver", "No Such SQLite Driver");
    const QString installer = markerCommand("sqlite-installer");
    platform::setProgramSetting("commands/localDriverInstaller", installer);
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    EXPECT_EQ(r.texts(), QStringList{"需要升级一下数据库驱动jet4，点击“确定”升级。升级完后请重新启动计算机。"});
    EXPECT_EQ(waitForMarker(installer), installer);
    EXPECT_EQ(r.endCount, 1);
}

TEST_F(VisionStartup, ErrorWindowShowsTheStatementAndRepairsVanto) {
    openLocal();
    common::connectDatabase("vanto");
    QString report;
    QStringList afterRepair;
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        // ASSERT_TRUE leaves only this lambda; with a wrong dialog the report stays empty and the
        // checks below fail too.
        ASSERT_TRUE(w);
        // Report and texts are copied out while the window is open, because the handler runs
        // inside reportError().
        report = w->reportText;
        w->cmdDBR->click();
        afterRepair = r.texts();
    });
    try {
        // lastSql is set before the open because the report quotes it as the statement that
        // failed.
        st().lastSql = "select nothing from noSuchTable";
        st().dbRecordset.open(st().lastSql, st().localConnection);
    } catch (const platform::AppError& e) {
        common::reportError(e, "listStudentHTML()", "mod_xx_xs");
    }
    EXPECT_TRUE(report.startsWith("在mod_xx_xs 的 listStudentHTML()中发生如下错误：\r\n[错误描述]"));
    EXPECT_TRUE(report.endsWith("[相关sql]select nothing from noSuchTable\r\n"));
    // The repair lists and repairs the tables of vanto, not of the local file.
    EXPECT_EQ(afterRepair, (QStringList{"点“确定”开始修复！", "修复数据库成功，您可以继续使用了！"}));
    // The repair puts its own statements into lastSql, so the failed one is no longer there; the
    // report was taken before the click.
    EXPECT_TRUE(st().lastSql.startsWith("repair table `"));
    EXPECT_FALSE(st().dbRecordset.isOpen());
    EXPECT_EQ(localScalar("select count(*) from sqlite_master where name='xx_lsxx'"), QString("0"));
}

}  // namespace
