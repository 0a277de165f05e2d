/*
 * Runs the start-up, runMain, against a test database, a local file and saved settings, and checks
 * how far it gets and what it leaves changed. The user name comes from the settings; an empty one
 * ends the program before a connection, and a user without sufficient rights ends it before a
 * window. runMain returns true when the program has ended and false when the main window is up.
 * Missing columns are added later, once the window's first page has loaded or a key is pressed.
 * Tests that start more than once call resetState in between, and a ScriptedResponder collects the
 * messages.
 */
#include "nutrition/core/age0guide.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modMain.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>

using testsupport::ScriptedResponder;

namespace {

class Startup : public nutrition::testing::NutraneTest {
protected:
    void logon(const QString& user) { platform::settings::save("tolvan", "mcv", "nowlogon", user); }
    void setIni(const QString& key, const QString& value) { platform::setProgramSetting(key, value); }
    // The table an older release of vanto has, without the columns the
    // start-up adds.
    void oldFoodTable() {
        exec("DROP TABLE IF EXISTS foodtab_new");
        exec("CREATE TABLE foodtab_new (id INT NOT NULL PRIMARY KEY, sFoodName VARCHAR(50)) ENGINE=MyISAM");
        exec("INSERT INTO foodtab_new (id, sFoodName) VALUES (1, '米饭')");
    }
    QStringList foodColumns() {
        QStringList names;
        platform::Recordset rs;
        // Read through admin() and in table order, so that a test can also check where a new
        // column landed.
        rs.open("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=? AND TABLE_NAME='foodtab_new' "
                "ORDER BY ORDINAL_POSITION",
                admin(), {dbName()});
        for (; !rs.eof(); rs.moveNext())
            names << rs.field(0).toString();
        return names;
    }
};

TEST_F(Startup, AnEmptyHandOffEndsBeforeAnyConnection) {
    // nullptr means that the value is missing altogether, as opposed to empty. The list type is
    // written out because a literal and nullptr give no common type to deduce.
    for (const char* user : std::initializer_list<const char*>{"", nullptr}) {
        if (user)
            logon(user);
        else
            platform::settings::remove("tolvan", "mcv", "nowlogon");
        nutrition::resetState();
        ScriptedResponder r;
        EXPECT_TRUE(runMain());
        EXPECT_EQ(r.texts(), QStringList{"未正常登录！"});
        // Under the program's title, the main window's caption.
        EXPECT_EQ(r.messages.value(0).title, "儿童膳食营养指导");
        EXPECT_FALSE(st().dbConnection.isOpen());
        EXPECT_FALSE(st().localConnection.isOpen());
        EXPECT_FALSE(st().mainWindow);
    }
}

TEST_F(Startup, RightsDecideWhetherTheProgramStarts) {
    // The sixth character of the rights decides: 1 to 7 starts the program; 0, 8, 9, a letter or a
    // text too short does not. So 777774777 passes with its 4, and 777770777777777 fails with its
    // 0. QVD, in upper or lower case, starts even with NULL or zeros.
    struct Case {
        const char* user;
        const char* popedom;  // nullptr: NULL
        bool starts;
    } cases[] = {
        {"adm", "", true},          {"QVD", nullptr, true},       {"qvd", "000000000000000", true},
        {"o'brien", "000007", true}, {"d1", "000001", true},       {"d4", "777774777", true},
        {"d0", "777770777777777", false}, {"d8", "000008", false}, {"d9", "999999", false},
        {"short", "77777", false},  {"empty", "", false},         {"null", nullptr, false},
        {"letter", "00000a", false},
    };
    // adm gets no row here and must start all the same. A null popedom becomes an invalid
    // QVariant, which is bound as NULL.
    for (const Case& c : cases)
        if (QString(c.user) != "adm")
            exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES (?, ?)",
                 {QString(c.user), c.popedom ? QVariant(QString(c.popedom)) : QVariant()});
    // With d1 above, these cover each digit from 1 to 7 in the sixth place.
    for (int digit = 2; digit <= 7; ++digit)
        exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES (?, ?)",
             {QString("digit%1").arg(digit), QString("00000%1").arg(digit)});
    auto check = [&](const QString& user, bool starts) {
        SCOPED_TRACE(user.toStdString());
        nutrition::resetState();
        logon(user);
        ScriptedResponder r;
        EXPECT_EQ(runMain(), !starts);
        if (starts) {
            EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
            // Compared with regard to case: the name is kept as it was handed over, qvd as qvd.
            EXPECT_EQ(st().currentUser, user);
            ASSERT_TRUE(st().mainWindow);
            EXPECT_TRUE(st().mainWindow->isVisible());
        } else {
            EXPECT_EQ(r.texts(), QStringList{"您无操作此功能之权限！"});
            EXPECT_FALSE(st().mainWindow);
            EXPECT_FALSE(st().dbRecordset.isOpen());
        }
    };
    for (const Case& c : cases)
        check(c.user, c.starts);
    for (int digit = 2; digit <= 7; ++digit)
        check(QString("digit%1").arg(digit), true);
    nutrition::resetState();
    logon("QVD");
    ScriptedResponder r;
    runMain();
    // The rows stored for this name hold NULL and zeros, yet the program goes on with sevens
    // throughout.
    EXPECT_EQ(st().userRights, "777777777777777");
}

