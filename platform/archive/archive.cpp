/*
 * Packs a folder into a zip file and unpacks archives through libarchive, with failures reported
 * as text through an optional error string. Packing sorts the folder's contents and sends each
 * name through writeEntry into a QSaveFile, which takes the target's name only on commit.
 * Unpacking reads the archive twice: once to check names, kinds and declared sizes, then again to
 * write, repeating the name checks and counting the real bytes. unpackAsNewFolder does this in a
 * temporary folder and renames the result into place. The disk writer works relative to the
 * process's working folder, so unpackInto changes that folder under a shared mutex.
 */
#include "platform/archive/archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::archive {

namespace {

// A null error pointer means that the caller does not want the text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString archiveText(struct archive* a) {
    const char* s = archive_error_string(a);
    // The library returns null when it has recorded no error text.
    return s ? QString::fromUtf8(s) : QStringLiteral("压缩文件出现未知错误");
}

// What the disk writer says of a failure: a full disk in so many words.
QString diskText(struct archive* a) {
    // EDQUOT, a used-up quota, is told to the user in the same words as a full disk.
    const int code = archive_errno(a);
    return code == ENOSPC || code == EDQUOT ? QStringLiteral("磁盘空间不足") : archiveText(a);
}

// The library's own description of a failure, after what was being done.
QString packingFailed(const QString& name, const QString& why) {
    // Both values go in with one arg call, so a file name that itself contains "%2" is not filled
    // in a second time.
    return QStringLiteral("打包“%1”时出错：%2").arg(name, why);
}
QString readingFailed(const QString& archivePath, const QString& why) {
    return QStringLiteral("无法读取压缩文件“%1”：%2").arg(archivePath, why);
}
QString unpackingFailed(const QString& name, const QString& why) {
    return QStringLiteral("解压“%1”时出错：%2").arg(name, why);
}
QString writingFailed(const QString& path, const QString& why) {
    return QStringLiteral("无法写入文件“%1”：%2").arg(path, why);
}

// These deleters let every early return free its handle; freeing also closes an archive that is
// still open.
struct ReadDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<struct archive, ReadDeleter>;
using Writer = std::unique_ptr<struct archive, WriteDeleter>;
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

// ---- packing ----

// Why the archive file could not be written, with the system's error of the
// failed write (the file device tells a full disk as an unknown error): a
// full disk in so many words.
QString writeFailure(const QSaveFile& out, int code) {
    return writingFailed(out.fileName(), code == ENOSPC || code == EDQUOT ? QStringLiteral("磁盘空间不足")
                                                                          : out.errorString());
}

// The archive file being written, and why a write to it failed.
struct PackTarget {
    QSaveFile file;
    // Set by writeToTarget when a write falls short. While it is empty, a failure came from the
    // library itself, and packFolder then uses the library's text.
    QString failure;
};

// The library calls this for each block of zip output, with the PackTarget as client. A partial
// write counts as a failure, and -1 makes the library stop.
la_ssize_t writeToTarget(struct archive* a, void* client, const void* buffer, size_t length) {
    auto* target = static_cast<PackTarget*>(client);
    // Cleared so that a value left by an earlier call is not taken for the cause when the device
    // fails without setting one.
    errno = 0;
    const qint64 n = target->file.write(static_cast<const char*>(buffer), qint64(length));
    if (n == qint64(length))
        return la_ssize_t(n);
    target->failure = writeFailure(target->file, errno);
    // The message goes through "%s" because the path in it may hold percent signs.
    archive_set_error(a, EIO, "%s", target->failure.toUtf8().constData());
    return -1;
}

