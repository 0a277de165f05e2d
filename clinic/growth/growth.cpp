/*
 * Rates a child's weight, height, head and chest against reference tables by age, and words a
 * nutrition verdict from weight, height and their ratings. A rating goes from growthRate() through
 * judgeOnTable(), which hands common::judgeGrowth() a function that reads cut points. The verdict,
 * getWHInfo_SJ(), takes finished ratings and looks up medians itself through VerdictLookups. The
 * code shares the connection, the chosen models and lastSql in the application state, and writes
 * lastSql before opening a query, so a failure finds its statement there. Ratings and verdicts
 * report errors; the plausibility checks swallow them, so one failure is not reported twice.
 */
#include "clinic/growth/growth.h"

#include "common/errors.h"
#include "common/growthrating.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <array>
#include <cmath>
#include <optional>

namespace clinic {

namespace {

// Ratings and verdicts report their errors under different module names.
const char* const kRatingModule = "mod_jk_tj";
const char* const kVerdictModule = "modSJET";

// "Invalid use of Null": a median that the reference row found leaves empty
// cannot be read as a number, and a verdict against it would be made up.
constexpr long errInvalidUseOfNull = 94;

// What differs between the four measurements; the rest of the rating is common to them.
struct MeasurementInfo {
    const char* procName;
    char column;  // the letter of the cut-point columns: fw, fh, ft, fx
    common::GrowthMeasure measure;
};

MeasurementInfo infoOf(Measurement m) {
    using common::GrowthMeasure;
    switch (m) {
    case Measurement::Weight: return {"getWeightRate()", 'w', GrowthMeasure::WeightForAge};
    case Measurement::Height: return {"getHeightRate()", 'h', GrowthMeasure::HeightForAge};
    case Measurement::Head: return {"getTRate()", 't', GrowthMeasure::HeadForAge};
    case Measurement::Chest: return {"getXRate()", 'x', GrowthMeasure::ChestForAge};
    }
    // Reached only by a value outside the four enumerators, which is treated as weight.
    return {"getWeightRate()", 'w', GrowthMeasure::WeightForAge};
}

// The age key of the reference tables: 1900 + years, month months + 1, day 1.
QDate ageKey(int years, int months) { return QDate(1900 + years, 1, 1).addMonths(months); }

// Month and day are not padded: 1 June 1902 gives 1902-6-1. The text goes only into lastSql; the
// queries bind the date itself.
QString sqlDateText(const QDate& d) {
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// Anything but "1", an empty text included, counts as "0".
QString sexCodeOf(const QString& sex) { return sex == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"); }

std::optional<double> numberOrNull(const platform::Value& v) {
    if (v.isNull())
        return std::nullopt;
    return common::toDouble(v);
}

// The five cut points in the first five fields of the row rs stands on (a
// NULL one empty); none at its end. rs is closed.
std::optional<common::CutPoints> cutPointsOfRow(platform::Recordset& rs) {
    // No row gives an empty result, while a row with empty fields gives a filled one with gaps;
    // callers treat the two differently.
    std::optional<common::CutPoints> cuts;
    if (!rs.eof()) {
        cuts.emplace();
        for (int i = 0; i < 5; ++i)
            (*cuts)[size_t(i)] = numberOrNull(rs.field(i));
    }
    rs.close();
    return cuts;
}

}  // namespace

QString pelmoraReferenceTable(Measurement m, int whModel) {
    // Standard 3 has no head and chest references of its own.
    if (whModel == 3 && (m == Measurement::Head || m == Measurement::Chest))
        return QStringLiteral("HWDegreeTab");
    // Head and chest under standard 3 are the only exception; for the rest the standard alone
    // decides the table.
    return common::byAgeReferenceTable(whModel);
}

// One instance for the whole program, built on first use. It is returned by reference and not
// const, so a change made through it affects later ratings and verdicts alike.
CheckupRules& checkupRules() {
    static CheckupRules rules;
    return rules;
}

namespace {

// The judgement of growthRate; throws platform::AppError when a row cannot
// be read.
common::GrowthJudgement judgeOnTable(Measurement m, int years, int months, const QString& sex, double value) {
    const MeasurementInfo info = infoOf(m);
    AppState& st = state();
    const QString sexCode = sexCodeOf(sex);
    // For 2 years and 5 months the key is 1 June 1902. Months of 12 or more run on into the next
    // year, as addMonths() carries them.
    const QDate key = ageKey(years, months);
    QStringList cols;
    // For weight this gives fw1 to fw5, in the order in which cutPointsOfRow() fills the cut
    // points.
    for (int i = 1; i <= 5; ++i)
        cols << QStringLiteral("f%1%2").arg(QLatin1Char(info.column)).arg(i);
    // Takes the table as an argument because judgeGrowth() decides which one to read. Table and
    // column names cannot be bound as parameters and are put into the text; sex and date are
    // bound. lastSql holds the same statement with its values filled in, so that it can be read in
    // a report.
    const auto read = [&](const QString& table) {
        const QString select = QStringLiteral("select %1 from %2 where iSex=").arg(cols.join(','), table);
        st.lastSql = select + sexCode + QStringLiteral(" and dAge='") + sqlDateText(key) + QLatin1Char('\'');
        platform::Recordset rs;
        rs.open(select + QStringLiteral("? and dAge=?"), st.dbConnection, {sexCode.toInt(), key});
        return cutPointsOfRow(rs);
    };
    return common::judgeGrowth(value, checkupRules().referenceTable(m, st.whModel), info.measure, read);
}

}  // namespace

// Returns 0 when the row cannot be read, after reporting the error under the procedure name of the
// measurement.
int growthRate(Measurement m, int years, int months, const QString& sex, double value) {
    const MeasurementInfo info = infoOf(m);
    try {
        // AppError is also a std::exception, so its handler has to stand first; otherwise the
        // general one would take it.
        return judgeOnTable(m, years, months, sex, value).rating;
    } catch (const platform::AppError& e) {
        common::reportError(e, info.procName, kRatingModule);
    } catch (const std::exception& e) {
        common::reportError(QString::fromLocal8Bit(e.what()), QString(), info.procName, kRatingModule);
    }
    return 0;
}

// Repeats the judgement to tell apart two reasons for the implausible rating: the value lies
// beyond the limits of the table itself or of the fallback. None also covers a failed look-up, so
// it does not prove that the value is plausible.
Implausibility implausibility(Measurement m, int years, int months, const QString& sex, double value) {
    try {
        const common::GrowthJudgement j = judgeOnTable(m, years, months, sex, value);
        if (j.rating != common::kImplausibleRating)
            return Implausibility::None;
        return j.onFallback ? Implausibility::BeyondOnFallback : Implausibility::Beyond;
    } catch (const std::exception&) {
        return Implausibility::None;  // the rating itself reports it (AppError included)
    }
}


int getWeightRate(int years, int months, const QString& sex, double value) {
    return growthRate(Measurement::Weight, years, months, sex, value);
}
int getHeightRate(int years, int months, const QString& sex, double value) {
    return growthRate(Measurement::Height, years, months, sex, value);
}
int getTRate(int years, int months, const QString& sex, double value) {
    return growthRate(Measurement::Head, years, months, sex, value);
}
int getXRate(int years, int months, const QString& sex, double value) {
    return growthRate(Measurement::Chest, years, months, sex, value);
}

namespace {

// One verdict's look-ups on the reference tables.
class VerdictLookups {
public:
    // Lives for one verdict, since the row it keeps belongs to this sex and height.
    VerdictLookups(int sex, const QDate& key, double height) : sex_(sex), key_(key), height_(height) {}

    // fw3 of the age row of the table weight is rated on; 0 without a row.
    double ageMedian() {
        // Uses the same table as the weight rating, so that rating and percentage rest on one
        // standard. No row gives 0, but a row with an empty fw3 throws.
        AppState& st = state();
        const QString table = checkupRules().referenceTable(Measurement::Weight, st.whModel);
        const QString select = QStringLiteral("select fw3 from %1 where iSex=").arg(table);
        st.lastSql =
            select + QString::number(sex_) + QStringLiteral(" and dAge='") + sqlDateText(key_) + QLatin1Char('\'');
        platform::Recordset rs;
        rs.open(select + QStringLiteral("? and dAge=?"), st.dbConnection, {sex_, key_});
        double median = 0;
        if (!rs.eof())
            median = requireNumber(rs.field(0));
        rs.close();
        return median;
    }

    // Index 0 is fr1 and index 2 is fr3, because the query selects fr1 to fr5 in that order.
    struct WHRow {
        common::CutPoints cuts;
        const std::optional<double>& fr1() const { return cuts[0]; }
        const std::optional<double>& fr3() const { return cuts[2]; }
    };

    // The weight-for-height row, read once per verdict: the wasting and the
    // obesity tests and the limit ask for the same row.
    const std::optional<WHRow>& weightForHeight() {
        // A flag of its own is needed because an empty wh_ can also mean that the table was read
        // and had no row. It is set only after the look-up, so one that throws is not remembered
        // as done.
        if (whRead_)
            return wh_;
        if (auto cuts = weightForHeightCuts(sex_, height_))
            wh_ = WHRow{*cuts};
        whRead_ = true;
        return wh_;
    }

    // Turns an empty median into an error, which getWHInfo_SJ() reports and answers with an empty
    // text.
    static double requireNumber(const std::optional<double>& v) {
        if (!v)
            throw platform::AppError(errInvalidUseOfNull, QStringLiteral("modSJET"),
                                     QStringLiteral("无效使用 Null"));
        return *v;
    }
    static double requireNumber(const platform::Value& v) { return requireNumber(numberOrNull(v)); }

private:
    int sex_;
    QDate key_;
    double height_;
    bool whRead_ = false;
    std::optional<WHRow> wh_;
};

// Joins findings with a comma, without a leading one for the first.
void addFinding(QString& text, const QString& finding) {
    if (!text.isEmpty())
        text += QStringLiteral("，");
    text += finding;
}

// Drops the sign, because the sentence around it already says "lower": -0.25 becomes 25.
QString wholePercent(double ratio) { return QString::number(common::toInt(std::fabs(ratio * 100))); }

}  // namespace

// Finds the row with the largest iHeight not above ten times the height: with steps of 1, a height
// of 85.37 gives 853.7 and so row 853. The subquery ends the table one unit above its last step:
// with a maximum of 1200, 1200.9 still finds a row and 1201 finds none. A height below the first
// step, or a sex without rows, finds none either.
void openWeightForHeightRow(platform::Recordset& rs, int sex, double height) {
    AppState& st = state();
    // The product as its 15-significant-digit decimal: a height whose product
    // lands a hair below a step in binary (852.9999999999998) still finds
    // that step (853).
    const QString bound = common::numberText(height * 10);
    const QString select = QStringLiteral(
        "select fr1,fr2,fr3,fr4,fr5 from HWDegreeWHTab where iSex=%1 and iHeight<=%2 and %2<(select "
        "max(iHeight)+1 from HWDegreeWHTab where iSex=%1) order by iHeight desc limit 1");
    st.lastSql = select.arg(QString::number(sex), bound);
    // The caller may pass a recordset that is still open from an earlier query. The new row is
    // left open for the caller to read and close.
    rs.close();
    // The placeholders stand in the order sex, height, height, sex, and the values must follow it.
    rs.open(select.arg(QStringLiteral("?"), QStringLiteral("?")), st.dbConnection,
            {sex, bound.toDouble(), bound.toDouble(), sex});
}

std::optional<common::CutPoints> weightForHeightCuts(int sex, double height) {
    platform::Recordset rs;
    openWeightForHeightRow(rs, sex, height);
    return cutPointsOfRow(rs);
}

namespace {

// Without a row there is nothing to compare with, and the weight is not called implausible.
bool beyondWeightForHeight(const std::optional<common::CutPoints>& cuts, double weight) {
    return cuts && !common::isPlausible(weight, *cuts, common::GrowthMeasure::WeightForHeight);
}

}  // namespace

bool isImplausibleWeightForHeight(int sex, double height, double weight) {
    // Written as a negation so that a NaN, for which each comparison is false, also leaves here.
    if (!(weight > 0 && height > 0))
        return false;
    try {
        return beyondWeightForHeight(weightForHeightCuts(sex, height), weight);
    } catch (const std::exception&) {
        return false;  // the verdict itself reports it (AppError included)
    }
}

// kind is read and written: it keeps the caller's value when nothing is found, and a later finding
// overwrites that of an earlier one. The nutrition model decides which undernutrition tests run;
// the obesity test and the final plausibility check run under every model.
QString getWHInfo_SJ(double weight, double height, int weightRate, int heightRate, const QString& cardNo,
                     int sex, const QDate& birthday, const QDate& checkDate, int& kind, bool showTrend) {
    Q_UNUSED(cardNo);
    const int kindBefore = kind;
    QString text;
    // A verdict on a measurement that no child can have would be made up.
    if (weightRate == common::kImplausibleRating || heightRate == common::kImplausibleRating)
        return text;
    try {
        const AppState& st = state();
        const common::AgeArray age =
            common::ageYearsMonths(birthday.toString(QStringLiteral("yyyy-MM-dd")), checkDate);
        // Creating the object reads nothing; a query runs only when a branch below asks for a
        // median or a row.
        VerdictLookups look(sex, ageKey(age[0], age[1]), height);

        if (st.yingYangModel == 2) {
            if (weightRate == 5 || weightRate == 6) {
                const double median = look.ageMedian();
                const double ratio = common::safeDivide(weight - median, median);
                // At least 15 percent below the median is needed: a weight of 7.5 against 10 gives
                // -0.25 and the text "25%", while 9 against 10 gives -0.1 and no finding.
                if (ratio <= -0.15) {
                    addFinding(text, QStringLiteral("体重比年龄体重中位数低") + wholePercent(ratio) + QStringLiteral("%"));
                    kind = 1;
                }
                // Under this model stunting is looked at only when the weight is rated 5 or 6;
                // under model 1 it stands on its own.
                if (heightRate == 6) {
                    addFinding(text, QStringLiteral("生长迟缓"));
                    kind = 2;
                }
            }
        } else if (st.yingYangModel == 1) {
            // Here the rating alone makes the finding; the percentage is added without a
            // threshold.
            if (weightRate == 6) {
                addFinding(text, QStringLiteral("营养不良"));
                const double median = look.ageMedian();
                const double ratio = common::safeDivide(weight - median, median);
                addFinding(text, QStringLiteral("体重比年龄体重中位数低") + wholePercent(ratio) + QStringLiteral("%"));
                kind = 1;
            }
            if (heightRate == 6) {
                addFinding(text, QStringLiteral("生长迟缓"));
                kind = 2;
            }
            // A weight of 0 would lie below fr1 and be called wasting, so both values must be
            // present.
            if (weight > 0 && height > 0) {
                const auto& row = look.weightForHeight();
                // An empty fr1 skips the test quietly, but once wasting is found, an empty fr3 is
                // an error, since the sentence needs its percentage.
                if (row && row->fr1() && weight < *row->fr1()) {
                    addFinding(text, QStringLiteral("消瘦"));
                    const double median = VerdictLookups::requireNumber(row->fr3());
                    const double ratio = common::safeDivide(weight - median, median);
                    addFinding(text, QStringLiteral("体重比身高体重中位数低") + wholePercent(ratio) + QStringLiteral("%"));
                    kind = 4;
                }
            }
        }

        // The third condition catches a weight rated at least two steps better than the height:
        // weight 3 with height 5 qualifies, with height 4 it does not.
        if (weightRate == 1 || weightRate == 2 || heightRate >= weightRate + 2) {
            const auto& row = look.weightForHeight();
            const double median = row ? VerdictLookups::requireNumber(row->fr3()) : 0;
            const double ratio = common::safeDivide(weight - median, median);
            const QString p = common::formatFixed(ratio * 100, 2) + QStringLiteral("%");
            // Each band includes its lower end and excludes its upper one: 20 against a median of
            // 16 gives 0.25, the light degree. The texts are assigned, not added, so obesity
            // replaces the findings above. Without showTrend, a ratio from 0.15 up to 0.2 leaves
            // text and kind as they were.
            if (ratio >= 0.15 && ratio < 0.2) {
                if (showTrend) {
                    text = QStringLiteral("肥胖倾向") + p;
                    kind = 3;
                }
            } else if (ratio >= 0.2 && ratio < 0.3) {
                text = QStringLiteral("轻度肥胖") + p;
                kind = 3;
            } else if (ratio >= 0.3 && ratio < 0.5) {
                text = QStringLiteral("中度肥胖") + p;
                kind = 3;
            } else if (ratio >= 0.5) {
                text = QStringLiteral("重度肥胖") + p;
                kind = 3;
            }
        }
        // Nor on a weight that no child of the height has: one of the two is
        // a slip. Checked last, on the row the steps above read (if they
        // did), so that the look-ups run in their order.
        if (weight > 0 && height > 0) {
            const auto& row = look.weightForHeight();
            if (row && beyondWeightForHeight(row->cuts, weight)) {
                // The steps above may have changed kind already; the caller gets its own value
                // back along with the implausibility text, and the findings are dropped.
                kind = kindBefore;
                return common::implausibleWeightForHeightVerdict();
            }
        }
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("getWHInfo_SJ()"), kVerdictModule);
        return {};
    } catch (const std::exception& e) {
        common::reportError(QString::fromLocal8Bit(e.what()), QString(), QStringLiteral("getWHInfo_SJ()"),
                            kVerdictModule);
        return {};
    }
    return text;
}

}  // namespace clinic
