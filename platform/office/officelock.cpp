#include "platform/office/officelock.h"

#include <QDir>
#include <QFileInfo>

namespace platform::office {

namespace {

bool isWordDocument(const QString& suffix) {
    static const QStringList word = {QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("docm"),
                                     QStringLiteral("dot"),  QStringLiteral("dotx"), QStringLiteral("dotm"),
                                     QStringLiteral("rtf")};
    return word.contains(suffix, Qt::CaseInsensitive);
}

}  // namespace

QStringList officeLockNames(const QString& fileName) {
    const QString owner = QStringLiteral("~$");
    QString ownerFile = owner + fileName;
    const QFileInfo name(fileName);
    if (isWordDocument(name.suffix())) {
        // The extension is the text after the last dot.
        const qsizetype stem = name.completeBaseName().size();
        if (stem >= 8)
            ownerFile = owner + fileName.mid(2);
        else if (stem == 7)
            ownerFile = owner + fileName.mid(1);
    }
    return {QStringLiteral(".~lock.") + fileName + QLatin1Char('#'), ownerFile};
}

QString officeLockFile(const QString& path) {
    const QFileInfo file(path);
    // A lock left beside a file that is gone guards nothing.
    if (!file.isFile())
        return QString();
    const QDir dir = file.absoluteDir();
    for (const QString& lock : officeLockNames(file.fileName()))
        if (QFileInfo::exists(dir.filePath(lock)))
            return dir.filePath(lock);
    return QString();
}

}  // namespace platform::office
