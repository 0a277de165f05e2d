/*
 * Turns the $name$ placeholders of a statement into bound values, so that the pairs' values stay
 * out of the statement's text. A Placeholders object normalises the window pairs once;
 * bindPlaceholders then walks the statement from left to right and goes by the character it stands
 * on: a literal, a quoted identifier, a comment, a placeholder or plain text. Literals go through
 * resolve, lone placeholders through find. Each ? written gets its value appended in the same
 * step, which keeps sql and values in the same order.
 */
#include "clinic/pageengine/binder.h"

namespace clinic::pageengine {

Placeholders::Placeholders(const common::ParamPairs& pairs) {
    for (const common::paramPair& p : pairs) {
        if (p.name.isEmpty())
            continue;
        QString key = p.name;
        key.remove(QLatin1Char(' '));
        key = key.toLower();
        // A name of blanks only is empty by now and is dropped, so $$ never matches a pair.
        if (key.isEmpty() || find(key))
            continue;
        entries_.append({key, p.value});
    }
}

const QString* Placeholders::find(QStringView name) const {
    // The pointer returned leads into entries_ and is good only as long as this object lives.
    for (const auto& e : entries_)
        if (name.compare(e.first, Qt::CaseInsensitive) == 0)
            return &e.second;
    return nullptr;
}

QString Placeholders::resolve(const QString& text, bool* changed) const {
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'$') {
            const qsizetype end = text.indexOf(u'$', i + 1);
            if (end > i) {
                if (const QString* v = find(QStringView(text).mid(i + 1, end - i - 1))) {
                    out += *v;
                    if (changed)
                        *changed = true;
                    i = end + 1;
                    continue;
                }
            }
        }
        // An unmatched $ is copied alone and the scan moves one character on, so its closing $ may
        // open the next name: with x = 7, a$5$x$ becomes a$57.
        out += c;
        ++i;
    }
    return out;
}

namespace {

// What a backslash escape in a quoted literal stands for.
QString unescaped(QChar c) {
    switch (c.unicode()) {
    case u'0': return QString(QChar(0));
    case u'b': return QStringLiteral("\b");
    case u'n': return QStringLiteral("\n");
    case u'r': return QStringLiteral("\r");
    case u't': return QStringLiteral("\t");
    case u'Z': return QString(QChar(26));
    // In a pattern these keep their backslash.
    case u'%': return QStringLiteral("\\%");
    case u'_': return QStringLiteral("\\_");
    // An escaped quote or backslash ends up here and stands for itself.
    default: return QString(c);
    }
}

}  // namespace

BoundSql bindPlaceholders(const QString& sql, const Placeholders& placeholders) {
    BoundSql out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A literal: its text decoded, then bound whole when it holds a
            // placeholder.
            QString text;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                const QChar d = sql.at(j);
                // A backslash takes the next character with it, so \' does not close the literal.
                if (d == u'\\' && j + 1 < n) {
                    text += unescaped(sql.at(j + 1));
                    j += 2;
                } else if (d == c && j + 1 < n && sql.at(j + 1) == c) {
                    text += c;
                    j += 2;
                } else if (d == c) {
                    closed = true;
                    break;
                } else {
                    text += d;
                    ++j;
                }
            }
            if (!closed) {
                copyUntil(n);
                break;
            }
            bool changed = false;
            const QString resolved = placeholders.resolve(text, &changed);
            // With name = Li, '%$name$%' becomes ? with the value %Li%. Without a replacement the
            // literal is copied as it was spelled, escapes included.
            if (changed) {
                out.sql += QLatin1Char('?');
                out.values << resolved;
                i = j + 1;
            } else {
                copyUntil(j + 1);
            }
        } else if (c == u'`') {
            // Placeholders in backticks stay as written: a bound value cannot stand for an
            // identifier.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == u'`' && j + 1 < n && sql.at(j + 1) == u'`')
                    j += 2;
                else if (sql.at(j) == u'`')
                    break;
                else
                    ++j;
            }
            copyUntil(std::min(j + 1, n));
        } else if (c == u'#' || (c == u'-' && i + 2 < n && sql.at(i + 1) == u'-' && sql.at(i + 2).isSpace())) {
            // Comments are copied whole, since a quote inside one would otherwise open a literal.
            // The -- needs a blank after it, so 5--3 stays arithmetic.
            const qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u'$') {
            const qsizetype end = sql.indexOf(u'$', i + 1);
            const QString* v = end > i ? placeholders.find(QStringView(sql).mid(i + 1, end - i - 1)) : nullptr;
            if (v) {
                out.sql += QLatin1Char('?');
                out.values << *v;
                i = end + 1;
            } else {
                out.sql += c;
                ++i;
            }
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

BoundSql bindPlaceholders(const QString& sql, const common::ParamPairs& pairs) {
    return bindPlaceholders(sql, Placeholders(pairs));
}

}  // namespace clinic::pageengine
