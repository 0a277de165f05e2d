/*
 * Checks the ordered name/value list that parseQueryString makes from a query string, and the
 * functions that read or change it. The tests mostly parse a short text, call getParam, setParam
 * or mergeParams on the result, and compare the whole list, so order, repeats and empty pairs all
 * count. Names match without regard to case, but a pair keeps the spelling it was first stored
 * with. An empty list is an error for getParam and setParam, while pairCount and mergeParams
 * accept it.
 */
#include "common/querystring.h"

#include "platform/base/apperror.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// Builds an expected list in the order given, repeats included. The literals are read as UTF-8
// because some names and values are Chinese.
ParamPairs pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    ParamPairs out;
    for (const auto& [n, v] : list)
        out.append({QString::fromUtf8(n), QString::fromUtf8(v)});
    return out;
}

// Makes empty pairs visible in a failure message: "a=1&&b=2" shows as (a|1)(|)(b|2).
std::string show(const ParamPairs& p) {
    std::string s;
    for (const paramPair& x : p)
        s += "(" + x.name.toStdString() + "|" + x.value.toStdString() + ")";
    return s;
}

// Gives 0 when f returns normally; an exception other than AppError passes through and fails the
// test itself.
template <typename F>
long errorNumberOf(F f) {
    try {
        f();
    } catch (const platform::AppError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(ParseQueryString, SegmentsAndFields) {
    struct Case {
        const char* text;
        ParamPairs expected;
    };
    // Each '&' starts a new pair, so n separators give n + 1 pairs, empty ones included; only the
    // empty text gives none. The value stops at a second '=': "a=1=2" gives 1 and "a==2" gives an
    // empty value. Blanks are kept.
    const Case cases[] = {
        {"methodName=listQueryHTML&queryName=child&nowPage=2",
         pairs({{"methodName", "listQueryHTML"}, {"queryName", "child"}, {"nowPage", "2"}})},
        {"a=1&b=&c", pairs({{"a", "1"}, {"b", ""}, {"c", ""}})},
        {"a=1=2", pairs({{"a", "1"}})},
        {"a==2", pairs({{"a", ""}})},
        {"a=1&&b=2", pairs({{"a", "1"}, {"", ""}, {"b", "2"}})},
        {"a=1&", pairs({{"a", "1"}, {"", ""}})},
        {"&", pairs({{"", ""}, {"", ""}})},
        {"=", pairs({{"", ""}})},
        {"=v", pairs({{"", "v"}})},
        {" a = 1 ", pairs({{" a ", " 1 "}})},
        {"Name=张三&iSex=1", pairs({{"Name", "张三"}, {"iSex", "1"}})},
        {"a=1&a=2", pairs({{"a", "1"}, {"a", "2"}})},
        {"", ParamPairs()},
    };
    for (const Case& c : cases) {
        const ParamPairs got = parseQueryString(QString::fromUtf8(c.text));
        EXPECT_EQ(got, c.expected) << c.text << " -> " << show(got);
    }
}

TEST(ParseQueryString, TextsBeyondTheLimitAreRefused) {
    // Just under: the longest text read, all of it pairs.
    QString under = QString("a=1&").repeated(maxQueryStringLength / 4);
    // Holds only while the limit is a multiple of 4, the length of "a=1&"; otherwise the text
    // would fall short of the limit.
    ASSERT_EQ(under.size(), maxQueryStringLength);
    const ParamPairs read = parseQueryString(under);
    // The final '&' opens one more, empty pair: 1048576 / 4 + 1 = 262145.
    EXPECT_EQ(read.size(), maxQueryStringLength / 4 + 1);
    EXPECT_EQ(read.first(), (paramPair{"a", "1"}));
    EXPECT_EQ(read.last(), paramPair{});

    const QString over = under + u'x';
    try {
        parseQueryString(over);
        FAIL();
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), platform::errInvalidArgument);
        EXPECT_EQ(e.source(), QString("parseQueryString"));
        EXPECT_EQ(e.description(), QString("参数串过长（超过 1048576 个字符）"));
    }
}

// The result is one less than the number of pairs, so -1 stands for an empty list and 0 for a
// single pair.
TEST(PairCount, IndexOfTheLastPair) {
    EXPECT_EQ(pairCount(parseQueryString(QString())), -1);
    EXPECT_EQ(pairCount(parseQueryString(QStringLiteral("a"))), 0);
    EXPECT_EQ(pairCount(parseQueryString(QStringLiteral("a=1&&b=2"))), 2);
}

