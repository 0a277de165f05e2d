/*
 * Reads whole entries out of a zip through libzip, from a path or from bytes in memory. Both
 * constructors end in opened(), which turns a failed open into a message and closes an archive
 * with too many entries, so a null zip_ marks both cases. read() then locates an entry, checks its
 * stated size and unpacks it in full or gives nothing. A successful read leaves error_ as it was,
 * so it has meaning only after a failure.
 */
#include "platform/office/ziparchive_p.h"

#include "platform/office/officelimits.h"

#include <QFile>

#include <zip.h>

namespace platform::office::detail {

namespace {

// What the user is told when the zip does not open: the faults a wrong or
// cut file gives in our words, anything else as the library words it.
QString openFailure(int error, const QString& notAPackage) {
    switch (error) {
    case ZIP_ER_NOZIP:
        return notAPackage;
    case ZIP_ER_INCONS:
        return QStringLiteral("文件已损坏");
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        return QStringLiteral("无法读取文件");
    default:
        break;
    }
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    // The message belongs to e, so it is copied into text before zip_error_fini() releases it.
    const QString text = QStringLiteral("无法打开zip文件（%1）").arg(QString::fromUtf8(zip_error_strerror(&e)));
    zip_error_fini(&e);
    return text;
}

}  // namespace

ZipReader::ZipReader(const QString& path, const QString& notAPackage) {
    int error = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    opened(error, notAPackage);
}

ZipReader::ZipReader(const QByteArray& bytes, const QString& notAPackage) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads it in place and does not free it.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (src) {
        zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
        // A successful open takes over src; after a failed one it is still ours to free.
        if (!zip_)
            zip_source_free(src);
    }
    opened(zip_error_code_zip(&error), notAPackage);
    zip_error_fini(&error);
}

void ZipReader::opened(int error, const QString& notAPackage) {
    if (!zip_) {
        error_ = openFailure(error, notAPackage);
        return;
    }
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    if (n > maxPackageParts) {
        error_ = QStringLiteral("文件含有%1个部件，超过上限%2个").arg(n).arg(maxPackageParts);
        zip_discard(zip_);
        zip_ = nullptr;
    }
}

ZipReader::~ZipReader() {
    if (zip_)
        zip_discard(zip_);
}

bool ZipReader::contains(const QString& name) const {
    return zip_ && zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0;
}

std::optional<QByteArray> ZipReader::read(const QString& name) const {
    // error_ keeps the reason the open failed.
    if (!zip_)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
    if (index < 0) {
        error_ = QStringLiteral("文件中没有%1").arg(name);
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error_ = QStringLiteral("无法读取文件中的%1").arg(name);
        return std::nullopt;
    }
    if (st.size > zip_uint64_t(maxPartSize)) {
        error_ = QStringLiteral("文件中的%1解压后有%2字节，超过上限%3字节")
                     .arg(name, QString::number(st.size), QString::number(maxPartSize));
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!f) {
        error_ = QStringLiteral("无法读取文件中的%1").arg(name);
        return std::nullopt;
    }
    // The bytes start uninitialized, so they may be returned only once total has reached st.size.
    // If 10 bytes are stated and the reads give 6 and then 0, the loop stops at 6 and the entry is
    // reported as damaged. An empty entry skips the loop and gives an empty array, not nullopt.
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_int64_t total = 0;
    while (total < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(f, data.data() + total, st.size - zip_uint64_t(total));
        if (n <= 0)
            break;
        total += n;
    }
    zip_fclose(f);
    if (total != zip_int64_t(st.size)) {
        error_ = QStringLiteral("文件中的%1已损坏").arg(name);
        return std::nullopt;
    }
    return data;
}

}  // namespace platform::office::detail
