#pragma once
#include "testsupport/ownserver.h"

namespace clinic::testing {

// The test's own server (testsupport::OwnServerTest) with the program's
// state reset and the program connected to vanto on it.
class OwnServerTest : public testsupport::OwnServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // vanto's demo data, and the child of the check-up tests: 王小明, a boy
    // born 2020-01-15 without a photo, under the card number no.
    void loadDemoWithChild(const QString& no);
};

}  // namespace clinic::testing
