// Fuzz target of unpacking: any bytes as the archive. The mutation reads an
// archive input's entries, changes their names, kinds, links and data as a
// hostile maker would, and writes them again in another format.
#include "platform/archive/archive.h"
#include "testsupport/fuzzing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

namespace {

struct Item {
    QByteArray name;
    int type = AE_IFREG;
    QByteArray data;
    QByteArray link;  // symlink target, or hard link target with hard set
    bool hard = false;
    qint64 statedSize = -1;  // a size the header claims, when not the data's
};

bool readItems(const QByteArray& bytes, QList<Item>& items) {
    struct archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    bool ok = archive_read_open_memory(a, bytes.constData(), size_t(bytes.size())) == ARCHIVE_OK;
    archive_entry* e = nullptr;
    while (ok && items.size() < 64 && archive_read_next_header(a, &e) >= ARCHIVE_WARN) {
        Item it;
        it.name = archive_entry_pathname(e) ? QByteArray(archive_entry_pathname(e)) : QByteArray();
        it.type = int(archive_entry_filetype(e));
        if (const char* s = archive_entry_symlink(e))
            it.link = s;
        if (const char* h = archive_entry_hardlink(e)) {
            it.link = h;
            it.hard = true;
        }
        char buffer[8192];
        la_ssize_t n = 0;
        while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0 && it.data.size() < (1 << 20))
            it.data.append(buffer, qsizetype(n));
        items << it;
    }
    archive_read_free(a);
    return !items.isEmpty();
}

