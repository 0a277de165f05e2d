#pragma once
#include <QString>

namespace platform::office {

// The lock file by which an office program says that it holds the file at
// path open: the office suites' ".~lock.NAME#" or Word's owner file "~$NAME"
// (Word cuts one or two leading characters of a longer name), beside the
// file. Its path, or the empty text when the file is missing or no such
// lock is there. A file written over while its program holds it would go on
// showing the earlier content there, and be saved back over the new one.
QString officeLockFile(const QString& path);

}  // namespace platform::office
