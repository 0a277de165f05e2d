#pragma once
// Test helpers: hand-made Office packages and a look at the formats a
// written workbook gives its cells.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <pugixml.hpp>
#include <zip.h>

#include <optional>

namespace officetest {

using Entries = QList<QPair<QString, QByteArray>>;

// A zip file with the given entries, in their order.
inline bool writeZip(const QString& path, const Entries& entries) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = s ? zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
        // Small parts are stored: a compressor set up and torn down for each
        // of thousands of parts costs the tests a minute on a busy machine.
        if (bytes.size() < 4096 && zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

inline std::optional<QByteArray> zipEntry(const QString& path, const QString& name) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return std::nullopt;
    std::optional<QByteArray> out;
    zip_stat_t st;
    if (zip_stat(z, name.toUtf8().constData(), 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0)) {
            QByteArray data(qsizetype(st.size), '\0');
            if (zip_fread(f, data.data(), st.size) == zip_int64_t(st.size))
                out = data;
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return out;
}

// The references ("A1") of the cells of the first sheet of a workbook written
// by our writer whose font is bold.
inline QSet<QString> boldCells(const QString& path) {
    QSet<QString> out;
    const auto styles = zipEntry(path, QStringLiteral("xl/styles.xml"));
    const auto sheet = zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    pugi::xml_document st, sh;
    if (!styles || !sheet || !st.load_buffer(styles->constData(), size_t(styles->size())) ||
        !sh.load_buffer(sheet->constData(), size_t(sheet->size())))
        return out;
    QList<bool> boldFont;
    for (pugi::xml_node f : st.child("styleSheet").child("fonts").children("font"))
        boldFont.append(bool(f.child("b")));
    QList<bool> boldStyle;
    for (pugi::xml_node xf : st.child("styleSheet").child("cellXfs").children("xf")) {
        const int font = xf.attribute("fontId").as_int();
        boldStyle.append(font >= 0 && font < boldFont.size() && boldFont[font]);
    }
    for (pugi::xml_node row : sh.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            const int s = c.attribute("s").as_int();
            if (s >= 0 && s < boldStyle.size() && boldStyle[s])
                out.insert(QString::fromUtf8(c.attribute("r").value()));
        }
    return out;
}

}  // namespace officetest
