#pragma once
#include <QString>
#include <QStringList>

// The reading of a statement's text as the server reads it, for the check
// the program's connections run on every statement: pure text, no server.
namespace common {

// A statement as the server reads it: its words and quoted names, with the
// comments left out but the executable ones ("/*!...*/", "/*M!...*/"),
// whose text the server runs. Which of "'" literals end where depends on
// the server's NO_BACKSLASH_ESCAPES, so the text is read both ways.
struct StatementWords {
    QStringList words;   // words and quoted names, in the order written
    bool firstInExecutableComment = false;
    bool severalStatements = false;  // a ";" with more after it
};

// Read with the backslash as an escape inside "'" and '"' literals, or not
// (the server's NO_BACKSLASH_ESCAPES).
StatementWords readStatement(const QString& sql, bool backslashEscapes);

// Whether a statement writes one of the tables of a child's records: what the
// connection refuses outside a change.
bool writesChildRecords(const QString& sql);

}  // namespace common
