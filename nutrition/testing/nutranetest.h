#pragma once
#include "nutrition/core/state.h"
#include "platform/db/connection.h"
#include "platform/db/value.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QString>

namespace nutrition {
class frmSJ;
}

namespace nutrition::testing {

// A fresh vanto database, a fresh copy of the shipped local file in the
// install folder and the logged-on user "adm" (rights empty, as adm gets
// every right). The program's state is reset at both ends, so no connection
// or window outlives the test.
class NutraneTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    nutrition::AppState& st() { return nutrition::state(); }
    // The path of the test's local file.
    QString localFile() const;
    // Opens both connections as the start-up does, without a window.
    void connect();
    // The first value of the first row of a query on the local file, opened
    // on a connection of the test's own; and a statement run there.
    QString localScalar(const QString& sql, const platform::Params& params = {});
    void localExec(const QString& sql, const platform::Params& params = {});
    // The columns of a table of the local file, in order.
    QStringList localColumns(const QString& table);

    // Runs Main; true when it ended the program (the responder counts it).
    bool runMain();
    // The main window once its first page (the help text) has loaded and
    // the column upgrades that wait for it have run.
    nutrition::frmSJ* waitForMainWindow();
    // Picks a child into the main window as the user does: "选择", the name
    // typed into the picker, searched, the first row chosen. The picker is
    // answered through r; returns the window name the picker was opened for.
    QString pickChild(nutrition::frmSJ* w, testsupport::ScriptedResponder& r, const QString& typedName);
    // Main, its main window once shown, and the child of that name picked
    // into it; nullptr when the window did not come.
    nutrition::frmSJ* startWithChild(testsupport::ScriptedResponder& r, const QString& typedName);
};

}  // namespace nutrition::testing
