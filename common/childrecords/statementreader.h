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

// Which of the guard's tables a statement writes (any statement that is no
// plain read and names one of them, however it is spelled): the tables of a
// child's records (checkbodysjtab, jk_yfjz_tab, childsjtab), which the
// program's connections take only within a change, and the journal and its
// copies (checkbodysjsavetab, checkbodysjundotab, jk_yfjz_undotab,
// childsjundotab), which they take only from the guard itself.
struct WrittenTables {
    bool records = false;
    bool journal = false;
};
WrittenTables writtenChildTables(const QString& sql);

// Whether a statement writes one of those tables.
bool writesChildRecords(const QString& sql);

}  // namespace common
