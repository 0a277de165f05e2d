#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

namespace platform::office::detail {

// A zip file opened read-only (the container of .xlsx and .docx files). A
// zip of more than maxPackageParts entries is not opened. A file that is no
// zip at all is told as notAPackage says: the kind of file the user meant to
// open ("文件不是Excel工作簿"), since a user does not know it as a zip.
class ZipReader {
public:
    // From a file on disk.
    ZipReader(const QString& path, const QString& notAPackage);
    // From bytes held by the caller; they must outlive the reader.
    ZipReader(const QByteArray& bytes, const QString& notAPackage);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    zip* handle() const { return zip_; }
    bool contains(const QString& name) const;
    // The whole entry, or nothing when it is missing, unreadable or larger
    // than maxPartSize once unpacked (a zip bomb).
    std::optional<QByteArray> read(const QString& name) const;
    // Why the zip did not open, or why the last read gave nothing.
    const QString& error() const { return error_; }

private:
    void opened(int error, const QString& notAPackage);

    zip* zip_ = nullptr;
    mutable QString error_;
};

}  // namespace platform::office::detail
