#pragma once
#include "common/childrecords/journal.h"
#include "common/childrecords/locks.h"
#include "common/childrecords/openchanges.h"
#include "common/childrecords/permit.h"
#include "common/childrecords/readrecords.h"
#include "common/childrecords/statementreader.h"
#include "common/childrecords/whereabouts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Every change of a child's records (the check-up rows in checkbodysjtab, the
// vaccination row in jk_yfjz_tab, the register row in childsjtab) that takes
// more than one statement, made whole and kept apart from every other
// program's, on tables that undo nothing (MyISAM):
//
// - A server lock per child, held on the program's one connection from the
//   change's first check to its last statement, so that no two programs
//   change one child's records at once. The child is its card number as
//   checkbodysjtab's column compares it ("C2001" and "c2001" are one child).
//   While it is held, no statement is run again on a new connection (the
//   lock stays with the old one): a lost connection ends the change.
// - A journal: before the change touches anything it copies the rows it may
//   change and writes its journal row; it deletes the row once every
//   statement is done, then the copies. A journal row whose child's lock is
//   free is a change cut short (the server or the program gone): its copies
//   are put back, and so are the records as they were before it.
//
// The program's connection refuses a statement that writes one of those
// tables outside a change that has written its journal row, so no writer
// can go around this: any statement that is no read and names one of them,
// however it is spelled. Tables: checkbodysjsavetab (the journal),
// checkbodysjundotab, jk_yfjz_undotab and childsjundotab (the copies).
namespace common {

// The words of a writer's questions and refusals.
struct ChangeWords {
    // What is said after why the child is gone: "这次没有保存。".
    QString notDone = QStringLiteral("这次没有保存。");
    // The end of the question about what was changed elsewhere.
    QString ask = QStringLiteral("是否覆盖？");
    // What the change is, named to another program that finds the child
    // held by it ("修改", "保存体检"): see ChildChange::busyText.
    QString action = QStringLiteral("修改");
    // What is told when the child is gone, in place of its reason followed
    // by notDone; empty: that.
    std::function<QString(const ChildWhereabouts&)> gone;
};

// What a change may touch, put back whole when it is cut short.
struct ChangeScope {
    enum class Kind {
        // The check-up rows of checkTime (and of oldCheckTime when it is not
        // null: the check-up moves from there) and the child's vaccinations.
        Checkup,
        // All of the child's records: every check-up row, the vaccinations
        // and the register row, under cardNo and, for a card change, newCardNo.
        WholeChild,
    };
    Kind kind = Kind::WholeChild;
    QString cardNo;
    QString newCardNo;
    QVariant checkTime;
    QVariant oldCheckTime;
    // A file of the photo folder that the change adds (a child's new photo):
    // it goes when the change is put back, so no row of it is left naming it
    // and no file is left that no row names.
    QString addedPhoto;
};

// One change of the records of one child (of two for a card change: the
// records of both card numbers). Made on the program's connection; only one
// at a time.
class ChildChange {
public:
    // Takes the lock of each card number, waiting for another program's
    // change of them to end (DbState::childLockWaitSeconds), and then puts back the
    // changes cut short. held() tells whether the locks were taken. Throws
    // platform::AppError when a statement fails.
    // The action is told to another program that finds the child held.
    explicit ChildChange(const QString& cardNo, const QString& otherCardNo = {},
                         ChildAction action = ChildAction::Change);
    // A change not committed is abandoned; the locks go.
    ~ChildChange();
    ChildChange(const ChildChange&) = delete;
    ChildChange& operator=(const ChildChange&) = delete;

    // False when another program's change of one of the children is under
    // way (or hangs): nothing may be checked or changed then.
    bool held() const { return held_; }

    // Takes, beside the card numbers' locks, the lock of a name and birthday
    // of the register (the name's key made by the server as childsjtab's
    // sName compares it): two programs that register one child under two
    // card numbers, or give two children one name and birthday, check and
    // store one after the other. False when another program's change holds
    // it and does not end within the wait. Let go with the other locks (and
    // by pause(): take it again after resume()).
    bool lockRegisterEntry(const QString& name, const QDate& birthday);

    // Lets the locks go while the user answers a question, and takes them
    // again (false when another change of the child came first and is still
    // under way). What was checked before must be checked again. Nothing is
    // held between: a lost connection is opened again by resume().
    void pause();
    bool resume();

    enum class Stage {
        Checking,   // locks held; nothing of the journal written, the records untouched
        Copying,    // copies may be written; the records untouched
        Open,       // the journal row is written: the records may be half changed
        Committed,  // the journal row is gone: the change stands whole
        Done,       // copies dropped and the locks released
    };
    Stage stage() const { return stage_; }

