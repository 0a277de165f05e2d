#pragma once
#include <QString>

#include <initializer_list>

// vistrel's page head written out line by line as the pages must carry it,
// for tests that compare a page with it: never built by the code under test.
namespace vision::testing {

// The lines joined, each ended by CR LF (the last one only when lastEnds).
QString crlfLines(std::initializer_list<const char*> lines, bool lastEnds = true);

// The style sheet, from "<STYLE type=text/css>body {" to "</STYLE>", with the
// width of table.tbody and the page background as given.
QString headStyleSheet(const char* widthPct, const char* bgColor);

// The script block with clickAction, noAction, resetKJNum and CNumber.
QString headScript();

// The head of a page without header bar, script file or VML namespace.
QString plainPageHead(const char* title, const char* widthPct, const char* bgColor);

}  // namespace vision::testing