bool isInside(const QString& path, const QString& folder) {
    // The added slash keeps "/a/bc" from counting as inside "/a/b"; a folder of "/" already ends
    // with one. The comparison is of text only, so both paths must be absolute and cleaned
    // beforehand.
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// Stores one file, folder or link under the given name: header first, then the data, then the
// finish call. On false the error is set and the archive must be given up, since an entry may
// stand half written.
bool writeEntry(struct archive* a, const QString& fullPath, const QString& name, QString* error) {
    const QByteArray native = QFile::encodeName(fullPath);
    struct stat st {};
    // lstat describes a link itself, where stat would describe what it points to, and the link
    // would be stored as a copy of its target.
    if (::lstat(native.constData(), &st) != 0) {
        setError(error, QStringLiteral("无法读取：") + fullPath);
        return false;
    }
    Entry entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_mtime(entry.get(), st.st_mtime, 0);
    archive_entry_set_perm(entry.get(), st.st_mode & 07777);
    if (S_ISDIR(st.st_mode)) {
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
    } else if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (n < 0) {
            setError(error, QStringLiteral("无法读取链接：") + fullPath);
            return false;
        }
        // readlink writes no terminating zero, so only the n bytes it reports belong to the
        // target.
        target.truncate(int(n));
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink_utf8(entry.get(), QFile::decodeName(target).toUtf8().constData());
    } else if (S_ISREG(st.st_mode)) {
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), st.st_size);
    } else {
        return true;  // sockets, pipes and devices are not data
    }

    // The library's failure codes lie below ARCHIVE_WARN (-20): ARCHIVE_FAILED is -25 and
    // ARCHIVE_FATAL -30. A mere warning passes.
    if (archive_write_header(a, entry.get()) < ARCHIVE_WARN) {
        setError(error, packingFailed(name, archiveText(a)));
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        QFile in(fullPath);
        if (!in.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("无法打开文件：") + fullPath);
            return false;
        }
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0) {
                setError(error, QStringLiteral("无法读取文件：") + fullPath);
                return false;
            }
            if (n == 0)
                break;
            if (archive_write_data(a, buffer.constData(), size_t(n)) != la_ssize_t(n)) {
                setError(error, packingFailed(name, archiveText(a)));
                return false;
            }
            total += n;
        }
        // For example, a file measured by lstat at 100000 bytes and cut to 70000 before the read
        // gives blocks of 65536 and 4464, and total ends at 70000.
        if (total != st.st_size) {
            // The header already promised st_size bytes.
            setError(error, QStringLiteral("文件在打包过程中被改动：") + fullPath);
            return false;
        }
    }
    if (archive_write_finish_entry(a) < ARCHIVE_WARN) {
        setError(error, packingFailed(name, archiveText(a)));
        return false;
    }
    return true;
}

// ---- unpacking ----

// The entry name as a clean relative path with '/' separators, or an empty
// string (and the reason) when it is absolute or steps out with "..".
// Backslashes count as separators: archives made on Windows use them.
QString cleanRelative(const QString& raw, QString* reason) {
    QString s = raw;
    s.replace('\\', '/');
    if (s.isEmpty()) {
        *reason = QStringLiteral("名称为空");
        return {};
    }
    // Catches "C:/x" and also "C:x". The length is tested first because s[1] must exist.
    if (s.startsWith('/') || (s.size() >= 2 && s[1] == ':' && s[0].isLetter())) {
        *reason = QStringLiteral("名称是绝对路径");
        return {};
    }
    // Empty parts and single dots are dropped, so "a\.\b//c.txt" becomes "a/b/c.txt". A ".." is
    // refused even where it would stay inside, as in "a/../b".
    QStringList parts;
    for (const QString& p : s.split('/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            *reason = QStringLiteral("名称中含有“..”");
            return {};
        }
        parts << p;
    }
    // A name such as "./" is not empty at the first test but has no parts left here.
    if (parts.isEmpty()) {
        *reason = QStringLiteral("名称为空");
        return {};
    }
    return parts.join('/');
}

// True when a symbolic link stored at `name` with `target` stays inside the folder.
bool linkStaysInside(const QString& name, const QString& target) {
    QString t = target;
    t.replace('\\', '/');
    if (t.isEmpty() || t.startsWith('/') || (t.size() >= 2 && t[1] == ':' && t[0].isLetter()))
        return false;
    // A link's target is resolved from the folder that holds the link, so the link's own name is
    // dropped. For "a/b/link" the target "../../c" empties the list and then adds c, which is
    // allowed; "../../../c" meets an empty list at the third ".." and is refused.
    QStringList parts = name.split('/');
    parts.removeLast();
    for (const QString& p : t.split('/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (parts.isEmpty())
                return false;
            parts.removeLast();
        } else {
            parts << p;
        }
    }
    return true;
}

