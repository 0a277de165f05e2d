#pragma once
// Test helpers: Excel 97-2003 workbook streams built record by record, in a
// compound file of our own writer, for the cases no spreadsheet program
// writes (limits, forged claims).
#include "platform/office/compoundfile_p.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace xlstest {

inline QByteArray u16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray u32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray f64(double x) {
    quint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    QByteArray b(8, '\0');
    qToLittleEndian(bits, b.data());
    return b;
}
inline QByteArray utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s)
        b += u16(c.unicode());
    return b;
}

inline QByteArray record(quint16 type, const QByteArray& data) { return u16(type) + u16(quint16(data.size())) + data; }

// A string of 16-bit characters with its 16-bit count.
inline QByteArray string(const QString& s) { return u16(quint16(s.size())) + '\x01' + utf16(s); }

inline QByteArray bof(quint16 kind) {
    return record(0x0809, u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6));
}
inline QByteArray eof() { return record(0x000A, {}); }
inline QByteArray dateMode1904() { return record(0x0022, u16(1)); }
inline QByteArray format(quint16 id, const QString& code) { return record(0x041E, u16(id) + string(code)); }
// A cell format (XF) with that number format.
inline QByteArray cellFormat(quint16 numberFormat) {
    return record(0x00E0, u16(0) + u16(numberFormat) + u16(0x0001) + QByteArray(14, '\0'));
}
inline QByteArray dimension(quint32 rows, quint16 cols) {
    return record(0x0200, u32(0) + u32(rows) + u16(0) + u16(cols) + u16(0));
}
inline QByteArray labelSst(quint16 row, quint16 col, quint32 index) {
    return record(0x00FD, u16(row) + u16(col) + u16(0) + u32(index));
}
inline QByteArray number(quint16 row, quint16 col, quint16 xf, double x) {
    return record(0x0203, u16(row) + u16(col) + u16(xf) + f64(x));
}
// Whole numbers of 30 bits in one record, in the columns from col on.
inline QByteArray mulRk(quint16 row, quint16 col, quint16 xf, const QList<qint32>& values) {
    QByteArray data = u16(row) + u16(col);
    for (qint32 v : values)
        data += u16(xf) + u32(quint32(v) << 2 | 0x02);
    return record(0x00BD, data + u16(quint16(col + values.size() - 1)));
}

// The shared strings, each whole in one record: a string that does not fit
// begins the next CONTINUE record. claimed replaces the count it gives.
inline QByteArray sharedStrings(const QStringList& strings, qint64 claimed = -1) {
    QList<QByteArray> records{u32(quint32(strings.size())) +
                              u32(quint32(claimed < 0 ? strings.size() : claimed))};
    for (const QString& s : strings) {
        const QByteArray one = string(s);
        if (records.last().size() + one.size() > 8224)
            records.append(QByteArray());
        records.last() += one;
    }
    QByteArray out = record(0x00FC, records.first());
    for (qsizetype i = 1; i < records.size(); ++i)
        out += record(0x003C, records[i]);
    return out;
}

inline QByteArray boundSheet(quint32 offset, quint8 type, const QString& name) {
    return record(0x0085, u32(offset) + '\0' + char(type) + char(name.size()) + '\x01' + utf16(name));
}

struct Sheet {
    QByteArray records;  // between the sheet's BOF and EOF
    quint8 type = 0;     // 0 a worksheet, 1 a macro sheet, 2 a chart
};

// The stream: the globals (BOF, globals, a BOUNDSHEET for each sheet, EOF),
// then each sheet's substream.
inline QByteArray stream(const QByteArray& globals, const QList<Sheet>& sheets) {
    QByteArray head = bof(0x0005) + globals;
    qsizetype sheetsAt = head.size() + eof().size();
    for (int i = 0; i < sheets.size(); ++i)
        sheetsAt += boundSheet(0, 0, QString("s%1").arg(i + 1)).size();
    QByteArray body;
    for (int i = 0; i < sheets.size(); ++i) {
        head += boundSheet(quint32(sheetsAt + body.size()), sheets[i].type, QString("s%1").arg(i + 1));
        body += bof(sheets[i].type == 2 ? 0x0020 : sheets[i].type == 1 ? 0x0040 : 0x0010) + sheets[i].records + eof();
    }
    return head + eof() + body;
}

inline QByteArray file(const QByteArray& stream) { return platform::office::detail::writeWorkbookFile(stream); }

}  // namespace xlstest
