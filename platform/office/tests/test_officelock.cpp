#include "platform/office/officelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::office::officeLockFile;
using platform::office::officeLockNames;

namespace {

// Word's owner file of a document by the length of its name without the
// extension, 1 to 12 characters; the report copies; a name's length in
// characters, not in the bytes of any encoding; Excel's owner file.
TEST(OfficeLockNames, WordsOwnerFileByTheNamesLength) {
    const struct {
        const char* file;
        const char* owner;
    } cases[] = {
        {"a.docx", "~$a.docx"},
        {"ab.docx", "~$ab.docx"},
        {"abc.docx", "~$abc.docx"},
        {"abcd.docx", "~$abcd.docx"},
        {"abcde.docx", "~$abcde.docx"},
        {"abcdef.docx", "~$abcdef.docx"},
        {"abcdefg.docx", "~$bcdefg.docx"},
        {"abcdefgh.docx", "~$cdefgh.docx"},
        {"abcdefghi.docx", "~$cdefghi.docx"},
        {"abcdefghij.docx", "~$cdefghij.docx"},
        {"abcdefghijk.docx", "~$cdefghijk.docx"},
        {"abcdefghijkl.docx", "~$cdefghijkl.docx"},
        // The shared report copy and the copies of a class print.
        {"baobiao1.docx", "~$obiao1.docx"},
        {"7baobiao1.docx", "~$aobiao1.docx"},
        {"27baobiao1.docx", "~$baobiao1.docx"},
        {"157baobiao1.docx", "~$7baobiao1.docx"},
        // Seven characters, 14 bytes in GB18030 and 21 in UTF-8.
        {"膳食分析总报告.doc", "~$食分析总报告.doc"},
        {"体检报告.doc", "~$体检报告.doc"},
        {"wordtmp.doc", "~$ordtmp.doc"},
        {"REPORT12.DOCX", "~$PORT12.DOCX"},
        {"notes.rtf", "~$notes.rtf"},
        // Only the last extension is left out of the length.
        {"a.b.cdefgh.docx", "~$b.cdefgh.docx"},
        {"a.b.docx", "~$a.b.docx"},
        // Workbooks: the whole name.
        {"exceltmp.xls", "~$exceltmp.xls"},
        {"膳食分析总报告.xls", "~$膳食分析总报告.xls"},
        {"children.xlsx", "~$children.xlsx"},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        EXPECT_EQ(officeLockNames(file),
                  (QStringList{".~lock." + file + "#", QString::fromUtf8(c.owner)}))
            << c.file;
    }
}

// A lock beside a file holds up that file only: Word's owner file of
// 157baobiao1.docx, ~$7baobiao1.docx, is not that of 7baobiao1.docx or
// 27baobiao1.docx.
TEST(OfficeLockFile, AnOwnerFileHoldsUpTheFileItBelongsTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"7baobiao1.docx", "27baobiao1.docx", "157baobiao1.docx", "baobiao1.docx"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* lock;
        const char* heldUp;  // the one file it holds up
    } cases[] = {
        {"~$7baobiao1.docx", "157baobiao1.docx"},
        {"~$baobiao1.docx", "27baobiao1.docx"},
        {"~$aobiao1.docx", "7baobiao1.docx"},
        {"~$obiao1.docx", "baobiao1.docx"},
        {".~lock.7baobiao1.docx#", "7baobiao1.docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        QFile lock(dir.filePath(c.lock));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.close();
        for (const char* name : {"7baobiao1.docx", "27baobiao1.docx", "157baobiao1.docx", "baobiao1.docx"})
            EXPECT_EQ(officeLockFile(dir.filePath(name)),
                      qstrcmp(name, c.heldUp) == 0 ? dir.filePath(c.lock) : QString())
                << name;
        ASSERT_TRUE(lock.remove());
    }
}

}  // namespace
