#include "platform/shell/shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(Shell, ArgumentsAreNeverReadByAShell) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out; touch pwned");
    EXPECT_EQ(platform::shell::run("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a b;$(x)", out}), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a b;$(x)"));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(Shell, StartDetachedAndMissingProgram) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    ASSERT_TRUE(platform::shell::start("/usr/bin/touch", {marker}, platform::shell::Show::Hidden));
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(platform::shell::start(dir.filePath("no-such-program")));
    EXPECT_EQ(platform::shell::run(dir.filePath("no-such-program")), -1);
}
