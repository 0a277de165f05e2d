#pragma once
// Test helpers: a workbook file read as the import reads it, with what must
// hold of every result (the reason given exactly when it failed, nothing
// left in rows then).
#include "platform/office/workbookreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace officetest {

struct Read {
    bool ok = false;
    QList<QStringList> rows;
    QString error;
};

inline Read readPath(const QString& path) {
    Read r;
    r.rows = {{"left over"}};
    r.ok = platform::office::readFirstSheet(path, r.rows, &r.error);
    EXPECT_EQ(r.ok, r.error.isEmpty()) << r.error.toStdString();
    if (!r.ok)
        EXPECT_TRUE(r.rows.isEmpty());
    return r;
}

inline Read readBytes(const QByteArray& bytes, const QString& name = QStringLiteral("book.xls")) {
    QTemporaryDir dir;
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    return readPath(dir.filePath(name));
}

}  // namespace officetest
