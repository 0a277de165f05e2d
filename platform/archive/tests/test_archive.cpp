#include "platform/archive/archive.h"
#include "testsupport/plainreason.h"
#include "testsupport/smallfilesystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using platform::archive::listEntries;
using platform::archive::packFolder;
using platform::archive::unpackInto;

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder under `root`, relative, sorted.
QStringList tree(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

struct Stored {
    QString name;
    QByteArray data;
    int type = AE_IFREG;
    QString link;  // symlink target for AE_IFLNK
};

// Writes an archive with exactly these entry names, unchecked, as a hostile
// maker would.
void craft(const QString& path, const std::vector<Stored>& entries,
           const std::function<void(struct archive*)>& format = archive_write_set_format_zip) {
    struct archive* a = archive_write_new();
    format(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK)
        << archive_error_string(a);
    for (const Stored& s : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname_utf8(e, s.name.toUtf8().constData());
        archive_entry_set_filetype(e, s.type);
        archive_entry_set_perm(e, s.type == AE_IFDIR ? 0755 : 0644);
        if (s.type == AE_IFLNK)
            archive_entry_set_symlink_utf8(e, s.link.toUtf8().constData());
        if (s.type == AE_IFREG)
            archive_entry_set_size(e, s.data.size());
        ASSERT_GE(archive_write_header(a, e), ARCHIVE_WARN) << archive_error_string(a);
        if (!s.data.isEmpty())
            ASSERT_EQ(archive_write_data(a, s.data.constData(), size_t(s.data.size())), s.data.size());
        archive_entry_free(e);
    }
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
}

QByteArray binary() {
    QByteArray b;
    for (int i = 0; i < 200000; ++i)
        b.append(char((i * 7919) >> 3));
    b.append('\0');
    return b;
}

}  // namespace

TEST(Archive, RoundTripKeepsTreeBinaryDataAndChineseNames) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("data/vanto");
    const QByteArray bin = binary();
    writeFile(src + "/appparamtab.MYD", bin);
    writeFile(src + "/appparamtab.frm", "frm");
    writeFile(src + "/files/照片/孩子喆.jpg", "\xff\xd8\xff\xe0 photo");
    writeFile(src + "/.hidden", "");
    QDir().mkpath(src + "/空的");

    // Relative names: what a backup stores.
    const QString flat = tmp.filePath("flat.zip");
    QString error;
    ASSERT_TRUE(packFolder(src, flat, &error)) << error.toStdString();
    bool ok = false;
    QStringList names = listEntries(flat, &error, &ok);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(names.contains("files/照片/孩子喆.jpg"));
    EXPECT_TRUE(names.contains("appparamtab.MYD"));
    for (const QString& n : names)
        EXPECT_FALSE(n.startsWith("vanto")) << n.toStdString();

    const QString out = tmp.filePath("out");
    ASSERT_TRUE(unpackInto(flat, out, &error)) << error.toStdString();
    EXPECT_EQ(tree(out), tree(src));
    EXPECT_EQ(readFile(out + "/appparamtab.MYD"), bin);
    EXPECT_EQ(readFile(out + "/files/照片/孩子喆.jpg"), QByteArray("\xff\xd8\xff\xe0 photo"));
    EXPECT_TRUE(QFileInfo(out + "/空的").isDir());

    // With the folder's own name on top.
    const QString rooted = tmp.filePath("备份.zip");
    ASSERT_TRUE(packFolder(src, rooted, &error, "vanto")) << error.toStdString();
    names = listEntries(rooted, &error, &ok);
    ASSERT_TRUE(ok);
    for (const QString& n : names)
        EXPECT_TRUE(n == "vanto/" || n.startsWith("vanto/")) << n.toStdString();
    EXPECT_TRUE(names.contains("vanto/files/照片/孩子喆.jpg"));
    const QString out2 = tmp.filePath("out2");
    ASSERT_TRUE(unpackInto(rooted, out2, &error)) << error.toStdString();
    EXPECT_EQ(tree(out2 + "/vanto"), tree(src));
    EXPECT_EQ(readFile(out2 + "/vanto/appparamtab.MYD"), bin);
}

