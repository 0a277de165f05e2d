#pragma once
#include "platform/db/value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace platform {

class Connection;

// What a column holds as the driver describes it, for exports that write
// numbers and dates as such.
enum class FieldKind { Text, Number, Date, DateTime };

// A result set read forward from its first row. The rows are fetched when the
// set is opened and held, so that counting them and moving back to the first
// row work on any statement.
class Recordset {
public:
    Recordset() = default;

    // A read that finds the server gone from under a connection believed
    // good runs once more on a new connection (see Connection).
    void open(const QString& sql, Connection& connection, const Params& params = {});
    void close() noexcept;
    bool isOpen() const { return open_; }

    bool eof() const;
    void moveNext();
    void moveFirst();
    // Rows from the current one to the end.
    int remaining() const;
    int size() const { return static_cast<int>(rows_); }

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int index) const;
    // Text for an index outside the fields.
    FieldKind fieldKind(int index) const;
    bool hasField(const QString& name) const;
    // The position of a field by name, ignoring case, for reading many rows
    // by position. Throws AppError (3265) for an unknown name, as field does.
    int fieldIndex(const QString& name) const;
    // The field of the current row by name, ignoring case. Throws AppError
    // (3265) for an unknown name and (3021) past the last row.
    Value field(const QString& name) const;
    Value field(QLatin1StringView name) const;
    Value field(const char* name) const;
    Value field(int index) const;
    // The UTF-8 text of a field of the current row by position, without a
    // copy; none for NULL. It lies in the recordset until it is closed or
    // opened again.
    std::optional<QByteArrayView> fieldBytes(int index) const;
    Value operator[](const QString& name) const { return field(name); }
    Value operator[](const char* name) const { return field(name); }

private:
    // One field of one row: where its text lies in data_; size -1 is NULL.
    struct Cell {
        qsizetype offset;
        qsizetype size;
    };
    void run(const QString& sql, Connection& connection, const Params& params);
    template <class Name>
    int indexOf(Name name) const;
    Value fieldAt(int index, const char* source) const;
    [[noreturn]] static void unknownField(const QString& name);
    void requireOpen(const char* source) const;

    bool open_ = false;
    QStringList names_;
    std::vector<FieldKind> kinds_;
    std::vector<size_t> nameKeys_;  // a hash of each name, ignoring case
    QByteArray data_;               // every field's UTF-8 text, one after the other
    std::vector<Cell> cells_;       // rows_ x fieldCount()
    size_t rows_ = 0;
    size_t pos_ = 0;

    friend struct RecordsetReader;
};

}  // namespace platform
