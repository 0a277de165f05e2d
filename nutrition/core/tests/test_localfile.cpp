/*
 * Checks the local SQLite file from two sides: saveAppParam, which inserts or updates one named
 * value, and the growth reference tables the file is delivered with. localScalar and localExec
 * work on that file, while scalar asks the other database, so the same table name can be read in
 * both and compared.
 */
#include "nutrition/core/modPub.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/base/apperror.h"

namespace {

// Tests that save must call connect() first, since the fixture does not open the connection by
// itself.
class LocalFile : public nutrition::testing::NutraneTest {};

TEST_F(LocalFile, SaveAppParamInsertsThenUpdatesWithTextsUnchanged) {
    ASSERT_NO_FATAL_FAILURE(connect());
    nutrition::saveAppParam("iWHModel", "3");
    EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParamName='iWHModel'"), "3");
    EXPECT_EQ(st().lastSql, "select sParamName,sParamValue from appParamTab where sParamName='iWHModel'");
    // The same name again must change the existing row: the count stays 1 and the value goes from
    // 3 to 4.
    nutrition::saveAppParam("iWHModel", "4");
    EXPECT_EQ(localScalar("select count(*) from appParamTab"), "1");
    EXPECT_EQ(localScalar("select sParamValue from appParamTab"), "4");
    // Names match ignoring case, as the window reads them.
    localExec("insert into appParamTab (sParamName, sParamValue) values ('DBBREAKPREC1', '40')");
    nutrition::saveAppParam("dbBreakPrec1", "40.5");
    EXPECT_EQ(localScalar("select count(*) from appParamTab where sParamName='dbBreakPrec1'"), "1");
    EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParamName='dbBreakPrec1'"), "40.5");
    // Apostrophes and the like are stored as typed.
    nutrition::saveAppParam("o'key", "it's; drop table checkTab; --");
    // The name is bound as a parameter here, because its apostrophe would end a quoted text in the
    // SQL.
    EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParamName=?", {"o'key"}),
              "it's; drop table checkTab; --");
    // The count only succeeds if the table still exists, so the text stored above was not run as
    // SQL.
    EXPECT_EQ(localScalar("select count(*) from checkTab"), "0");
}

// connect() is left out, so the save has no open local file and must throw instead of returning
// quietly.
TEST_F(LocalFile, SaveAppParamPassesItsFailureOn) {
    EXPECT_THROW(nutrition::saveAppParam("iWHModel", "3"), platform::AppError);
}

TEST_F(LocalFile, TheShippedFileHoldsTheGrowthTables) {
    struct Case {
        const char* table;
        int rows;
    } cases[] = {
        {"HWDegreeTab", 168},          {"HWDegreeChinaTab", 0},       {"hwdegree2006tab", 168},
        {"hwdegreechina2005tab", 168}, {"hwdegreechina2005tab_jq", 0}, {"hwdegreechina2009tab", 168},
        {"HWDegreeWHTab", 1762},       {"hwdegreewh2006tab", 1502},   {"hwdegreewh2009tab", 0},
        {"checkTab", 0},               {"appParamTab", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localScalar(QString("select count(*) from ") + c.table).toInt(), c.rows) << c.table;
    // The same by-age rows as vanto; the age as the date text the look-ups bind.
    loadGrowthReference();
    EXPECT_EQ(localScalar("select fw3 from hwdegree2006tab where iSex=1 and dAge=?", {"1900-01-01"}),
              scalar("select fw3 from hwdegree2006tab where iSex=1 and dAge='1900-01-01'"));
    // Standard 1's weight for height is the NCHS reference, standard 3's WHO 2006.
    EXPECT_EQ(localScalar("select fr3 from HWDegreeWHTab where iSex=1 and iHeight=870"), "12.6");
    // The local hwdegreewh2006tab is compared with the other database's HWDegreeWHTab; the local
    // table of that same name holds the other reference.
    EXPECT_EQ(localScalar("select fr3 from hwdegreewh2006tab where iSex=1 and iHeight=870"),
              scalar("select fr3 from HWDegreeWHTab where iSex=1 and iHeight=870"));
    // Both ends of the height range are joined into one text, so a row missing at either end
    // shows.
    EXPECT_EQ(localScalar("select min(iHeight) || '-' || max(iHeight) from HWDegreeWHTab where iSex=0"), "490-1370");
}

}  // namespace
