#include "common/childrecords/statementreader.h"

namespace common {

namespace {

const QString kRecordTables[] = {QStringLiteral("checkbodysjtab"), QStringLiteral("jk_yfjz_tab"),
                                  QStringLiteral("childsjtab")};
const QString kJournalTables[] = {QStringLiteral("checkbodysjsavetab"), QStringLiteral("checkbodysjundotab"),
                                  QStringLiteral("jk_yfjz_undotab"), QStringLiteral("childsjundotab")};

bool isOneOf(const QString& word, const auto& names) {
    for (const QString& name : names)
        if (word.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

}  // namespace

StatementWords readStatement(const QString& sql, bool backslashEscapes) {
    StatementWords out;
    const qsizetype n = sql.size();
    bool inExecutable = false;
    bool ended = false;  // a ";" was met: anything but blanks and comments after it is a second statement
    const auto word = [&](const QString& w) {
        if (ended)
            out.severalStatements = true;
        if (out.words.isEmpty())
            out.firstInExecutableComment = inExecutable;
        out.words << w;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (inExecutable && c == u'*' && next == u'/') {
            inExecutable = false;
            i += 2;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype body = i + 2;
            if (!inExecutable && body < n && (sql[body] == u'!' || (sql.mid(body, 2).compare(QLatin1String("M!"), Qt::CaseInsensitive) == 0))) {
                // Its text runs (on a server of that version or later: this
                // reads it as run whatever the version).
                i = body + (sql[body] == u'!' ? 1 : 2);
                while (i < n && sql[i].isDigit())
                    ++i;
                inExecutable = true;
                continue;
            }
            const qsizetype close = sql.indexOf(QLatin1String("*/"), body);
            i = close < 0 ? n : close + 2;
            continue;
        }
        // "--" starts a comment only before a blank or a control character
        // (or the end); "#" always.
        if (c == u'#' || (c == u'-' && next == u'-' && (i + 2 >= n || sql[i + 2].isSpace() || sql[i + 2].unicode() < 0x20))) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A literal ("'", and '"' unless ANSI_QUOTES) or a quoted name
            // ('`', '"' under ANSI_QUOTES): doubled quotes stay inside.
            QString text;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (backslashEscapes && c != u'`' && sql[j] == u'\\' && j + 1 < n) {
                    text += sql[++j];
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            // A literal names no table; a quoted name may.
            if (c == u'\'')
                word(QStringLiteral("'"));
            else
                word(text);
            i = j + 1;
            continue;
        }
        if (c == u';') {
            ended = true;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            word(sql.mid(i, j - i));
            i = j;
            continue;
        }
        // "(" before a read's first word, an operator, a blank.
        ++i;
    }
    return out;
}

namespace {

WrittenTables writtenTablesRead(const QString& sql, bool backslashEscapes) {
    const StatementWords s = readStatement(sql, backslashEscapes);
    WrittenTables named;
    for (const QString& w : s.words) {
        named.records = named.records || isOneOf(w, kRecordTables);
        named.journal = named.journal || isOneOf(w, kJournalTables);
    }
    if (!named.records && !named.journal)
        return {};
    // A read: one statement that starts with SELECT or SHOW, or one that
    // checks or repairs the tables and writes no row (the error window's
    // database repair), that word not inside an executable comment (a
    // server older than its version skips it, and runs what follows).
    static const QString kReads[] = {QStringLiteral("select"), QStringLiteral("show"), QStringLiteral("repair"),
                                     QStringLiteral("check"), QStringLiteral("checksum"), QStringLiteral("analyze")};
    const bool read = !s.severalStatements && !s.firstInExecutableComment && isOneOf(s.words.value(0), kReads);
    return read ? WrittenTables{} : named;
}

}  // namespace

WrittenTables writtenChildTables(const QString& sql) {
    // Errs on the side of the guard: a statement that is no plain read and
    // names one of the tables anywhere (in a join, a subquery, a SET
    // STATEMENT) counts, however it is spelled, and the text is read both
    // ways the server may read its quotes.
    const WrittenTables a = writtenTablesRead(sql, true), b = writtenTablesRead(sql, false);
    return {a.records || b.records, a.journal || b.journal};
}

bool writesChildRecords(const QString& sql) {
    const WrittenTables w = writtenChildTables(sql);
    return w.records || w.journal;
}

}  // namespace common
