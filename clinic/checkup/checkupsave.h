#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace clinic {

// One item row of the entry window's grids as the user left it.
struct CheckupItemRow {
    int id = 0;          // the hidden id column
    QString value;       // 测量数据, as typed
    QString cureText;    // 矫治情况
    QString advice;      // 健康建议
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

// Stores the check-up: replaces the rows of the card number and check date
// (and, for a stored check-up whose date changed, those of oldCheckDate),
// learns new advice phrases, writes the computed rating and flag rows and the
// child's vaccinations. When the child has another check-up on the check
// date, the user is asked first; "No" stores nothing. False when the user
// declined or a statement failed: the failure has been reported in the error
// window, nothing after it ran, and the check-up rows the save had deleted
// are back (learned advice phrases stay). showMsg shows "保存成功！" after a
// complete save. rowsChanged (when given) tells whether the stored rows
// were changed: the check-up then stands under the entry's card number and
// date; false also after a failure whose rows were put back.
bool saveCheckUp(const CheckupEntry& entry, bool showMsg, bool* rowsChanged = nullptr);

// The check-up report of a child's check-up as one HTML text (a main table
// and the footer table, no page around them), from the stored rows; texts
// from the database are HTML-escaped. Empty when building failed, which has
// been reported in the error window. Built as checkupReportLayout() says
// (report.h).
QString studentOneReport_SJ1(const QDate& checkDate, const QString& cardNo);

}  // namespace clinic
