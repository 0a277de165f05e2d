#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace platform {

// One field value as the database returned it: text, or NULL.
class Value {
public:
    Value() = default;
    explicit Value(QString text) : text_(std::move(text)) {}

    bool isNull() const { return !text_.has_value(); }
    // NULL reads as the empty text.
    QString toString() const { return text_.value_or(QString()); }
    // NULL becomes an invalid QVariant, so helpers can tell it apart from "".
    QVariant toVariant() const { return text_ ? QVariant(*text_) : QVariant(); }

private:
    std::optional<QString> text_;
};

// Values bound to the "?" markers of a statement, in order. A null QVariant
// binds SQL NULL; integers, doubles and texts bind as themselves; dates as
// "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss".
using Params = QList<QVariant>;

}  // namespace platform
