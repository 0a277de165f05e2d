// Fuzz targets of the query-string pairs and of the ANSI (GB18030) text files.
#include "common/querystring.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"
#include "testsupport/fuzzing.h"

#include <QFile>
#include <QSet>

namespace {

using common::ParamPairs;

// UTF-8, or after a byte-order mark (FF FE) UTF-16 units as they come, lone
// surrogates included, as a page's script may send them.
QString textOf(const QByteArray& input) {
    if (input.startsWith("\xff\xfe")) {
        const QByteArray rest = input.mid(2);
        return QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2);
    }
    return QString::fromUtf8(input);
}

void queryString(const QByteArray& input) {
    const QString text = textOf(input);
    ParamPairs pairs;
    try {
        pairs = common::parseQueryString(text);
    } catch (const platform::AppError& e) {
        FUZZ_REQUIRE(text.size() > common::maxQueryStringLength);
        return;
    }
    FUZZ_REQUIRE(text.size() <= common::maxQueryStringLength);
    FUZZ_REQUIRE(common::pairCount(pairs) == int(pairs.size()) - 1);
    if (text.isEmpty()) {
        FUZZ_REQUIRE(pairs.isEmpty());
        return;
    }
    const QStringList segments = text.split(u'&');
    FUZZ_REQUIRE(pairs.size() == segments.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const common::paramPair& p = pairs.at(i);
        for (const QString* s : {&p.name, &p.value})
            FUZZ_REQUIRE(!s->contains(u'&') && !s->contains(u'='));
        const QString& seg = segments.at(i);
        FUZZ_REQUIRE(seg.startsWith(p.name));
        if (seg.size() > p.name.size()) {
            FUZZ_REQUIRE(seg.mid(p.name.size()).startsWith(QLatin1Char('=') + p.value));
        } else {
            FUZZ_REQUIRE(p.value.isEmpty());
        }
    }

    QStringList names;
    for (const common::paramPair& p : std::as_const(pairs))
        if (names.size() < 16 && !names.contains(p.name))
            names << p.name;
    for (const QString& name : std::as_const(names)) {
        // ASCII letters match in either case.
        FUZZ_REQUIRE(common::getParam(pairs, fuzz::flipAsciiCase(name), true) == common::getParam(pairs, name, true));
        ParamPairs changed = pairs;
        common::setParam(changed, name, QStringLiteral("新值"));
        FUZZ_REQUIRE(changed.size() == pairs.size());
        FUZZ_REQUIRE(common::getParam(changed, name, true) == QStringLiteral("新值"));
    }
    ParamPairs grown = pairs;
    const QString fresh = QStringLiteral("\u0001fresh");
    if (!names.contains(fresh, Qt::CaseInsensitive) && !text.contains(fresh, Qt::CaseInsensitive)) {
        common::setParam(grown, fresh, QStringLiteral("v"));
        FUZZ_REQUIRE(grown.size() == pairs.size() + 1 && grown.last() == (common::paramPair{fresh, "v"}));
    }

    // Merged into itself, the first pair of each name takes the value of its
    // last one and nothing is added.
    ParamPairs self = pairs;
    common::mergeParams(self, pairs);
    FUZZ_REQUIRE(self.size() == pairs.size());
    for (const QString& name : std::as_const(names))
        FUZZ_REQUIRE(common::getParam(self, name, true) == common::getParam(pairs, name, false));
    ParamPairs none;
    FUZZ_REQUIRE(common::mergeParams(none, pairs) == pairs);
}

VANTO_FUZZ_TARGET(querystring, {.name = "querystring",
                                .run = queryString,
                                .dictionary = {"&", "=", "methodName", "queryName", "nowPage", "item1"},
                                .maxSize = 4096});

// Page files, snowdb.txt and definitions as the programs read them.
void ansiText(const QByteArray& input) {
    const QString text = platform::fromAnsi(input);
    // No byte is lost without a trace: what does not come back the same was
    // decoded with a replacement character.
    if (platform::toAnsi(text) != input)
        FUZZ_REQUIRE(text.contains(QChar(0xFFFD)));

    const QString path = fuzz::scratchFile(QStringLiteral("ansi.txt"));
    QFile f(path);
    FUZZ_REQUIRE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_REQUIRE(f.write(input) == input.size());
    f.close();
    QString flat = text;
    flat.remove(u'\r');
    flat.remove(u'\n');
    FUZZ_REQUIRE(common::readTextFile(path) == flat);

    // Any text without lone surrogates is written and read back unchanged.
    QString written = QString(reinterpret_cast<const QChar*>(input.constData()), input.size() / 2);
    for (qsizetype i = 0; i < written.size(); ++i) {
        const bool pair = written[i].isHighSurrogate() && i + 1 < written.size() && written[i + 1].isLowSurrogate();
        if (pair)
            ++i;
        else if (written[i].isSurrogate())
            written[i] = QChar(u'?');
    }
    FUZZ_REQUIRE(platform::fromAnsi(platform::toAnsi(written)) == written);
}

VANTO_FUZZ_TARGET(ansitext, {.name = "ansitext", .run = ansiText, .maxSize = 8192});

}  // namespace

#ifndef VANTO_LIBFUZZER
#include "testsupport/testdatabase.h"

#include <gtest/gtest.h>

namespace {

QString corpus(const char* name) { return testsupport::sourceRoot() + "/common/tests/corpus/" + name; }

TEST(Fuzz, QueryStringPairs) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("querystring"), corpus("querystring"), {.seed = 26, .iterations = 20000}),
              20000);
}

TEST(Fuzz, AnsiTextFiles) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("ansitext"), corpus("ansitext"), {.seed = 26, .iterations = 5000}), 5000);
}

}  // namespace
#endif