QString entryName(archive_entry* e) {
    // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are then
    // decoded by the locale. With neither, the empty result makes cleanRelative refuse the entry.
    if (const char* u = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(u);
    if (const char* m = archive_entry_pathname(e))
        return QFile::decodeName(m);
    return {};
}

// Checks one entry and rewrites its names to the clean relative forms that
// the disk writer is given. False with `why` for an entry that is refused.
bool prepareEntry(archive_entry* e, QString* why) {
    const QString raw = entryName(e);
    QString reason;
    const QString name = cleanRelative(raw, &reason);
    if (name.isEmpty()) {
        *why = QStringLiteral("拒绝解压“%1”：%2").arg(raw, reason);
        return false;
    }
    const auto type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
        *why = QStringLiteral("拒绝解压“%1”：它不是文件、文件夹或链接").arg(raw);
        return false;
    }
    // A hard link names another entry counted from the top of the archive, so its target gets the
    // same cleaning as a name. A symbolic link's target is relative to the link and may hold "..",
    // so it is checked below but not rewritten.
    if (const char* hl = archive_entry_hardlink_utf8(e)) {
        const QString target = cleanRelative(QString::fromUtf8(hl), &reason);
        if (target.isEmpty()) {
            *why = QStringLiteral("拒绝解压链接“%1”：链接目标的%2").arg(raw, reason);
            return false;
        }
        archive_entry_set_hardlink_utf8(e, target.toUtf8().constData());
    } else if (archive_entry_hardlink(e)) {
        *why = QStringLiteral("拒绝解压链接“%1”：无法读取链接目标").arg(raw);
        return false;
    }
    if (type == AE_IFLNK) {
        const char* sl = archive_entry_symlink_utf8(e);
        if (!sl || !linkStaysInside(name, QString::fromUtf8(sl))) {
            *why = QStringLiteral("拒绝解压链接“%1”：它指向文件夹之外").arg(raw);
            return false;
        }
    }
    // Written back into the entry, so that after this call both entryName and the disk writer see
    // the clean name.
    archive_entry_set_pathname_utf8(e, name.toUtf8().constData());
    return true;
}

// Opens the archive for a single pass over its entries; null with the error set on failure. A
// reader cannot be wound back, so unpackInto opens one for each of its two passes.
Reader openReader(const QString& archivePath, QString* error) {
    // Only the formats the programs read. The library's other readers (cpio,
    // ISO images, cabinets, ...) are more to trust with hostile bytes: a
    // cpio header of a kilobyte made it allocate 3.6 GB. Compressions that
    // the library hands to outside programs are not taken either.
    Reader a(archive_read_new());
    for (auto* filter : {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
                         archive_read_support_filter_xz, archive_read_support_filter_lzma,
                         archive_read_support_filter_zstd})
        filter(a.get());
    // The empty format lets a file without any bytes open, so that walk can turn it down with its
    // own message.
    for (auto* format : {archive_read_support_format_zip, archive_read_support_format_tar,
                         archive_read_support_format_gnutar, archive_read_support_format_7zip,
                         archive_read_support_format_rar, archive_read_support_format_rar5,
                         archive_read_support_format_empty})
        format(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 1 << 16)
        != ARCHIVE_OK) {
        setError(error, readingFailed(archivePath, archiveText(a.get())));
        return nullptr;
    }
    return a;
}

// Reads to the end, calling `each` on every entry; false on a read failure,
// a file that is no archive, or when `each` says stop (it sets the error).
template <typename F>
bool walk(struct archive* a, const QString& archivePath, QString* error, F each) {
    for (;;) {
        archive_entry* e = nullptr;
        // The entry belongs to the reader and is reused by the next call, so the callback must not
        // keep the pointer.
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            setError(error, readingFailed(archivePath, archiveText(a)));
            return false;
        }
        if (!each(e))
            return false;
    }
    // An empty file reads as an archive of no entries; it is no archive.
    if (archive_format(a) == ARCHIVE_FORMAT_EMPTY) {
        setError(error, QStringLiteral("不是压缩文件：") + archivePath);
        return false;
    }
    return true;
}

// The disk writer resolves names against the working folder (absolute names
// are refused), so unpacking runs inside destFolder and goes back afterwards.
class WorkingFolder {
public:
    bool enter(const QString& folder) {
        // The old folder is held as a descriptor, so the way back still works if that folder is
        // renamed meanwhile. If it cannot be opened, chdir is not tried, as there would be no way
        // back.
        saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return saved_ >= 0 && ::chdir(QFile::encodeName(folder).constData()) == 0;
    }
    ~WorkingFolder() {
        if (saved_ >= 0) {
            [[maybe_unused]] const int r = ::fchdir(saved_);
            ::close(saved_);
        }
    }

private:
    // A value of -1 means that there is no folder to return to.
    int saved_ = -1;
};

// The working folder belongs to the whole process: two threads unpacking at once would write into
// each other's destination.
QMutex unpackMutex;