TEST(Archive, UnpackOverwritesExistingFilesAndKeepsOthers) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src");
    writeFile(src + "/a.txt", "new");
    const QString zip = tmp.filePath("a.zip");
    ASSERT_TRUE(packFolder(src, zip));
    const QString dest = tmp.filePath("dest");
    writeFile(dest + "/a.txt", "old and longer");
    writeFile(dest + "/b.txt", "other");
    ASSERT_TRUE(unpackInto(zip, dest));
    EXPECT_EQ(readFile(dest + "/a.txt"), "new");
    EXPECT_EQ(readFile(dest + "/b.txt"), "other");
}

TEST(Archive, ReadsTarGzAnd7z) {
    using Format = std::function<void(struct archive*)>;
    const std::vector<std::pair<const char*, Format>> formats = {
        {"tar.gz", [](struct archive* a) { archive_write_set_format_pax_restricted(a); archive_write_add_filter_gzip(a); }},
        {"7z", archive_write_set_format_7zip},
        {"zip", archive_write_set_format_zip},
    };
    for (const auto& [ext, format] : formats) {
        SCOPED_TRACE(ext);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("t.") + ext);
        craft(path, {{"d", {}, AE_IFDIR}, {"d/表.MYI", "index"}, {"top.txt", "top"}}, format);
        const QString dest = tmp.filePath("dest");
        QString error;
        ASSERT_TRUE(unpackInto(path, dest, &error)) << error.toStdString();
        EXPECT_EQ(readFile(dest + "/d/表.MYI"), "index");
        EXPECT_EQ(readFile(dest + "/top.txt"), "top");
    }
}

TEST(Archive, HostileEntriesRefuseTheWholeArchive) {
    QTemporaryDir tmp;
    const QString outside = tmp.filePath("outside");
    QDir().mkpath(outside);
    const QString absTarget = outside + "/abs.txt";
    struct Case {
        const char* what;
        std::vector<Stored> entries;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"dot-dot", {{"good.txt", "g"}, {"../evil", "evil"}}, "拒绝解压“../evil”：名称中含有“..”"},
        {"dot-dot deeper", {{"good.txt", "g"}, {"a/../../evil", "evil"}}, "拒绝解压“a/../../evil”：名称中含有“..”"},
        {"backslash dot-dot", {{"good.txt", "g"}, {"..\\evil", "evil"}}, "拒绝解压“..\\evil”：名称中含有“..”"},
        {"absolute", {{"good.txt", "g"}, {absTarget, "abs"}}, "拒绝解压“" + absTarget + "”：名称是绝对路径"},
        {"link out, then through it",
         {{"good.txt", "g"}, {"lnk", {}, AE_IFLNK, "../outside"}, {"lnk/evil", "evil"}},
         "拒绝解压链接“lnk”：它指向文件夹之外"},
        {"absolute link", {{"good.txt", "g"}, {"lnk", {}, AE_IFLNK, outside}}, "拒绝解压链接“lnk”：它指向文件夹之外"},
        {"fifo", {{"good.txt", "g"}, {"pipe", {}, AE_IFIFO}}, "拒绝解压“pipe”：它不是文件、文件夹或链接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work(tmp.filePath("work-XXXXXX"));
        const QString zip = work.filePath("bad.zip");
        craft(zip, c.entries, [](struct archive* a) { archive_write_set_format_pax_restricted(a); });
        const QString dest = work.filePath("dest/inner");
        QString error;
        EXPECT_FALSE(unpackInto(zip, dest, &error));
        EXPECT_EQ(error, c.reason);
        QStringList names;
        for (const Stored& e : c.entries)
            names << e.name << e.link;
        EXPECT_TRUE(testsupport::isPlainChinese(error, names));
        // Nothing at all is written: not the good entry, not the bad one.
        EXPECT_FALSE(QFile::exists(dest + "/good.txt"));
        EXPECT_FALSE(QFile::exists(work.filePath("dest/evil")));
        EXPECT_FALSE(QFile::exists(work.filePath("evil")));
        EXPECT_EQ(tree(outside), QStringList());
        EXPECT_EQ(tree(work.path()), QStringList({"bad.zip"}));
    }
}

