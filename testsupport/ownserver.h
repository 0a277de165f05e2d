#pragma once
#include "platform/db/connection.h"
#include "testsupport/testdatabase.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include <sys/types.h>

namespace testsupport {

struct ReconnectCause;

// A database server of the test's own, in its own install folder (its data
// directory is the install folder's server/vanto-data/data), with vanto made
// from the schema: stopping, killing and restarting it touches no other test.
// The program's state and connections are the deriving fixture's.
class OwnServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server of this install folder (again), on the same data;
    // with makeVanto, vanto is made from the schema when it is missing.
    void startServer(bool makeVanto = true);
    // Stops it as an administrator would (a clean shutdown); it stays away
    // until startServer. The program is not told.
    void stopServer();
    // Stops it as an administrator would (a clean shutdown), and starts it
    // again: every connection the program held is gone, and the program is
    // not told.
    void restartServer();
    // Kills it as a crash or a power cut would (SIGKILL to the process its
    // pid file names) and waits until it is gone; it stays away until
    // startServer. The program is not told.
    void killServer();
    // Stops the server's process where it is (SIGSTOP), as a machine that
    // hangs does: it takes connections and statements and answers nothing
    // until resumeServer (SIGCONT); then it runs what it was sent. The end of
    // the test resumes it.
    void pauseServer();
    void resumeServer();
    // Runs action and kills the server in its middle, as a crash or a power
    // cut would (SIGKILL to the process its pid file names): another
    // connection holds a write lock on table, so the action's first statement
    // on that table waits for it, and the server is killed while it waits.
    // With a read lock only the first statement that writes to it waits.
    enum class Lock { Write, Read };
    void killDuring(const QString& table, const std::function<void()>& action, Lock lock = Lock::Write);

    // What a restore can leave on the server, the program not told. The
    // database user vanto's password on both of its accounts (localhost and
    // 127.0.0.1), set by the administrator; vantoPassword() is the one the
    // program settings hold.
    void setVantoPassword(const QString& password);
    QString vantoPassword() const;
    // Stops the server, takes the database vanto's folder out of its data
    // directory (a restore that did not bring it) or puts it back, and starts
    // the server again.
    void takeVantoAway();
    void bringVantoBack();
    // What those restores make of the program's next connection: the
    // server refuses the log-on (another password, the server restarted
    // with it so that the program's connection is gone), or the database
    // vanto is not there.
    QList<ReconnectCause> restoreCauses();

    // A statement as the server's administrator, on vanto.
    void exec(const QString& sql, const platform::Params& params = {});
    QString scalar(const QString& sql, const platform::Params& params = {});
    QString adminConnectionString() const;

    std::unique_ptr<TempEnvironment> env;
    pid_t pausedPid = 0;
    QString base;  // the server's own folder (option file, pid file, log)
};

}  // namespace testsupport
