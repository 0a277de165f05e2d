/*
 * Turns the first worksheet of a file into rows of texts, with the file's first bytes choosing the
 * way: a compound file goes whole to readXlsFirstSheet(), anything else is opened as a zip
 * package. For a package, readWorkbook() first finds the names of the parts, then readSheet()
 * loads the shared strings and styles before it walks the cells, because cellText() looks both up
 * by index. Errors come back as false or nullopt, with the reason set through fail(). Rows are
 * filled in place and differ in length, so sheetCell() checks both bounds.
 */
#include "platform/office/workbookreader.h"

#include "platform/office/cellformat_p.h"
#include "platform/office/compoundfile_p.h"
#include "platform/office/officelimits.h"
#include "platform/office/package_p.h"
#include "platform/office/reasons_p.h"
#include "platform/office/xlsreader_p.h"
#include "platform/office/xmlutil_p.h"
#include "platform/office/ziparchive_p.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace platform::office {

using namespace detail;

namespace {

// Limits are counts, so the largest valid 0-based index is one less. parseCellReference() and
// readSheet() share them and must agree.
constexpr int maxRows = maxSheetRows;
constexpr int maxCols = 16384;

// The result is always false, so a caller can set the reason and leave in one return statement;
// error may be null.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

QString notReadableXml(const QString& part) { return QStringLiteral("文件中的%1不是可读的XML").arg(part); }

// A part that is there must be read whole: a shared-string table or styles
// left out would give wrong texts, not an error. A missing one reads as empty.
bool readOptionalPart(const ZipReader& zip, const QString& part, pugi::xml_document& doc, bool& present,
                      QString* error) {
    // The return value tells only whether reading failed. A caller must also look at present,
    // since a missing part returns true with doc left unfilled.
    present = zip.contains(part);
    if (!present)
        return true;
    const auto bytes = zip.read(part);
    if (!bytes)
        return fail(error, zip.error());
    if (!parse(doc, *bytes))
        return fail(error, notReadableXml(part));
    return true;
}

// Strings in the sheet's XML write characters that XML cannot carry as
// _xHHHH_ (a line feed of a cell as _x000A_ or _x000D_).
QString decodeEscapes(const QString& s) {
    // A cheap test that spares most texts the regular expression.
    if (!s.contains(QLatin1String("_x")))
        return s;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    // Matches do not overlap, which keeps an escaped underscore literal: in "_x005F_x000A_" the
    // first seven characters become "_", the rest "x000A_" no longer matches, and the result is
    // the text "_x000A_".
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(s).mid(last);
    return out;
}

// The text of a string item (<si> or <is>): its own <t> or the <t> of each
// rich-text run; phonetic guides (<rPh>) are not part of the text.
QString stringItemText(const pugi::xml_node& item) {
    QString text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (isElement(c, "t")) {
            text += elementText(c);
        } else if (isElement(c, "r")) {
            for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling())
                if (isElement(t, "t"))
                    text += elementText(t);
        }
    }
    return decodeEscapes(text);
}

