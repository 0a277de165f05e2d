/*
 * Runs the start-up against a test database and checks whether it goes on or ends, which messages
 * and error windows it shows, and what it leaves in the shared clinic state. The fixture seeds two
 * users. A test then changes rows or ini settings, names the user with logon(), and passes a
 * ScriptedResponder to runMain(), which records what a person at the screen would have seen. State
 * outlives a run, so tests that start the program repeatedly call resetState() before the next
 * run. Two tests skip Main and call the connection functions or mainSub() directly.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/connect.h"
#include "common/frmErr.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QThread>

using testsupport::ScriptedResponder;

namespace {

// A dialog of another class makes the cast null and gives an empty text, so the comparisons on the
// text fail instead of the test crashing.
QString errorText(QDialog* d) {
    auto* w = qobject_cast<common::frmErr*>(d);
    return w ? w->reportText : QString();
}

// The base class supplies the database, exec() and scalar(); this class adds the users and the
// start-up hand-off.
class Startup : public testsupport::DatabaseTest {
protected:
    // The base set-up comes first because the INSERT below needs its database. Of the two users,
    // 'nurse' holds the right '0001', which is enough to start, while 'adm' holds '0000' and
    // starts by name alone.
    void SetUp() override {
        DatabaseTest::SetUp();
        clinic::resetState();
        clinic::registerCatalogue();
        exec("INSERT INTO xx_lsxx (sName, sPWD, sPopedom) VALUES ('adm','x','0000'), ('nurse','','0001')");
    }
    // Main takes no argument: it learns the user from this stored setting, so logon() has to come
    // before runMain(). A test that leaves it out runs with an empty hand-off.
    void logon(const QString& user) {
        platform::settings::save("tolvan", "mcv", "nowlogon", user);
    }
    // Runs Main; true when it ended the program.
    bool runMain(ScriptedResponder& r) {
        // ProgramEnded is swallowed here because ending is an expected outcome; the result comes
        // from the responder's count. Another exception passes through and fails the test.
        try {
            clinic::Main();
        } catch (const platform::ui::ProgramEnded&) {
        }
        return r.endCount > 0;
    }
    // QSettings writes its changes out when s is destroyed at the end of this function, so the
    // value is in the ini file before Main reads it. A key such as "database/port" names section
    // and entry.
    void setIni(const QString& key, const QString& value) {
        QSettings s(platform::programSettingsPath(), QSettings::IniFormat);
        s.setValue(key, value);
    }
};

TEST_F(Startup, EmptyHandOffEndsTheProgram) {
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    // The single message also shows that the start stopped at the first refusal, without a second
    // message from a later step.
    EXPECT_EQ(r.texts(), QStringList{"未正常登录！"});
    // Under the program's title, the main window's caption.
    EXPECT_EQ(r.messages.value(0).title, "儿童保健管理系统");
    EXPECT_FALSE(clinic::state().dbConnection.isOpen());
}

// The hand-off is filled but no row of xx_lsxx matches it; this has its own message, distinct from
// the one for an empty hand-off.
TEST_F(Startup, UnknownUserEndsTheProgram) {
    logon("nobody");
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    EXPECT_EQ(r.texts(), QStringList{"非正常登录--未指导指定用户！"});
}

// The first three names start whatever their right is, in upper or lower case. The others depend
// on sPopedom: '0001' starts, while '0000', '000', '0008' and '000a' are refused, as are an empty
// value and NULL.
TEST_F(Startup, RightsStringsDecideWhetherTheProgramStarts) {
    struct Case {
        const char* user;
        const char* popedom;  // nullptr: NULL
        bool starts;
    } cases[] = {
        {"adm", "0000", true},      {"ADM", "", true},          {"Qvd", nullptr, true},
        {"u0001", "0001", true},    {"u0004", "0004", true},    {"u0002", "0002", true},
        {"u0006", "0006", true},    {"short", "000", false},    {"empty", "", false},
        {"null", nullptr, false},   {"zero", "0000", false},    {"eight", "0008", false},
        {"nine", "9999", false},    {"letter", "000a", false},  {"blank", "000 1", false},
        {"张喆", "00011", true},
    };
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('qvd', NULL)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // These three find rows that exist already, 'adm' from SetUp and 'qvd' from above, so
        // their popedom entry in the table is not inserted. "ADM" with "" really runs on the row
        // holding '0000'.
        if (QString(c.user) != "adm" && QString(c.user) != "ADM" && QString(c.user) != "Qvd")
            exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES (?, ?)",
                 {QString(c.user), c.popedom ? QVariant(QString(c.popedom)) : QVariant()});
        // Without the reset, the user left by the previous case could satisfy the check on
        // currentUser.
        clinic::resetState();
        logon(c.user);
        ScriptedResponder r;
        EXPECT_EQ(runMain(r), !c.starts);
        if (c.starts) {
            EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
            // The name is kept as handed over, not as stored: "Qvd" stays "Qvd" although its row
            // says 'qvd'.
            EXPECT_EQ(clinic::state().currentUser, QString(c.user));
        } else {
            EXPECT_EQ(r.texts(), QStringList{"您无操作此功能之权限！"});
        }
    }
    clinic::resetState();
    logon("adm");
    ScriptedResponder r;
    runMain(r);
    // The row of 'adm' holds '0000', so these rights come from the name and not from the column.
    EXPECT_EQ(clinic::state().userRights, QString("777777777777777"));
}

TEST_F(Startup, ParametersAreReadWithDefaultsAndKeysIgnoringCase) {
    // The rows cover one rule each: ' 1 ' is read despite its blanks, the key iWeightHeight
    // appears twice in different case, 'abc' is no number, an empty sCompany counts as not set,
    // and the unknown key 'other' is passed over without a report.
    exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES "
         "('islmodel',' 1 '),('IWEIGHTHEIGHT','1.4'),('iYingYangModel','abc'),('sHistolName','沐城医院'),"
         "('sCompany',''),('iWeightHeight','3'),('other','x')");
    logon("nurse");
    ScriptedResponder r;
    // The choice the program cannot read is named in the error window, and
    // only it: the others were read.
    const testsupport::ErrorWindowSeen seen = testsupport::errorWindowOf(r, [&] { EXPECT_FALSE(runMain(r)); });
    // The report is split at its line breaks: part 0 is the headline, parts 1 and 2 are the
    // description with the one rejected row.
    EXPECT_EQ(seen.report.section("\r\n", 0, 0), QString("在modMain 的 getAppParam()中发生如下错误：")) << seen.report.toStdString();
    EXPECT_EQ(seen.report.section("\r\n", 1, 2),
              QString("[错误描述]数据库中保存的下列数值程序不能使用，已略去：\r\n"
                      "表appParamTab中sParamName为iYingYangModel的行，sParamValue的值“abc”"
                      "（这里只能是-2147483648到2147483647之间的整数）。"))
        << seen.report.toStdString();
    EXPECT_EQ(seen.note, QString("数据库中保存的数值程序不能使用，这不是数据库损坏。请在相应的设置中改正它。"));
    EXPECT_FALSE(seen.repairOffered);
    const auto& st = clinic::state();
    EXPECT_EQ(st.slModel, 1);
    EXPECT_EQ(st.whModel, 3);  // the row read last wins
    // The rejected 'abc' leaves the model at 0, and the start still goes on.
    EXPECT_EQ(st.yingYangModel, 0);
    EXPECT_EQ(st.hospitalName, QString("沐城医院"));
    EXPECT_EQ(st.companyName, QString("沐城市妇幼保健院"));
    EXPECT_EQ(st.companyTel, platform::programSetting("organisation/defaultTel"));
    // Guards the comparison above, which would also hold if both sides were empty.
    EXPECT_FALSE(st.companyTel.isEmpty());
}

TEST_F(Startup, StartUpLoadsTheCatalogue) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName, iTeacher) VALUES (1,'体格',0)");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum, iOrder) VALUES (1,1,'身高',0,0,1)");
    logon("nurse");
    ScriptedResponder r;
    EXPECT_FALSE(runMain(r));
    // ASSERT stops the test here, since the next line indexes into lists that would be empty
    // without a catalogue.
    ASSERT_TRUE(clinic::state().hasHealthItems);
    EXPECT_EQ(clinic::state().healthItems[0].smallItems[0].sName, QString("身高"));
}

// A database of an older release is brought up to date by a start-up that
// accepted its user and the user's right, and by no other; no value is lost.
TEST_F(Startup, OnlyAnAcceptedUserUpgradesADatabaseOfAnOlderRelease) {
    const QStringList current = testsupport::databaseLayout(admin());
    testsupport::makeOlderLayout(admin());
    exec("INSERT INTO childsjtab (sNo, sName) VALUES ('2009030001', '张喆')");
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('zero','0000')");
    const QStringList older = testsupport::databaseLayout(admin());
    // If the two layouts were equal, the checks below would pass without an upgrade having run.
    ASSERT_NE(older, current);
    // One user for each way to be refused: no hand-off, no matching row, and a row whose right is
    // not enough.
    for (const char* refused : {"", "nobody", "zero"}) {
        SCOPED_TRACE(refused);
        clinic::resetState();
        logon(refused);
        ScriptedResponder r;
        EXPECT_TRUE(runMain(r));
        EXPECT_EQ(testsupport::databaseLayout(admin()), older);
    }
    clinic::resetState();
    logon("nurse");
    ScriptedResponder r;
    EXPECT_FALSE(runMain(r));
    EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
    EXPECT_EQ(testsupport::databaseLayout(admin()), current);
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = '2009030001'"), "张喆");
    // The upgrade's ALTER TABLE waits up to an hour; the program's statements
    // after it have their usual bound again.
    EXPECT_EQ(clinic::state().dbConnection.connectionString(), common::connectionString("vanto"));
    EXPECT_EQ(clinic::state().dbConnection.answerSeconds(), common::answerBoundSeconds());
}

TEST_F(Startup, AFailedUpgradeGoesToTheErrorWindowAndTheStartGoesOn) {
    // A view where the table should be: the server refuses to alter it.
    exec("DROP TABLE schooltab");
    exec("CREATE VIEW schooltab AS SELECT 1 AS id");
    exec("INSERT INTO checkBodyBigItemTab (id, sName, iTeacher) VALUES (1,'体格',0)");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum, iOrder) VALUES (1,1,'身高',0,0,1)");
    logon("nurse");
    ScriptedResponder r;
    QString report;
    // Copies the text while the dialog is up; report lives outside the handler and can be read
    // after the run.
    r.onDialog([&](QDialog* d) { report = errorText(d); });
    EXPECT_FALSE(runMain(r));
    EXPECT_TRUE(report.startsWith("在modMain 的 upgradeDatabase()中发生如下错误：")) << report.toStdString();
    EXPECT_TRUE(report.contains("BASE TABLE")) << report.toStdString();
    // The statement that failed, not the one run before the upgrade.
    EXPECT_TRUE(report.section("\r\n", -2, -2).startsWith("[相关sql]ALTER TABLE `schooltab` ")) << report.toStdString();
    // The catalogue is still read.
    EXPECT_TRUE(clinic::state().hasHealthItems);
}

TEST_F(Startup, ServerNotReachableShowsTwoErrorWindowsThenEnds) {
    // A loopback port on which no server listens stands for a stopped server.
    setIni("database/port", "1");
    logon("nurse");
    ScriptedResponder r;
    QStringList reports;
    // Registers one handler for each of the two windows expected; reports then holds their texts
    // in the order shown.
    for (int i = 0; i < 2; ++i)
        r.onDialog([&](QDialog* d) { reports << errorText(d); });
    EXPECT_TRUE(runMain(r));
    EXPECT_TRUE(r.texts().isEmpty());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].startsWith("在modMain 的 getAppParam()中发生如下错误："));
    EXPECT_TRUE(reports[1].startsWith("在modMain 的 mainSub1()中发生如下错误："));
    // The report quotes the statement with its placeholder, not with the user's name filled in.
    const QString lookup = "select sName,sPWD,sPopedom from xx_lsxx where sName=?";
    EXPECT_TRUE(reports[1].contains(lookup + "\r\n\r\n[排除方法]"));
    EXPECT_TRUE(reports[1].endsWith("[相关sql]" + lookup + "\r\n"));
}

TEST_F(Startup, WrongPasswordIsRefusedWithItsMessage) {
    setIni("database/userPassword", "wrong-password");
    logon("nurse");
    ScriptedResponder r;
    testsupport::expectErrorWindows(r, {"在modMain 的 getAppParam()中发生如下错误：",
                                        "在modMain 的 mainSub1()中发生如下错误："});
    EXPECT_TRUE(runMain(r));
    // Both steps fail and open a window, yet the plain message appears once.
    EXPECT_EQ(r.texts(), QStringList{"没有权限访问指定数据库，请确认是否导入了指定数据库！"});
    EXPECT_EQ(r.dialogTitles, (QStringList{"错误报告", "错误报告"}));
    EXPECT_EQ(clinic::state().currentDbName, QString());
}

TEST_F(Startup, UnregisteredDriverStartsTheInstallerAndEnds) {
    setIni("database/driver", "No Such ODBC Driver");
    const QString ocx = platform::appFolder() + "/ocx";
    QDir().mkpath(ocx);
    const QString marker = env->path("installer-ran");
    const QString installer = ocx + "/install-odbc-driver";
    {
        // The inner block closes the file before it is run; Linux refuses to execute a file that
        // is still open for writing. The script writes its own path, $0, to the marker, which
        // proves which file was started.
        QFile f(installer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\necho \"$0\" > '%1'\n").arg(marker).toUtf8());
    }
    QFile::setPermissions(installer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    logon("nurse");
    ScriptedResponder r;
    EXPECT_TRUE(runMain(r));
    EXPECT_EQ(r.texts(), QStringList{"你需要安装MyODBC数据源驱动，点击“确定”将进行安装。安装完成后重新启动程序。"});
    // The installer runs as a separate process and may finish after runMain() returns, so the
    // marker is polled for up to 200 times 20 ms, about 4 seconds.
    for (int i = 0; i < 200 && !QFile::exists(marker); ++i)
        QThread::msleep(20);
    QFile m(marker);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(m.readAll()).trimmed(), installer);
}

TEST_F(Startup, ConnectionStringHasTheClassicFieldsFirst) {
    // The main database's name selects the fixture's database and the user vanto; another name,
    // such as yey01 below, is used as it stands with the user root.
    QString s = common::connectionString("VANTO");
    EXPECT_TRUE(s.startsWith("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=" + dbName() + ";UID=vanto;pwd="));
    EXPECT_TRUE(common::connectionString("yey01").startsWith(
        "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=yey01;UID=root;pwd="));
    common::connectDatabase("VANTO");
    EXPECT_TRUE(clinic::state().dbConnection.isOpen());
    EXPECT_EQ(clinic::state().currentDbName, QString("VANTO"));
    // A kindergarten database that does not exist: closed, name kept, nothing shown.
    ScriptedResponder r;
    common::connectDatabase("nosuchkindergarten");
    EXPECT_FALSE(clinic::state().dbConnection.isOpen());
    EXPECT_EQ(clinic::state().currentDbName, QString("VANTO"));
    EXPECT_TRUE(r.texts().isEmpty());
    common::closeDatabase();
    // The second call meets a connection already closed and must not throw.
    common::closeDatabase();
}

TEST_F(Startup, MainSubWritesThePathAndReloads) {
    exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('iWeightHeight','2')");
    // mainSub() is called without Main here, so the connection it reads the parameters through has
    // to be opened first.
    common::connectDatabase("vanto");
    clinic::mainSub();
    EXPECT_EQ(clinic::state().whModel, 2);
    EXPECT_EQ(platform::settings::get("tolvan", "appClient", "path"), platform::appFolder());
}

}  // namespace

namespace {

TEST_F(Startup, TheDemoDataLoadsAndStartsTheProgram) {
    // Removes the users of SetUp, so the one who logs on below can only come from the script.
    exec("DELETE FROM xx_lsxx");
    testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/demo.sql");
    logon("hushi");
    ScriptedResponder r;
    EXPECT_FALSE(runMain(r));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_TRUE(clinic::state().hasHealthItems);
    EXPECT_EQ(clinic::state().whModel, 3);
}

}  // namespace
