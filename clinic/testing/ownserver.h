#pragma once
#include "testsupport/ownserver.h"

namespace clinic::testing {

// The test's own server (testsupport::OwnServerTest) with the program's
// state reset and the program connected to vanto on it.
class OwnServerTest : public testsupport::OwnServerTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace clinic::testing
