#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Packing a folder into an archive file and unpacking one into a folder.
// Entry names are UTF-8 inside the archive, with '/' between folders.
namespace platform::archive {

// Writes a zip of every file and folder under `folder` (subfolders included),
// named relative to it. With `rootName` the names start with rootName + "/"
// (packing data/vanto with rootName "vanto" gives "vanto/..."). The archive is
// written to a temporary file beside archivePath and renamed over it only when
// complete, so a failed pack leaves an existing archive as it was.
bool packFolder(const QString& folder, const QString& archivePath, QString* error = nullptr,
                const QString& rootName = QString());

// What an archive may hold before unpackInto refuses it: beyond any backup of
// a clinic's database, with its photos, and a bound on what a hostile archive
// (a few kilobytes that unpack to terabytes) can make the disk take.
struct UnpackLimits {
    qint64 maxEntries = 1000000;
    qint64 maxEntrySize = qint64(16) << 30;  // bytes of one file once unpacked
    qint64 maxTotalSize = qint64(64) << 30;  // bytes of all files once unpacked
};

// Unpacks a zip, tar (plain or compressed with gzip, bzip2, xz, lzma or zstd),
// 7z or rar archive into destFolder
// (created when missing). The whole archive is checked before anything is
// written: an entry whose name is absolute, has a ".." step, or whose link
// points outside destFolder, entries other than files, folders and links,
// more entries than the limits allow and sizes stated beyond them refuse the
// archive with nothing written. The bytes are counted again as they are
// written, and an entry that unpacks to more than it stated stops the unpack
// where the limit is passed, with the error. Existing files are overwritten.
bool unpackInto(const QString& archivePath, const QString& destFolder, QString* error = nullptr,
                const UnpackLimits& limits = {});

// The name pattern (for QTemporaryDir) of a folder that a program works in
// beside a database's folder: workFolder/.<kind>-<this process's id>-XXXXXX.
// A folder of that form whose process no longer runs is what a program cut
// short left behind.
QString workingFolderPattern(const QString& workFolder, const QString& kind);
// The process id that such a folder's name carries (its name, or a name
// made from it by a suffix); 0 when the name has none.
qint64 workingFolderOwner(const QString& name);

// Unpacks as unpackInto does, but into a new folder made in workFolder (a
// working folder of kind "unpack"), and
// moves that folder to destFolder only once it is complete: whoever reads
// destFolder's parent (a running database server) sees no destFolder, then
// the whole of it. workFolder must be on the file system of destFolder. The
// move never replaces: a destFolder that exists refuses the unpack, also one
// made while it ran. On failure nothing is left in either place. The new
// folder gets the permissions of the folder it is put in. With vet, the
// unpacked folder is shown to it before it is moved: a text it returns
// refuses the unpack, with that text as the error.
using FolderVet = std::function<QString(const QString& folder)>;
bool unpackAsNewFolder(const QString& archivePath, const QString& destFolder, const QString& workFolder,
                       QString* error = nullptr, const FolderVet& vet = {}, const UnpackLimits& limits = {});

// The entry names as stored, in archive order; an empty list and `ok` false
// (with `error` set) when the file cannot be read as an archive.
QStringList listEntries(const QString& archivePath, QString* error = nullptr, bool* ok = nullptr);

}  // namespace platform::archive
