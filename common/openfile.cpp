#include "common/openfile.h"

#include "platform/base/apperror.h"
#include "platform/office/desktopopen.h"
#include "platform/office/officelock.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFileInfo>

namespace common {

namespace {

void sayWhere(const QString& program, const QString& file, const QString& where) {
    platform::ui::message(QStringLiteral("没有找到可以打开") + program + QStringLiteral("的程序，") + file +
                          QStringLiteral("保存在：") + where);
}

}  // namespace

bool openWrittenFile(const QString& path, const QString& program, const QString& file) {
    if (platform::office::openWithDefaultApp(path))
        return true;
    sayWhere(program, file, QDir::toNativeSeparators(path));
    return false;
}

void refuseFileInUse(const QString& path, const QString& source) { refuseFilesInUse({path}, source); }

void refuseFilesInUse(const QStringList& paths, const QString& source) {
    QStringList inUse;
    for (const QString& path : paths) {
        const QString lock = platform::office::officeLockFile(path);
        if (!lock.isEmpty())
            inUse << QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”（它旁边有锁定文件“") +
                         QFileInfo(lock).fileName() + QStringLiteral("”）");
    }
    if (inUse.isEmpty())
        return;
    const QString crlf = QStringLiteral("\r\n");
    throw platform::AppError(platform::errFileInUse, source,
                             inUse.size() == 1
                                 ? QStringLiteral("文件") + inUse[0] + QStringLiteral("已经在别的程序中打开，不能写入新的内容。")
                                 : QStringLiteral("下面的文件已经在别的程序中打开，不能写入新的内容：") + crlf +
                                       inUse.join(crlf));
}

void openWrittenFiles(const QStringList& paths, const QString& program, const QString& file) {
    QStringList unopened;
    for (const QString& path : paths)
        if (!platform::office::openWithDefaultApp(path))
            unopened << path;
    if (unopened.isEmpty())
        return;
    if (unopened.size() == 1) {
        sayWhere(program, file, QDir::toNativeSeparators(unopened[0]));
        return;
    }
    const QString folder = QFileInfo(unopened[0]).absolutePath();
    bool oneFolder = true;
    for (const QString& path : unopened)
        oneFolder = oneFolder && QFileInfo(path).absolutePath() == folder;
    QStringList where;
    if (oneFolder) {
        where << QDir::toNativeSeparators(folder) + QStringLiteral("（共") + QString::number(unopened.size()) +
                     QStringLiteral("个文件）");
    } else {
        for (const QString& path : unopened)
            where << QDir::toNativeSeparators(path);
    }
    sayWhere(program, file, where.join(u'\n'));
}

}  // namespace common
