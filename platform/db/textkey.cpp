#include "platform/db/textkey.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QStringList>

namespace platform {

TextKey::Kind TextKey::kindOf(const QString& collation) {
    // The server names a collation by how it compares: "_bin" weighs code
    // points, "_ci" one level of weights (letters alike in case and accent)
    // unless "_as_" weighs the accents at a second level, and "_nopad_"
    // compares without continuing the shorter text with blanks. With more
    // levels, each level's weights end in the blanks' weights, not only the
    // last level's, so no key is known; nor for a name that says neither.
    const QString c = collation.toLower();
    const bool oneLevel = c.endsWith(QLatin1String("_bin")) ||
                          (c.endsWith(QLatin1String("_ci")) && !c.contains(QLatin1String("_as_")));
    if (!oneLevel)
        return Kind::None;
    return c.contains(QLatin1String("_nopad_")) ? Kind::NoPad : Kind::PadSpace;
}

TextKey TextKey::forColumns(Connection& db, const QList<std::pair<QString, QString>>& columns) {
    // A key longer than this costs more to carry than the server's own
    // comparison costs to run.
    constexpr qint64 longestKeyed = 255;
    QString collation;
    for (const auto& [table, column] : columns) {
        Recordset rs;
        // Table names are kept in lower case (lower_case_table_names=1).
        rs.open(QStringLiteral("SELECT COLLATION_NAME, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                db, {table.toLower(), column});
        if (rs.eof())
            return {};
        const QString c = rs.field(0).toString();
        const qint64 length = rs.field(1).toString().toLongLong();
        rs.close();
        if (c.isEmpty() || (!collation.isEmpty() && c != collation) || length <= 0 || length > longestKeyed)
            return {};
        collation = c;
    }
    return collation.isEmpty() ? TextKey() : TextKey(kindOf(collation));
}

QString TextKey::sql(const QString& expr) const {
    // WEIGHT_STRING without AS CHAR(n) gives every weight of the text: with
    // it, the server keeps n weights, and a Chinese character has two under
    // UCA collations, so texts as long as their column would lose their ends.
    // With one level, the server takes two texts for equal exactly when
    // their weights are equal, under PAD SPACE once the blanks' weights that
    // end them are taken off (the shorter one is continued with blanks):
    // the weight of a blank is that of the empty text padded to one
    // character. Under NO PAD every weight counts, a NUL's too.
    switch (kind_) {
    case Kind::PadSpace:
        return QStringLiteral("HEX(TRIM(TRAILING WEIGHT_STRING(LEFT(%1, 0) AS CHAR(1)) FROM WEIGHT_STRING(%1)))")
            .arg(expr);
    case Kind::NoPad:
        return QStringLiteral("HEX(WEIGHT_STRING(%1))").arg(expr);
    case Kind::None:
        break;
    }
    return expr;
}

}  // namespace platform
