/*
 * Copies one named stream out of a compound file, and builds such a file around a single stream.
 * Reading goes through Reader: open checks the header and loads the sector table, findEntry walks
 * the directory to the stream's start and size, and stream follows the chain of sectors. That
 * order is needed, since findEntry also records where the mini stream lies, which stream uses for
 * small sizes. Writing calculates the whole layout first and then joins the parts in that order.
 */
#include "platform/office/compoundfile_p.h"

#include "platform/office/reasons_p.h"

#include <QList>
#include <QtEndian>

#include <algorithm>

namespace platform::office::detail {

namespace {

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr qsizetype kHeaderSize = 512;
constexpr qsizetype kEntrySize = 128;
constexpr qint64 kMiniSectorSize = 64;
constexpr qint64 kMiniStreamCutoff = 4096;
const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

// Returns false so that a caller can report and leave in one statement; error may be null.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// open must succeed before the other methods are called: they read the header without checking the
// file's size again, and they depend on the sector size and table it sets.
class Reader {
public:
    explicit Reader(const QByteArray& file) : f_(file) {}

    bool open(QString* error) {
        // The size check covers all later header reads, the last of which, the 109th table sector
        // number, ends exactly at byte 512.
        if (f_.size() < kHeaderSize || !isCompoundFile(f_))
            return fail(error, QStringLiteral("文件不是复合文档格式"));
        const char* h = f_.constData();
        const quint16 shift = u16(h + 30);
        // The mini sector size (a shift of 6, so 64 bytes) and the cutoff are constants in the
        // rest of the class, so a header that states others is refused here.
        if (u16(h + 28) != 0xFFFE || (shift != 9 && shift != 12) || u16(h + 32) != 6 ||
            u32(h + 56) != kMiniStreamCutoff)
            return fail(error, QStringLiteral("复合文档的文件头已损坏"));
        ss_ = qsizetype(1) << shift;
        version4_ = shift == 12;
        // A sector past the header; the last one may be cut short.
        sectors_ = quint32(std::max<qint64>(0, (f_.size() - 1) / ss_));
        return readFat(u32(h + 44), u32(h + 68), u32(h + 72), error);
    }

    // The stream's bytes by its start and size, through the sector table or,
    // for a small stream, the mini stream.
    std::optional<QByteArray> stream(quint32 start, qint64 size, QString* error) {
        // Must come before chain, which reserves size bytes at once; this keeps a damaged size
        // from asking for more memory than the file takes.
        if (size > f_.size()) {
            fail(error, QStringLiteral("数据流标明有%1字节，超过了文件的大小").arg(size));
            return std::nullopt;
        }
        if (size >= kMiniStreamCutoff)
            return chain(fat_, start, size, ss_, error, [this](quint32 s) { return sectorAt(s); });
        // The mini stream and its table are loaded at the first small stream and kept for later
        // ones.
        if (!miniReady_ && !readMiniStream(error))
            return std::nullopt;
        return chain(miniFat_, start, size, kMiniSectorSize, error, [this](quint32 s) {
            return qsizetype(s) * kMiniSectorSize + kMiniSectorSize <= mini_.size()
                       ? std::optional<const char*>(mini_.constData() + qsizetype(s) * kMiniSectorSize)
                       : std::nullopt;
        });
    }

