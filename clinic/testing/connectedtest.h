#pragma once
#include "clinic/core/state.h"
#include "platform/db/value.h"
#include "testsupport/testdatabase.h"

#include <QString>

namespace clinic::testing {

// A golden report under the source tree: one table row a line for reading
// (the report itself has no line breaks), "{photos}" standing for the URL of
// the photo folder.
QString goldenReport(const QString& relativePath);

// A fresh database with the program connected to it as its database "vanto".
// The program's state is reset before the connection and again at the end,
// so no connection or value outlives the test.
class ConnectedTest : public testsupport::DatabaseTest {
protected:
    // Fixtures with more to set up call this through ASSERT_NO_FATAL_FAILURE:
    // without a connection their own setup has nothing to work on.
    void SetUp() override;
    void TearDown() override;

    clinic::AppState& st() { return clinic::state(); }
    // The first value of the first row of a query, as a number.
    int count(const QString& sql, const platform::Params& params = {}) { return scalar(sql, params).toInt(); }
};

}  // namespace clinic::testing
