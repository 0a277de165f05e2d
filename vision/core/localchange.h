#pragma once
#include "platform/db/value.h"

#include <QString>

#include <functional>

namespace platform {
class AppError;
}

// A change of screening rows in the local file, which two programs of one
// install share: it stores only over what its window read.
namespace vision {

// What a change read as stored, and what it is to store; each function runs
// inside the change's write transaction of the local file.
struct LocalChange {
    // The stored version of what the change replaces, as text that differs
    // whenever anything the change would replace differs. Setting gone
    // (what to tell the user) says that what it changes is not there any
    // more: nothing is stored.
    std::function<QString(QString& gone)> stored;
    // Writes the change.
    std::function<void()> write;
    // Asked when the stored version is not the one read: "是" stores over it.
    QString changedQuestion;
    // Told when another program's change held the file longer than a
    // statement waits for it.
    QString lockedText;
};

enum class LocalChangeOutcome {
    Stored,    // written; read is the version now stored
    Declined,  // "否" to the question: nothing stored
    Gone,      // what it changes is not there any more, told: nothing stored
    Locked,    // another program's change held the file, told: nothing stored
};

// Runs the change under one write transaction of the local file when what is
// stored is the version read (its text in read); otherwise, with no
// transaction open, asks the question, and after "是" compares again, with
// what was stored when it asked, in a new transaction. No message is shown
// while the transaction is open. A statement's failure other than the lock
// undoes the change and is thrown.
LocalChangeOutcome changeOverRead(QString& read, const LocalChange& change);

// One write transaction of the local file: "BEGIN IMMEDIATE" takes the
// file's write lock as it begins, so that two programs' changes run one
// after the other (SQLite's ordinary begin waits for the first write, and
// two changes that both read first could not both go on). Rolled back when
// the scope is left without commit(). The begin and the statements throw as
// localFileLocked when the other program's lock outlasts the driver's wait.
class LocalWrite {
public:
    LocalWrite();
    ~LocalWrite();
    LocalWrite(const LocalWrite&) = delete;
    LocalWrite& operator=(const LocalWrite&) = delete;
    void commit();

private:
    bool done_ = false;
};

// The failure is SQLite's "database is locked": another program holds the
// local file's write lock, and the wait for it ran out.
bool localFileLocked(const platform::AppError& e);

// A stored value as a part of a version's text: its text with its length
// before it, none as "-", so that no run of values reads as another.
QString versionPart(const platform::Value& v);

}  // namespace vision