TEST_F(Startup, AnUnknownUserEndsTheProgram) {
    logon("nobody");
    ScriptedResponder r;
    EXPECT_TRUE(runMain());
    EXPECT_EQ(r.texts(), QStringList{"非正常登录--未指导指定用户！"});
    EXPECT_FALSE(st().mainWindow);
}

TEST_F(Startup, OrganisationTextsAndTheFeedingGuideWithTheirDefaults) {
    setIni("organisation/defaultTel", "0000-1234567");
    // Parameter names are matched without regard to case. An absent row, an empty value and NULL
    // lead to the default, and of two rows for one name the later is taken: 甲 then 乙 gives 乙.
    // iWeightHeight is none of the three parameters checked and changes nothing here.
    struct Case {
        const char* what;
        const char* rows;  // VALUES of appParamTab, or "" for none
        const char* company;
        const char* tel;
        bool defaultGuide;
    } cases[] = {
        {"no rows", "", "沐城市妇幼保健院", "0000-1234567", true},
        {"empty values", "('sCompany',''),('sTel',''),('age0JC','')", "沐城市妇幼保健院", "0000-1234567", true},
        {"names in other case", "('SCOMPANY','东城保健院'),('stel','123'),('AGE0jc','一行')", "东城保健院", "123",
         false},
        {"null values", "('sCompany',NULL),('age0JC',NULL)", "沐城市妇幼保健院", "0000-1234567", true},
        {"a later row wins", "('sCompany','甲'),('sCompany','乙'),('iWeightHeight','3')", "乙", "0000-1234567", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM appParamTab");
        if (*c.rows)
            exec(QString("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ") + c.rows);
        nutrition::resetState();
        ScriptedResponder r;
        EXPECT_FALSE(runMain()) << r.texts().join("|").toStdString();
        EXPECT_EQ(st().companyName, QString(c.company));
        EXPECT_EQ(st().companyTel, QString(c.tel));
        EXPECT_EQ(st().age0Guide, c.defaultGuide ? nutrition::defaultAge0Guide() : QString("一行"));
    }
    const QString guide = nutrition::defaultAge0Guide();
    // The text ends with a line end, so 44 of them mean 44 lines.
    EXPECT_EQ(guide.count("\r\n"), 44);
    EXPECT_TRUE(guide.startsWith("1-2月：600-800毫升，每天6-7次、每次100-200毫升。辅食：菜水、果子水、果汁。\r\n"));
    EXPECT_TRUE(guide.endsWith("\r\n    晚上7点：烂饭一小碗，鱼、蛋、蔬菜或豆腐；晚上9点：水果\r\n"));
}

TEST_F(Startup, MarginsComeFromTheSettingsWithThirtyByDefault) {
    ScriptedResponder r;
    EXPECT_FALSE(runMain());
    EXPECT_EQ(st().leftPad, "30");
    EXPECT_EQ(st().rightPad, "30");
    EXPECT_EQ(st().topPad, "30");
    // Saved in upper case and read back as leftPad: section and key are matched without regard to
    // case.
    platform::settings::save("tolvan", "REPAIR", "LEFTPAD", "12");
    // An empty value counts as saved and stays empty; 30 is used where nothing was saved, as for
    // rightPad.
    platform::settings::save("tolvan", "repair", "topPad", "");
    nutrition::resetState();
    EXPECT_FALSE(runMain());
    EXPECT_EQ(st().leftPad, "12");
    EXPECT_EQ(st().rightPad, "30");
    EXPECT_EQ(st().topPad, "");
}

TEST_F(Startup, TheMainWindowShowsTheHelpText) {
    setIni("nutrane/caption", "儿童营养");
    ScriptedResponder r;
    EXPECT_FALSE(runMain());
    nutrition::frmSJ* w = waitForMainWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "儿童营养");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->WebEdit->snapshot().bodyText.trimmed(), nutrition::helpText());
    QFile page(env->appFolder() + "/appWeb/temp.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), platform::toAnsi(nutrition::helpText() + "\r\n"));
    // Closing the main window ends the program.
    EXPECT_THROW(w->close(), platform::ui::ProgramEnded);
    // The end of the program reaches the test as an exception, so the process goes on and the
    // count can be read.
    EXPECT_EQ(r.endCount, 1);
}

