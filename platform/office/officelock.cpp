#include "platform/office/officelock.h"

#include <QDir>
#include <QFileInfo>

namespace platform::office {

QString officeLockFile(const QString& path) {
    const QFileInfo file(path);
    // A lock left beside a file that is gone guards nothing.
    if (!file.isFile())
        return QString();
    const QString name = file.fileName();
    const QDir dir = file.absoluteDir();
    const QStringList locks = {QStringLiteral(".~lock.") + name + QLatin1Char('#'), QStringLiteral("~$") + name,
                               QStringLiteral("~$") + name.mid(1), QStringLiteral("~$") + name.mid(2)};
    for (const QString& lock : locks)
        if (QFileInfo::exists(dir.filePath(lock)))
            return dir.filePath(lock);
    return QString();
}

}  // namespace platform::office