// Limits made small for the test; the defaults are far beyond a backup.
TEST(Archive, LimitsOfEntriesSizesAndTotal) {
    const platform::archive::UnpackLimits limits{3, 100, 250};
    struct Case {
        const char* what;
        std::vector<Stored> entries;
        QString error;  // empty: unpacked
    };
    const QByteArray full(100, 'f');
    const std::vector<Case> cases = {
        {"entries just under", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {}},
        {"entries over", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "拒绝解压：压缩文件超过3个条目"},
        {"entry just under", {{"a.bin", full}}, {}},
        {"entry over", {{"a.bin", full + "x"}}, "拒绝解压“a.bin”：它解压后超过100字节"},
        {"total just under", {{"a", full}, {"b", full}, {"c", QByteArray(50, 'c')}}, {}},
        {"total over", {{"a", full}, {"b", full}, {"c", QByteArray(51, 'c')}},
         "拒绝解压：压缩文件解压后超过250字节"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("a.tar");
        craft(path, c.entries, [](struct archive* a) { archive_write_set_format_pax_restricted(a); });
        QString error;
        const QString dest = tmp.filePath("dest");
        EXPECT_EQ(unpackInto(path, dest, &error, limits), c.error.isEmpty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(tree(dest).size(), c.error.isEmpty() ? qsizetype(c.entries.size()) : 0);
    }

    // A zip whose entry says 10 bytes and unpacks to 100000 is stopped where
    // it passes the limit.
    QTemporaryDir tmp;
    QString error;
    EXPECT_FALSE(unpackInto(QString(VANTO_ARCHIVE_CORPUS "/lying-size.zip"), tmp.filePath("dest"), &error,
                            {10, 500, 1000}));
    EXPECT_EQ(error, "解压到“a.bin”时停止：它解压后超过500字节");
    EXPECT_LE(QFileInfo(tmp.filePath("dest/a.bin")).size(), 500);
}

// Only the formats the programs use are read: the library's other readers
// are more to trust with hostile bytes.
TEST(Archive, OtherFormatsAreNoArchive) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("a.cpio");
    craft(path, {{"a.txt", "a"}}, archive_write_set_format_cpio_newc);
    QString error;
    EXPECT_FALSE(unpackInto(path, tmp.filePath("dest"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(tmp.filePath("dest/a.txt")));
}

TEST(Archive, ZipWithDotDotIsRefusedToo) {
    // The same check on the format the program writes.
    QTemporaryDir tmp;
    const QString zip = tmp.filePath("bad.zip");
    craft(zip, {{"../evil", "evil"}});
    QString error;
    EXPECT_FALSE(unpackInto(zip, tmp.filePath("dest"), &error));
    EXPECT_FALSE(QFile::exists(tmp.filePath("evil")));
    // Listing shows the names as they are; it writes nothing.
    bool ok = false;
    EXPECT_EQ(listEntries(zip, &error, &ok), QStringList({"../evil"}));
    EXPECT_TRUE(ok);
}

TEST(Archive, LinksInsideTheFolderAreKept) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("l.tar");
    craft(path, {{"a/real.txt", "r"}, {"a/b/lnk", {}, AE_IFLNK, "../real.txt"}},
          [](struct archive* a) { archive_write_set_format_pax_restricted(a); });
    const QString dest = tmp.filePath("dest");
    QString error;
    ASSERT_TRUE(unpackInto(path, dest, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(dest + "/a/b/lnk").symLinkTarget(), QFileInfo(dest + "/a/real.txt").absoluteFilePath());
}

TEST(Archive, GarbageEmptyAndMissingFilesFailCleanly) {
    QTemporaryDir tmp;
    const QString garbage = tmp.filePath("garbage.vto");
    writeFile(garbage, QByteArray("this is not an archive at all, only some text\n").repeated(50));
    const QString empty = tmp.filePath("empty.vto");
    writeFile(empty, {});
    QByteArray cut;
    {
        const QString src = tmp.filePath("src");
        writeFile(src + "/big.bin", binary());
        ASSERT_TRUE(packFolder(src, tmp.filePath("whole.zip")));
        cut = readFile(tmp.filePath("whole.zip"));
        cut.truncate(cut.size() / 2);
    }
    const QString truncated = tmp.filePath("truncated.zip");
    writeFile(truncated, cut);
    for (const QString& path : {garbage, empty, truncated, tmp.filePath("missing.zip")}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        const QString dest = tmp.filePath("dest");
        EXPECT_FALSE(unpackInto(path, dest, &error));
        EXPECT_FALSE(error.isEmpty());
        bool ok = true;
        listEntries(path, &error, &ok);
        if (path != truncated)  // a cut zip may still list by its local headers
            EXPECT_FALSE(ok);
    }
    // The file named in our words; what is wrong with its bytes as the
    // library describes it.
    QString error;
    EXPECT_FALSE(unpackInto(empty, tmp.filePath("dest"), &error));
    EXPECT_EQ(error, "不是压缩文件：" + empty);
    EXPECT_FALSE(unpackInto(garbage, tmp.filePath("dest"), &error));
    EXPECT_TRUE(error.startsWith("无法读取压缩文件“" + garbage + "”：")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(tmp.filePath("dest")));
}

TEST(Archive, PackFailuresLeaveTheOldArchive) {
    QTemporaryDir tmp;
    const QString zip = tmp.filePath("old.zip");
    writeFile(zip, "previous backup");
    const QString missing = tmp.filePath("no-such-folder");
    const QString src = tmp.filePath("src");
    writeFile(src + "/a", "a");
    const struct {
        QString folder, archive, rootName, reason;
    } cases[] = {
        {missing, zip, {}, "不是文件夹：" + missing},
        {src, src + "/inside.zip", {}, "压缩文件不能保存在要打包的文件夹之内"},
        {src, zip, "../up", "“../up”不是有效的文件夹名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        QString error;
        EXPECT_FALSE(packFolder(c.folder, c.archive, &error, c.rootName));
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(testsupport::isPlainChinese(error, {c.folder, c.rootName}));
    }
    EXPECT_EQ(readFile(zip), "previous backup");
    EXPECT_EQ(tree(tmp.path()), QStringList({"old.zip", "src", "src/a"}));

    const QString cwd = QDir::currentPath();
    QString error;
    ASSERT_TRUE(packFolder(src, zip, &error));
    ASSERT_TRUE(unpackInto(zip, tmp.filePath("dest")));
    EXPECT_EQ(QDir::currentPath(), cwd);  // unpacking goes back to where it was
}

// Packing onto a disk that fills up says so and names the archive; nothing
// of the new archive is left, and an archive of that name stays as it was.
// Unpacking onto it says so as well.
TEST(Archive, PackingOntoAFullDiskSaysSoAndLeavesNothing) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src");
    QByteArray noise(256 * 1024, Qt::Uninitialized);  // packs to about its size
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(src + "/checkbodysjtab.MYD", noise);
    const QString disk = tmp.filePath("disk");
    testsupport::SmallFileSystem small(disk, 1);
    if (!small.made())
        GTEST_SKIP() << "no small file system here: " << small.why().toStdString();
    const QString zip = disk + "/备份.vto";
    writeFile(zip, "previous backup");
    ASSERT_TRUE(small.fill(64 * 1024));
    const struct {
        const char* name;
        QString archive;
    } cases[] = {{"a new archive", disk + "/新备份.vto"}, {"over an archive", zip}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(packFolder(src, c.archive, &error));
        EXPECT_TRUE(error.endsWith("无法写入文件“" + c.archive + "”：磁盘空间不足")) << qPrintable(error);
        EXPECT_TRUE(testsupport::isPlainChinese(error, {c.archive, "checkbodysjtab.MYD"}));
        EXPECT_EQ(tree(disk), QStringList({".filler", "备份.vto"}));
        EXPECT_EQ(readFile(zip), "previous backup");
    }
    // Unpacking there says so too.
    const QString packed = tmp.filePath("noise.zip");
    ASSERT_TRUE(packFolder(src, packed));
    QString error;
    EXPECT_FALSE(unpackInto(packed, disk + "/dest", &error));
    EXPECT_EQ(error, "解压“checkbodysjtab.MYD”时出错：磁盘空间不足");
}

namespace {

// The file names seen under folder by a reader that looks again and again
// while work runs: one set of names for each different look.
QList<QStringList> watchWhile(const QString& folder, const std::function<void()>& work) {
    QList<QStringList> seen;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            const QStringList now = tree(folder);
            if (seen.isEmpty() || seen.last() != now)
                seen << now;
        }
    });
    work();
    done = true;
    watcher.join();
    const QStringList after = tree(folder);
    if (seen.isEmpty() || seen.last() != after)
        seen << after;
    return seen;
}

}  // namespace

