#pragma once
#include <QString>

// The printable pages of a screening session: the screening summary of one
// class and of the whole kindergarten (refraction, acuity and eye position of
// every child present on the session's date, the two eyes' differences and
// the findings), and the refraction statistics by age group. Each returns
// the whole page, or "" after reporting the error that ended it. An acuity
// is graded in the notation it was taken in; one of the notation not in force
// is shown with its notation's mark.
namespace vision {

// The summary of the class at classIndex of classCache for the session at
// sessionIndex of checkSessions: the children whose current class it is and
// who were in the kindergarten on the session's date.
QString editClassCheckBodyHTML_sl(int sessionIndex, int classIndex);

// The same table over the children of every real class that existed on the
// session's date, with the class of each and the eye-position findings.
QString sl_stat_html(int sessionIndex);

// Acuity, hyperopia, myopia, astigmatism and the two differences counted
// by age group (2 to 7 years and over) for the children of the real classes
// on the session's date, with totals and percentages of all counted.
QString sl_qg_stat(int sessionIndex);

// Registers the three builders by name for the page windows (the session
// menu's actions 61 and 60 and the class entry grid), and the two reports.
void registerReports();

}  // namespace vision
