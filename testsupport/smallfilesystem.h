#pragma once
#include <QString>

namespace testsupport {

// A file system of a few megabytes made for one test at a folder, to show
// what a full disk does to a program writing there: a tmpfs mounted in a
// mount namespace of the calling thread's own, so that no other process of
// the machine sees it and it goes with the test (unmounted at the end, and
// with the process at the latest). The thread and the programs it starts
// afterwards see it. A machine that lets no test mount one (no privilege to
// make a namespace or to mount) makes nothing: made() is false and why()
// says why.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, int megabytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool made() const { return made_; }
    const QString& why() const { return why_; }
    // Fills it with a file until nothing more can be written, then gives
    // back `leave` bytes of it. False when it could not be filled.
    bool fill(qint64 leave = 0);
    // The bytes still free.
    qint64 available() const;

private:
    QString folder_;
    bool made_ = false;
    QString why_;
};

}  // namespace testsupport
