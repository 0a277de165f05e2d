/*
 * Checks the tables and parameters that the program brings up to date in its local database file.
 * The tests first put the file into an older or unusual condition with plain SQL, then run the
 * start-up functions and look at both the tables and the program-wide state. Existing rows must
 * survive each upgrade, and a repeated run must change nothing that was recorded. A scripted
 * responder collects the messages and error windows, so a test can also tell when none appeared.
 */
#include "common/frmErr.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "vision/core/localtables.h"
#include "vision/testing/visiontest.h"

using testsupport::ScriptedResponder;

namespace {

class LocalTables : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        openLocal();
    }
    QStringList sjColumns() {
        QStringList names;
        platform::Recordset rs;
        rs.open("PRAGMA table_info(sj)", local());
        for (; !rs.eof(); rs.moveNext())
            names << rs["name"].toString();
        return names;
    }
};

// The second call meets a complete table and must neither add a column nor lose the row.
TEST_F(LocalTables, SjIsCreatedThenLeftAsItIs) {
    ScriptedResponder r;
    vision::createSjTable();
    EXPECT_EQ(sjColumns().size(), 19);
    localExec("INSERT INTO sj (sName, dBirthday, sClass) VALUES ('张喆', '2020-01-02', '小一班')");
    vision::createSjTable();
    EXPECT_EQ(sjColumns().size(), 19);
    EXPECT_EQ(localScalar("SELECT sName || sClass FROM sj"), QString("张喆小一班"));
    EXPECT_TRUE(r.messages.isEmpty());
}

// This older table has 16 columns, so whatever mid(16) returns was added by createSjTable.
TEST_F(LocalTables, AnOlderSjGainsItsLastColumnAndKeepsItsRows) {
    localExec("CREATE TABLE sj (id INTEGER PRIMARY KEY AUTOINCREMENT, sName varchar(50), dBirthday DateTime, "
              "iSex Int, dCheckDate DateTime, iSmallId1 varchar(50), iSmallId2 varchar(50), iSmallId3 varchar(50), "
              "iSmallId4 varchar(50), iSmallId5 varchar(50), iSmallId6 varchar(50), iSmallId7 varchar(50), "
              "iSmallId8 varchar(50), sValue varchar(50), sNo varchar(20), sSchool varchar(100))");
    localExec("INSERT INTO sj (sName, iSmallId1, sSchool) VALUES ('李四', '5.0', '阳光')");
    vision::createSjTable();
    EXPECT_EQ(sjColumns().mid(16), (QStringList{"sClass", "iSLModel1", "iSLModel2"}));
    // Old rows hold NULL in the added sClass. ifnull is needed because joining with NULL makes the
    // whole text NULL.
    EXPECT_EQ(localScalar("SELECT sName || iSmallId1 || sSchool || ifnull(sClass, '-') FROM sj"),
              QString("李四5.0阳光-"));
}

// A local file of before the notation was kept with each acuity: its
// walk-in and session rows get the notation in force when the tables are
// first brought up to date, once; a switch after that changes none of them,
// and the rows stored after keep their own.
TEST_F(LocalTables, RowsOfBeforeTakeTheNotationInForceOnceAndKeepIt) {
    // This sj has sClass but neither notation column, one step newer than the table in the test
    // above.
    localExec("CREATE TABLE sj (id INTEGER PRIMARY KEY AUTOINCREMENT, sName varchar(50), dBirthday DateTime, "
              "iSex Int, dCheckDate DateTime, iSmallId1 varchar(50), iSmallId2 varchar(50), iSmallId3 varchar(50), "
              "iSmallId4 varchar(50), iSmallId5 varchar(50), iSmallId6 varchar(50), iSmallId7 varchar(50), "
              "iSmallId8 varchar(50), sValue varchar(50), sNo varchar(20), sSchool varchar(100), sClass varchar(50))");
    localExec("INSERT INTO sj (sName, iSmallId1, iSmallId2) VALUES ('早先', '1.2', '0.8')");
    // The session results of before, without the column.
    localExec("DROP TABLE checkBodyAllTab");
    localExec("CREATE TABLE checkBodyAllTab (iMainID integer NOT NULL, iS_id integer NOT NULL, iSmallItemID integer "
              "NOT NULL, sValue varchar(50), iCure integer DEFAULT -1, sJianKangJianYi varchar(255))");
    localExec("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue) VALUES (7, 10, 12, '1.0+')");
    localExec("DELETE FROM appParamTab");
    localExec("INSERT INTO appParamTab (sParam, sParamValue) VALUES ('iSLModel', '1')");
    ScriptedResponder r;
    // Joins the two notations of the walk-in row and, after the bar, that of the session row:
    // "11|1" means all three were recorded as 1. A notation left NULL would spoil its part of the
    // text.
    const auto notations = [&] {
        return localScalar("SELECT iSLModel1 || iSLModel2 FROM sj WHERE sName='早先'") + "|" +
               localScalar("SELECT iSLModel FROM checkBodyAllTab WHERE iS_id=10");
    };
    // The order counts: the columns of sj must exist and the stored notation must be in the state
    // before recordAcuityNotations fills the old rows from it.
    vision::createSjTable();
    vision::getAppParam();
    vision::recordAcuityNotations();
    EXPECT_EQ(notations(), QString("11|1"));
    // Switched, and started again: what was recorded stays.
    localExec("UPDATE appParamTab SET sParamValue='0'");
    // A row stored after the switch, with its own notation 0 for the first acuity and nothing
    // given for the second.
    localExec("INSERT INTO sj (sName, iSmallId1, iSLModel1) VALUES ('新', '4.3', 0)");
    // Runs the same three steps again, as a second start would, now with 0 in force; the old rows
    // must still read 1.
    vision::createSjTable();
    vision::getAppParam();
    vision::recordAcuityNotations();
    EXPECT_EQ(notations(), QString("11|1"));
    // The insert named no iSLModel2, yet it reads 0 after the second run, the notation now in
    // force.
    EXPECT_EQ(localScalar("SELECT iSLModel1 || '/' || ifnull(iSLModel2, '') FROM sj WHERE sName='新'"), QString("0/0"));
    EXPECT_TRUE(r.messages.isEmpty());
}