TEST_F(Startup, AMissingLocalFileIsAStartUpErrorAndCreatesNothing) {
    // The older layout leaves the upgrade something to add; an unchanged layout at the end
    // therefore shows that it did not run.
    testsupport::makeOlderLayout(admin());
    const QStringList older = testsupport::databaseLayout(admin());
    const QString foods = scalar("SELECT COUNT(*) FROM foodtab_new");
    ASSERT_TRUE(QFile::remove(localFile()));
    ScriptedResponder r;
    EXPECT_TRUE(runMain());
    ASSERT_EQ(r.texts().size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("连接数据库错误！")) << r.texts()[0].toStdString();
    EXPECT_TRUE(r.texts()[0].contains(nutrition::localDbFile)) << r.texts()[0].toStdString();
    // The failed start must not leave a new file under the missing one's name.
    EXPECT_FALSE(QFile::exists(localFile()));
    EXPECT_FALSE(st().localConnection.isOpen());
    EXPECT_FALSE(st().mainWindow);
    // vanto of an older release keeps its layout and what it held.
    EXPECT_EQ(testsupport::databaseLayout(admin()), older);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM foodtab_new"), foods);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM appParamTab"), "0");
}

// Of vanto nutrane changes only foodtab_new, by the columns it lacks, and only
// once the main window is shown; a refused user changes nothing at all.
TEST_F(Startup, OnlyAnAcceptedStartAddsTheMissingColumnsAfterTheMainWindowIsShown) {
    testsupport::makeOlderLayout(admin());
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('d0','777770777777777')");
    const QStringList older = testsupport::databaseLayout(admin());
    const QStringList shipped = localColumns("checkTab");
    // nobody is refused for want of a row and d0 for its sixth character 0, so two different ways
    // of being turned away are covered.
    for (const char* refused : {"nobody", "d0"}) {
        SCOPED_TRACE(refused);
        nutrition::resetState();
        logon(refused);
        ScriptedResponder r;
        EXPECT_TRUE(runMain());
        EXPECT_EQ(testsupport::databaseLayout(admin()), older);
        EXPECT_EQ(localColumns("checkTab"), shipped);
    }
    nutrition::resetState();
    logon("adm");
    ScriptedResponder r;
    EXPECT_FALSE(runMain());
    ASSERT_TRUE(st().mainWindow);
    EXPECT_TRUE(st().mainWindow->isVisible());
    // Held back until the window's first page is on screen.
    EXPECT_EQ(testsupport::databaseLayout(admin()), older);
    EXPECT_EQ(localColumns("checkTab"), shipped);
    // The wait lets the first page load, and with it the held-back upgrades run.
    ASSERT_TRUE(waitForMainWindow());
    const QStringList after = testsupport::databaseLayout(admin());
    QStringList added, removed;
    for (const QString& line : after)
        if (!older.contains(line))
            added << line;
    for (const QString& line : older)
        if (!after.contains(line))
            removed << line;
    EXPECT_TRUE(removed.isEmpty()) << removed.join("\n").toStdString();
    // The older layout lacks just iCY1 and iUpdate of foodtab_new; the layout text gives the names
    // in lower case.
    ASSERT_EQ(added.size(), 2) << added.join("\n").toStdString();
    EXPECT_TRUE(added[0].startsWith("foodtab_new.icy1 int(11) ")) << added[0].toStdString();
    EXPECT_TRUE(added[1].startsWith("foodtab_new.iupdate int(11) ")) << added[1].toStdString();
    EXPECT_EQ(localColumns("checkTab"), (shipped + QStringList{"iSex", "iType", "sTMP1"}));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// A key pressed before the first page has loaded finds the columns there.
TEST_F(Startup, TheUsersFirstKeyRunsTheUpgradesThatWaitForThePage) {
    exec("ALTER TABLE foodtab_new DROP COLUMN iCY1");
    ScriptedResponder r;
    EXPECT_FALSE(runMain());
    ASSERT_TRUE(st().mainWindow);
    // The test depends on runMain returning with the upgrades still pending; otherwise the key
    // below would prove nothing.
    ASSERT_FALSE(st().columnsUpgraded);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    // sendEvent delivers at once, so the upgrades have run by the time it returns, with no wait
    // for the page. Shift alone types nothing into the field.
    QApplication::sendEvent(st().mainWindow->txtName, &key);
    EXPECT_TRUE(st().columnsUpgraded);
    EXPECT_TRUE(foodColumns().contains("iCY1"));
    EXPECT_TRUE(localColumns("checkTab").contains("sTMP1"));
}

TEST_F(Startup, AnUnreachableServerIsAStartUpError) {
    // A loopback port on which no server listens stands for a stopped server.
    setIni("database/port", "1");
    ScriptedResponder r;
    EXPECT_TRUE(runMain());
    ASSERT_EQ(r.texts().size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("连接数据库错误！"));
    EXPECT_GT(r.texts()[0].size(), QString("连接数据库错误！").size());
    EXPECT_FALSE(st().mainWindow);
    EXPECT_EQ(r.endCount, 1);
}

TEST_F(Startup, AFailureWhileTheMainWindowLoadsLeavesNoWindow) {
    // Attachments are run while the main window loads, so this one throws in the middle of the
    // start-up.
    st().mainWindowAttachments.append([](nutrition::frmSJ&) {
        throw platform::AppError(3265, "frmSJ", "在对应所需名称或序数的集合中，未找到项目。");
    });
    ScriptedResponder r;
    EXPECT_TRUE(runMain());
    // The error's description follows the fixed opening directly; its number and source are not
    // shown.
    EXPECT_EQ(r.texts(), QStringList{"连接数据库错误！在对应所需名称或序数的集合中，未找到项目。"});
    EXPECT_FALSE(st().mainWindow);
    EXPECT_FALSE(st().localConnection.isOpen());
    st().mainWindowAttachments.clear();
}

TEST_F(Startup, AnOldLocalFileIsUpgradedAndASecondStartIsQuiet) {
    const QStringList shipped = localColumns("checkTab");
    // The shipped file has to lack the three columns, or the check after the start would prove
    // nothing.
    EXPECT_FALSE(shipped.contains("iSex"));
    EXPECT_FALSE(shipped.contains("iType"));
    EXPECT_FALSE(shipped.contains("sTMP1"));
    // The second start finds the columns in place; the lists must be the same as after the first,
    // with no message.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        nutrition::resetState();
        ScriptedResponder r;
        EXPECT_FALSE(runMain());
        ASSERT_TRUE(waitForMainWindow());
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
        EXPECT_EQ(localColumns("checkTab"), (shipped + QStringList{"iSex", "iType", "sTMP1"}));
        EXPECT_TRUE(foodColumns().contains("iUpdate"));
    }
}

