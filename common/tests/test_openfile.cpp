#include "common/openfile.h"

#include "common/errors.h"
#include "common/frmErr.h"
#include "platform/base/apperror.h"

#include "platform/office/desktopopen.h"
#include "testsupport/errorwindow.h"
#include "testsupport/plainreason.h"
#include "testsupport/responder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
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


// Which lock file says that a file is held open: the office suites' own
// lock and Word's owner file, each beside the file; a lock beside a file
// that is gone, or one that names another file, holds nothing up.
TEST(RefuseFileInUse, TheLockFilesOfTheOfficePrograms) {
    const struct Case {
        const char* file;
        const char* lock;  // made beside it; nullptr for none
        bool fileThere;
        bool refused;
    } cases[] = {
        {"膳食分析总报告.doc", ".~lock.膳食分析总报告.doc#", true, true},
        {"exceltmp.xls", "~$exceltmp.xls", true, true},
        {"baobiao1.docx", "~$obiao1.docx", true, true},
        {"baobiao1.docx", "~$aobiao1.docx", true, false},
        {"57baobiao1.docx", "~$baobiao1.docx", true, true},
        {"baobiao1.docx", nullptr, true, false},
        {"baobiao1.docx", ".~lock.57baobiao1.docx#", true, false},
        {"baobiao1.docx", "lock.baobiao1.docx", true, false},
        {"baobiao1.docx", ".~lock.baobiao1.docx#", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " / " + (k.lock ? k.lock : "-"));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QString::fromUtf8(k.file));
        if (k.fileThere) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (k.lock) {
            QFile f(dir.filePath(QString::fromUtf8(k.lock)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        try {
            common::refuseFileInUse(path, "test");
            EXPECT_FALSE(k.refused);
        } catch (const platform::AppError& e) {
            EXPECT_TRUE(k.refused);
            EXPECT_TRUE(common::isFileInUse(e));
            EXPECT_EQ(e.description(), "文件“" + path + "”（它旁边有锁定文件“" + QString::fromUtf8(k.lock) +
                                           "”）已经在别的程序中打开，不能写入新的内容。");
            EXPECT_TRUE(testsupport::isPlainChinese(e.description(), {path, QString::fromUtf8(k.lock)}));
        }
    }
}

// The error window of a file in use: its own note and report, no repair
// button, nothing about the database; the shared result sets closed as
// after any error. Shown only with the window flag; without it the
// description goes into a message box.
TEST(RefuseFileInUse, TheErrorWindowSaysToCloseTheFile) {
    const platform::AppError e(platform::errFileInUse, "test", "文件“/a/b.doc”（它旁边有锁定文件“~$b.doc”）已经在别的程序中打开，不能写入新的内容。");
    testsupport::ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen,
                               [](common::frmErr* w) { EXPECT_GT(w->txtErr->y(), w->Label1->geometry().bottom()); });
    const int before = common::reportedErrorCount();
    common::reportError(e, "cmdWord_Click()", "frmSJ");
    EXPECT_EQ(common::reportedErrorCount(), before + 1);
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_EQ(seen.report, "在frmSJ 的 cmdWord_Click()中发生如下错误：\r\n"
                      "[错误描述]" + e.description() + "\r\n"
                      "\r\n"
                      "[排除方法] 请先在打开它的文字处理或表格软件中关闭上面的文件，然后再试一次。"
                      "如果已经关闭了还出现这个提示，请删除上面说的锁定文件后再试。\r\n");
    // Neither the repair nor sending the database to the makers.
    for (const QString& text : {seen.report, seen.note}) {
        EXPECT_FALSE(text.contains("修复")) << text.toStdString();
        EXPECT_FALSE(text.contains("发给我们")) << text.toStdString();
    }
    common::reportError(e, "cmdWord_Click()", "frmSJ", false);
    EXPECT_EQ(r.texts(), QStringList{e.description()});
}

}  // namespace
