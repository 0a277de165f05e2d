// Fuzz targets of the workbook reader and the .docx template: any bytes as
// the file. The mutation unpacks a zip input, changes the bytes, names or
// number of its parts and packs it again, so that the XML inside is reached
// (changed bytes of a packed part would only fail its checksum).
#include "platform/office/docxtemplate.h"
#include "platform/office/officelimits.h"
#include "platform/office/workbookreader.h"
#include "testsupport/fuzzing.h"

#include <QFile>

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

void workbook(const QByteArray& input) {
    const QString path = writeInput(input, "in.xlsx");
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

TEST(Fuzz, DocxTemplate) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("docx"), corpus("docx"), {.seed = 26, .iterations = 1500}), 1500);
}

}  // namespace
#endif
