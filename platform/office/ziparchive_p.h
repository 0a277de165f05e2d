#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

namespace platform::office::detail {

// A zip file opened read-only (the container of .xlsx and .docx files).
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
    // than a workbook part can sensibly be (a zip bomb).
    std::optional<QByteArray> read(const QString& name) const;

private:
    zip* zip_ = nullptr;
};

}  // namespace platform::office::detail
