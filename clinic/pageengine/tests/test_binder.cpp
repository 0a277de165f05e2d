// Placeholders of definition statements become bound values: alone, inside
// literals, with names written with blanks and in other case, and never as
// statement text whatever the values hold.
#include "clinic/pageengine/binder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace clinic::pageengine;

namespace {

common::ParamPairs pairsOf(std::initializer_list<std::pair<const char*, const char*>> list) {
    common::ParamPairs p;
    for (const auto& [n, v] : list)
        p.append({QString::fromUtf8(n), QString::fromUtf8(v)});
    return p;
}

TEST(Binder, PlaceholdersBecomeBoundValues) {
    const common::ParamPairs pairs = pairsOf({
        {"sName", "王'小\"明"},
        {"iC_id", "3"},
        {"i Class ", "7"},
        {"sname", "second of the name"},
        {"x", "$iC_id$"},
        {"", "nameless"},
    });
    struct Case {
        const char* sql;
        const char* bound;
        QStringList values;
    };
    const Case cases[] = {
        {"select * from t where a=$iC_id$", "select * from t where a=?", {"3"}},
        {"select * from t where s like '%$sName$%'", "select * from t where s like ?", {"%王'小\"明%"}},
        {"where s='$sName$-$iC_id$' and b=$ic_ID$", "where s=? and b=?", {"王'小\"明-3", "3"}},
        {"where c=$iClass$", "where c=?", {"7"}},
        {"where c=$SNAME$", "where c=?", {"王'小\"明"}},
        {"where c=$unknown$ and d='$nope$'", "where c=$unknown$ and d='$nope$'", {}},
        {"where c='it''s $x$' and d=\"a\\\"$x$\"", "where c=? and d=?", {"it's $iC_id$", "a\"$iC_id$"}},
        {"where c='\\%$x$\\_'", "where c=?", {"\\%$iC_id$\\_"}},
        {"where c=`$x$` -- $x$\n and d=1 # $x$", "where c=`$x$` -- $x$\n and d=1 # $x$", {}},
        {"where c=/* $x$ */ 1", "where c=/* $x$ */ 1", {}},
        {"where c=$$ and d=$ and e='$'", "where c=$$ and d=$ and e='$'", {}},
        {"where a=$x$$iC_id$", "where a=??", {"$iC_id$", "3"}},
        {"where a='unclosed $x$", "where a='unclosed $x$", {}},
    };
    for (const Case& c : cases) {
        const BoundSql b = bindPlaceholders(QString::fromUtf8(c.sql), pairs);
        EXPECT_EQ(b.sql, QString::fromUtf8(c.bound)) << c.sql;
        EXPECT_EQ(b.values, c.values) << c.sql;
    }
}

TEST(Binder, ResolvingInsideAValueKeepsValuesAsTheyAre) {
    const Placeholders p(pairsOf({{"a", "$b$"}, {"b", "2"}}));
    bool changed = false;
    EXPECT_EQ(p.resolve("x$a$y$b$", &changed), QString("x$b$y2"));
    EXPECT_TRUE(changed);
    changed = false;
    EXPECT_EQ(p.resolve("$c$", &changed), QString("$c$"));
    EXPECT_FALSE(changed);
}

// Random statements of quotes, dollars, escapes and names, with values that
// hold the same characters: a value never appears in the statement text, and
// every value bound has its marker.
TEST(Binder, RandomStatementsNeverPutAValueIntoTheText) {
    QRandomGenerator rng(20240611);
    const QStringList pieces = {"'", "\"", "\\", "$", "$a$", "$b$", "$A $", "`", "--", " ", "#", "\n", "/*", "*/",
                                "x", "=", "''", "$c$", "select ", "where "};
    int boundTotal = 0;
    for (int round = 0; round < 4000; ++round) {
        QString sql;
        const int n = rng.bounded(1, 25);
        for (int i = 0; i < n; ++i)
            sql += pieces[rng.bounded(pieces.size())];
        const QString va = QStringLiteral("<VA%1'\"$b$\\>").arg(round);
        const QString vb = QStringLiteral("<VB%1`--#>").arg(round);
        const BoundSql b = bindPlaceholders(sql, {{QStringLiteral("a"), va}, {QStringLiteral("b"), vb}});
        ASSERT_FALSE(b.sql.contains(QStringLiteral("<VA"))) << sql.toStdString();
        ASSERT_FALSE(b.sql.contains(QStringLiteral("<VB"))) << sql.toStdString();
        ASSERT_EQ(b.sql.count(QLatin1Char('?')), b.values.size()) << sql.toStdString();
        // the text is the statement's own text with markers in place of parts
        QString rest = b.sql;
        rest.remove(QLatin1Char('?'));
        ASSERT_LE(rest.size(), sql.size());
        boundTotal += b.values.size();
    }
    EXPECT_GT(boundTotal, 1000);
}

}  // namespace