la_ssize_t appendTo(struct archive*, void* out, const void* data, size_t size) {
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

QByteArray writeItems(const QList<Item>& items, fuzz::Random& random) {
    QByteArray out;
    struct archive* a = archive_write_new();
    switch (random.below(5)) {
    case 0: archive_write_set_format_zip(a); break;
    case 1: archive_write_set_format_pax_restricted(a); break;
    case 2: archive_write_set_format_gnutar(a); break;
    case 3: archive_write_set_format_7zip(a); break;
    default: archive_write_set_format_ustar(a); break;
    }
    if (random.oneIn(3))
        archive_write_add_filter_gzip(a);
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open(a, &out, nullptr, appendTo, nullptr) != ARCHIVE_OK) {
        archive_write_free(a);
        return {};
    }
    for (const Item& it : items) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, it.name.constData());
        archive_entry_set_filetype(e, unsigned(it.type));
        archive_entry_set_perm(e, it.type == AE_IFDIR ? 0755 : 0644);
        if (it.hard)
            archive_entry_set_hardlink(e, it.link.constData());
        else if (it.type == AE_IFLNK)
            archive_entry_set_symlink(e, it.link.constData());
        const bool hasData = it.type == AE_IFREG && !it.hard;
        archive_entry_set_size(e, hasData ? (it.statedSize >= 0 ? it.statedSize : it.data.size()) : 0);
        if (archive_write_header(a, e) >= ARCHIVE_WARN && hasData)
            archive_write_data(a, it.data.constData(), size_t(it.data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

QByteArray mutateArchive(const QByteArray& input, fuzz::Random& random, const fuzz::ByteMutator& bytes) {
    QList<Item> items;
    if (!readItems(input, items))
        return bytes(input);
    static const QByteArray names[] = {"../up", "/abs", "a/../../b", "..\\win", "C:/x", "./.", "", "sub/", "link",
                                       "link/through", "dir/file", "目录/文件"};
    static const QByteArray links[] = {"..", "../outside", "/etc", "sub", "sub/../..", ".", "link", "dir/../x"};
    const qsizetype i = qsizetype(random.below(std::uint64_t(items.size())));
    Item& it = items[i];
    switch (random.below(9)) {
    case 0: it.name = bytes(it.name); break;
    case 1: it.name = names[random.below(std::size(names))]; break;
    case 2:  // becomes a symbolic link
        it.type = AE_IFLNK;
        it.hard = false;
        it.link = links[random.below(std::size(links))];
        break;
    case 3:  // a hard link to another entry or somewhere else
        it.hard = true;
        it.type = AE_IFREG;
        it.link = random.oneIn(2) ? items[qsizetype(random.below(std::uint64_t(items.size())))].name
                                  : links[random.below(std::size(links))];
        break;
    case 4:  // a link, then a file written through it
        items.insert(i, Item{"link", AE_IFLNK, {}, links[random.below(std::size(links))]});
        items.append(Item{"link/" + it.name, AE_IFREG, "through"});
        break;
    case 5: it.statedSize = qint64(random.below(1 << 22)); break;
    case 6: items.append(items.at(i)); break;
    case 7: it.type = random.oneIn(2) ? AE_IFDIR : int(AE_IFIFO); break;
    default: it.data = bytes(it.data); break;
    }
    const QByteArray out = writeItems(items, random);
    return out.isEmpty() ? bytes(input) : out;
}

// Small limits, so that an input reaches them cheaply.
const platform::archive::UnpackLimits fuzzLimits{200, 1 << 20, 4 << 20};

void unpack(const QByteArray& input) {
    const QString box = fuzz::scratchFile(QStringLiteral("box"));
    QDir(box).removeRecursively();
    const QString dest = box + QStringLiteral("/dest");
    const QString outside = box + QStringLiteral("/outside");
    FUZZ_REQUIRE(QDir().mkpath(outside));
    QFile sentinel(outside + QStringLiteral("/sentinel"));
    FUZZ_REQUIRE(sentinel.open(QIODevice::WriteOnly) && sentinel.write("kept") == 4);
    sentinel.close();
    const QString path = box + QStringLiteral("/in.archive");
    QFile f(path);
    FUZZ_REQUIRE(f.open(QIODevice::WriteOnly) && f.write(input) == input.size());
    f.close();

    QString error;
    const bool ok = platform::archive::unpackInto(path, dest, &error, fuzzLimits);
    FUZZ_REQUIRE(ok || !error.isEmpty());

    // Nothing beside the destination changed.
    FUZZ_REQUIRE(QDir(box).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name) ==
                 (ok || QFileInfo::exists(dest) ? QStringList{"dest", "in.archive", "outside"}
                                                : QStringList{"in.archive", "outside"}));
    FUZZ_REQUIRE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) ==
                 QStringList{"sentinel"});
    QFile check(outside + QStringLiteral("/sentinel"));
    FUZZ_REQUIRE(check.open(QIODevice::ReadOnly) && check.readAll() == "kept");

    // A refused archive wrote nothing; what was written stays inside and
    // within the limits.
    qint64 entries = 0;  // everything written
    qint64 nonFolders = 0;
    qint64 total = 0;
    const QString root = QDir::cleanPath(QFileInfo(dest).absoluteFilePath());
    QDirIterator it(dest, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        ++entries;
        if (!fi.isDir() || fi.isSymLink())
            ++nonFolders;
        if (fi.isSymLink()) {
            const QString target = QDir::cleanPath(fi.symLinkTarget());
            FUZZ_REQUIRE(target == root || target.startsWith(root + u'/'));
        } else if (fi.isFile()) {
            FUZZ_REQUIRE(fi.size() <= fuzzLimits.maxEntrySize);
            total += fi.size();
        }
    }
    if (error.startsWith(QStringLiteral("拒绝解压")))
        FUZZ_REQUIRE(entries == 0);
    FUZZ_REQUIRE(total <= fuzzLimits.maxTotalSize);
    FUZZ_REQUIRE(nonFolders <= fuzzLimits.maxEntries);  // folders are also made for the paths of files

    bool listed = false;
    platform::archive::listEntries(path, &error, &listed);
}

VANTO_FUZZ_TARGET(archive, {.name = "archive",
                            .run = unpack,
                            .mutate = mutateArchive,
                            .dictionary = {"../", "/", "ustar", "PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "././@LongLink"}});

}  // namespace

#ifndef VANTO_LIBFUZZER

#include <gtest/gtest.h>

namespace {

TEST(Fuzz, Unpack) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("archive"),
                            QStringLiteral(VANTO_ARCHIVE_CORPUS),
                            {.seed = 26, .iterations = 1000}),
              1000);
}

}  // namespace
#endif
