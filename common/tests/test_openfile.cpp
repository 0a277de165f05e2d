#include "common/openfile.h"

#include "platform/office/desktopopen.h"
#include "testsupport/responder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Files of one command that the desktop opens only in part: one message for
// the rest, naming the one file, their folder, or each file of several
// folders; none when all were opened.
TEST(OpenWrittenFiles, OneMessageForWhatNothingOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"r/a.docx", "r/b.docx", "r/c.docx", "s/b.docx"}) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QStringList files;
        QSet<QString> opens;
        QStringList said;  // where, after the message's words
    };
    const Case cases[] = {
        {{"r/a.docx", "r/b.docx"}, {"r/a.docx", "r/b.docx"}, {}},
        {{"r/a.docx", "r/b.docx"}, {"r/a.docx"}, {"r/b.docx"}},
        {{"r/a.docx", "r/b.docx", "r/c.docx"}, {"r/b.docx"}, {"r（共2个文件）"}},
        {{"r/a.docx", "s/b.docx"}, {}, {"r/a.docx\n" + dir.path() + "/s/b.docx"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        QStringList paths, asked, said;
        for (const QString& f : c.files)
            paths << dir.filePath(f);
        for (const QString& s : c.said)
            said << "没有找到可以打开文档的程序，报告保存在：" + dir.path() + "/" + s;
        const auto previous = platform::office::setOpenHook([&](const QString& path) {
            asked << path;
            return c.opens.contains(QDir(dir.path()).relativeFilePath(path));
        });
        testsupport::ScriptedResponder r;
        common::openWrittenFiles(paths, "文档", "报告");
        platform::office::setOpenHook(previous);
        EXPECT_EQ(asked, paths);
        EXPECT_EQ(r.texts(), said) << c.files.join(",").toStdString();
    }
}

}  // namespace
