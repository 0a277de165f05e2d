#pragma once
#include "platform/db/value.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace platform {

class Connection;

// Equality of texts as the server decides it, carried into the program: a
// key of each text, made by the server, such that two texts have one key
// exactly when the server takes them for equal in a comparison of the
// columns the key was made for. Where no key is known to do that, there is
// none, and only a statement run on the server can tell which texts are
// equal.
class TextKey {
public:
    // How a collation's comparison can be carried as a key.
    enum class Kind {
        // None is known to equal its comparison: the server must compare.
        None,
        // One level of weights, the shorter text continued with blanks: the
        // text's weights less the blanks' weights at their end.
        PadSpace,
        // One level of weights, compared as they stand: the text's weights.
        NoPad,
    };
    // The kind of key of the collation named.
    static Kind kindOf(const QString& collation);

    // The key of the texts of the columns (table, column) named: none when
    // they differ in collation (the server then compares in one of them,
    // chosen by rules of its own), hold texts of no bounded length, or have
    // a collation of no kind of key.
    static TextKey forColumns(Connection& db, const QList<std::pair<QString, QString>>& columns);

    TextKey() = default;
    explicit TextKey(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    explicit operator bool() const { return kind_ != Kind::None; }

    // The SQL of the key of the text `expr`, one of the columns' texts, as
    // hexadecimal text; NULL for NULL. With no key, `expr` itself.
    QString sql(const QString& expr) const;

    // A key read back, for looking up equal texts: none for NULL, which
    // equals no text, not even the empty one (whose key is empty).
    static std::optional<QString> match(const Value& key) {
        return key.isNull() ? std::nullopt : std::optional<QString>(key.toString());
    }
    // A key read back (or a number or date), for grouping as the server
    // groups: NULL is a group of its own, apart from every key's (no key, no
    // number and no date reads "-").
    static QString group(const Value& field) { return field.isNull() ? QStringLiteral("-") : field.toString(); }

private:
    Kind kind_ = Kind::None;
};

}  // namespace platform
