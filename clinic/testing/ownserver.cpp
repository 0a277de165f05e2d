#include "clinic/testing/ownserver.h"

#include "clinic/core/state.h"
#include "common/connect.h"

namespace clinic::testing {

void OwnServerTest::SetUp() {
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

void OwnServerTest::TearDown() {
    common::closeDatabase();
    clinic::resetState();
    testsupport::OwnServerTest::TearDown();
}

}  // namespace clinic::testing
