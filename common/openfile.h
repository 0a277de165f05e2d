#pragma once
#include <QString>
#include <QStringList>

namespace common {

// Opens a file the program has written (a workbook, a document, a page) with
// the desktop's program for its type. A desktop that has no such program is
// not an error, as the file is there: the user is told once, plainly, where
// it lies: "没有找到可以打开" + program + "的程序，" + file + "保存在：" + the
// path. `program` says what kind of program is missing ("表格"), `file` what
// the user knows the file as ("导出的表格"). False when it was not opened.
bool openWrittenFile(const QString& path, const QString& program, const QString& file);

// Every writer of a file that the user opens (a report, an export) asks this
// before it writes over one: a file that a word processor or spreadsheet
// program holds open (its lock file beside it) is not written, as that
// program would go on showing the earlier content. Throws the AppError that
// reportError shows as such (platform::errFileInUse, from source), naming
// the file and its lock file; does nothing otherwise.
void refuseFileInUse(const QString& path, const QString& source);
// The same for the files of one command (the reports of a whole class): one
// error naming every file held open, so that a command writes all of them
// or none.
void refuseFilesInUse(const QStringList& paths, const QString& source);

// The same for the files of one command (the reports of a whole class): one
// message for all of them that nothing could open, naming their folder.
void openWrittenFiles(const QStringList& paths, const QString& program, const QString& file);

}  // namespace common