// A vistrel started before another switched the notation on this file takes
// the new one as its next window opens.
TEST_F(LocalTables, TheNotationIsReadAgainFromTheFile) {
    localExec("DELETE FROM appParamTab");
    localExec("INSERT INTO appParamTab (sParam, sParamValue) VALUES ('iSLModel', '1')");
    vision::getAppParam();
    // Must hold before the switch; from any other start the 0 expected below would not show that
    // the file was read again.
    ASSERT_EQ(st().slModel, 1);
    localExec("UPDATE appParamTab SET sParamValue='0'");
    vision::followStoredSLModel();
    EXPECT_EQ(st().slModel, 0);
    // A row that cannot be read leaves the notation read last.
    localExec("UPDATE appParamTab SET sParamValue='对数'");
    vision::followStoredSLModel();
    EXPECT_EQ(st().slModel, 0);
}

// Missing and empty values take the defaults, keys match in any case and blanks around a value are
// trimmed. With a repeated key the later row wins even when its spelling differs: schoolName 甲
// followed by schoolname 乙 gives 乙.
TEST_F(LocalTables, ParametersIgnoreCaseAndTakeTheLaterRow) {
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> rows;
        const char* school;
        int slModel;
        const char* province;
        const char* city;
        const char* unusable;  // the stored value an error window names, or nullptr for no window
    } cases[] = {
        {"defaults", {}, "幼儿园", 0, "澜江省", "沐城市", nullptr},
        {"empty values", {{"schoolName", ""}, {"sSheng", ""}, {"sShi", ""}, {"iSLModel", ""}},
         "幼儿园", 0, "澜江省", "沐城市", nullptr},
        {"capitals and blanks", {{"SCHOOLNAME", "  阳光幼儿园  "}, {"ISLMODEL", "1"}, {"SSHENG", "江北省"},
                                 {"sshi", "河口市"}},
         "阳光幼儿园", 1, "江北省", "河口市", nullptr},
        {"not a number", {{"iSLModel", "对数"}}, "幼儿园", 0, "澜江省", "沐城市", "对数"},
        {"repeated key", {{"schoolName", "甲"}, {"iSLModel", "1"}, {"schoolname", "乙"}, {"islmodel", "0"}},
         "乙", 0, "澜江省", "沐城市", nullptr},
        {"other keys", {{"sCompany", "x"}, {"schoolNameX", "y"}}, "幼儿园", 0, "澜江省", "沐城市", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponder r;
        QStringList reports;
        // Keeps the report's text and closes the window; a modal window left open would hold up
        // the test.
        r.onAnyErrorWindow([&](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d))
                reports << w->reportText;
            d->reject();
        });
        localExec("DELETE FROM appParamTab");
        for (const auto& [k, v] : c.rows)
            localExec("INSERT INTO appParamTab (sParam, sParamValue) VALUES (?, ?)", {QString(k), QString(v)});
        // Clears what the previous case left, so a value that getAppParam fails to set cannot pass
        // by accident.
        st().schoolName.clear();
        st().provinceName.clear();
        st().cityName.clear();
        st().slModel = 0;
        vision::getAppParam();
        EXPECT_EQ(st().schoolName, QString(c.school));
        EXPECT_EQ(st().slModel, c.slModel);
        EXPECT_EQ(st().provinceName, QString(c.province));
        EXPECT_EQ(st().cityName, QString(c.city));
        EXPECT_FALSE(st().dbRecordset.isOpen());
        if (c.unusable) {
            // Fatal on purpose: the checks after it read reports[0], which must exist.
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports[0].contains("数据库中保存的下列数值程序不能使用，已略去")) << reports[0].toStdString();
            EXPECT_TRUE(reports[0].contains("iSLModel")) << reports[0].toStdString();
            EXPECT_TRUE(reports[0].contains(c.unusable)) << reports[0].toStdString();
        } else {
            // Empty values and unknown keys are passed over without a window.
            EXPECT_TRUE(reports.isEmpty());
        }
    }
}

// Unlike loadClasses, getAppParam lets the database error reach its caller. lastSql already holds
// the statement that failed, so a report can name it.
TEST_F(LocalTables, ParametersFailIntoTheCaller) {
    localExec("DROP TABLE appParamTab");
    EXPECT_THROW(vision::getAppParam(), platform::AppError);
    EXPECT_EQ(st().lastSql, QString("select sParam,sParamValue from appParamTab"));
}

}  // namespace