// Renames a folder to a name that must not exist; a folder of that name that
// appears meanwhile is never replaced (plain rename would replace an empty one).
bool moveToNewName(const QString& from, const QString& to, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The code is passed in as a value because building the text may itself change errno.
    auto failed = [&](int code) {
        setError(error, QStringLiteral("无法把“%1”移到“%2”：%3").arg(from, to, QString::fromLocal8Bit(std::strerror(code))));
        return false;
    };
    // With RENAME_NOREPLACE the kernel tests for the target and renames in one step, giving EEXIST
    // if the name is taken.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS say that the flag or the call is not supported here; other errors are real
    // failures of the move.
    if (errno != EINVAL && errno != ENOSYS)
        return failed(errno);
    // A file system without the flag: the check leaves only a moment open.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0)
        return failed(EEXIST);
    return ::rename(source.constData(), target.constData()) == 0 || failed(errno);
}

}  // namespace

bool packFolder(const QString& folder, const QString& archivePath, QString* error,
                const QString& rootName) {
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        setError(error, QStringLiteral("不是文件夹：") + folder);
        return false;
    }
    QString prefix;
    if (!rootName.isEmpty()) {
        QString reason;
        // The name must be a single part that cleanRelative leaves unchanged. "." and ".." come
        // back empty, so they differ from rootName and are refused.
        if (rootName.contains('/') || rootName.contains('\\')
            || cleanRelative(rootName, &reason) != rootName) {
            setError(error, QStringLiteral("“%1”不是有效的文件夹名").arg(rootName));
            return false;
        }
        // With rootName "backup" the file a/b.txt is stored as "backup/a/b.txt", and the folder
        // itself gets the entry "backup". Without it the entries start at the folder's contents.
        prefix = rootName + '/';
    }
    const QString base = QDir::cleanPath(folderInfo.absoluteFilePath());
    // An archive left inside the folder by an earlier run would otherwise be listed below and
    // packed into the new one.
    if (isInside(QDir::cleanPath(QFileInfo(archivePath).absoluteFilePath()), base)) {
        setError(error, QStringLiteral("压缩文件不能保存在要打包的文件夹之内"));
        return false;
    }

    QStringList names;
    // The iterator does not follow links, so a link to a folder is listed but not entered.
    // QDir::System brings in broken links, which writeEntry can still store.
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(base).relativeFilePath(it.next());
    // Sorting puts a folder before its contents, since "a" comes before "a/b", and makes the order
    // independent of the file system.
    names.sort();

    // Declared before the writer so that it is destroyed after it: the writer holds a pointer to
    // it for writeToTarget.
    PackTarget packed;
    QSaveFile& out = packed.file;
    out.setFileName(archivePath);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, writingFailed(archivePath, out.errorString()));
        return false;
    }
    Writer a(archive_write_new());
    archive_write_set_format_zip(a.get());
    archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8");
    archive_write_set_bytes_in_last_block(a.get(), 1);  // no padding after the zip
    if (archive_write_open(a.get(), &packed, nullptr, writeToTarget, nullptr) != ARCHIVE_OK) {
        setError(error, packed.failure.isEmpty() ? writingFailed(archivePath, archiveText(a.get())) : packed.failure);
        out.cancelWriting();
        return false;
    }
    bool ok = true;
    if (!prefix.isEmpty())
        ok = writeEntry(a.get(), base, rootName, error);
    for (const QString& name : std::as_const(names)) {
        if (!ok)
            break;
        ok = writeEntry(a.get(), base + '/' + name, prefix + name, error);
    }
    // Closing writes the zip's directory of entries, so it can fail on a full disk after every
    // entry went well. It runs even when ok is already false, but then the earlier error is kept.
    if (archive_write_close(a.get()) != ARCHIVE_OK && ok) {
        setError(error, packed.failure.isEmpty() ? writingFailed(archivePath, archiveText(a.get())) : packed.failure);
        ok = false;
    }
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    errno = 0;
    // Only here does the finished file take the name archivePath; until then an older archive of
    // that name is untouched.
    if (!out.commit()) {
        setError(error, writeFailure(out, errno));
        return false;
    }
    return true;
}

// Returns the names as stored, neither cleaned nor limited in number. A failure part way gives an
// empty list, so ok is what tells it from an archive that has no entries.
QStringList listEntries(const QString& archivePath, QString* error, bool* ok) {
    QStringList names;
    Reader a = openReader(archivePath, error);
    const bool read = a && walk(a.get(), archivePath, error, [&](archive_entry* e) {
        names << entryName(e);
        return true;
    });
    if (ok)
        *ok = read;
    return read ? names : QStringList();
}