TEST(Archive, ANewFolderAppearsWholeOrNotAtAll) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("template");
    for (int i = 0; i < 400; ++i)
        writeFile(src + QString("/table%1.MYD").arg(i, 3, 10, QChar('0')), binary().left(2000 + i));
    const QString zip = tmp.filePath("template.zip");
    ASSERT_TRUE(packFolder(src, zip));
    const QString data = tmp.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup);
    const QString work = tmp.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));

    QString error;
    bool ok = false;
    const QList<QStringList> seen = watchWhile(data, [&] {
        ok = platform::archive::unpackAsNewFolder(zip, data + "/yey01", work, &error);
    });
    ASSERT_TRUE(ok) << error.toStdString();
    QStringList whole;
    for (const QString& name : tree(src))
        whole << "yey01/" + name;
    whole.prepend("yey01");
    whole.sort();
    ASSERT_FALSE(seen.isEmpty());
    for (const QStringList& look : seen)
        EXPECT_TRUE(look.isEmpty() || look == whole) << look.size() << " of " << whole.size() << " entries seen";
    EXPECT_EQ(seen.last().join(' ').toStdString(), whole.join(' ').toStdString());
    EXPECT_EQ(QFileInfo(data + "/yey01").permissions(), QFileInfo(data).permissions());
    EXPECT_TRUE(tree(work).isEmpty());
}

