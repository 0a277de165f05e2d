#include "platform/db/recordset.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/odbcdiag.h"
#include "platform/db/statement_p.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

using namespace odbc;

namespace {

// Names are looked up ignoring case without making a lower-case copy: each
// character is folded as it is hashed.
inline char16_t folded(char16_t u) {
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    return QChar(u).toCaseFolded().unicode();
}

template <class Chars>
size_t nameKey(const Chars& name) {
    size_t h = 1469598103934665603ull;
    for (auto ch : name) {
        h ^= folded(char16_t(QChar(ch).unicode()));
        h *= 1099511628211ull;
    }
    return h;
}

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

bool isAscii(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

// Worded as the programs' own checks word these faults too.
QString noCurrentRecord() { return QStringLiteral("没有当前记录：已读到记录集的末尾，或者当前记录已被删除。"); }
QString noSuchField() { return QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"); }

}  // namespace

// Reads a statement's result into a recordset's arrays.
struct RecordsetReader {
    Recordset& rs;
    SQLHSTMT h;
    SQLSMALLINT cols;

    // Room for `more` bytes at the end of data_; returns where they start.
    char* reserve(qsizetype more) {
        QByteArray& d = rs.data_;
        const qsizetype used = d.size();
        if (d.capacity() - used < more)
            d.reserve(std::max(d.capacity() * 2, used + more));
        d.resize(used + more);
        return d.data() + used;
    }

    // Field by field with SQLGetData, for any driver and any length.
    void readByField() {
        constexpr qsizetype chunk = 4096;
        for (;;) {
            SQLRETURN rc = SQLFetch(h);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, h, "Recordset.MoveNext");
            for (SQLUSMALLINT c = 1; c <= cols; ++c) {
                const qsizetype start = rs.data_.size();
                qsizetype end = start;
                bool isNull = false;
                for (;;) {
                    char* buf = reserve(chunk);
                    SQLLEN ind = 0;
                    rc = SQLGetData(h, c, SQL_C_CHAR, buf, chunk, &ind);
                    if (rc == SQL_NO_DATA) {
                        rs.data_.resize(end);
                        break;
                    }
                    if (!SQL_SUCCEEDED(rc))
                        rs.data_.resize(end);
                    check(rc, SQL_HANDLE_STMT, h, "Recordset.Fields");
                    if (ind == SQL_NULL_DATA) {
                        isNull = true;
                        rs.data_.resize(end);
                        break;
                    }
                    if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= chunk)) {
                        end += chunk - 1;  // truncated: more follows
                        rs.data_.resize(end);
                        continue;
                    }
                    end += ind;
                    rs.data_.resize(end);
                    break;
                }
                rs.cells_.push_back({start, isNull ? -1 : end - start});
            }
            ++rs.rows_;
        }
    }

    // Several rows at a time into bound buffers, when the driver says how long
    // every field can be. A field longer than that is a failure, never cut.
    bool readByBlock(const std::vector<SQLULEN>& sizes) {
        std::vector<SQLLEN> widths;
        SQLLEN rowBytes = 0;
        for (SQLULEN size : sizes) {
            // Up to four bytes a character in UTF-8; numbers and dates as text
            // need at most a few dozen.
            const SQLLEN w = std::max<SQLLEN>(64, static_cast<SQLLEN>(size) * 4 + 2);
            widths.push_back(w);
            rowBytes += w + static_cast<SQLLEN>(sizeof(SQLLEN));
        }
        const SQLULEN block = std::clamp<SQLLEN>((256 * 1024) / std::max<SQLLEN>(1, rowBytes), 1, 256);
        std::vector<std::unique_ptr<char[]>> buffers(cols);
        std::vector<std::unique_ptr<SQLLEN[]>> indicators(cols);
        SQLULEN fetched = 0;
        // The statement reads single rows again, into nothing of this frame,
        // once the block is done (its remaining results are still drained).
        struct Unbind {
            SQLHSTMT h;
            ~Unbind() {
                SQLFreeStmt(h, SQL_UNBIND);
                SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
                SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            }
        } unbind{h};
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)))
            return false;
        for (SQLUSMALLINT c = 0; c < cols; ++c) {
            buffers[c] = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(widths[c] * block));
            indicators[c] = std::make_unique_for_overwrite<SQLLEN[]>(block);
            check(SQLBindCol(h, c + 1, SQL_C_CHAR, buffers[c].get(), widths[c], indicators[c].get()), SQL_HANDLE_STMT,
                  h, "Recordset.Open");
        }
        // The MariaDB driver holds the whole result once the statement has
        // run and tells its rows: the arrays are made once at their size.
        SQLLEN expected = 0;
        if (SQL_SUCCEEDED(SQLRowCount(h, &expected)) && expected > 0 && expected < (SQLLEN(1) << 26))
            rs.cells_.reserve(static_cast<size_t>(expected) * cols);
        bool sized = false;
        for (;;) {
            SQLRETURN rc = SQLFetch(h);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, h, "Recordset.MoveNext");
            // The block's texts go into data_ in one piece.
            qsizetype total = 0;
            for (SQLUSMALLINT c = 0; c < cols; ++c)
                for (SQLULEN r = 0; r < fetched; ++r) {
                    const SQLLEN ind = indicators[c][r];
                    if (ind == SQL_NULL_DATA)
                        continue;
                    if (ind < 0 || ind >= widths[c])
                        throw AppError(errDatabase, QStringLiteral("Recordset.Fields"),
                                       QStringLiteral("字段%1的值超出了列的长度。")
                                           .arg(rs.names_.value(c)));
                    total += ind;
                }
            if (!sized && expected > static_cast<SQLLEN>(fetched) && fetched > 0) {
                sized = true;
                rs.data_.reserve(total / static_cast<qsizetype>(fetched) * (expected + 1) + total);
            }
            qsizetype at = rs.data_.size();
            char* out = reserve(total);
            for (SQLULEN r = 0; r < fetched; ++r)
                for (SQLUSMALLINT c = 0; c < cols; ++c) {
                    const SQLLEN ind = indicators[c][r];
                    if (ind == SQL_NULL_DATA) {
                        rs.cells_.push_back({0, -1});
                        continue;
                    }
                    std::memcpy(out, buffers[c].get() + r * widths[c], static_cast<size_t>(ind));
                    out += ind;
                    rs.cells_.push_back({at, ind});
                    at += ind;
                }
            rs.rows_ += fetched;
        }
        return true;
    }
};

