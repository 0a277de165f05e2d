#include "nutrition/guidance/growth.h"

#include "common/growthrating.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace nutrition {

namespace {

const QString moduleName = QStringLiteral("mod_jk_tj");

// The age as the by-age tables hold it: 1900 + years, month months + 1,
// day 1, written as the rows' 'yyyy-MM-dd' text.
QString ageDateText(const common::AgeArray& age) {
    return QDate(1900 + age[0], 1, 1).addMonths(age[1]).toString(QStringLiteral("yyyy-MM-dd"));
}

QString weightForHeightTable(int whModel) {
    switch (whModel) {
    case 3: return QStringLiteral("hwdegreewh2006tab");
    case 4:
    case 5:
    case 6: return QStringLiteral("hwdegreewh2009tab");
    default: return QStringLiteral("HWDegreeWHTab");
    }
}

std::optional<double> numberOrNull(const platform::Value& v) {
    if (v.isNull())
        return std::nullopt;
    return toDouble(v);
}

void report(const QString& description, const char* procName, bool* failed) {
    reportError(description, QString(), QString::fromLatin1(procName), moduleName, showErrorWindow);
    if (failed)
        *failed = true;
}

// Runs body; an error goes to the error window under procName.
template <class Body>
void guarded(const char* procName, bool* failed, Body body) {
    try {
        body();
    } catch (const platform::AppError& e) {
        report(e.description(), procName, failed);
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), procName, failed);
    }
}

int rateByAge(char column, common::GrowthMeasure measure, const char* procName, const common::AgeArray& age,
              const QString& sex, double value, bool* failed, bool* onFallback) {
    int rating = 0;
    guarded(procName, failed, [&] {
        AppState& st = state();
        const int sexFlag = sex == QLatin1String("1") ? 1 : 0;
        const QString date = ageDateText(age);
        QStringList cols;
        for (int i = 1; i <= 5; ++i)
            cols << QStringLiteral("f%1%2").arg(QLatin1Char(column)).arg(i);
        const auto read = [&](const QString& table) {
            const QString select = QStringLiteral("select %1 from %2 where iSex=").arg(cols.join(u','), table);
            st.lastSql = select + QString::number(sexFlag) + QStringLiteral(" and dAge='") + date + QLatin1Char('\'');
            platform::Recordset rs;
            rs.open(select + QStringLiteral("? and dAge=?"), st.localConnection, {sexFlag, date});
            std::optional<common::CutPoints> c;
            if (!rs.eof()) {
                c.emplace();
                for (int i = 0; i < 5; ++i)
                    (*c)[size_t(i)] = numberOrNull(rs.field(i));
            }
            return c;
        };
        const common::GrowthJudgement j =
            common::judgeGrowth(value, common::byAgeReferenceTable(st.whModel), measure, read);
        rating = j.rating;
        if (onFallback)
            *onFallback = j.onFallback;
    });
    return rating;
}

// fw3 of the child's by-age row; 0 without a row or value.
double ageMedian(int sex, const common::AgeArray& age) {
    AppState& st = state();
    const QString date = ageDateText(age);
    const QString select =
        QStringLiteral("select fw3 from %1 where iSex=").arg(common::byAgeReferenceTable(st.whModel));
    st.lastSql = select + QString::number(sex) + QStringLiteral(" and dAge='") + date + QLatin1Char('\'');
    platform::Recordset rs;
    rs.open(select + QStringLiteral("? and dAge=?"), st.localConnection, {sex, date});
    return rs.eof() ? 0 : toDouble(rs.field(0));
}

struct WeightForHeightRow {
    common::CutPoints cuts;
    // The height lies beyond the table's last 0.1 cm step: the row is the
    // last one, read for the status as ever, but no reference for the
    // weight of a child that tall.
    bool beyondLastStep = false;
    const std::optional<double>& fr1() const { return cuts[0]; }
    const std::optional<double>& fr3() const { return cuts[2]; }
    bool holds(double weight) const {
        return beyondLastStep || common::isPlausible(weight, cuts, common::GrowthMeasure::WeightForHeight);
    }
};

// The row of the greatest iHeight not above height x 10 for that sex; none
// for a child shorter than the table's first row.
std::optional<WeightForHeightRow> weightForHeightRow(int sex, double height) {
    AppState& st = state();
    // The product as its 15-significant-digit decimal, so that a height whose
    // product lands a hair below a step in binary still finds that step.
    const QString bound = common::numberText(height * 10);
    const QString table = weightForHeightTable(st.whModel);
    const QString select =
        QStringLiteral("select fr1,fr2,fr3,fr4,fr5,%3>=(select max(iHeight)+1 from %1 where iSex=%2) from %1 "
                       "where iSex=%2 and iHeight<=%3 order by iHeight desc");
    st.lastSql = select.arg(table, QString::number(sex), bound);
    platform::Recordset rs;
    rs.open(select.arg(table, QStringLiteral("?"), QStringLiteral("?")), st.localConnection,
            {bound.toDouble(), sex, sex, bound.toDouble()});
    if (rs.eof())
        return std::nullopt;
    WeightForHeightRow row;
    for (int i = 0; i < 5; ++i)
        row.cuts[size_t(i)] = numberOrNull(rs.field(i));
    row.beyondLastStep = toInt(rs.field(5)) != 0;
    return row;
}

