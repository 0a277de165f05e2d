#pragma once
#include "platform/db/value.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform {
class Recordset;
}

// The journal that makes a check-up save whole or nothing on tables that
// undo nothing (MyISAM): the save copies what it replaces, writes its journal
// row, changes the check-up and the vaccinations, deletes the row. Wherever
// the save stops (the server killed, the program gone), the check-up is the
// one stored before or the new one whole once the copies of a journal row
// left behind are put back. Tables: checkbodysjsavetab, checkbodysjundotab
// and jk_yfjz_undotab (db/vanto/schema.sql).
namespace clinic {

// A check-up (card number and check time as stored) whose save is still
// open: its rows may be half written, and no list or report takes it for
// whole.
struct OpenCheckup {
    QString cardNo;
    QVariant checkTime;
};

// Puts back the copies of every save cut short (a journal row whose save no
// program runs any more: its server lock is free), then drops copies that
// have no journal row. Safe to stop at any statement: what is left is put
// back by the next call. Returns the check-ups of the saves still open,
// those another program is running (or putting back) now; none on a
// database without the journal tables. Throws platform::AppError.
QList<OpenCheckup> settleCheckupSaves();

// The start-up's settling of the saves, after the layout upgrade: a failure
// goes to the error window and the program goes on.
void recoverCheckupSaves();

// The server lock that a program holds while it runs the save of that id,
// or puts it back: while it is taken, no other program puts the save back.
QString saveLockName(const QString& saveId);

// Whether the check-up of the card number and check date is one of the open
// ones, the card numbers compared as checkbodysjtab's own column compares
// them. Throws platform::AppError.
bool isOpenCheckup(const QList<OpenCheckup>& open, const QString& cardNo, const QDate& checkDate);

// Whether an open save is one of the child of that card number: putting it
// back rewrites its check-up rows and the child's vaccination row, so the
// card numbers are compared as checkbodysjtab's and jk_yfjz_tab's own
// columns compare them (equal under either). Throws platform::AppError.
bool isOpenChild(const QList<OpenCheckup>& open, const QString& cardNo);

// A condition that leaves the rows of the open check-ups out of a statement
// on checkbodysjtab: " AND NOT (card <=> ? AND time <=> ?)" for each, the
// card number compared as the statement compares the column cardExpr. Its
// values are appended to params; empty for no open check-up.
QString leaveOutOpenCheckups(const QList<OpenCheckup>& open, const QString& cardExpr, const QString& timeExpr,
                             platform::Params& params);

// One statement of a save or of putting one back: kept in lastSql, so that
// the error window names it, and shown to the statement hook first.
long long runCheckupStatement(const QString& sql, const platform::Params& params = {});
void openCheckupQuery(platform::Recordset& rs, const QString& sql, const platform::Params& params = {});

// Called with each statement's text before a save or the settling of saves
// runs it (the statements of the ratings and the verdict excepted). Tests
// set it to stop the server before a chosen statement; the programs never
// do. An empty hook removes it.
using CheckupStatementHook = std::function<void(const QString& sql)>;
void setCheckupStatementHook(CheckupStatementHook hook);

// The journal of one save, in the order the save goes through it.
class SaveJournal {
public:
    enum class Stage {
        None,       // nothing of the journal written
        Copying,    // the save's lock is held and copies may be written; the check-up is untouched
        Open,       // the journal row is written: the check-up may be half changed
        Committed,  // the journal row is gone: the new check-up stands whole
        Done,       // copies dropped and the lock released
    };

    // Takes the save's lock and copies the rows of the card number and the
    // check date (and of oldCheckDate when valid: the check-up moves from
    // there) and the child's vaccination rows, then writes the journal row.
    void begin(const QString& cardNo, const QDate& checkDate, const QDate& oldCheckDate);
    // Deletes the journal row (the new check-up stands from here), then the
    // copies, then releases the lock.
    void commit();

    // After a statement of the save failed: releases the lock and puts the
    // copies back when the check-up may be half changed. Never throws.
    enum class Outcome {
        Untouched,  // the check-up was never changed, or has been put back
        PutBackLater,  // the copies could not be put back now: the journal row stays for the next settling
        Saved,      // the new check-up stands whole; only copies are left to drop
    };
    Outcome abandon() noexcept;

    Stage stage() const { return stage_; }
    // Check-up rows were copied: the save replaces a stored check-up.
    bool replacesRows() const { return copiedRows_ > 0; }

private:
    QString id_;
    Stage stage_ = Stage::None;
    long long copiedRows_ = 0;
};

}  // namespace clinic