namespace {

// Only the MariaDB driver is trusted to give every column's true greatest
// length; with others (SQLite stores any length in any column) each field is
// read on its own.
bool blockReadable(SQLHDBC dbc) {
    SQLCHAR name[128] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &len)))
        return false;
    const QByteArray driver = QByteArray(reinterpret_cast<char*>(name)).toLower();
    return driver.contains("maodbc");
}

}  // namespace

void Recordset::open(const QString& sql, Connection& connection, const Params& params) {
    if (open_)
        throw AppError(3705, QStringLiteral("Recordset.Open"),
                       QStringLiteral("对象打开时，不允许操作。"));
    // Only a connection believed good that this statement found gone is
    // tried again: one already known lost was just connected anew (or could
    // not be) for this statement.
    const bool knownLost = connection.isLost();
    try {
        run(sql, connection, params);
    } catch (const AppError& lost) {
        // A server that gave no answer within the bound is not restarted
        // but stopped or hung: a second try would wait as long again.
        if (knownLost || !connection.isLost() || connection.lostUnanswered() || connection.inTransaction() ||
            connection.sessionHeld() || !isRetryableRead(sql))
            throw;
        try {
            run(sql, connection, params);
        } catch (const AppError& again) {
            // The server is still away (or went again): the read fails as it
            // would have without the second try, and the next statement
            // tries to connect again. A server that answered and refused the
            // new connection is told as what it said.
            if (connection.isLost() && !isConnectionRefused(again))
                throw AppError(lost);
            throw;
        }
    }
}

void Recordset::run(const QString& sql, Connection& connection, const Params& params) {
    Statement st(connection, "Recordset.Open");
    st.run(sql, params, "Recordset.Open");
    SQLHSTMT h = st.handle();

    SQLSMALLINT cols = 0;
    check(SQLNumResultCols(h, &cols), SQL_HANDLE_STMT, h, "Recordset.Open");
    QStringList names;
    std::vector<FieldKind> kinds;
    std::vector<SQLULEN> sizes;
    bool bounded = cols > 0;
    for (SQLUSMALLINT c = 1; c <= cols; ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeCol(h, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable),
              SQL_HANDLE_STMT, h, "Recordset.Open");
        names << QString::fromUtf8(reinterpret_cast<char*>(name));
        sizes.push_back(size);
        kinds.push_back(kindOf(type));
        // Long texts (TEXT columns) are read in pieces.
        bounded = bounded && size > 0 && size <= 4096 && type != SQL_LONGVARCHAR && type != SQL_WLONGVARCHAR &&
                  type != SQL_LONGVARBINARY;
    }

    close();
    names_ = std::move(names);
    kinds_ = std::move(kinds);
    for (const QString& n : names_)
        nameKeys_.push_back(nameKey(n));
    if (cols > 0) {
        try {
            RecordsetReader reader{*this, h, cols};
            if (!bounded || !blockReadable(static_cast<SQLHDBC>(connection.handle())) || !reader.readByBlock(sizes))
                reader.readByField();
        } catch (...) {
            close();
            throw;
        }
    }
    pos_ = 0;
    open_ = true;
}

