// Fuzz targets of the workbook reader and the .docx template: any bytes as
// the file. The mutation unpacks a zip input, changes the bytes, names or
// number of its parts and packs it again, so that the XML inside is reached
// (changed bytes of a packed part would only fail its checksum). The .xls
// mutation takes the workbook stream out of its compound file and changes
// its records, so that they are reached past the container's tables.
#include "platform/office/compoundfile_p.h"
#include "platform/office/docxtemplate.h"
#include "platform/office/officelimits.h"
#include "platform/office/workbookreader.h"
#include "testsupport/fuzzing.h"

#include <QFile>
#include <QtEndian>

#include <zip.h>

namespace {

using Parts = QList<QPair<QByteArray, QByteArray>>;

bool unzip(const QByteArray& bytes, Parts& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        if (src)
            zip_source_free(src);
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && i < 64; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (1u << 22))
            continue;
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            continue;
        QByteArray data(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got >= 0)
            parts.append({QByteArray(st.name), data.left(qsizetype(got))});
    }
    zip_discard(z);
    return !parts.isEmpty();
}

QByteArray rezip(const Parts& parts, bool store) {
    const QString path = fuzz::scratchFile(QStringLiteral("mutant.zip"));
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return {};
    for (const auto& [name, data] : parts) {
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = s ? zip_file_add(z, name.constData(), s, ZIP_FL_ENC_GUESS) : -1;
        if (i < 0) {
            if (s)
                zip_source_free(s);
            continue;  // a name given twice: the first one stays
        }
        if (store)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray mutatePackage(const QByteArray& input, fuzz::Random& random, const fuzz::ByteMutator& bytes) {
    Parts parts;
    if (!unzip(input, parts))
        return bytes(input);
    const qsizetype i = qsizetype(random.below(std::uint64_t(parts.size())));
    switch (random.below(8)) {
    case 0:  // a part's name
        parts[i].first = bytes(parts[i].first);
        break;
    case 1:  // a part left out
        parts.removeAt(i);
        break;
    case 2:  // a part once more, under another name
        parts.append({parts[i].first + QByteArray::number(qulonglong(random.below(10))), parts[i].second});
        break;
    case 3: {  // a part's content grown many times, as a bomb would
        const QByteArray& d = parts[i].second;
        const qsizetype at = d.indexOf('>', qsizetype(random.below(std::uint64_t(d.size()) + 1)));
        if (at > 0) {
            const qsizetype start = d.lastIndexOf('<', at);
            if (start >= 0)
                parts[i].second.insert(at + 1, d.mid(start, at + 1 - start).repeated(1 + int(random.below(2000))));
        }
        break;
    }
    default:
        parts[i].second = bytes(parts[i].second);
        break;
    }
    const QByteArray out = rezip(parts, random.oneIn(2));
    return out.isEmpty() ? bytes(input) : out;
}

QString writeInput(const QByteArray& input, const char* name) {
    const QString path = fuzz::scratchFile(QString::fromLatin1(name));
    QFile f(path);
    FUZZ_REQUIRE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_REQUIRE(f.write(input) == input.size());
    return path;
}

const QList<QByteArray> officeWords = {
    "<c r=\"XFD1048576\" t=\"s\"><v>0</v></c>", "<row r=\"1048576\">", "<si><t>x</t></si>", "t=\"inlineStr\"",
    "t=\"d\"", "t=\"b\"", "<is><t>", "numFmtId=\"14\"", "formatCode=\"yyyy-mm-dd hh:mm\"", "date1904=\"1\"",
    "_x000D_", "<w:p>", "</w:p>", "<w:r><w:t>", "</w:t></w:r>", "<w:tab/>", "<w:br/>", "<w:del>", "<w:hyperlink>",
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"", "Target=\"../../x\"",
    "Target=\"/xl/worksheets/sheet1.xml\"", "TargetMode=\"External\"",
};

// What every sheet read must be, whatever the file.
void requireSheet(const QString& path) {
    QList<QStringList> rows{{"left over"}};
    QString error;
    const bool ok = platform::office::readFirstSheet(path, rows, &error);
    if (!ok) {
        FUZZ_REQUIRE(rows.isEmpty() && !error.isEmpty());
        return;
    }
    FUZZ_REQUIRE(rows.size() <= platform::office::maxSheetRows);
    FUZZ_REQUIRE(platform::office::sheetColumnCount(rows) <= 16384);
    qint64 cells = 0;
    for (const QStringList& row : std::as_const(rows)) {
        cells += row.size();
        // Each row ends at its last cell with a value.
        FUZZ_REQUIRE(row.isEmpty() || !row.last().isEmpty());
    }
    FUZZ_REQUIRE(cells <= platform::office::maxSheetCells);
    FUZZ_REQUIRE(rows.isEmpty() || !rows.last().isEmpty());
    FUZZ_REQUIRE(platform::office::sheetCell(rows, int(rows.size()), 0).isEmpty());
}

void workbook(const QByteArray& input) { requireSheet(writeInput(input, "in.xlsx")); }

VANTO_FUZZ_TARGET(workbook,
                  {.name = "workbook", .run = workbook, .mutate = mutatePackage, .dictionary = officeWords});

void docx(const QByteArray& input) {
    const QString path = writeInput(input, "in.docx");
    platform::office::DocxTemplate doc;
    QString error;
    if (!doc.open(path, &error)) {
        FUZZ_REQUIRE(!doc.isOpen() && !error.isEmpty() && doc.text().isEmpty());
        return;
    }
    const QString before = doc.text();
    // A placeholder taken from the text itself, so that replacing has work to do.
    QString find = QStringLiteral("«姓名»");
    const QString plain = QString(before).remove(u'\t').remove(u'\n');
    if (!plain.isEmpty()) {
        const qsizetype at = qsizetype(input.size()) % plain.size();
        find = plain.mid(at, 1 + qsizetype(input.size()) % 3);
    }
    const QString replacement = QStringLiteral("<&\"'>喆\u0001\uFFFE");
    const int count = doc.replace(find, replacement);
    FUZZ_REQUIRE(count >= 0);
    if (count == 0)
        FUZZ_REQUIRE(doc.text() == before);
    else
        FUZZ_REQUIRE(doc.text().contains(QStringLiteral("<&\"'>喆")));
    const QString after = doc.text();
    const QString out = fuzz::scratchFile(QStringLiteral("out.docx"));
    QFile::remove(out);
    if (!doc.saveAs(out))
        return;  // a package that cannot be written again (a name given twice) fails, nothing more
    platform::office::DocxTemplate saved;
    FUZZ_REQUIRE(saved.open(out, &error));
    FUZZ_REQUIRE(saved.text() == after);
}

VANTO_FUZZ_TARGET(docx, {.name = "docx", .run = docx, .mutate = mutatePackage, .dictionary = officeWords});

quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// Each sheet named again at the place its substream now starts, so that a
// record put in or left out still leaves the first sheet found.
void placeSheets(QList<QByteArray>& records) {
    QList<qsizetype> starts;
    qsizetype at = 0;
    bool afterEnd = false;
    for (const QByteArray& r : std::as_const(records)) {
        if (afterEnd && u16(r, 0) == 0x0809)
            starts.append(at);
        afterEnd = u16(r, 0) == 0x000A;
        at += r.size();
    }
    for (QByteArray& r : records)
        if (u16(r, 0) == 0x0085 && r.size() >= 8 && !starts.isEmpty())
            qToLittleEndian(quint32(starts.takeFirst()), r.data() + 4);
}

QByteArray mutateWorkbookStream(const QByteArray& input, fuzz::Random& random, const fuzz::ByteMutator& bytes) {
    auto stream = platform::office::detail::readWorkbookStream(input, nullptr);
    if (!stream && !random.oneIn(4)) {
        // A mutant whose container broke: its stream from the workbook's BOF
        // on, so that the mutants do not all end as broken containers.
        const qsizetype bof = input.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
        if (bof >= 0)
            stream = input.mid(bof);
    }
    if (!stream || random.oneIn(10))
        return bytes(input);  // the container's own tables
    QList<QByteArray> records;
    for (qsizetype at = 0; at + 4 <= stream->size();) {
        const qsizetype size = 4 + u16(*stream, at + 2);
        if (at + size > stream->size() || (u16(*stream, at) == 0 && size == 4))
            break;
        records.append(stream->mid(at, size));
        at += size;
    }
    if (records.isEmpty())
        return platform::office::detail::writeWorkbookFile(bytes(*stream));
    const qsizetype i = qsizetype(random.below(std::uint64_t(records.size())));
    switch (random.below(6)) {
    case 0:
        records.removeAt(i);
        break;
    case 1:  // a record once more, somewhere else
        records.insert(qsizetype(random.below(std::uint64_t(records.size()) + 1)), records[i]);
        break;
    case 2: {  // a length that does not fit its record
        static const quint16 lengths[] = {0, 1, 8223, 8224, 8225, 0xFFFF};
        const quint16 len = random.oneIn(2) ? lengths[random.below(std::size(lengths))]
                                            : quint16(u16(records[i], 2) + random.below(5) - 2);
        qToLittleEndian(len, records[i].data() + 2);
        break;
    }
    case 3:
        records.swapItemsAt(i, qsizetype(random.below(std::uint64_t(records.size()))));
        break;
    default: {  // the record's data, its length kept right
        QByteArray data = bytes(records[i].mid(4)).left(8224);
        records[i] = records[i].left(2) + QByteArray(2, '\0') + data;
        qToLittleEndian(quint16(data.size()), records[i].data() + 2);
        break;
    }
    }
    if (!random.oneIn(4))
        placeSheets(records);
    return platform::office::detail::writeWorkbookFile(records.join());
}

const QList<QByteArray> xlsWords = {
    QByteArray("\x2F\x00", 2), QByteArray("\x3C\x00", 2), QByteArray("\xFC\x00", 2), QByteArray("\x09\x08", 2),
    QByteArray("\x0A\x00\x00\x00", 4), QByteArray("\x00\x02\x0E\x00", 4), QByteArray("\xBD\x00", 2),
    QByteArray("\x06\x00", 2), QByteArray("\x07\x02", 2), QByteArray("\xFF\xFF", 2), QByteArray("\x00\x06", 2),
    QByteArray("\x1E\x04", 2), QByteArray("\xE0\x00", 2), QByteArray("\x22\x00\x02\x00\x01\x00", 6),
    QByteArray("\xFF\xFF\xFF\x7F", 4), QByteArray("\x00\x00\x01\x00", 4), QByteArray("\x0E\x00", 2),
    QByteArray("\x01\x00\x01", 3), QByteArray("\xFE\xFF\xFF\xFF", 4), QByteArray("\xFD\xFF\xFF\xFF", 4),
};

void xls(const QByteArray& input) { requireSheet(writeInput(input, "in.xls")); }

VANTO_FUZZ_TARGET(xls, {.name = "xls", .run = xls, .mutate = mutateWorkbookStream, .dictionary = xlsWords});

}  // namespace

#ifndef VANTO_LIBFUZZER
#include "testsupport/testdatabase.h"

#include <gtest/gtest.h>

namespace {

QString corpus(const char* name) { return testsupport::sourceRoot() + "/platform/office/tests/corpus/" + name; }

TEST(Fuzz, WorkbookReader) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("workbook"), corpus("workbook"), {.seed = 26, .iterations = 1500}),
              1500);
}

TEST(Fuzz, XlsReader) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("xls"), corpus("xls"), {.seed = 26, .iterations = 1500}), 1500);
}

TEST(Fuzz, DocxTemplate) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("docx"), corpus("docx"), {.seed = 26, .iterations = 1500}), 1500);
}

}  // namespace
#endif
