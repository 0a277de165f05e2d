#pragma once
#include "common/childrecords/openchanges.h"
#include "platform/db/value.h"

#include <QList>
#include <QString>
#include <QStringList>

// The journal of the changes of children's records and the copies they keep:
// a change cut short is put back from them, and the photo folder is swept of
// files no row names.
namespace common {

// Puts back every change cut short whose child's lock is free, then drops
// copies that have no journal row. Safe to stop at any statement: what is
// left is put back by the next call. Returns the check-ups of the changes
// still under way elsewhere (a change of a whole child counts for every
// check-up of its card numbers: wholeChildren lists those numbers); none on
// a database without the journal tables. Throws platform::AppError.
OpenChanges settleChildChanges();

// Removes the photos of the photo folder that no row names: neither a
// register row, nor the copy of one that a change keeps, nor a change's
// journal row (a program stopped after its change and before it removed the
// photo replaced, or a child deleted with its photo). Files whose names the
// program does not make are left alone. Returns how many went. Throws
// platform::AppError.
int sweepPhotos();

// The start-up's settling, after the layout upgrade, and the sweep of the
// photo folder. Throws platform::AppError: the program that calls it
// reports the failure and goes on.
void recoverChildChanges();

namespace childguard {

// The server's "table does not exist": a database that has no journal
// tables has no change to put back.
constexpr long kNoSuchTable = 1146;

extern const QString kCheckups;
extern const QString kVaccinations;
extern const QString kRegister;

struct Table {
    QString name, copies, columns;
};

// The tables of a child's records with their copies, in the order a whole
// child's are put back.
const QList<Table>& recordTables();
const Table& checkupTable();
const Table& vaccinationTable();

extern const QString kJournalColumns;

// What settling a change did.
enum class Settled {
    Busy,      // a lock is taken: the change, or its putting back, runs elsewhere
    PutBack,   // its journal row was there: the records are as before it
    NoJournal  // no journal row (any more): at most copies were dropped
};

// Puts back one change cut short and drops its copies, under the locks of
// its children (the card numbers of its journal row, or of its copies),
// waiting that long for them.
Settled settleOne(const QString& id, const QStringList& cards, int waitSeconds = 0);

// Drops the copies of a change.
void dropCopies(const QString& id);

}  // namespace childguard

}  // namespace common