// A date written as ISO 8601 text (cell type "d").
QString isoDateText(const QString& v) {
    // The most complete form is tried first. A time of exactly midnight is dropped, so
    // "2024-03-05T00:00:00" gives "2024-03-05"; a text that fits none of the three forms is
    // returned unchanged.
    const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
    if (dt.isValid())
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QDate d = QDate::fromString(v, Qt::ISODate);
    if (d.isValid())
        return d.toString(Qt::ISODate);
    const QTime t = QTime::fromString(v, Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : v;
}

struct Styles {
    QList<DateKind> cellKinds;  // by cell style index
};

// Fills cellKinds in the order of the <xf> elements in <cellXfs>, because a cell's "s" attribute
// is a position in that list. Without a styles part the list stays empty and cellText() treats
// numbers as plain ones.
bool readStyles(const ZipReader& zip, const QString& part, Styles& styles, QString* error) {
    pugi::xml_document doc;
    bool present = false;
    if (!readOptionalPart(zip, part, doc, present, error))
        return false;
    if (!present)
        return true;
    const pugi::xml_node root = doc.document_element();
    // The workbook's own formats must be collected before the cell styles are read, as a style
    // names its format only by id. An id defined here wins over the built-in meaning of the same
    // id.
    QHash<int, DateKind> custom;
    for (pugi::xml_node f = firstChild(firstChild(root, "numFmts"), "numFmt"); f; f = f.next_sibling())
        if (isElement(f, "numFmt"))
            custom.insert(attributeText(f, "numFmtId").toInt(), formatKind(attributeText(f, "formatCode")));
    for (pugi::xml_node xf = firstChild(firstChild(root, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        if (!isElement(xf, "xf"))
            continue;
        const int id = attributeText(xf, "numFmtId").toInt();
        styles.cellKinds.append(custom.contains(id) ? custom.value(id) : builtInKind(id));
    }
    return true;
}

bool readSharedStrings(const ZipReader& zip, const QString& part, QStringList& strings, QString* error) {
    pugi::xml_document doc;
    bool present = false;
    if (!readOptionalPart(zip, part, doc, present, error))
        return false;
    if (!present)
        return true;
    for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling()) {
        if (!isElement(si, "si"))
            continue;
        // Tested before appending, so the list never holds more than the limit.
        if (strings.size() >= maxSharedStrings)
            return fail(error, tooManySharedStrings(maxSharedStrings));
        // Empty items are appended too: cells refer to strings by position, and leaving one out
        // would shift all later texts.
        strings.append(stringItemText(si));
    }
    return true;
}

// What readSheet() needs from the workbook part: names of parts within the package, and the date
// system for turning serial numbers into dates.
struct Workbook {
    QString firstSheet;
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

std::optional<Workbook> readWorkbook(const ZipReader& zip, QString* error) {
    const QString workbookPart = mainPart(zip, QStringLiteral("xl/workbook.xml"));
    const QString noSheet = noReadableFirstSheet();
    // A package without a workbook (a document, any other zip) is no workbook.
    if (!zip.contains(workbookPart)) {
        fail(error, notAWorkbook());
        return std::nullopt;
    }
    const auto bytes = zip.read(workbookPart);
    pugi::xml_document doc;
    // Two failures share this branch: a part that cannot be read reports the zip's own error, one
    // that is read but does not parse reports that there is no readable first sheet.
    if (!bytes || !parse(doc, *bytes)) {
        fail(error, bytes ? noSheet : zip.error());
        return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (!isElement(root, "workbook")) {
        fail(error, notAWorkbook());
        return std::nullopt;
    }
    const auto rels = readRelationships(zip, workbookPart);
    Workbook wb;
    const QString date1904 = attributeText(firstChild(root, "workbookPr"), "date1904");
    wb.date1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");
    const pugi::xml_node sheet = firstChild(firstChild(root, "sheets"), "sheet");
    // The sheet element holds only a relationship id; the part's name comes from the relationship.
    // If the first sheet is of another type than a worksheet, reading fails rather than going on
    // to the next sheet.
    const auto rel = sheet ? rels.constFind(attributeText(sheet, "id")) : rels.constEnd();
    if (rel == rels.constEnd() || rel->type != QLatin1String("worksheet")) {
        fail(error, noSheet);
        return std::nullopt;
    }
    wb.firstSheet = rel->target;
    // Keeps the trailing slash: "xl/workbook.xml" gives "xl/". Without a slash, lastIndexOf()
    // returns -1 and the folder is empty, which means the package root. The fallback names built
    // on it need not exist, since both parts are optional.
    const QString folder = workbookPart.left(workbookPart.lastIndexOf(QLatin1Char('/')) + 1);
    wb.sharedStrings = relationshipOfType(rels, QStringLiteral("sharedStrings"))
                           .value_or(folder + QStringLiteral("sharedStrings.xml"));
    wb.styles = relationshipOfType(rels, QStringLiteral("styles")).value_or(folder + QStringLiteral("styles.xml"));
    return wb;
}

QString cellText(const pugi::xml_node& c, const QStringList& shared, const Styles& styles, bool date1904) {
    const QString type = attributeText(c, "t");
    // Must come before the look for <v>, because an inline string keeps its text in <is>.
    if (type == QLatin1String("inlineStr"))
        return stringItemText(firstChild(c, "is"));
    const pugi::xml_node v = firstChild(c, "v");
    if (!v)
        return QString();
    const QString value = elementText(v);
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = value.trimmed().toInt(&ok);
        // An index that is no number or lies outside the table gives an empty text, so the cell
        // counts as missing and does not fail the sheet.
        return ok && i >= 0 && i < shared.size() ? shared.at(i) : QString();
    }
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return decodeEscapes(value);
    if (type == QLatin1String("b"))
        return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("d"))
        return isoDateText(value.trimmed());
    // Any other type, or none, is taken as a number. The style decides whether it is shown as a
    // date; a missing or out-of-range style index means a plain number.
    bool ok = false;
    const double x = value.trimmed().toDouble(&ok);
    if (!ok)
        return value;
    bool styleOk = false;
    const int style = attributeText(c, "s").toInt(&styleOk);
    const DateKind kind = styleOk && style >= 0 && style < styles.cellKinds.size() ? styles.cellKinds.at(style)
                                                                                    : DateKind::None;
    return cellNumberText(x, kind, date1904);
}

bool readSheet(const ZipReader& zip, const Workbook& wb, QList<QStringList>& rows, QString* error) {
    // Unlike the strings and styles, the sheet's part is required, so it is read directly and its
    // absence is an error.
    const auto bytes = zip.read(wb.firstSheet);
    if (!bytes)
        return fail(error, zip.error());
    pugi::xml_document doc;
    if (!parse(doc, *bytes))
        return fail(error, notReadableXml(wb.firstSheet));
    const pugi::xml_node root = doc.document_element();
    if (!isElement(root, "worksheet"))
        return fail(error, QStringLiteral("文件中的%1不是工作表").arg(wb.firstSheet));
    QStringList shared;
    Styles styles;
    if (!readSharedStrings(zip, wb.sharedStrings, shared, error) || !readStyles(zip, wb.styles, styles, error))
        return false;
    const QString rowsBeyond = tooManyRows(maxRows);
    qint64 cellsHeld = 0;
    int rowIndex = -1;
    for (pugi::xml_node row = firstChild(firstChild(root, "sheetData"), "row"); row; row = row.next_sibling()) {
        if (!isElement(row, "row"))
            continue;
        // Positions may be left out; they then follow the previous row or cell.
        bool ok = false;
        const int r = attributeText(row, "r").toInt(&ok);
        // With r="5" the index is 4, and a following row without a number gets 5. Only this
        // counting on can reach maxRows, which the next check catches.
        rowIndex = ok && r >= 1 && r <= maxRows ? r - 1 : rowIndex + 1;
        if (rowIndex >= maxRows)
            return fail(error, rowsBeyond);
        int colIndex = -1;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
            int cr = 0, cc = 0;
            if (parseCellReference(attributeText(c, "r"), cr, cc)) {
                // A cell's own reference decides its row as well as its column. Without a usable
                // one it takes the column after the previous cell, so a cell following C5 goes to
                // column D of the current row.
                colIndex = cc;
            } else {
                ++colIndex;
                cr = rowIndex;
            }
            if (colIndex >= maxCols)
                return fail(error, tooManyColumns(maxCols));
            const QString text = cellText(c, shared, styles, wb.date1904);
            // Skipped only after colIndex has moved, so later cells without a reference keep their
            // columns. Rows and cells are thus created only for values, and no row ends in empty
            // cells.
            if (text.isEmpty())
                continue;
            while (rows.size() <= cr)
                rows.append(QStringList());
            // The reference is taken after the appends, which may move the list's storage.
            QStringList& cells = rows[cr];
            if (cells.size() <= colIndex) {
                // The empty cells before it in its row are held too.
                cellsHeld += colIndex + 1 - cells.size();
                if (cellsHeld > maxSheetCells)
                    return fail(error, QStringLiteral("工作表超过%1个单元格").arg(maxSheetCells));
                cells.resize(colIndex + 1);
            }
            cells[colIndex] = text;
        }
    }
    return true;
}

}  // namespace

