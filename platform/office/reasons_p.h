#pragma once
#include <QString>

// Why a reader refuses a file, as the import and the report show it to the
// user: the same words whichever format or reader finds the fault, with the
// path, part name or limit it concerns.
namespace platform::office::detail {

inline QString unreadableFile(const QString& path) { return QStringLiteral("无法读取文件：") + path; }

inline QString fileTooLarge(const QString& path, qint64 limit) {
    return QStringLiteral("文件超过%1字节：%2").arg(QString::number(limit), path);
}

// A file of another kind, or no Office file at all.
inline QString notAWorkbook() { return QStringLiteral("文件不是Excel工作簿"); }
inline QString notADocument() { return QStringLiteral("文件不是Word文档"); }
// An Excel workbook of an older format (5.0/95 and before).
inline QString notBiff8Workbook() { return QStringLiteral("文件不是Excel 97-2003工作簿"); }

inline QString noReadableFirstSheet() { return QStringLiteral("文件中没有可读的第一个工作表"); }

inline QString tooManyRows(qint64 limit) { return QStringLiteral("工作表超过%1行").arg(limit); }

inline QString tooManyColumns(qint64 limit) { return QStringLiteral("工作表超过%1列").arg(limit); }

inline QString tooManySharedStrings(qint64 limit) {
    return QStringLiteral("共享字符串表超过%1个字符串").arg(limit);
}

inline QString passwordProtected() { return QStringLiteral("工作簿设有密码保护"); }

}  // namespace platform::office::detail