    // The first stream entry of that name, ignoring case: found tells
    // whether there is one. False when the directory cannot be read.
    bool findEntry(const QString& name, quint32& start, qint64& size, bool& found, QString* error) {
        found = false;
        const char* h = f_.constData();
        quint32 s = u32(h + 48);
        qint64 index = 0;
        // A chain that visits more sectors than the file has must have come back on itself, so the
        // count ends a loop.
        for (quint32 visited = 0; s != kEndOfChain; ++visited) {
            const auto sector = sectorAt(s);
            if (!sector || visited > sectors_)
                return fail(error, QStringLiteral("复合文档的目录已损坏"));
            // index runs on across sectors, so only the very first entry of the directory is taken
            // as the root.
            for (qsizetype at = 0; at + kEntrySize <= ss_; at += kEntrySize, ++index) {
                const char* e = *sector + at;
                const quint16 nameBytes = u16(e + 64);
                const quint8 type = quint8(e[66]);
                // With 512-byte sectors only the low 32 bits are the size. The 64-bit form loses
                // its top bit so that it can't turn negative.
                const qint64 entrySize = version4_ ? qint64(qFromLittleEndian<quint64>(e + 120) & 0x7FFFFFFFFFFFFFFF)
                                                   : qint64(u32(e + 120));
                if (index == 0) {
                    if (type != 5)
                        return fail(error, QStringLiteral("复合文档的目录已损坏"));
                    // The root entry's start and size describe the mini stream's container, which
                    // readMiniStream fetches later.
                    rootStart_ = u32(e + 116);
                    rootSize_ = entrySize;
                }
                // nameBytes counts the closing null character too, so "Workbook" has 18. The limit
                // of 64 keeps the name loop inside its field.
                if (type != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
                    continue;
                QString entryName;
                for (int i = 0; i + 1 < nameBytes / 2; ++i)
                    entryName += QChar(u16(e + 2 * i));
                if (entryName.compare(name, Qt::CaseInsensitive) == 0) {
                    start = u32(e + 116);
                    size = entrySize;
                    found = true;
                    return true;
                }
            }
            // A link from outside the table becomes kFreeSector, which sectorAt refuses on the
            // next round, so the directory is reported as damaged.
            s = s < quint32(fat_.size()) ? fat_[s] : kFreeSector;
        }
        return true;
    }

private:
    std::optional<const char*> sectorAt(quint32 s) const {
        // Sector 0 starts one sector size into the file, whatever the header's own length.
        // Widening before the addition keeps 0xFFFFFFFF from wrapping round to 0.
        const qint64 at = (qint64(s) + 1) * ss_;
        if (s >= sectors_ || at + ss_ > f_.size())
            return std::nullopt;
        return f_.constData() + at;
    }

    // The sector table: the sectors the header and the DIFAT sectors list,
    // as many as the header counts. Entries past the file's sectors are left
    // out: no chain may lead there.
    bool readFat(quint32 fatSectors, quint32 difatStart, quint32 difatSectors, QString* error) {
        const QString damaged = QStringLiteral("复合文档的扇区表已损坏");
        // Bounding both counts by the file's sectors also bounds the lists and loops below.
        if (fatSectors > sectors_ || difatSectors > sectors_)
            return fail(error, damaged);
        QList<quint32> fatList;
        for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(u32(f_.constData() + 76 + 4 * i));
        quint32 d = difatStart;
        for (quint32 n = 0; n < difatSectors && quint32(fatList.size()) < fatSectors; ++n) {
            const auto sector = sectorAt(d);
            if (!sector)
                return fail(error, damaged);
            // The last number in a DIFAT sector links to the next one, so 512 bytes hold 127 table
            // sectors and one link.
            const qsizetype perSector = ss_ / 4 - 1;
            for (qsizetype i = 0; i < perSector && quint32(fatList.size()) < fatSectors; ++i)
                fatList.append(u32(*sector + 4 * i));
            d = u32(*sector + 4 * perSector);
        }
        if (quint32(fatList.size()) < fatSectors)
            return fail(error, damaged);
        const qsizetype perSector = ss_ / 4;
        for (quint32 s : std::as_const(fatList)) {
            const auto sector = sectorAt(s);
            if (!sector)
                return fail(error, damaged);
            for (qsizetype i = 0; i < perSector && quint32(fat_.size()) < sectors_; ++i)
                fat_.append(u32(*sector + 4 * i));
        }
        return true;
    }

    bool readMiniStream(QString* error) {
        const char* h = f_.constData();
        // The container and the mini table both lie in ordinary sectors, so both are read through
        // the main table; the root's stated size is capped at the file's size before chain
        // reserves it.
        const auto container = chain(fat_, rootStart_, std::min<qint64>(rootSize_, f_.size()), ss_, error,
                                     [this](quint32 s) { return sectorAt(s); });
        if (!container)
            return false;
        const quint32 miniSectors = u32(h + 64);
        if (miniSectors > sectors_)
            return fail(error, QStringLiteral("复合文档的小扇区表已损坏"));
        const auto table = chain(fat_, u32(h + 60), qint64(miniSectors) * ss_, ss_, error,
                                 [this](quint32 s) { return sectorAt(s); });
        if (!table)
            return false;
        // Members change only once both chains were read, so a failure leaves nothing half loaded.
        mini_ = *container;
        // The table fills whole sectors and may have more entries than the container needs: 1000
        // bytes keep at most 16, the last for the partial unit.
        const qsizetype entries = std::min<qsizetype>(table->size() / 4, mini_.size() / kMiniSectorSize + 1);
        for (qsizetype i = 0; i < entries; ++i)
            miniFat_.append(u32(table->constData() + 4 * i));
        miniReady_ = true;
        return true;
    }

    // size bytes along a chain of the table from start. Every step takes at
    // least one byte, so a chain that loops ends with the size.
    template <typename SectorAt>
    std::optional<QByteArray> chain(const QList<quint32>& table, quint32 start, qint64 size, qint64 unit,
                                    QString* error, SectorAt sectorAt) const {
        QByteArray out;
        out.reserve(qsizetype(size));
        quint32 s = start;
        // The size ends the walk, not the end mark: 5000 bytes in 512-byte sectors take ten steps,
        // the last of 392 bytes. A chain that stops early hands its end mark to sectorAt, which
        // fails. A size of 0 never looks at start.
        while (out.size() < size) {
            const auto at = sectorAt(s);
            if (!at) {
                fail(error, QStringLiteral("数据流标明有%1字节，超过了其扇区中的数据").arg(size));
                return std::nullopt;
            }
            out.append(*at, qsizetype(std::min<qint64>(unit, size - out.size())));
            s = s < quint32(table.size()) ? table[s] : kFreeSector;
        }
        return out;
    }

    // A reference, so the file's bytes must outlive the Reader.
    const QByteArray& f_;
    qsizetype ss_ = 512;
    bool version4_ = false;
    quint32 sectors_ = 0;
    QList<quint32> fat_;
    quint32 rootStart_ = kEndOfChain;
    qint64 rootSize_ = 0;
    bool miniReady_ = false;
    QByteArray mini_;
    QList<quint32> miniFat_;
};

// Both helpers overwrite in place without a bounds check; the array must already reach past the
// field.
void put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// The name may have at most 31 characters, as its field is 64 bytes with the closing null, which
// the zero fill supplies.
QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e(kEntrySize, '\0');
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(e, 2 * i, name.at(i).unicode());
    put16(e, 64, quint16(2 * (name.size() + 1)));
    e[66] = char(type);
    e[67] = 1;  // black
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

}  // namespace

bool isCompoundFile(const QByteArray& start) { return start.startsWith(kSignature); }

std::optional<QByteArray> readWorkbookStream(const QByteArray& file, QString* error) {
    Reader reader(file);
    quint32 start = 0;
    qint64 size = 0;
    bool found = false;
    if (!reader.open(error) || !reader.findEntry(QStringLiteral("Workbook"), start, size, found, error))
        return std::nullopt;
    if (found)
        return reader.stream(start, size, error);
    // An Excel 5.0/95 workbook holds a "Book" stream; any other compound file
    // (a Word or PowerPoint file of those years) is no workbook.
    if (reader.findEntry(QStringLiteral("Book"), start, size, found, error))
        fail(error, found ? notBiff8Workbook() : notAWorkbook());
    return std::nullopt;
}

QByteArray writeWorkbookFile(const QByteArray& workbook) {
    constexpr qsizetype ss = 512, perFat = ss / 4, perDifat = perFat - 1;
    // A smaller stream belongs in the mini stream; zeros end a workbook stream.
    QByteArray stream = workbook;
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    const quint32 data = quint32((stream.size() + ss - 1) / ss);
    // Sector table, DIFAT and one directory sector follow the stream; the
    // table covers itself.
    quint32 fat = 1, difat = 0;
    // The table grows until it covers the stream, itself, the DIFAT and the directory: 126 data
    // sectors fit one table sector (128 entries), 127 need two. difat is recalculated each round
    // because a larger table may need more of it.
    for (;;) {
        difat = fat > 109 ? quint32((fat - 109 + perDifat - 1) / perDifat) : 0;
        if (qint64(fat) * perFat >= qint64(data) + fat + difat + 1)
            break;
        ++fat;
    }
    // These numbers must match the order in which the parts are joined at the end, with the stream
    // at sector 0.
    const quint32 firstFat = data, firstDifat = data + fat, dirSector = data + fat + difat;
    // The 0xFF fill marks entries past the last used sector as free.
    QByteArray table(fat * ss, '\xFF');
    for (quint32 i = 0; i < data; ++i)
        put32(table, 4 * i, i + 1 == data ? kEndOfChain : i + 1);
    for (quint32 i = 0; i < fat; ++i)
        put32(table, 4 * (firstFat + i), kFatSector);
    for (quint32 i = 0; i < difat; ++i)
        put32(table, 4 * (firstDifat + i), kDifatSector);
    put32(table, 4 * dirSector, kEndOfChain);

    QByteArray header(kHeaderSize, '\0');
    header.replace(0, kSignature.size(), kSignature);
    put16(header, 24, 0x003E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, fat);
    put32(header, 48, dirSector);
    put32(header, 56, quint32(kMiniStreamCutoff));
    // No mini stream is written, so its table starts at the end mark and its count stays zero.
    put32(header, 60, kEndOfChain);
    put32(header, 68, difat ? firstDifat : kEndOfChain);
    put32(header, 72, difat);
    for (quint32 i = 0; i < 109; ++i)
        put32(header, 76 + 4 * i, i < fat ? firstFat + i : kFreeSector);
    QByteArray difats(difat * ss, '\xFF');
    for (quint32 i = 109; i < fat; ++i) {
        const quint32 n = i - 109;
        // Table sector 109 goes to slot 0 of the first DIFAT sector, and 236 to slot 0 of the
        // second, since slot 127 is kept for the link.
        put32(difats, (n / perDifat) * ss + 4 * (n % perDifat), firstFat + i);
    }
    for (quint32 i = 0; i < difat; ++i)
        put32(difats, i * ss + 4 * perDifat, i + 1 == difat ? kEndOfChain : firstDifat + i + 1);

    // The root's child 1 is the index of the entry after it. The size is taken here, before the
    // stream is filled up to whole sectors below.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0) +
                           directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0,
                                          quint32(stream.size()));
    // Two empty entries bring the directory to four of 128 bytes, exactly one sector.
    for (int i = 0; i < 2; ++i) {
        QByteArray unused(kEntrySize, '\0');
        put32(unused, 68, kNoStream);
        put32(unused, 72, kNoStream);
        put32(unused, 76, kNoStream);
        directory += unused;
    }
    // Fills the last data sector so that the table starts on its boundary: 5000 bytes in ten
    // sectors get 120 zeros.
    stream.append(QByteArray(qsizetype(data) * ss - stream.size(), '\0'));
    return header + stream + table + difats + directory;
}

}  // namespace platform::office::detail
