#pragma once
#include "platform/db/recordset.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

// The one-page vision report of a child: a copy of the install folder's
// template appWeb/baobiao1.docx with its placeholders replaced by the
// child's data, the measured values and tick-box lines, saved in appWeb/temp/
// and opened in the desktop's word processor (where the desktop has none,
// the user is told where the copy lies). Built from a child's results
// of a screening session or from a walk-in screening (a row of sj).
namespace vision {

// The eight vision values of one screening as stored, by item: acuity 12
// right and 11 left, sphere 131 and 129, cylinder 132 and 130, eye position
// 148 and 147 (the chosen option's start number).
struct visionResults {
    QString acuityRight, acuityLeft;
    // The notations the two acuities were taken in (vision/core/notation.h).
    int acuityRightIn = 0, acuityLeftIn = 0;
    QString sphereRight, sphereLeft;
    QString cylinderRight, cylinderLeft;
    QString eyeRight, eyeLeft;

    // Stores the value of item; other items are ignored. An acuity's
    // notation is the one its row names.
    void set(int item, const QString& value, const platform::Value& notation = {});
};

// A child's results of a session: the rows of sql (columns iSmallItemID,
// sValue and, where it selects it, iSLModel; parameters params) read through rs, which is closed afterwards;
// with two rows of one item the last one read wins.
visionResults readSessionResults(platform::Recordset& rs, const QString& sql, const platform::Params& params);

// What a report is made of, as read from the local file.
struct visionReportValues : visionResults {
    QString sName;
    QString sexCode;  // "1" boy, "0" girl
    QDate dBirthday;
    QDate checkDate;
    QString hospital;  // the organisation a walk-in report names
};

// The report's texts in the order the placeholders are listed.
using reportTexts = QList<std::pair<QString, QString>>;

struct visionReport {
    // The most severe finding: -1 nothing measured, 0 normal, 1 low or
    // suspect, 2 abnormal; verdictUnjudged (modPub.h).
    int verdict = -1;
    reportTexts texts;
};

// The 19 placeholders of the template, each in it once.
const QStringList& reportPlaceholders();

// The values cleaned for display, the age at the check date, the tick-box
// lines, the verdict and the text of every placeholder (with verdictOnly the
// verdict alone, no texts). An acuity is graded in the notation it was taken
// in, and printed with its notation's mark when that is not the one in force.
// Throws AppError for an eye position too large to read.
visionReport buildVisionReport(const visionReportValues& v, bool verdictOnly = false);

// The child's report of the session at sessionIndex of checkSessions, from
// the class cache's entry of the child (studentTab id) and the child's
// results of the session. showFlag -1 writes the child's own copy
// (<id>baobiao1.docx), any other value the shared copy baobiao1.docx.
// Failures (a session or child the program does not hold, the template
// missing, a copy still open in the word processor, ...) go to the error
// window. Always returns "".
QString studentOneReport_sl(int sessionIndex, int studentId, int showFlag);
// The same report written and not opened (the class print opens all its
// copies at the end): the copy's path, or "" after a failure (reported).
QString writeStudentReport_sl(int sessionIndex, int studentId, int showFlag);

// The report of the walk-in screening sjId into the shared copy (showFlag -1),
// or its verdict alone (any other showFlag: nothing written or opened). The
// verdict goes into result before the document step; a failure before it
// leaves result as the caller set it. The row is read through a result set
// of the routine's own. Always returns "".
QString studentOneReport_sl_sj(int sjId, int showFlag, int& result);

// The copy of the template filled with the texts, under appWeb/temp/copyName
// (the folder made when missing); returns its path. Throws AppError for
// what refuseUnwritableReport refuses (the template missing or no document,
// the copy still open in a word processor, the folder that cannot be made or
// written), and when the copy cannot be written.
QString writeVisionReport(const QString& copyName, const reportTexts& texts);

// Opens written report copies with the desktop's word processor; when it has
// none, one message says where they lie.
void openVisionReports(const QStringList& copies);

}  // namespace vision
