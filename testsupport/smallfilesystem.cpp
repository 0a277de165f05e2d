/*
 * Mounts a tmpfs of a set size at a folder, fills it and measures what is left. The constructor
 * does the whole setup and stops at the first step that fails, with the reason in why_; the
 * destructor unmounts only when made_ was set. fill() writes until a write is refused, then asks
 * available() whether nothing is left.
 */
#include "testsupport/smallfilesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

namespace {
// Reads errno, so it must be called straight after the system call that failed.
QString failed(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

SmallFileSystem::SmallFileSystem(const QString& folder, int megabytes) : folder_(folder) {
    if (!QDir().mkpath(folder)) {
        why_ = QStringLiteral("cannot make ") + folder;
        return;
    }
    // A namespace of this thread's own, its mounts no longer shared with the
    // machine's, so that the file system is this test's alone.
    if (::unshare(CLONE_NEWNS) != 0) {
        why_ = failed("unshare(CLONE_NEWNS)");
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why_ = failed("making the mounts private");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        why_ = failed("mounting a tmpfs");
        return;
    }
    made_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (made_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

qint64 SmallFileSystem::available() const {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder_).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SmallFileSystem::fill(qint64 leave) {
    QFile filler(folder_ + QStringLiteral("/.filler"));
    // Unbuffered, so that a full disk shows in the result of write() itself and not at a later
    // flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // A last part smaller than a block.
    while (filler.write(block.left(1)) == 1) {
    }
    filler.close();
    // Shortening the file gives the space back; a failed statvfs makes available() -1 and so
    // fill() false.
    return available() == 0 && (leave == 0 || QFile::resize(filler.fileName(), filler.size() - leave));
}

}  // namespace testsupport
