#include "platform/db/recordset.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/odbcdiag.h"
#include "platform/db/statement_p.h"

namespace platform {

using namespace odbc;

namespace {
FieldKind kindOf(SQLSMALLINT type) {
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldKind::Number;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return FieldKind::Date;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    default:
        return FieldKind::Text;
    }
}
}  // namespace

void Recordset::open(const QString& sql, Connection& connection, const Params& params) {
    if (open_)
        throw AppError(3705, QStringLiteral("Recordset.Open"),
                       QStringLiteral("Operation is not allowed when the object is open."));
    Statement st(connection, "Recordset.Open");
    st.run(sql, params, "Recordset.Open");
    SQLHSTMT h = st.handle();

    SQLSMALLINT cols = 0;
    check(SQLNumResultCols(h, &cols), SQL_HANDLE_STMT, h, "Recordset.Open");
    QStringList names;
    std::vector<FieldKind> kinds;
    QHash<QString, int> lookup;
    for (SQLUSMALLINT c = 1; c <= cols; ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeCol(h, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable),
              SQL_HANDLE_STMT, h, "Recordset.Open");
        QString n = QString::fromUtf8(reinterpret_cast<char*>(name));
        names << n;
        kinds.push_back(kindOf(type));
    }
    // The first column of a repeated name wins, as a lookup by name does there.
    for (int c = static_cast<int>(names.size()) - 1; c >= 0; --c)
        lookup.insert(names[c].toLower(), c);

    std::vector<Row> rows;
    if (cols > 0) {
        char buf[4096];
        for (;;) {
            SQLRETURN rc = SQLFetch(h);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, h, "Recordset.MoveNext");
            Row row;
            row.ends.reserve(cols);
            for (SQLUSMALLINT c = 1; c <= cols; ++c) {
                SQLLEN ind = 0;
                bool isNull = false;
                for (;;) {
                    rc = SQLGetData(h, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                    if (rc == SQL_NO_DATA)
                        break;
                    check(rc, SQL_HANDLE_STMT, h, "Recordset.Fields");
                    if (ind == SQL_NULL_DATA) {
                        isNull = true;
                        break;
                    }
                    if (rc == SQL_SUCCESS_WITH_INFO &&
                        (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))) {
                        row.data.append(buf, sizeof buf - 1);  // truncated: more follows
                        continue;
                    }
                    row.data.append(buf, static_cast<qsizetype>(ind));
                    break;
                }
                row.ends.push_back(isNull ? -1 : static_cast<int>(row.data.size()));
            }
            rows.push_back(std::move(row));
        }
    }
    names_ = std::move(names);
    kinds_ = std::move(kinds);
    lookup_ = std::move(lookup);
    rows_ = std::move(rows);
    pos_ = 0;
    open_ = true;
}

void Recordset::close() noexcept {
    open_ = false;
    names_.clear();
    kinds_.clear();
    lookup_.clear();
    rows_.clear();
    pos_ = 0;
}

void Recordset::requireOpen(const char* source) const {
    if (!open_)
        throw AppError(3704, QString::fromLatin1(source),
                       QStringLiteral("Operation is not allowed when the object is closed."));
}

bool Recordset::eof() const {
    requireOpen("Recordset.EOF");
    return pos_ >= rows_.size();
}

void Recordset::moveNext() {
    requireOpen("Recordset.MoveNext");
    if (pos_ >= rows_.size())
        throw AppError(3021, QStringLiteral("Recordset.MoveNext"),
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    ++pos_;
}

void Recordset::moveFirst() {
    requireOpen("Recordset.MoveFirst");
    pos_ = 0;
}

int Recordset::remaining() const {
    requireOpen("Recordset.RecordCount");
    return pos_ >= rows_.size() ? 0 : static_cast<int>(rows_.size() - pos_);
}

QString Recordset::fieldName(int index) const { return names_.value(index); }

FieldKind Recordset::fieldKind(int index) const {
    return index >= 0 && index < int(kinds_.size()) ? kinds_[size_t(index)] : FieldKind::Text;
}

int Recordset::indexOf(const QString& name) const {
    auto it = lookup_.constFind(name.toLower());
    return it == lookup_.constEnd() ? -1 : it.value();
}

bool Recordset::hasField(const QString& name) const { return indexOf(name) >= 0; }

Value Recordset::field(const QString& name) const {
    requireOpen("Recordset.Fields");
    int i = indexOf(name);
    if (i < 0)
        throw AppError(3265, QStringLiteral("Recordset.Fields"),
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal. (%1)").arg(name));
    return field(i);
}

Value Recordset::field(int index) const {
    requireOpen("Recordset.Fields");
    if (index < 0 || index >= fieldCount())
        throw AppError(3265, QStringLiteral("Recordset.Fields"),
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    if (pos_ >= rows_.size())
        throw AppError(3021, QStringLiteral("Recordset.Fields"),
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    const Row& r = rows_[pos_];
    int end = r.ends[index];
    if (end < 0)
        return Value();
    int start = 0;
    for (int k = index - 1; k >= 0; --k)
        if (r.ends[k] >= 0) {
            start = r.ends[k];
            break;
        }
    return Value(QString::fromUtf8(r.data.constData() + start, end - start));
}

}  // namespace platform
