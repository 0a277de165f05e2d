/*
 * Puts the program's global state and its database connection on top of the test's own server, and
 * can fill, break and repair that server's files. SetUp runs the base fixture first because
 * connecting needs its server. TearDown goes the other way, closing the connection while the
 * server is still there.
 */
#include "clinic/testing/ownserver.h"

#include "clinic/core/state.h"
#include "common/connect.h"
#include "platform/archive/archive.h"

#include <QFile>
#include <QFileInfo>

namespace clinic::testing {

void OwnServerTest::SetUp() {
    // A fatal failure in the base SetUp returns only from the base; this wrapper ends this SetUp
    // too, before it connects.
    ASSERT_NO_FATAL_FAILURE(testsupport::OwnServerTest::SetUp());
    clinic::resetState();
    common::connectDatabase(QStringLiteral("vanto"));
    ASSERT_TRUE(clinic::state().dbConnection.isOpen());
}

void OwnServerTest::loadDemoWithChild(const QString& no) {
    platform::Connection admin;
    admin.open(adminConnectionString());
    testsupport::runSqlScript(admin, testsupport::sourceRoot() + "/db/vanto/demo.sql");
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES (?, '王小明', 1, '2020-01-15', '')", {no});
}

void OwnServerTest::unpackWithUnreadableTable(const QString& archive, const QString& folder) {
    ASSERT_TRUE(platform::archive::unpackInto(archive, folder));
    QFile frm(folder + QStringLiteral("/childsjtab.frm"));
    ASSERT_TRUE(frm.open(QIODevice::WriteOnly | QIODevice::Truncate));
    frm.write(QByteArray(100, '\x5a'));
}

void OwnServerTest::mendUnreadableTable(const QString& folder) {
    const QString frm = folder + QStringLiteral("/childsjtab.frm");
    // QFile::copy does not overwrite an existing file, so the unreadable one has to go first.
    QFile::remove(frm);
    // vanto's folder stands beside the kindergarten's in the data folder.
    ASSERT_TRUE(QFile::copy(QFileInfo(folder).path() + QStringLiteral("/vanto/childsjtab.frm"), frm));
    exec(QStringLiteral("FLUSH TABLES"));
}

void OwnServerTest::TearDown() {
    common::closeDatabase();
    clinic::resetState();
    testsupport::OwnServerTest::TearDown();
}

}  // namespace clinic::testing
