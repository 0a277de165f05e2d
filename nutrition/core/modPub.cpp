/*
 * Reads numbers out of texts, variants and database values, splits and searches name/value pairs,
 * tidies names and signs, stores local parameters and draws random numbers. The conversions mostly
 * end in readNumber, as whatever is not already floating is first turned into text. What does not
 * read as a number becomes 0, so a caller cannot tell a stored 0 from a bad text. Only
 * saveAppParam and randomNumbers touch the shared AppState: the first its lastSql and local
 * connection, the second its generator.
 */
#include "nutrition/core/modPub.h"

#include "common/values.h"
#include "nutrition/core/state.h"
#include "platform/db/recordset.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <random>

namespace nutrition {

namespace {

// The number a text is, read exactly as it stands; nullopt for anything else
// and for a magnitude no double holds.
std::optional<double> readNumber(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    const double x = text.toDouble();  // C locale
    // A text such as "1e999" fits the pattern but overflows to infinity, so it counts as no
    // number.
    if (!std::isfinite(x))
        return std::nullopt;
    return x;
}

bool isFloating(const QVariant& value) {
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::Float;
}

}  // namespace

int toInt(double value) {
    if (!std::isfinite(value))
        return 0;
    // Whole values are cast directly, the strict bound keeping the cast within int; 2.5 or
    // 3000000000.0 goes on to common::toInt.
    if (value == std::trunc(value) && std::abs(value) < 2147483648.0)
        return static_cast<int>(value);
    return common::toInt(value);
}

int toInt(const QString& text) {
    if (const std::optional<int> v = common::plainWholeNumber(text))
        return *v;
    const std::optional<double> x = readNumber(text);
    return x ? common::toInt(*x) : 0;
}

int toInt(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    if (isFloating(value))
        return toInt(value.toDouble());
    return toInt(value.toString());
}

int toInt(const platform::Value& value) { return toInt(value.toString()); }

double toDouble(const QString& text) { return readNumber(text).value_or(0.0); }

// A double or float is taken as it is, without a detour through text, and NaN or infinity gives 0.
// Other types go by their text: a bool true becomes "true" and so reads as 0.
double toDouble(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    if (isFloating(value)) {
        const double x = value.toDouble();
        return std::isfinite(x) ? x : 0.0;
    }
    return toDouble(value.toString());
}

double toDouble(const platform::Value& value) { return toDouble(value.toString()); }

ParamPairs parseQueryString(const QString& text) { return common::parseQueryString(text); }

ParamPairs parseDashedPairs(const QString& text) {
    if (text.isEmpty())
        return {paramPair{}};
    ParamPairs pairs;
    for (const QString& part : text.split(QStringLiteral("-+-"))) {
        // value() gives an empty text for an index that is not there, so a part without "---"
        // needs no check of its own.
        const QStringList fields = part.split(QStringLiteral("---"));
        pairs.append({fields.value(0), fields.value(1)});
    }
    return pairs;
}

// The first match wins, so pairs that collectClickParams appends from SEARCH_INFO cannot override
// a form field of the same name.
QString getParam(const ParamPairs& pairs, const QString& name) {
    for (const paramPair& p : pairs)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

QString cleanFoodName(const QString& name) {
    QString s = name;
    s.replace(u'[', u'(').replace(u'（', u'(').replace(u']', u')').replace(u'）', u')');
    // Digits go before the brackets are measured: "(100克)" shrinks to "(克)", 3 characters, and
    // stays.
    s.remove(QRegularExpression(QStringLiteral("[0-9]")));
    // The second search starts after the first ")" of the text as it is now,
    // not as the first removal leaves it.
    const qsizetype firstClose = s.indexOf(u')');
    // Removes every occurrence of the part from open to close when it is
    // longer than 3 characters; a ")" before its "(" is no part.
    auto removePart = [&s](qsizetype open, qsizetype close) {
        if (open < 0 || close < 0 || close < open)
            return;
        const QString part = s.mid(open, close - open + 1);
        if (part.size() > 3)
            s.remove(part);
    };
    if (firstClose < 0 || !s.contains(u'('))
        return s;
    removePart(s.indexOf(u'('), firstClose);
    // In "A(abc)BCDEFG(hi)" firstClose is 5. The first removal leaves "ABCDEFG(hi)", the searches
    // from 6 find 7 and 10, and "(hi)" with its 4 characters goes too.
    const qsizetype open2 = s.indexOf(u'(', firstClose + 1);
    const qsizetype close2 = s.indexOf(u')', firstClose + 1);
    if (open2 < 0 || close2 < 0)
        return s;
    removePart(open2, close2);
    return s;
}

QString toHalfWidth(const QString& text) {
    static const std::pair<char16_t, char16_t> signs[] = {
        {u'，', u','}, {u'。', u'.'}, {u'（', u'('}, {u'）', u')'}, {u'－', u'-'}, {u'；', u';'},
        {u'！', u'!'}, {u'０', u'0'}, {u'１', u'1'}, {u'２', u'2'}, {u'３', u'3'}, {u'４', u'4'},
        {u'５', u'5'}, {u'６', u'6'}, {u'７', u'7'}, {u'８', u'8'}, {u'９', u'9'}, {u'＃', u'#'},
        {u'＠', u'@'}, {u'？', u'?'},
    };
    QString s = text;
    for (const auto& [wide, ascii] : signs)
        s.replace(QChar(wide), QChar(ascii));
    return s;
}

void saveAppParam(const QString& key, const QString& value) {
    AppState& st = state();
    // lastSql shows the statement with the key written in; the key itself
    // travels as a parameter.
    st.lastSql = QStringLiteral("select sParamName,sParamValue from appParamTab where sParamName='") + key +
                 QLatin1Char('\'');
    platform::Recordset rs;
    rs.open(QStringLiteral("select sParamName,sParamValue from appParamTab where sParamName=?"),
            st.localConnection, {key});
    const bool exists = !rs.eof();
    rs.close();
    if (exists)
        st.localConnection.execute(QStringLiteral("update appParamTab set sParamValue=? where sParamName=?"),
                                   {value, key});
    else
        st.localConnection.execute(
            QStringLiteral("insert into appParamTab (sParamName,sParamValue) values (?,?)"), {key, value});
}

QString randomNumbers(int low, int high, int& count, int repeatFlag) {
    // Computed in 64 bits because the full int range holds 2^32 values. Low 1, high 3 and count 5
    // cap count at 3; low 5 and high 3 give span -1, so the function returns before the
    // distribution is built, which needs low <= high.
    const long long span = static_cast<long long>(high) - low + 1;
    if (count > span)
        count = static_cast<int>(span);
    if (count <= 0)
        return {};
    std::uniform_int_distribution<int> draw(low, high);
    QList<int> drawn;
    drawn.reserve(count);
    // The cap above lets this loop end with repeatFlag 0, as there are at least count different
    // numbers to find. A repeated number is drawn again, so a count near the whole span takes many
    // more draws.
    while (drawn.size() < count) {
        const int n = draw(state().random);
        if (repeatFlag == 0 && drawn.contains(n))
            continue;
        drawn.append(n);
    }
    QStringList texts;
    for (int n : drawn)
        texts << QString::number(n);
    return texts.join(u',');
}

}  // namespace nutrition
