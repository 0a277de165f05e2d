#pragma once
#include <QString>

namespace common {
struct GridSource;
}

namespace platform::office {
class DocxTemplate;
}

namespace vision {

// The text itself when it has at most length characters, else its first
// length characters (0 or less: the empty text).
QString leftText(const QString& text, int length);

// Now as year-month-day hour:minute:second, numbers without leading zeros
// (2009-3-5 9:7:3).
QString nowText();

// The result of sql on the local file in a new workbook opened for the
// user: the titles (split at ",") in row 1, the records from row 2, numbers
// as number cells and dates as date cells. Silent on failure; the path of the
// workbook, or "" when nothing was written.
QString exportQueryToExcel(const QString& sql, const QString& titles);

// The grid in a new workbook opened for the user, row 0 bold; its column 0
// goes along (into sheet column 1) when cell (0, 0) holds a title. Silent on
// failure; the path, or "".
QString exportGridToExcel(const common::GridSource& grid);

// Where a child's vision report is saved: copyName ("baobiao1.docx", the
// shared copy, or the child's id followed by it) in the install folder's
// appWeb/temp/.
QString reportCopyPath(const QString& copyName);
// The shared copy: every report but those of a class print.
inline const QString sharedReportCopy = QStringLiteral("baobiao1.docx");

// The report's template, appWeb/baobiao1.docx in the install folder.
QString reportTemplatePath();

// What keeps a report from being written into copyName, asked before
// anything is written (or stored for it): throws the AppError, from source,
// of the template missing, of the copy still open in a word processor
// (common::refuseFileInUse), of the folder appWeb/temp/ that cannot be made
// (it is made when missing) or written, or of a template that is no
// document; does nothing otherwise. The template read goes to opened when
// the caller wants it.
void refuseUnwritableReport(const QString& copyName, const QString& source,
                            platform::office::DocxTemplate* opened = nullptr);

}  // namespace vision