// The start-up's statements add what a table of an older release lacks,
// each on its own, and fail quietly where the column is there.
TEST_F(Startup, TheFoodTableUpgradesAddTheirColumnsOneByOne) {
    ASSERT_NO_FATAL_FAILURE(connect());
    oldFoodTable();
    // iCY2 is there beforehand, so adding it fails, while its neighbours iCY1 and iCY3 must still
    // be added.
    exec("ALTER TABLE foodtab_new ADD iCY2 INT");
    nutrition::upgradeFoodTab();
    nutrition::upgradeTables2();
    // iCY2 stands third because it was added by hand; the upgrades put the others behind it in
    // their own order.
    EXPECT_EQ(foodColumns(), (QStringList{"id", "sFoodName", "iCY2", "iN1", "iCY1", "iCY3", "iFS", "iUpdate"}));
    // The row from before the upgrade gets 0 here, not NULL.
    EXPECT_EQ(scalar("SELECT iUpdate FROM foodtab_new WHERE id=1"), "0");
    nutrition::upgradeFoodTab();
    nutrition::upgradeTables2();
    EXPECT_EQ(foodColumns().size(), 8);
    // Without the table they fail quietly too.
    exec("DROP TABLE foodtab_new");
    ScriptedResponder r;
    nutrition::upgradeFoodTab();
    nutrition::upgradeTables2();
    EXPECT_TRUE(r.texts().isEmpty());
}

}  // namespace
