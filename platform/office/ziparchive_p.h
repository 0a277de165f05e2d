#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

namespace platform::office::detail {

// A zip file opened read-only (the container of .xlsx and .docx files). A
// zip of more than maxPackageParts entries is not opened.
class ZipReader {
public:
    // From a file on disk.
    explicit ZipReader(const QString& path);
    // From bytes held by the caller; they must outlive the reader.
    explicit ZipReader(const QByteArray& bytes);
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
    void opened(int error);

    zip* zip_ = nullptr;
    mutable QString error_;
};

}  // namespace platform::office::detail