double deviation(double weight, std::optional<double> median) {
    const double m = median.value_or(0);
    return common::safeDivide(weight - m, m);
}

void addPiece(QString& text, const QString& piece) {
    if (!text.isEmpty())
        text += QStringLiteral("，");
    text += piece;
}

}  // namespace

QString wholePercentText(double d) {
    // In extended precision, so that no finite deviation overflows on the
    // way to its percent.
    const long double x = std::fabs(static_cast<long double>(d) * 100.0L);
    if (x < 2147483647.0L)
        return QString::number(common::toInt(static_cast<double>(x)));
    char buf[5000];
    std::snprintf(buf, sizeof buf, "%.0Lf", std::nearbyint(x));
    return QString::fromLatin1(buf);
}

int getWeightRate(const common::AgeArray& age, const QString& sex, double weight, bool* failed, bool* onFallback) {
    return rateByAge('w', common::GrowthMeasure::WeightForAge, "getWeightRate()", age, sex, weight, failed,
                     onFallback);
}

int getHeightRate(const common::AgeArray& age, const QString& sex, double height, bool* failed, bool* onFallback) {
    return rateByAge('h', common::GrowthMeasure::HeightForAge, "getHeightRate()", age, sex, height, failed,
                     onFallback);
}

QString getWHInfo(double weight, double height, int weightRating, int heightRating, int sex,
                  const common::AgeArray& age, int& status, bool* failed) {
    QString text;
    // A status found from a measurement that no child can have would be made up.
    if (weightRating == common::kImplausibleRating || heightRating == common::kImplausibleRating)
        return text;
    const int statusBefore = status;
    bool beyond = false;
    bool stopped = false;
    guarded("getWHInfo()", &stopped, [&] {
        // The wasting and obesity steps and the limit ask for the same row.
        std::optional<std::optional<WeightForHeightRow>> read;
        auto childRow = [&]() -> const std::optional<WeightForHeightRow>& {
            if (!read)
                read = weightForHeightRow(sex, height);
            return *read;
        };
        if (weightRating == 6) {
            addPiece(text, QStringLiteral("营养不良"));
            const double d = deviation(weight, ageMedian(sex, age));
            addPiece(text, QStringLiteral("体重比年龄体重中位数低") + wholePercentText(d) + QStringLiteral("%"));
            status = 1;
        }
        if (heightRating == 6) {
            addPiece(text, QStringLiteral("生长迟缓"));
            status = 2;
        }
        if (height > 0 && weight > 0) {
            const auto& row = childRow();
            if (row && row->fr1() && weight < *row->fr1()) {
                addPiece(text, QStringLiteral("消瘦"));
                addPiece(text, QStringLiteral("体重比身高体重中位数低") + wholePercentText(deviation(weight, row->fr3())) +
                                   QStringLiteral("%"));
                status = 7;
            }
        }
        if (weightRating == 1 || weightRating == 2 || heightRating >= weightRating + 2) {
            const auto& row = childRow();
            const double d = deviation(weight, row ? row->fr3() : std::nullopt);
            const QString p = common::formatFixed(d * 100, 2) + QStringLiteral("%");
            if (d >= 0.15 && d < 0.2) {
                text = QStringLiteral("肥胖倾向") + p;
                status = 3;
            } else if (d >= 0.2 && d < 0.3) {
                text = QStringLiteral("轻度肥胖") + p;
                status = 4;
            } else if (d >= 0.3 && d < 0.5) {
                text = QStringLiteral("中度肥胖") + p;
                status = 5;
            } else if (d >= 0.5) {
                text = QStringLiteral("重度肥胖") + p;
                status = 6;
            }
        }
        // Nor on a weight that no child of the height has: one of the two is
        // a slip. Checked last, so that the look-ups run in their order.
        if (height > 0 && weight > 0) {
            const auto& row = childRow();
            beyond = row && !row->holds(weight);
        }
    });
    if (stopped) {
        if (failed)
            *failed = true;
        return {};
    }
    if (beyond) {
        status = statusBefore;
        return common::implausibleWeightForHeightVerdict();
    }
    return text;
}

bool isImplausibleWeightForHeight(double weight, double height, int sex) {
    if (!(height > 0 && weight > 0))
        return false;
    try {
        const auto row = weightForHeightRow(sex, height);
        return row && !row->holds(weight);
    } catch (const std::exception&) {
        return false;  // the status that follows reports it (AppError included)
    }
}

double getWH(double weight, double height, int sex, bool* failed) {
    double d = 0;
    guarded("getWH()", failed, [&] {
        const auto row = weightForHeightRow(sex, height);
        d = deviation(weight, row ? row->fr3() : std::nullopt);
    });
    return d;
}

}  // namespace nutrition
