#pragma once
#include "platform/db/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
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

    void open(const QString& sql, Connection& connection, const Params& params = {});
    void close() noexcept;
    bool isOpen() const { return open_; }

    bool eof() const;
    void moveNext();
    void moveFirst();
    // Rows from the current one to the end.
    int remaining() const;
    int size() const { return static_cast<int>(rows_.size()); }

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int index) const;
    // Text for an index outside the fields.
    FieldKind fieldKind(int index) const;
    bool hasField(const QString& name) const;
    // The field of the current row by name, ignoring case. Throws AppError
    // (3265) for an unknown name and (3021) past the last row.
    Value field(const QString& name) const;
    Value field(int index) const;
    Value operator[](const QString& name) const { return field(name); }

private:
    struct Row {
        QByteArray data;
        std::vector<int> ends;  // end offset of each field in data; -1 marks NULL
    };
    int indexOf(const QString& name) const;
    void requireOpen(const char* source) const;

    bool open_ = false;
    QStringList names_;
    std::vector<FieldKind> kinds_;
    QHash<QString, int> lookup_;  // lower-case name -> first column of that name
    std::vector<Row> rows_;
    size_t pos_ = 0;
};

}  // namespace platform
