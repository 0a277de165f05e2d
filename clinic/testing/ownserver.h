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

public:
    // Unpacks the database archive into folder with its table childsjtab
    // unreadable: its definition file is bytes that mean nothing to the
    // server, so the layout upgrade fails on it.
    static void unpackWithUnreadableTable(const QString& archive, const QString& folder);

protected:
    // Gives the database of folder (a folder of the server's data folder)
    // vanto's readable childsjtab again and has the server forget what it
    // cached of it.
    void mendUnreadableTable(const QString& folder);
};

}  // namespace clinic::testing
