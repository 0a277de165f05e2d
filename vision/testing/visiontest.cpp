/*
 * Prepares the two databases a test runs against: the base fixture's, reached through exec, and a
 * local SQLite file. SetUp clears the shared program state, then fills the file through local_,
 * which stays open for the test's own queries. openLocal opens the same file again on the
 * connection kept in that state.
 */
#include "vision/testing/visiontest.h"

#include "common/connect.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "vision/core/modMain.h"

#include <QDir>
#include <QFileInfo>

namespace vision::testing {

void VisionTest::SetUp() {
    DatabaseTest::SetUp();
    vision::resetState();
    vision::state().procedures.clear();
    platform::ensureAppFolder();
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('adm','')");
    logon("adm");
    // SQLite creates a missing file but not its missing folders.
    QDir().mkpath(QFileInfo(localPath()).absolutePath());
    // Without NoCreat the driver makes the file.
    local_.open("DRIVER={SQLite3};Database=" + localPath());
    testsupport::runSqlScript(local_, testsupport::sourceRoot() + "/db/vistrel/schema.sql");
    testsupport::runSqlScript(local_, testsupport::sourceRoot() + "/db/vistrel/catalogue.sql");
}

void VisionTest::TearDown() {
    local_.close();
    vision::state().procedures.clear();
    vision::resetState();
    DatabaseTest::TearDown();
}

QString VisionTest::localPath() const { return common::localDatabasePath(vision::localFileName); }

platform::Connection& VisionTest::local() { return local_; }

void VisionTest::localExec(const QString& sql, const platform::Params& params) { local_.execute(sql, params); }

QString VisionTest::localScalar(const QString& sql, const platform::Params& params) {
    platform::Recordset rs;
    rs.open(sql, local_, params);
    // Only the first column of the first row is read; no rows gives a null QString.
    return rs.eof() ? QString() : rs.field(0).toString();
}

void VisionTest::storeNotation(int notation) {
    // Matching in lower case removes the key in any casing, so storeNotation(2) leaves one row,
    // holding '2'.
    localExec("delete from appParamTab where lower(sParam)='islmodel'");
    localExec("insert into appParamTab (sParam,sParamValue) values ('iSLModel',?)", {QString::number(notation)});
    st().slModel = notation;
}

void VisionTest::logon(const QString& user) { platform::settings::save("tolvan", "mcv", "nowlogon", user); }

bool VisionTest::runMain(testsupport::ScriptedResponder& r) {
    try {
        vision::Main();
    } catch (const platform::ui::ProgramEnded&) {
    }
    // The result rests on the responder's count, not on the exception; a count above zero from an
    // earlier run also gives true.
    return r.endCount > 0;
}

void VisionTest::openLocal() {
    st().localDbPath = localPath();
    common::openLocalDatabase(st().localConnection, st().localDbPath);
}

}  // namespace vision::testing
