#pragma once
#include "common/querystring.h"

#include <QString>
#include <QStringList>

namespace clinic::pageengine {

// A statement with "?" markers and the texts bound to them, in order.
struct BoundSql {
    QString sql;
    QStringList values;
};

// Window pairs as placeholders: "$" + name + "$", the name without its
// blanks, matched ignoring case; the first pair of a name counts.
class Placeholders {
public:
    explicit Placeholders(const common::ParamPairs& pairs);
    // The value of the name between two "$", or nullptr.
    const QString* find(QStringView name) const;
    // Every placeholder of the text replaced by its value; the values are
    // not searched again. Sets *changed when something was replaced.
    QString resolve(const QString& text, bool* changed = nullptr) const;

private:
    QList<std::pair<QString, QString>> entries_;  // lower-case name, value
};

// The placeholders of a statement from the definitions, bound: one standing
// alone becomes one value; inside a quoted literal it makes the whole
// literal one text value (the literal's text with the values in place). A
// placeholder that names no pair stays as written. No value ever becomes
// statement text.
BoundSql bindPlaceholders(const QString& sql, const Placeholders& placeholders);
BoundSql bindPlaceholders(const QString& sql, const common::ParamPairs& pairs);

}  // namespace clinic::pageengine
