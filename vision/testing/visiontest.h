#pragma once
#include "platform/db/connection.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/state.h"

#include <QString>

namespace vision::testing {

// A fresh vanto database with the user "adm" logged on, and the program's
// local file made from db/vistrel/schema.sql and the check items of
// db/vistrel/catalogue.sql in the test's install folder.
// The program's state is reset at both ends; the registered procedures are
// cleared too, so each test registers what it needs.
class VisionTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    vision::VisionState& st() { return vision::state(); }
    QString localPath() const;
    // A connection of the test's own to the local file.
    platform::Connection& local();
    void localExec(const QString& sql, const platform::Params& params = {});
    QString localScalar(const QString& sql, const platform::Params& params = {});
    void logon(const QString& user);
    // The notation stored on the local file, as the setup page stores it
    // (the windows read it there), and taken by this program.
    void storeNotation(int notation);

    // Runs the start-up; true when it ended the program.
    bool runMain(testsupport::ScriptedResponder& r);
    // Opens the local file as the start-up does, without the rest of it.
    void openLocal();

private:
    platform::Connection local_;
};

}  // namespace vision::testing
