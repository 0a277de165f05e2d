#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The stored assessments of the local file (checkTab): every report the
// program makes for a child, kept whole for the history window.
namespace nutrition::checktab {

enum Kind { guidanceReport = 0, dietSurvey = 1 };

struct StoredReport {
    int id = 0;
    QDate checkDate;
    int childId = 0;  // childsjtab.id; 0 when no child was picked
    int kind = guidanceReport;
    QString web;
    QString nutrientTotals;  // sTMP1, diet surveys
    double height = 0;
    double weight = 0;
    int heightRating = 0;
    int weightRating = 0;
    std::optional<int> growthStatus;  // iShengZhangFaYu; empty when not stored
    int growthStandard = 0;
    int malnutritionMethod = 0;
};

// The rows of one kind with the columns its list shows (a diet survey's
// totals, a guidance report's height, weight and growth status), newest date first and, within a date, the later
// stored first; of one child when childId is given. Rows stored before the
// kind was recorded count as guidance reports.
QList<StoredReport> reports(int kind, std::optional<int> childId = std::nullopt);
// sWeb of the row; nothing when there is no such row.
std::optional<QString> reportPage(int id);
// Deletes the row; a failure throws (a read-only file, a lost connection).
void deleteReport(int id);
// Stores a new row of the report's kind with the columns that kind keeps
// (a diet survey: date, child, page and sTMP1; a guidance report: the
// growth columns too) and returns its id.
int appendReport(const StoredReport& report);

// The history's text of a growth-status code 0..7; "" for any other.
QString growthStatusText(int code);

}  // namespace nutrition::checktab