void Recordset::close() noexcept {
    open_ = false;
    names_.clear();
    kinds_.clear();
    nameKeys_.clear();
    data_.clear();
    cells_.clear();
    rows_ = 0;
    pos_ = 0;
}

void Recordset::requireOpen(const char* source) const {
    if (!open_)
        throw AppError(3704, QString::fromLatin1(source),
                       QStringLiteral("对象关闭时，不允许操作。"));
}

bool Recordset::eof() const {
    requireOpen("Recordset.EOF");
    return pos_ >= rows_;
}

void Recordset::moveNext() {
    requireOpen("Recordset.MoveNext");
    if (pos_ >= rows_)
        throw AppError(3021, QStringLiteral("Recordset.MoveNext"),
                       noCurrentRecord());
    ++pos_;
}

void Recordset::moveFirst() {
    requireOpen("Recordset.MoveFirst");
    pos_ = 0;
}

int Recordset::remaining() const {
    requireOpen("Recordset.RecordCount");
    return pos_ >= rows_ ? 0 : static_cast<int>(rows_ - pos_);
}

QString Recordset::fieldName(int index) const { return names_.value(index); }

FieldKind Recordset::fieldKind(int index) const {
    return index >= 0 && index < int(kinds_.size()) ? kinds_[size_t(index)] : FieldKind::Text;
}

// The first column of a repeated name wins, as a lookup by name does there.
template <class Name>
int Recordset::indexOf(Name name) const {
    const size_t key = nameKey(name);
    for (size_t i = 0; i < nameKeys_.size(); ++i)
        if (nameKeys_[i] == key && names_[static_cast<qsizetype>(i)].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool Recordset::hasField(const QString& name) const { return indexOf(QStringView(name)) >= 0; }

int Recordset::fieldIndex(const QString& name) const {
    const int i = indexOf(QStringView(name));
    if (i < 0)
        unknownField(name);
    return i;
}

void Recordset::unknownField(const QString& name) {
    throw AppError(3265, QStringLiteral("Recordset.Fields"),
                   noSuchField() + QStringLiteral("（%1）").arg(name));
}

Value Recordset::field(const QString& name) const {
    requireOpen("Recordset.Fields");
    const int i = indexOf(QStringView(name));
    if (i < 0)
        unknownField(name);
    return fieldAt(i, "Recordset.Fields");
}

Value Recordset::field(QLatin1StringView name) const {
    requireOpen("Recordset.Fields");
    const int i = indexOf(name);
    if (i < 0)
        unknownField(QString(name));
    return fieldAt(i, "Recordset.Fields");
}

Value Recordset::field(const char* name) const {
    if (!name || !isAscii(name))
        return field(QString::fromUtf8(name));
    return field(QLatin1StringView(name));
}

Value Recordset::field(int index) const {
    requireOpen("Recordset.Fields");
    if (index < 0 || index >= fieldCount())
        throw AppError(3265, QStringLiteral("Recordset.Fields"),
                       noSuchField() + QStringLiteral("（%1）").arg(index));
    return fieldAt(index, "Recordset.Fields");
}

Value Recordset::fieldAt(int index, const char* source) const {
    if (pos_ >= rows_)
        throw AppError(3021, QString::fromLatin1(source),
                       noCurrentRecord());
    const Cell& cell = cells_[pos_ * names_.size() + static_cast<size_t>(index)];
    if (cell.size < 0)
        return Value();
    return Value(QString::fromUtf8(data_.constData() + cell.offset, cell.size));
}

std::optional<QByteArrayView> Recordset::fieldBytes(int index) const {
    requireOpen("Recordset.Fields");
    if (index < 0 || index >= fieldCount())
        throw AppError(3265, QStringLiteral("Recordset.Fields"),
                       noSuchField() + QStringLiteral("（%1）").arg(index));
    if (pos_ >= rows_)
        throw AppError(3021, QStringLiteral("Recordset.Fields"), noCurrentRecord());
    const Cell& cell = cells_[pos_ * names_.size() + static_cast<size_t>(index)];
    if (cell.size < 0)
        return std::nullopt;
    return QByteArrayView(data_.constData() + cell.offset, cell.size);
}

}  // namespace platform
