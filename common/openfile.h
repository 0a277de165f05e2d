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

// The same for the files of one command (the reports of a whole class): one
// message for all of them that nothing could open, naming their folder.
void openWrittenFiles(const QStringList& paths, const QString& program, const QString& file);

}  // namespace common