// Unpacks into destFolder, which may already exist. A failure in the second pass leaves behind
// what was written so far; unpackAsNewFolder hands in a temporary folder that is removed in that
// case.
bool unpackInto(const QString& archivePath, const QString& destFolder, QString* error, const UnpackLimits& limits) {
    const QString tooMany = QStringLiteral("拒绝解压：压缩文件超过%1个条目").arg(limits.maxEntries);
    const QString tooLarge = QStringLiteral("拒绝解压：压缩文件解压后超过%1字节").arg(limits.maxTotalSize);
    auto entryTooLarge = [&](const QString& name) {
        return QStringLiteral("拒绝解压“%1”：它解压后超过%2字节").arg(name, QString::number(limits.maxEntrySize));
    };
    // An entry's name and kind, and the number of entries so far.
    auto admit = [&](archive_entry* e, qint64& entries) {
        QString why;
        if (!prepareEntry(e, &why)) {
            setError(error, why);
            return false;
        }
        // With maxEntries 3 the third entry passes and the fourth, counted as 4, is refused.
        if (++entries > limits.maxEntries) {
            setError(error, tooMany);
            return false;
        }
        return true;
    };
    // Every entry is checked before the first one is written.
    {
        Reader a = openReader(archivePath, error);
        if (!a)
            return false;
        qint64 entries = 0;
        qint64 total = 0;
        const bool clean = walk(a.get(), archivePath, error, [&](archive_entry* e) {
            if (!admit(e, entries))
                return false;
            // Some archives give no size in an entry's header. Such an entry counts as 0 here and
            // is held to the limits by the byte count of the second pass.
            const qint64 size = archive_entry_size_is_set(e) ? qint64(archive_entry_size(e)) : 0;
            if (size > limits.maxEntrySize) {
                setError(error, entryTooLarge(entryName(e)));
                return false;
            }
            // A negative size counts as 0, so it cannot lower the total.
            total += std::max<qint64>(size, 0);
            if (total > limits.maxTotalSize) {
                setError(error, tooLarge);
                return false;
            }
            return true;
        });
        if (!clean)
            return false;
    }

    // The folder is created only after the first pass, so an archive refused there leaves no
    // folder behind.
    if (!QDir().mkpath(destFolder)) {
        setError(error, QStringLiteral("无法创建文件夹：") + destFolder);
        return false;
    }
    // Opened before the working folder changes: a relative archivePath would otherwise be looked
    // up inside destFolder.
    Reader a = openReader(archivePath, error);
    if (!a)
        return false;
    Writer disk(archive_write_disk_new());
    // prepareEntry judges names as text; the SYMLINKS flag also makes the disk writer refuse to go
    // through a link that already stands on the disk. ARCHIVE_EXTRACT_PERM is not set, so the
    // stored permissions obey the umask.
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                   | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                   | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

    // The lock is declared before cwd, so on every return the old working folder is restored first
    // and the mutex released after.
    QMutexLocker lock(&unpackMutex);
    WorkingFolder cwd;
    if (!cwd.enter(destFolder)) {
        setError(error, QStringLiteral("无法进入文件夹：") + destFolder);
        return false;
    }
    qint64 entries = 0;
    qint64 total = 0;
    const bool ok = walk(a.get(), archivePath, error, [&](archive_entry* e) {
        // Checked again: the file may have changed since the first reading.
        if (!admit(e, entries))
            return false;
        const QString name = entryName(e);
        if (archive_write_header(disk.get(), e) < ARCHIVE_WARN) {
            setError(error, unpackingFailed(name, diskText(disk.get())));
            return false;
        }
        {
            for (;;) {
                const void* buffer = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                // The buffer belongs to the reader and holds only until its next call, so each
                // block is written out before the loop goes round.
                const int r = archive_read_data_block(a.get(), &buffer, &size, &offset);
                if (r == ARCHIVE_EOF)
                    break;
                if (r < ARCHIVE_WARN) {
                    setError(error, unpackingFailed(name, archiveText(a.get())));
                    return false;
                }
                // What the data really unpacks to, whatever the header said
                // (a sparse file counts with its holes).
                if (offset < 0 || offset > limits.maxEntrySize || qint64(size) > limits.maxEntrySize - offset) {
                    // With a limit of 1000, a block of 200 bytes at offset 900 would end at 1100
                    // and is stopped, as 200 is more than 1000 - 900. The subtraction cannot
                    // overflow, because offset is by then known to lie between 0 and the limit.
                    setError(error, QStringLiteral("解压到“%1”时停止：它解压后超过%2字节")
                                        .arg(name, QString::number(limits.maxEntrySize)));
                    return false;
                }
                // The total counts only the bytes delivered, without the holes that the limit per
                // entry includes.
                total += qint64(size);
                if (total > limits.maxTotalSize) {
                    setError(error, QStringLiteral("解压到“%1”时停止：压缩文件解压后超过%2字节")
                                        .arg(name, QString::number(limits.maxTotalSize)));
                    return false;
                }
                // The disk writer tells a write that failed (a full disk) as
                // a warning: the file would stand with a hole for the bytes.
                if (archive_write_data_block(disk.get(), buffer, size, offset) != ARCHIVE_OK) {
                    setError(error, unpackingFailed(name, diskText(disk.get())));
                    return false;
                }
            }
        }
        if (archive_write_finish_entry(disk.get()) < ARCHIVE_WARN) {
            setError(error, unpackingFailed(name, diskText(disk.get())));
            return false;
        }
        return true;
    });
    // Closing sets the folder times that were put off until their contents were written, using
    // relative names, so it must happen before cwd goes back. It stands first in the condition so
    // that it also runs after a failed walk, whose error is kept.
    if (archive_write_close(disk.get()) < ARCHIVE_WARN && ok) {
        setError(error, unpackingFailed(destFolder, diskText(disk.get())));
        return false;
    }
    return ok;
}