    // Begins the change over what its window read, under the locks: the
    // child must still be there under its number (childWhereabouts, with
    // the register rows read), and what the change replaces must still be
    // what was read (the check-ups and vaccinations of a check-up's change,
    // the register rows of a whole child's). What was changed elsewhere is
    // asked about, each part named in one question, with the locks let go
    // while the user answers; once they are taken back everything is
    // checked again, and "是" stands only for what the question named.
    // Then it copies what the scope covers and writes the journal row: from
    // here until commit() the statements may change the records. Returns
    // nothing when begun, else what to tell once the locks are let go (empty
    // when the user said no); the change is then at its end. A read that
    // says nothing is refused (platform::AppError): no writer stores over
    // records without saying what its window showed.
    std::optional<QString> begin(const ChangeScope& scope, const ReadRecords& read, const ChangeWords& words = {});

    // The whole change in one call: begin(), the statements, commit(). A
    // failure abandons it and is thrown again, its description followed by
    // what abandonedText says of the records; one that came after the
    // journal row was gone is none (only copies were left to drop).
    std::optional<QString> apply(const ChangeScope& scope, const ReadRecords& read, const ChangeWords& words,
                                 const std::function<void()>& statements);

    // What to tell when another program holds one of the children (held()
    // false, or a resume that failed): what it is doing, as far as it said.
    QString busyText(const QString& notDone) const;

    // Deletes the journal row (the change stands from here), then the
    // copies, then lets the locks go.
    void commit();

    // After a statement of the change failed: lets the locks go and puts
    // the copies back when the records may be half changed. Never throws.
    enum class Outcome {
        Untouched,     // the records were never changed, or have been put back
        PutBackLater,  // the copies could not be put back now: the journal row stays for the next settling
        Done,          // the change stands whole; only copies were left to drop
        // The connection was lost in the middle of the change (the server
        // drops a program that hangs holding the locks) and the records are
        // as before it: put back by this program on a new connection, or by
        // another program's settling. Nothing of the change was stored.
        PutBack,
        // Whole either way, but which the program cannot tell: the
        // connection was lost after the change's last statement had been
        // sent, and another program may have put it back since; or the
        // server did not answer that statement, and runs it (the change
        // stands) or never got it (the change is put back) once it answers.
        Unknown,
    };
    Outcome abandon() noexcept;
    // What the last abandon() (or a failed apply()) left.
    Outcome outcome() const { return outcome_; }

    // Rows were copied of check-ups: the change replaces stored ones.
    bool replacesCheckups() const { return copiedCheckups_ > 0; }

private:
    // The window guard: lets go of the locks of every change that holds
    // them (each abandoned: nothing stored, anything half done put back),
    // so that no window waits for the user while other programs wait for
    // the child; says whose they were.
    static QString letGoBeforeWindow();

    void open(const ChangeScope& scope);
    // The check of begin(): empty when what the change replaces is what was
    // read, else the refusal (empty when the user said no).
    std::optional<QString> checkRead(const ChangeScope& scope, const ReadRecords& read, const ChangeWords& words);
    bool takeLocks(int waitSeconds);
    void letSessionGo() noexcept;
    Outcome abandonAt(Stage at) noexcept;
    void releaseLocks() noexcept;

    ChildAction action_ = ChildAction::Change;
    // The lock that another program held when this change could not take it.
    QString busyLock_;
    QStringList cards_;
    QStringList locks_;  // the lock names, in the order taken
    bool held_ = false;
    bool sessionHeld_ = false;
    QString id_;
    ChangeScope scope_;
    Stage stage_ = Stage::Checking;
    long long copiedCheckups_ = 0;
    bool committing_ = false;
    Outcome outcome_ = Outcome::Untouched;
    // Abandoned by the window guard: nothing more of it runs.
    bool cutByWindow_ = false;
};

// Deletes every check-up row of a catalogue item, of every child: each
// child's rows in a change of its own, under its lock, so that no change
// under way elsewhere writes them back, nor its putting back. Changes cut
// short are put back first. Throws platform::AppError (a child held
// elsewhere beyond the wait among them: its rows are then left).
void deleteCheckupRowsOfItem(int itemId);

// What a failed change adds to its message: nothing when the records are
// as they were, else what comes back once the server is back, or that the
// program cannot tell which of the two stands.
QString abandonedText(ChildChange::Outcome outcome);

}  // namespace common
