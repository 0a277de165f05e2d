#pragma once
#include "platform/db/value.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the lists and reports leave out while another program's change of a
// child is under way.
namespace common {

// A check-up (card number and check time as stored) whose change is still
// under way in another program: its rows may be half written, so no list or
// report takes it for whole.
struct OpenCheckup {
    QString cardNo;
    QVariant checkTime;
};

// The changes still under way elsewhere, as settleChildChanges() found them
// (a change of a whole child counts for every check-up of its card numbers:
// wholeChildren lists those numbers).
struct OpenChanges {
    QList<OpenCheckup> checkups;
    QStringList wholeChildren;
};

// What a list says after it left out the records of the changes under way
// elsewhere (the card numbers whose records it did not list): empty when
// none are.
QString openChangesNote(const OpenChanges& open);

// Whether the check-up of the card number and check date belongs to a change
// under way, the card numbers compared as checkbodysjtab's column compares
// them. Throws platform::AppError.
bool isOpenCheckup(const OpenChanges& open, const QString& cardNo, const QDate& checkDate);

// A condition that leaves the rows of the open changes out of a statement on
// checkbodysjtab: " AND NOT (card <=> ? AND time <=> ?)" for each open
// check-up and " AND NOT (card <=> ?)" for each whole child, the card number
// compared as the statement compares the column cardExpr. Its values are
// appended to params; empty when nothing is open.
QString leaveOutOpenChanges(const OpenChanges& open, const QString& cardExpr, const QString& timeExpr,
                            platform::Params& params);

}  // namespace common