QString workingFolderPattern(const QString& workFolder, const QString& kind) {
    // With kind "unpack" and process 4321 the name is ".unpack-4321-XXXXXX", whose X's
    // QTemporaryDir replaces. The arg calls apply to the literal alone, so a percent sign in
    // workFolder stays as it is.
    return workFolder + QStringLiteral("/.%1-%2-XXXXXX").arg(kind).arg(QCoreApplication::applicationPid());
}

qint64 workingFolderOwner(const QString& name) {
    // Reads back the process number from such a name: ".unpack-4321-aB3xYz" gives 4321, and a name
    // of another form gives 0. The kind must consist of the letters a to z to be recognised, and
    // ten digits fit easily in a qint64.
    static const QRegularExpression form(QStringLiteral("^\\.[a-z]+-([0-9]{1,10})-"));
    const QRegularExpressionMatch m = form.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

bool unpackAsNewFolder(const QString& archivePath, const QString& destFolder, const QString& workFolder,
                       QString* error, const FolderVet& vet, const UnpackLimits& limits) {
    const QFileInfo dest(destFolder);
    // exists() follows links and is false for a broken one, so isSymLink is asked too. This test
    // spares needless work; the move at the end decides whether the name is still free.
    if (dest.exists() || dest.isSymLink()) {
        setError(error, QStringLiteral("文件夹“%1”已经存在").arg(destFolder));
        return false;
    }
    const QFileInfo parent(dest.absolutePath());
    if (!parent.isDir()) {
        setError(error, QStringLiteral("文件夹“%1”不存在").arg(parent.filePath()));
        return false;
    }
    // The destructor removes this folder with its contents on every return before
    // setAutoRemove(false).
    QTemporaryDir staging(workingFolderPattern(workFolder, QStringLiteral("unpack")));
    if (!staging.isValid()) {
        setError(error, QStringLiteral("无法在“%1”中创建文件夹：%2").arg(workFolder, staging.errorString()));
        return false;
    }
    if (!unpackInto(archivePath, staging.path(), error, limits))
        return false;
    // The caller's check sees the unpacked files before they appear under destFolder. A text it
    // returns is the reason for refusal and becomes the error; an empty text accepts.
    if (vet) {
        const QString refused = vet(staging.path());
        if (!refused.isEmpty()) {
            setError(error, refused);
            return false;
        }
    }
    // QTemporaryDir creates its folder for the owner alone, and a rename keeps the permissions.
    // They are set before the move so that destFolder never appears with the narrower ones.
    if (!QFile::setPermissions(staging.path(), parent.permissions())) {
        setError(error, QStringLiteral("无法设置文件夹“%1”的权限").arg(staging.path()));
        return false;
    }
    // A rename cannot cross file systems, so workFolder has to be on the same one as destFolder.
    if (!moveToNewName(staging.path(), destFolder, error))
        return false;
    // The folder now stands at destFolder, so nothing is left under the old name for the
    // destructor to remove.
    staging.setAutoRemove(false);
    return true;
}

}  // namespace platform::archive
