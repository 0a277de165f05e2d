#include "vision/screening/modPub.h"

#include "common/acuity.h"
#include "vision/core/notation.h"

#include <cmath>

namespace vision {

namespace {

// Leading and trailing ASCII blanks only, as the entry grids leave them.
QString trimBlanks(const QString& text) {
    // The text kept is the half-open range from..to: "  4.8 " ends with 2 and 5 and gives "4.8".
    // In an all-blank text the two meet, so the result is empty and the graders' isEmpty test
    // catches it.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

int years(const common::AgeArray& age) { return age[0]; }

}  // namespace

QString cleanAcuityText(const QString& acuity) { return common::acuityNumberText(acuity); }

QString cleanRefractionText(const QString& value) {
    QString t = value;
    t.remove(u' ');
    t.remove(u'+');
    // Lower-casing comes first so that the one removal below catches both "D" and "d". A minus
    // sign is kept, which gradeSphere needs to tell myopia from hyperopia.
    t = t.toLower();
    t.remove(u'd');
    return t;
}

int gradeAcuity(const common::AgeArray& age, const QString& acuity, int slModel) {
    const QString trimmed = trimBlanks(acuity);
    if (trimmed.isEmpty())
        return gradeNotMeasured;
    // A value of the other notation (4.3 stored in the five-point one, read
    // in the decimal one) is graded in neither.
    const common::StoredAcuity stored = common::readStoredAcuity(trimmed, slModel);
    if (!stored.held)
        return acuityNotHeld;
    // 0, or a text that is no number, is no measurement: no grade, as an
    // empty value.
    if (!stored.measured)
        return gradeNotMeasured;
    const double x = stored.value;
    const int y = years(age);
    // Under 3 years any measured value counts as normal; the two special codes above still come
    // first.
    if (y < 3)
        return 0;
    const bool fivePoint = slModel == 0;
    if (y == 3) {
        const double low = fivePoint ? 4.6 : 0.4;
        const double normal = fivePoint ? 4.8 : 0.6;
        // The lower bound belongs to grade 2, the upper one to grade 0: in five-point values 4.6
        // gives 2, 4.7 gives 1 and 4.8 gives 0.
        return x <= low ? 2 : x < normal ? 1 : 0;
    }
    // From 4 years the upper bound itself is still low.
    const double low = y == 4 ? (fivePoint ? 4.7 : 0.5) : (fivePoint ? 4.8 : 0.6);
    // Five-point 4.8 thus grades 1 at 4 years but 2 from 5 years on.
    const double high = y == 4 ? (fivePoint ? 4.8 : 0.6) : (fivePoint ? 4.9 : 0.8);
    return x <= low ? 2 : x <= high ? 1 : 0;
}

int gradeAcuity(const common::AgeArray& age, const QString& acuity) {
    const NotedAcuity a = notedAcuity(acuity);
    return gradeAcuity(age, a.value, a.notation);
}

int gradeCylinder(const common::AgeArray& age, const QString& cylinder) {
    const QString trimmed = trimBlanks(cylinder);
    if (trimmed.isEmpty())
        return gradeNotMeasured;
    const double c = std::fabs(common::toDouble(cleanRefractionText(trimmed)));
    if (years(age) < 3)
        return c < 1.5 ? 0 : c < 2 ? 1 : 2;
    // A cylinder of -1.75 is compared as 1.75: grade 2 here, but 1 under 3 years.
    return c < 1 ? 0 : c < 1.5 ? 1 : 2;
}

int gradeSphere(const common::AgeArray& age, const QString& sphere) {
    const QString trimmed = trimBlanks(sphere);
    if (trimmed.isEmpty())
        return sphereNotMeasured;
    const double s = common::toDouble(cleanRefractionText(trimmed));
    // The sign counts here, and each test relies on the ones before it having failed, so their
    // order must stay. Exactly -0.5 gives -1 and exactly 0.75 gives 0.
    if (s < -0.5)
        return -2;
    if (s < 0.75)
        return -1;
    const bool young = years(age) < 3;
    // A sphere of 2.25 is normal under 3 years and grade 1 from 3 years on.
    if (s < (young ? 2.5 : 2))
        return 0;
    if (s < (young ? 3.5 : 3))
        return 1;
    return 2;
}

namespace {

// The absolute difference of two refraction texts; nothing when either is blank.
bool difference(const QString& a, const QString& b, double& d) {
    const QString ta = trimBlanks(a);
    const QString tb = trimBlanks(b);
    if (ta.isEmpty() || tb.isEmpty())
        return false;
    // Signs are kept until after the subtraction: +1.00 and -0.75 differ by 1.75, not 0.25.
    d = std::fabs(common::toDouble(cleanRefractionText(ta)) - common::toDouble(cleanRefractionText(tb)));
    return true;
}

}  // namespace

int gradeSphereAnisometropia(const QString& sphere1, const QString& sphere2) {
    double d = 0;
    if (!difference(sphere1, sphere2, d))
        return gradeNotMeasured;
    return d < 1.5 ? 0 : d < 2 ? 1 : 2;
}

// The bounds are tighter than for spheres: a difference of 1.25 is grade 1 here and 0 there.
int gradeAnisometropia(const QString& cylinder1, const QString& cylinder2) {
    double d = 0;
    if (!difference(cylinder1, cylinder2, d))
        return gradeNotMeasured;
    return d < 1 ? 0 : d < 1.5 ? 1 : 2;
}

QString acuityGradeText(int code) {
    switch (code) {
    case acuityNotHeld: return common::acuityNotHeldMark();
    case -1: return QStringLiteral("未测");
    case 0: return QStringLiteral("视力正常");
    case 1: return QStringLiteral("视力低常");
    case 2: return QStringLiteral("视力异常");
    default: return QString();
    }
}

QString cylinderGradeText(int code) {
    switch (code) {
    case -1: return QStringLiteral("未测");
    case 0: return QStringLiteral("正常");
    case 1: return QStringLiteral("可疑");
    case 2: return QStringLiteral("异常");
    default: return QString();
    }
}

// Codes mean different things in each table: -2 is myopia abnormal here but acuityNotHeld in
// acuityGradeText, and -1 is not "未测" here. A code must go to the text function of its own grader.
QString sphereGradeText(int code) {
    switch (code) {
    case -10: return QStringLiteral("未测");
    case -2: return QStringLiteral("近视异常");
    case -1: return QStringLiteral("近视可疑");
    case 0: return QStringLiteral("正常");
    case 1: return QStringLiteral("远视可疑");
    case 2: return QStringLiteral("远视异常");
    default: return QString();
    }
}

}  // namespace vision
