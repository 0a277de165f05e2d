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

void OwnServerTest::TearDown() {
    common::closeDatabase();
    clinic::resetState();
    testsupport::OwnServerTest::TearDown();
}

}  // namespace clinic::testing