TEST(Archive, ANewFolderNeverReplacesOneAndLeavesNothingOnFailure) {
    QTemporaryDir tmp;
    writeFile(tmp.filePath("src/a.txt"), "new");
    const QString zip = tmp.filePath("a.zip");
    ASSERT_TRUE(packFolder(tmp.filePath("src"), zip));
    const QString work = tmp.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    QString error;

    // An empty folder, one with files, a plain file and a link of that name.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("data/empty")));
    writeFile(tmp.filePath("data/full/b.txt"), "old");
    writeFile(tmp.filePath("data/plain"), "file");
    ASSERT_TRUE(QFile::link(tmp.filePath("nowhere"), tmp.filePath("data/link")));
    const QStringList before = tree(tmp.filePath("data"));
    for (const char* name : {"empty", "full", "plain", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::archive::unpackAsNewFolder(zip, tmp.filePath("data/") + name, work, &error));
        EXPECT_EQ(error, QString("文件夹“%1”已经存在").arg(tmp.filePath("data/") + name));
    }
    EXPECT_EQ(tree(tmp.filePath("data")), before);

    // No archive, no parent folder, no work folder.
    writeFile(tmp.filePath("bad.zip"), "not an archive");
    EXPECT_FALSE(platform::archive::unpackAsNewFolder(tmp.filePath("bad.zip"), tmp.filePath("data/new"), work));
    EXPECT_FALSE(platform::archive::unpackAsNewFolder(zip, tmp.filePath("missing/new"), work));
    EXPECT_FALSE(platform::archive::unpackAsNewFolder(zip, tmp.filePath("data/new"), tmp.filePath("no-work")));
    // A vet that refuses what it was shown unpacked: its words are the error.
    QStringList shown;
    EXPECT_FALSE(platform::archive::unpackAsNewFolder(zip, tmp.filePath("data/new"), work, &error,
                                                      [&](const QString& folder) {
                                                          shown = tree(folder);
                                                          return QStringLiteral("数据表已损坏");
                                                      }));
    EXPECT_EQ(error, QString("数据表已损坏"));
    EXPECT_EQ(shown, QStringList{"a.txt"});
    EXPECT_EQ(tree(tmp.filePath("data")), before);
    EXPECT_TRUE(tree(work).isEmpty());
}
