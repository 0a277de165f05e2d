#pragma once
#include <QString>
#include <QStringList>

namespace platform::office {

// The names of the lock files by which an office program says that it holds
// a file of that name open, each to be looked for beside the file: the
// office suites' ".~lock.NAME#" and the owner file "~$..." of Word or Excel.
// Word's owner file depends on the length of the name without its extension
// (counted in characters, not bytes): up to 6 characters "~$" goes in front
// of the whole name, at 7 it replaces the first character, from 8 on the
// first two; "57baobiao1.docx" has "~$baobiao1.docx", "7baobiao1.docx"
// "~$aobiao1.docx". Other files (workbooks) have "~$" + the whole name.
QStringList officeLockNames(const QString& fileName);

// The lock file of officeLockNames that lies beside the file at path: its
// path, or the empty text when the file is missing or no such lock is there.
// A file written over while its program holds it would go on showing the
// earlier content there, and be saved back over the new one.
QString officeLockFile(const QString& path);

}  // namespace platform::office
