/*
 * Turns a link's text into an ordered list of name and value pairs, and reads or changes such a
 * list in place. getParam and setParam refuse an empty list through requirePairs, so it has to be
 * filled first, by parseQueryString or mergeParams for instance. setParam and mergeParams return
 * the list they were given, so calls can be chained.
 */
#include "common/querystring.h"

#include "platform/base/apperror.h"

namespace common {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void requirePairs(const ParamPairs& pairs, const char* source) {
    if (pairs.isEmpty())
        throw platform::AppError(platform::errSubscript, QString::fromLatin1(source),
                                 QStringLiteral("下标越界"));
}

}  // namespace

ParamPairs parseQueryString(const QString& text) {
    ParamPairs pairs;
    if (text.isEmpty())
        return pairs;
    if (text.size() > maxQueryStringLength)
        throw platform::AppError(platform::errInvalidArgument, QStringLiteral("parseQueryString"),
                                 QStringLiteral("参数串过长（超过 %1 个字符）").arg(maxQueryStringLength));
    const QStringList segments = text.split(u'&');
    pairs.reserve(segments.size());
    for (const QString& segment : segments) {
        // value(1) is empty for a segment without "=", so "a=1&b" gives (a, 1) and (b, "").
        const QStringList fields = segment.split(u'=');
        pairs.append({fields.value(0), fields.value(1)});
    }
    return pairs;
}

QString getParam(const ParamPairs& pairs, const QString& name, bool firstMatch) {
    requirePairs(pairs, "getParam");
    QString value;
    for (const paramPair& p : pairs) {
        if (!sameName(p.name, name))
            continue;
        // Without firstMatch a later pair overwrites the value: "a=1&A=2" gives 2, with firstMatch
        // 1.
        value = p.value;
        if (firstMatch)
            break;
    }
    return value;
}

int pairCount(const ParamPairs& pairs) { return int(pairs.size()) - 1; }

ParamPairs& setParam(ParamPairs& pairs, const QString& name, const QString& value) {
    requirePairs(pairs, "setParam");
    for (paramPair& p : pairs) {
        if (sameName(p.name, name)) {
            p.value = value;
            return pairs;
        }
    }
    pairs.append({name, value});
    return pairs;
}

ParamPairs& mergeParams(ParamPairs& destination, const ParamPairs& source) {
    // A copy, so that merging an array into itself reads the pairs as they were.
    const ParamPairs from = source;
    // Handled apart because setParam throws on an empty list.
    if (destination.isEmpty()) {
        destination = from;
        return destination;
    }
    for (const paramPair& p : from)
        setParam(destination, p.name, p.value);
    return destination;
}

}  // namespace common
