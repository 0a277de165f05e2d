#include "testsupport/qtprint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the reader wrote: each dialog's rows by name.
using Rows = QMap<QString, QMap<QString, QStringList>>;

Rows readDialogs(const QProcessEnvironment& env, const QString& folder, QString* engine) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(VANTO_FILE_DIALOG_READER), {folder});
    Rows rows;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return rows;
    }
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() == 3 && cells[0] == "engine")
            *engine = cells[1];
        else if (cells.size() == 5)
            rows[cells[0]][cells[1]] = cells.mid(2);
    }
    return rows;
}

}  // namespace

// Qt's file dialogs write sizes and dates in Chinese in a program linked
// with the browser engine whatever the desktop's locale: the engine's
// libraries have Qt read the locale before main, before the program has
// set it. The reader is started as the programs are, as a new process.
TEST(FileDialogLocale, ChineseSizesAndDatesOnEveryDesktopLocale) {
    QTemporaryDir dir, config;
    ASSERT_TRUE(dir.isValid() && config.isValid());
    const QDateTime stamp(QDate(2026, 12, 16), QTime(14, 40, 51));
    for (const auto& [name, size] : {std::pair{"六字节.txt", 6}, std::pair{"名单.xlsx", 3021}}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("照片"));

    for (const char* desktop : {"C", "C.UTF-8", "en_US.UTF-8", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(desktop ? desktop : "unset");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& key : env.keys())
            if (key.startsWith("LC_") || key == "LANG" || key == "LANGUAGE")
                env.remove(key);
        if (desktop)
            for (const char* key : {"LANG", "LC_ALL", "LANGUAGE"})
                env.insert(key, desktop);
        env.insert("XDG_CONFIG_HOME", config.path());
        QString engine;
        const Rows rows = readDialogs(env, dir.path(), &engine);
        EXPECT_EQ(engine, QStringLiteral("loaded"));
        for (const char* dialog : {"另存为", "打印到文件"}) {
            SCOPED_TRACE(dialog);
            const QMap<QString, QStringList> list = rows.value(dialog);
            EXPECT_EQ(list.value("六字节.txt").value(0), QStringLiteral("6 字节"));
            EXPECT_EQ(list.value("名单.xlsx").value(0), QStringLiteral("2.95 KiB"));
            EXPECT_EQ(list.value("名单.xlsx").value(2), QStringLiteral("2026/12/16 14:40"));
            EXPECT_EQ(list.value("照片").value(1), QStringLiteral("文件夹"));
        }
    }
}