bool parseCellReference(const QString& ref, int& row, int& col) {
    qsizetype i = 0;
    qint64 c = 0;
    // Letters are digits of base 26 running from 1 to 26: "XFD" gives 24, then 24 * 26 + 6 = 630,
    // then 630 * 26 + 4 = 16384, the last column. A fourth letter is left to the digit loop, which
    // refuses it.
    while (i < ref.size() && i < 3 && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (qsizetype j = i; j < ref.size(); ++j) {
        const char16_t ch = ref.at(j).unicode();
        // r is tested before it is multiplied, so it stays near ten times maxRows at most and
        // cannot overflow, however many digits follow.
        if (ch < '0' || ch > '9' || r > maxRows)
            return false;
        r = r * 10 + (ch - '0');
    }
    if (r < 1 || r > maxRows || c > maxCols)
        return false;
    // The outputs are written only on success; on false they keep the caller's values.
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

bool readFirstSheet(const QString& path, QList<QStringList>& rows, QString* error) {
    rows.clear();
    if (!QFileInfo(path).isFile())
        return fail(error, QStringLiteral("找不到文件：") + path);
    // The format is told by the content: a workbook saved under the other
    // format's extension reads too.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, unreadableFile(path));
    // peek() leaves the read position at the start, so readAll() below still gets the whole file.
    // The size is checked first to bound that allocation.
    if (isCompoundFile(file.peek(8))) {
        if (file.size() > maxBinaryWorkbookSize)
            return fail(error, fileTooLarge(path, maxBinaryWorkbookSize));
        const QByteArray bytes = file.readAll();
        if (bytes.size() != file.size())
            return fail(error, unreadableFile(path));
        return readXlsFirstSheet(bytes, rows, error);
    }
    file.close();
    const ZipReader zip(path, notAWorkbook());
    if (!zip.isOpen())
        return fail(error, zip.error());
    const auto wb = readWorkbook(zip, error);
    if (!wb)
        return false;
    if (!readSheet(zip, *wb, rows, error)) {
        // readSheet() may have stored cells before it failed, and a caller must not see part of a
        // sheet.
        rows.clear();
        return false;
    }
    return true;
}

QString sheetCell(const QList<QStringList>& rows, int row, int col) {
    // The row is checked before rows.at(row) is evaluated; the column is checked against that
    // row's own length.
    if (row < 0 || row >= rows.size() || col < 0 || col >= rows.at(row).size())
        return QString();
    return rows.at(row).at(col);
}

// Scans every row, since none is padded to a common width; no rows give 0.
int sheetColumnCount(const QList<QStringList>& rows) {
    qsizetype n = 0;
    for (const QStringList& r : rows)
        n = std::max(n, r.size());
    return int(n);
}

}  // namespace platform::office
