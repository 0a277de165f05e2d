#include "platform/office/xlsreader_p.h"

#include "platform/office/cellformat_p.h"
#include "platform/office/compoundfile_p.h"
#include "platform/office/officelimits.h"
#include "platform/office/reasons_p.h"

#include <QHash>
#include <QtEndian>

#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform::office::detail {

namespace {

// Record types of the workbook stream.
enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimension = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};
constexpr qsizetype kMaxRecord = 8224;
// The cell formats FreeXL keeps; a cell naming a later one makes it read
// outside its table.
constexpr qsizetype kMaxCellFormats = 8192;
constexpr quint32 kMaxRows = 65536;
constexpr quint32 kMaxColumns = 256;

quint16 u16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<quint16>(b.data() + at); }
quint32 u32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<quint32>(b.data() + at); }
double f64(QByteArrayView b, qsizetype at) {
    const quint64 bits = qFromLittleEndian<quint64>(b.data() + at);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The cells of all sheets count together.
QString tooManyCells() { return QStringLiteral("各工作表共超过%1个单元格").arg(maxSheetCells); }

quint32 cellKey(quint32 row, quint32 col) { return row << 16 | col; }

QString charsText(const char* p, qsizetype count, bool wide) {
    if (!wide)
        return QString::fromLatin1(p, count);
    QString out(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return out;
}

// The header of a string (character count, flags, rich-text runs and
// phonetic data) at `at` of a record; nullopt when the record ends inside it.
struct StringHeader {
    quint16 chars = 0;
    bool wide = false;
    qsizetype size = 3;
    qint64 trailing = 0;  // bytes of runs and phonetic data after the characters
};

std::optional<StringHeader> stringHeader(QByteArrayView rec, qsizetype at) {
    if (at + 3 > rec.size())
        return std::nullopt;
    const quint8 flags = quint8(rec[at + 2]);
    StringHeader h;
    h.chars = u16(rec, at);
    h.wide = flags & 0x01;
    if (flags & 0x08) {
        if (at + h.size + 2 > rec.size())
            return std::nullopt;
        h.trailing += qint64(u16(rec, at + h.size)) * 4;
        h.size += 2;
    }
    if (flags & 0x04) {
        if (at + h.size + 4 > rec.size())
            return std::nullopt;
        h.trailing += u32(rec, at + h.size);
        h.size += 4;
    }
    return h;
}

// A string wholly inside its record, as FreeXL reads labels and formats; it
// takes an empty one for a forged file.
std::optional<QString> stringInRecord(QByteArrayView rec, qsizetype at) {
    const auto h = stringHeader(rec, at);
    if (!h || h->chars == 0)
        return std::nullopt;
    const qsizetype start = at + h->size;
    if (start + qsizetype(h->chars) * (h->wide ? 2 : 1) > rec.size())
        return std::nullopt;
    return charsText(rec.data() + start, h->chars, h->wide);
}

// A string that may go on in the records after its own (a formula's text):
// each further record starts with the width of the characters it holds.
std::optional<QString> continuedString(const QList<QByteArrayView>& recs) {
    const auto h = stringHeader(recs.first(), 0);
    if (!h)
        return std::nullopt;
    QString out;
    qsizetype remaining = h->chars, pos = h->size;
    bool wide = h->wide;
    for (int r = 0;;) {
        const qsizetype fit = std::min<qsizetype>(remaining, (recs[r].size() - pos) / (wide ? 2 : 1));
        out += charsText(recs[r].data() + pos, fit, wide);
        remaining -= fit;
        if (remaining == 0)
            return out;
        if (++r == recs.size() || recs[r].isEmpty())
            return std::nullopt;
        wide = recs[r][0] & 0x01;
        pos = 1;
    }
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

QString boolText(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// One pass over the workbook stream before FreeXL reads it. FreeXL is handed
// the workbook globals and the first sheet alone: it cannot read a workbook
// whose sheets hold an embedded chart (a substream inside the sheet's own,
// where a chart keeps its series as cells and dimensions of its own), and
// the other sheets are never read. The pass refuses what FreeXL would read
// outside its buffers, loop on, allocate without bound or read wrongly
// without an error in the part it is handed; it keeps what FreeXL does not
// report of the first sheet (the cells' number formats, booleans, formulas'
// results); and it sets every cell format it hands on to General, since
// FreeXL turns a date cell into text by counting its days one at a time (a
// forged serial number costs seconds a cell) and takes any format with an
// "m" and a "d" for a date.
class StreamCheck {
public:
    explicit StreamCheck(QByteArray& stream) : s_(stream) {}

    bool run(QString* error);
    // The stream FreeXL reads: the globals with the first sheet's name
    // alone, then the first sheet's substream without the substreams inside it.
    QByteArray firstSheetStream() const;

    bool date1904 = false;
    QHash<quint32, DateKind> dateCells;  // the first sheet's numbers shown as dates or times
    QHash<quint32, QString> texts;       // the first sheet's cells FreeXL leaves empty or shows as numbers

private:
    struct Sheet {
        quint32 offset = 0;
        quint8 type = 0;
    };
    // Where a record stands: what FreeXL is handed, or a sheet it never
    // sees (another sheet, a substream inside a sheet or the globals).
    enum class Part { Globals, FirstSheet, Skipped };

    bool record(quint16 type, QByteArrayView rec, qsizetype at, qsizetype next, QString* error);
    bool boundSheet(QByteArrayView rec);
    bool format(QByteArrayView rec, qsizetype at);
    bool dimension(QByteArrayView rec, qsizetype at, QString* error);
    bool otherSheetDimension(QByteArrayView rec, QString* error);
    bool cell(quint16 type, QByteArrayView rec, qsizetype next);
    bool firstSheetCell(quint16 type, QByteArrayView rec, qsizetype next);
    bool sharedStrings(const QList<QByteArrayView>& recs, QString* error) const;
    QList<QByteArrayView> withContinues(QByteArrayView first, qsizetype next) const;
    DateKind kindOf(quint16 xf) const;
    void put16(qsizetype at, quint16 value) { qToLittleEndian(value, s_.data() + at); }
    void keep(qsizetype from, qsizetype to) {
        kept_.append({from, to});
        keptSize_ += to - from;
    }
    QString damaged(qsizetype at) const {
        return QStringLiteral("工作簿数据在第%1字节处已损坏").arg(at);
    }

    QByteArray& s_;
    QList<Sheet> sheets_;
    QList<quint16> cellFormats_;  // each cell format's number format
    QHash<int, DateKind> numberFormats_;
    int active_ = -1;             // the sheet whose BOUNDSHEET names the substream being read
    bool firstSheetDimensioned_ = false;
    bool firstSheetRead_ = false;
    bool sharedStringsSeen_ = false;
    qint64 cells_ = 0;            // the cells of all sheets, as their dimensions say
    std::optional<quint32> pendingText_;
    QList<std::pair<qsizetype, qsizetype>> kept_;  // the ranges of the stream FreeXL is handed
    qsizetype keptSize_ = 0;
    qsizetype firstBoundSheet_ = -1;  // where the first sheet's BOUNDSHEET record starts in them
    qsizetype globalsSize_ = 0;
};

bool StreamCheck::run(QString* error) {
    s_.detach();
    const QString notBiff8 = notBiff8Workbook();
    enum { FirstBof, InSubstream, NextBof } state = FirstBof;
    Part sheet = Part::Globals;  // the part of the substream being read
    int depth = 0;               // 1 in a sheet's own substream, more inside an embedded one
    bool kept = false;           // the record before was handed on: its CONTINUE records go with it
    qsizetype pos = 0;
    while (pos + 4 <= s_.size()) {
        const quint16 type = u16(s_, pos), len = u16(s_, pos + 2);
        if (type == 0 && len == 0)
            break;  // where FreeXL stops
        if (pos + 4 + len > s_.size())
            return fail(error, damaged(pos));
        const QByteArrayView rec(s_.constData() + pos + 4, len);
        const qsizetype at = pos;
        pos += 4 + len;
        Part part = Part::Skipped;
        if (type == kContinue) {
            // Read with the record it continues.
            part = kept && state == InSubstream ? sheet : Part::Skipped;
        } else if (state == FirstBof) {
            if (type != kBof || len < 4 || u16(rec, 0) != 0x0600 || u16(rec, 2) != 0x0005)
                return fail(error, notBiff8);
            state = InSubstream;
            depth = 1;
            part = sheet = Part::Globals;
        } else if (state == NextBof) {
            if (type != kBof || len < 4)
                return fail(error, damaged(at));
            state = InSubstream;
            depth = 1;
            active_ = -1;
            for (int i = 0; i < sheets_.size() && active_ < 0; ++i)
                if (sheets_[i].offset == quint32(at))
                    active_ = i;
            part = sheet = active_ == 0 ? Part::FirstSheet : Part::Skipped;
        } else if (type == kBof || depth > 1) {
            // An embedded chart's substream: what it holds is the chart's.
            depth += type == kBof ? 1 : type == kEof ? -1 : 0;
        } else if (type == kEof) {
            state = NextBof;
            part = sheet;
            if (sheet == Part::Globals)
                globalsSize_ = keptSize_ + 4 + len;
            else if (sheet == Part::FirstSheet)
                firstSheetRead_ = true;
        } else if (sheet == Part::Skipped) {
            if (type == kDimension && active_ > 0 && !otherSheetDimension(rec, error))
                return false;
        } else if (type == kBoundSheet && sheet == Part::FirstSheet) {
            // A sheet named inside a sheet: FreeXL would look for its
            // substream, and size the first sheet again.
        } else {
            if (!record(type, rec, at, pos, error))
                return false;
            // The other sheets' names go with their substreams.
            if (type != kBoundSheet || sheets_.size() == 1)
                part = sheet;
        }
        kept = part != Part::Skipped;
        if (!kept)
            continue;
        // The longest record of the format. FreeXL takes a longer one for
        // the end of the stream and reads no further, without an error.
        if (len > kMaxRecord)
            return fail(error, damaged(at));
        if (type == kBoundSheet && sheets_.size() == 1)
            firstBoundSheet_ = keptSize_;
        keep(at, pos);
    }
    if (state == FirstBof)
        return fail(error, notBiff8);
    if (sheets_.isEmpty() || sheets_[0].type != 0 || !firstSheetRead_)
        return fail(error, noReadableFirstSheet());
    return true;
}

QByteArray StreamCheck::firstSheetStream() const {
    QByteArray out;
    out.reserve(keptSize_);
    for (const auto& [from, to] : kept_)
        out.append(s_.constData() + from, to - from);
    qToLittleEndian(quint32(globalsSize_), out.data() + firstBoundSheet_ + 4);
    return out;
}

bool StreamCheck::record(quint16 type, QByteArrayView rec, qsizetype at, qsizetype next, QString* error) {
    switch (type) {
    case kFilePass:
        return fail(error, passwordProtected());
    case kCodePage:
    case kDateMode:
        if (rec.size() < 2)
            return fail(error, damaged(at));
        if (type == kDateMode)
            date1904 = u16(rec, 0) != 0;
        return true;
    case kBoundSheet:
        if (!boundSheet(rec))
            return fail(error, damaged(at));
        if (sheets_.size() > maxWorkbookSheets)
            return fail(error, QStringLiteral("工作簿超过%1个工作表").arg(maxWorkbookSheets));
        return true;
    case kSst:
        if (sharedStringsSeen_)
            return fail(error, damaged(at));
        sharedStringsSeen_ = true;
        return sharedStrings(withContinues(rec, next), error);
    case kFormat:
        return format(rec, at) || fail(error, damaged(at));
    case kXf:
        if (rec.size() < 4)
            return fail(error, damaged(at));
        cellFormats_.append(u16(rec, 2));
        if (cellFormats_.size() > kMaxCellFormats)
            return fail(error, QStringLiteral("工作簿超过%1种单元格格式").arg(kMaxCellFormats));
        put16(at + 4 + 2, 0);
        return true;
    case kDimension:
        return active_ < 0 || dimension(rec, at, error);
    case kNumber:
    case kRk:
    case kMulRk:
    case kBoolErr:
    case kLabel:
    case kLabelSst:
    case kFormula:
    case kString:
        return cell(type, rec, next) || fail(error, damaged(at));
    default:
        return true;
    }
}

bool StreamCheck::boundSheet(QByteArrayView rec) {
    if (rec.size() < 8 || rec[6] == 0 || 8 + qsizetype(quint8(rec[6])) * (rec[7] ? 2 : 1) > rec.size())
        return false;
    sheets_.append({u32(rec, 0), quint8(rec[5])});
    return true;
}

bool StreamCheck::format(QByteArrayView rec, qsizetype at) {
    if (rec.size() < 2)
        return false;
    const auto code = stringInRecord(rec, 2);
    if (!code)
        return false;
    numberFormats_.insert(u16(rec, 0), formatKind(*code));
    put16(at + 4, 1);  // no cell format names it now
    return true;
}

bool StreamCheck::dimension(QByteArrayView rec, qsizetype at, QString* error) {
    if (rec.size() < 14)
        return fail(error, damaged(at));
    const quint32 rows = u32(rec, 4), cols = u16(rec, 10);
    if (rows > kMaxRows)
        return fail(error, tooManyRows(kMaxRows));
    if (cols > kMaxColumns)
        return fail(error, tooManyColumns(kMaxColumns));
    // FreeXL would put the first sheet's cells anew and drop those before.
    if (firstSheetDimensioned_)
        return fail(error, damaged(at));
    firstSheetDimensioned_ = true;
    cells_ += qint64(rows) * cols;
    if (cells_ > maxSheetCells)
        return fail(error, tooManyCells());
    return true;
}

// The limit counts every sheet as large as it says, though FreeXL reads the
// first one alone.
bool StreamCheck::otherSheetDimension(QByteArrayView rec, QString* error) {
    if (rec.size() >= 14)
        cells_ += qint64(u32(rec, 4)) * u16(rec, 10);
    return cells_ <= maxSheetCells || fail(error, tooManyCells());
}

bool StreamCheck::cell(quint16 type, QByteArrayView rec, qsizetype next) {
    if (type == kFormula && rec.size() < 20)
        return false;
    // FreeXL keeps no cell of the first sheet before its dimensions.
    if (active_ == 0 && !firstSheetDimensioned_)
        return false;
    if (type != kFormula && type != kString) {
        const qsizetype least = type == kNumber ? 14 : type == kRk || type == kLabelSst ? 10 : type == kMulRk ? 6 : 8;
        if (rec.size() < least || (type == kLabel && !stringInRecord(rec, 6)))
            return false;
        if (active_ < 0)
            return false;  // a cell of no sheet
    }
    return active_ != 0 || firstSheetCell(type, rec, next);
}

bool StreamCheck::firstSheetCell(quint16 type, QByteArrayView rec, qsizetype next) {
    if (type == kString) {
        if (pendingText_) {
            const auto text = continuedString(withContinues(rec, next));
            if (!text)
                return false;
            if (!text->isEmpty())
                texts.insert(*pendingText_, *text);
        }
        pendingText_.reset();
        return true;
    }
    pendingText_.reset();
    const quint32 row = u16(rec, 0), col = u16(rec, 2);
    const quint32 key = cellKey(row, col);
    texts.remove(key);
    dateCells.remove(key);
    switch (type) {
    case kNumber:
    case kRk:
        if (const DateKind kind = kindOf(u16(rec, 4)); kind != DateKind::None)
            dateCells.insert(key, kind);
        break;
    case kMulRk:
        for (qsizetype off = 4, c = col; off + 6 < rec.size() && c < 0x10000; off += 6, ++c) {
            texts.remove(cellKey(row, quint32(c)));
            dateCells.remove(cellKey(row, quint32(c)));
            if (const DateKind kind = kindOf(u16(rec, off)); kind != DateKind::None)
                dateCells.insert(cellKey(row, quint32(c)), kind);
        }
        break;
    case kBoolErr:
        texts.insert(key, rec[7] ? errorText(quint8(rec[6])) : boolText(rec[6]));
        break;
    case kFormula:
        if (u16(rec, 12) != 0xFFFF) {
            texts.insert(key, cellNumberText(f64(rec, 6), kindOf(u16(rec, 4)), date1904));
        } else if (rec[6] == 0) {
            pendingText_ = key;  // the text follows in a STRING record
        } else if (rec[6] == 1) {
            texts.insert(key, boolText(rec[8]));
        } else if (rec[6] == 2) {
            texts.insert(key, errorText(quint8(rec[8])));
        }
        break;
    default:
        break;
    }
    return true;
}

QList<QByteArrayView> StreamCheck::withContinues(QByteArrayView first, qsizetype next) const {
    QList<QByteArrayView> out{first};
    while (next + 4 <= s_.size() && u16(s_, next) == kContinue) {
        const quint16 len = u16(s_, next + 2);
        if (len > kMaxRecord || next + 4 + len > s_.size())
            break;  // the main pass refuses it
        out.append(QByteArrayView(s_.constData() + next + 4, len));
        next += 4 + len;
    }
    return out;
}

// The shared strings as FreeXL reads them: a string's header never split from
// its record, its characters going on into at most the next record, and the
// runs and phonetic data of a string split so inside that record.
bool StreamCheck::sharedStrings(const QList<QByteArrayView>& recs, QString* error) const {
    const QString damagedTable = QStringLiteral("共享字符串表已损坏");
    if (recs.first().size() < 8)
        return fail(error, damagedTable);
    const quint32 count = u32(recs.first(), 4);
    if (count > maxSharedStrings)
        return fail(error, tooManySharedStrings(maxSharedStrings));
    const auto claims = [&](quint32 held) {
        return fail(error, QStringLiteral("共享字符串表应有%1个字符串，实际只有%2个").arg(count).arg(held));
    };
    int r = 0;
    qint64 pos = 8;
    for (quint32 i = 0; i < count; ++i) {
        if (pos >= recs[r].size()) {
            pos -= recs[r].size();  // trailing data of the string before
            if (++r == recs.size())
                return claims(i);
            if (pos >= recs[r].size())
                return fail(error, damagedTable);
        }
        const auto h = stringHeader(recs[r], qsizetype(pos));
        if (!h || h->chars == 0)
            return fail(error, damagedTable);
        pos += h->size;
        const qint64 bytes = qint64(h->chars) * (h->wide ? 2 : 1), room = recs[r].size() - pos;
        if (bytes <= room) {
            pos += bytes + h->trailing;
            continue;
        }
        if (h->wide && room % 2)
            return fail(error, damagedTable);
        const qint64 rest = h->chars - (h->wide ? room / 2 : room);
        if (++r == recs.size())
            return claims(i);
        if (recs[r].isEmpty())
            return fail(error, damagedTable);
        pos = 1 + rest * ((recs[r][0] & 0x01) ? 2 : 1) + h->trailing;
        if (pos > recs[r].size())
            return fail(error, damagedTable);
    }
    return true;
}

DateKind StreamCheck::kindOf(quint16 xf) const {
    if (xf >= cellFormats_.size())
        return DateKind::None;
    const int id = cellFormats_[xf];
    return numberFormats_.contains(id) ? numberFormats_.value(id) : builtInKind(id);
}

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Workbook {
    const void* handle = nullptr;
    ~Workbook() {
        if (handle)
            freexl_close(handle);
    }
};

bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

bool readXlsFirstSheet(const QByteArray& file, QList<QStringList>& rows, QString* error) {
    rows.clear();
    auto stream = readWorkbookStream(file, error);
    if (!stream)
        return false;
    StreamCheck check(*stream);
    if (!check.run(error))
        return false;

    // FreeXL reads the stream handed on from a compound file written here, in
    // memory: its own reading of the container follows only the first
    // directory sector, reads a small workbook stream from the wrong place
    // and follows sector chains without an end.
    FileDescriptor memory{memfd_create("workbook", MFD_CLOEXEC)};
    if (memory.fd < 0 || !writeAll(memory.fd, writeWorkbookFile(check.firstSheetStream())))
        return fail(error, QStringLiteral("无法在内存中存放工作簿"));
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(memory.fd);
    Workbook book;
    const int opened = freexl_open(name.constData(), &book.handle);
    // It may report a failure as success and give no workbook.
    if (opened != FREEXL_OK || !book.handle)
        return fail(error, QStringLiteral("无法读取工作簿（错误号%1）").arg(opened));
    unsigned int protection = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &protection) != FREEXL_OK ||
        protection != FREEXL_BIFF_PLAIN)
        return fail(error, passwordProtected());
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_select_active_worksheet(book.handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(book.handle, &rowCount, &colCount) != FREEXL_OK)
        return fail(error, noReadableFirstSheet());
    if (qint64(rowCount) * colCount > maxSheetCells)
        return fail(error, tooManyCells());

    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < colCount; ++c) {
            const quint32 key = cellKey(r, c);
            QString text = check.texts.value(key);
            FreeXL_CellValue value;
            if (freexl_get_cell_value(book.handle, r, c, &value) != FREEXL_OK) {
                rows.clear();
                return fail(error, QStringLiteral("无法读取第%1行第%2列的单元格").arg(r + 1).arg(c + 1));
            }
            switch (value.type) {
            case FREEXL_CELL_INT:
                if (!check.texts.contains(key))
                    text = cellNumberText(value.value.int_value, check.dateCells.value(key), check.date1904);
                break;
            case FREEXL_CELL_DOUBLE:
                if (!check.texts.contains(key))
                    text = cellNumberText(value.value.double_value, check.dateCells.value(key), check.date1904);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                break;
            }
            if (!text.isEmpty()) {
                while (cells.size() < c)
                    cells.append(QString());
                cells.append(text);
            }
        }
        rows.append(cells);
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return true;
}

}  // namespace platform::office::detail
