#include "clinic/testing/connectedtest.h"

#include "clinic/core/modMain.h"
#include "common/connect.h"

namespace clinic::testing {

void ConnectedTest::SetUp() {
    DatabaseTest::SetUp();
    clinic::resetState();
    common::connectDatabase(QStringLiteral("vanto"));
    ASSERT_TRUE(clinic::state().dbConnection.isOpen());
}

void ConnectedTest::TearDown() {
    clinic::resetState();
    DatabaseTest::TearDown();
}

}  // namespace clinic::testing
