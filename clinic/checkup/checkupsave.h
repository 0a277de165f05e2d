#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/childrecords/readrecords.h"

#include <optional>

namespace clinic {

// One item row of the entry window's grids as the user left it.
struct CheckupItemRow {
    int id = 0;          // the hidden id column
    QString value;       // 测量数据, as typed
    QString cureText;    // 矫治情况
    QString advice;      // 健康建议
    // The notation an acuity (items 11 and 12) was taken in: that of the
    // stored value while it is not typed again, else the window's. None:
    // the notation in force. The save reads and stores the acuity in it.
    std::optional<int> acuityModel;
};

// What a save reads from the entry window.
struct CheckupEntry {
    QString cardNo;           // txtNo
    QDate checkDate;          // dtCheckDate
    QString oldNo;            // sOldNo: empty for a new check-up
    QDate oldCheckDate;       // dOldCheckDate
    QList<CheckupItemRow> rows;  // gridSZFY, gridWG, gridCRB, in grid order
    QString overallAdvice;    // combJKJY, as typed
    bool allCureVisible = false;  // combAllJZ shown
    QString allCureText;      // combAllJZ's text
    // Rule ids of the vaccine cells marked given, column by column and in
    // each column row by row.
    QStringList givenVaccinations;
};

// What an entry window has read or stored of the records a save replaces
// (common::ReadRecords): the child's register rows as read with the child,
// the version of each check-up of the child it read (by check date) and of
// the child's vaccinations. A save that finds another version there asks
// before it replaces it (a check-up deleted since is such a version too); a
// save whose child is no longer one of those register rows under the card
// number stores nothing. One that says nothing of what was read is refused.
using SeenRecords = common::ReadRecords;
using common::checkupVersion;
using common::kNoCheckupVersion;
using common::vaccinationVersion;

// Stores the check-up: replaces the rows of the card number and check date
// (and, for a stored check-up whose date changed, those of oldCheckDate),
// learns new advice phrases, writes the computed rating and flag rows and the
// child's vaccinations, whole or not at all (common/childrecords/childchange.h): a save
// cut short by a lost server, or by the end of the program, is put back by
// the next change of the child's records, list, report or start of a
// program. The child's lock is held from the first check to the last
// statement, so another program's save of the child never runs in between;
// one that runs (or hangs) is waited for a few seconds, then this one stores
// nothing and says so. When what it replaces is not what the window read or
// stored last (seen: a check-up of the child on the check date that the
// window did not read, or one changed or deleted elsewhere since, or the
// vaccinations changed elsewhere), the user is asked first; "No" stores
// nothing. The question is asked without the lock; once it is taken again,
// everything is checked again and the child's register row read anew. A
// child no longer registered under the card number (moved to another one by
// a card change, or deleted) gets nothing stored, and a message says why.
// No window is shown while the lock is held: the error windows of ratings
// that could not be read come once it is let go. After a
// complete save seen holds what it stored. A height, weight, head or chest
// circumference that no child of the child's age and sex can have (rated
// common::kImplausibleRating) is asked about first too: "No" stores nothing,
// "Yes" stores it with that rating, no band. False when the user declined or a
// statement failed: the failure has been reported in the error window,
// nothing after it ran, and the check-up and vaccinations are as they were
// stored before, or will be once the server is back, which the error window
// then says (learned advice phrases stay). showMsg shows "保存成功！" after a
// complete save. rowsChanged (when given) tells whether the stored check-up
// is now the entry's, under its card number and date: true after a complete
// save, and after a failure that came once the new check-up was whole;
// false when the one stored before is or will be back.
bool saveCheckUp(const CheckupEntry& entry, SeenRecords& seen, bool showMsg, bool* rowsChanged = nullptr);
// The same for a window that has read nothing of the child's records
// (common::ReadRecords::nothing()).
bool saveCheckUp(const CheckupEntry& entry, bool showMsg, bool* rowsChanged = nullptr);

// The check-up report of a child's check-up as one HTML text (a main table
// and the footer table, no page around them), from the stored rows; texts
// from the database are HTML-escaped. Empty when building failed, which has
// been reported in the error window, and while another program's save of
// the check-up runs (its rows may be half written), which a message says.
// A save of it cut short is put back first. Built as checkupReportLayout()
// says (report.h).
QString studentOneReport_SJ1(const QDate& checkDate, const QString& cardNo);

}  // namespace clinic