TEST(GetParam, FirstOrLastMatchIgnoringCase) {
    // Parses to (a|1)(A|2)(x|)(|)(b c|3); the third argument picks the first match when true, the
    // last when false.
    const ParamPairs p = parseQueryString(QStringLiteral("a=1&A=2&x=&&b c=3"));
    EXPECT_EQ(getParam(p, QStringLiteral("a"), true), u"1");
    EXPECT_EQ(getParam(p, QStringLiteral("a"), false), u"2");
    EXPECT_EQ(getParam(p, QStringLiteral("A"), true), u"1");
    // Names are compared whole, so "b" does not find "b c".
    EXPECT_EQ(getParam(p, QStringLiteral("b"), true), QString());
    EXPECT_EQ(getParam(p, QStringLiteral("B C"), true), u"3");
    // A null QString equals an empty one, so this check cannot tell a present but empty value from
    // a missing name.
    EXPECT_EQ(getParam(p, QStringLiteral("x"), false), QString());
    EXPECT_EQ(getParam(p, QStringLiteral(" a"), true), QString());  // blanks belong to names
}

TEST(GetParam, EmptyArrayIsASubscriptError) {
    EXPECT_EQ(errorNumberOf([] { getParam(ParamPairs(), QStringLiteral("a"), true); }),
              platform::errSubscript);
}

TEST(SetParam, FirstPairOfTheNameOrAppended) {
    ParamPairs p = parseQueryString(QStringLiteral("a=1&a=2"));
    ParamPairs& r = setParam(p, QStringLiteral("A"), QStringLiteral("9"));
    EXPECT_EQ(&r, &p);
    EXPECT_EQ(p, pairs({{"a", "9"}, {"a", "2"}}));

    setParam(p, QStringLiteral("New"), QStringLiteral("x"));
    EXPECT_EQ(p, pairs({{"a", "9"}, {"a", "2"}, {"New", "x"}}));
    // "new" finds the pair stored as "New" and empties its value without renaming it or appending
    // another.
    setParam(p, QStringLiteral("new"), QString());
    EXPECT_EQ(p, pairs({{"a", "9"}, {"a", "2"}, {"New", ""}}));
}

TEST(SetParam, EmptyArrayIsASubscriptError) {
    ParamPairs p;
    EXPECT_EQ(errorNumberOf([&] { setParam(p, QStringLiteral("a"), QStringLiteral("1")); }),
              platform::errSubscript);
    // The refused call must not have appended the pair before throwing.
    EXPECT_TRUE(p.isEmpty());
}

TEST(MergeParams, SourceSetIntoDestination) {
    struct Case {
        const char* destination;
        const char* source;
        ParamPairs expected;
    };
    // In "a=0" <- "b=1&B=2", b is appended with 1, then B finds it and sets 2, leaving (a|0)(b|2).
    const Case cases[] = {
        {"y=0&z=3", "x=1&y=2", pairs({{"y", "2"}, {"z", "3"}, {"x", "1"}})},
        // A name twice in the source ends with its later value.
        {"a=0", "b=1&B=2", pairs({{"a", "0"}, {"b", "2"}})},
        {"a=0&A=5", "A=1", pairs({{"a", "1"}, {"A", "5"}})},
        // An empty destination becomes a copy of the source, repeats and all.
        {"", "x=1&x=2", pairs({{"x", "1"}, {"x", "2"}})},
        // An empty source leaves the destination as it was.
        {"a=1&a=2", "", pairs({{"a", "1"}, {"a", "2"}})},
        {"", "", ParamPairs()},
    };
    for (const Case& c : cases) {
        ParamPairs dest = parseQueryString(QString::fromUtf8(c.destination));
        ParamPairs& r = mergeParams(dest, parseQueryString(QString::fromUtf8(c.source)));
        EXPECT_EQ(&r, &dest);
        EXPECT_EQ(dest, c.expected) << c.destination << " <- " << c.source << " -> " << show(dest);
    }
}

TEST(MergeParams, IntoItself) {
    ParamPairs p = parseQueryString(QStringLiteral("a=1&b=2"));
    // Source and destination are one object here, so the merge must neither repeat nor lose pairs
    // while it reads the list it writes.
    mergeParams(p, p);
    EXPECT_EQ(p, pairs({{"a", "1"}, {"b", "2"}}));
}
