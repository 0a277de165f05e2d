/*
 * Builds the HTML statistics of one screening session: children by age group against six findings,
 * each split into normal, low or suspect, and abnormal. sl_qg_stat() fetches the session, count()
 * walks the children present on its date and sorts them into a Tally, and page() turns the Tally
 * into a table without a query of its own. count() keeps dbRecordset open while readValues()
 * queries through dbRecordset2 for each child, so the two must stay separate.
 */
#include "common/errors.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "vision/core/pages.h"
#include "vision/core/state.h"
#include "vision/reports/pagesupport_p.h"
#include "vision/reports/summaries.h"
#include "vision/reports/visionreport.h"
#include "vision/screening/modPub.h"

#include <array>

namespace vision {

using platform::AppError;

namespace {

constexpr int kColumns = 6;
constexpr int kOldest = 7;  // the last age group holds every child of 7 years or more
// Ages index the Tally arrays directly, hence their size of kOldest + 1 = 8. Entries 0 and 1 stay
// zero, as younger children are skipped.
constexpr int kYoungest = 2;

// The order must match the array returned by categories(), since both are read with the same
// column index.
const char* const kHeadings[kColumns] = {"视力", "远视", "近视", "散光", "屈光参差(球镜)", "屈光参差(柱镜)"};

// Category 0 normal, 1 low or suspect, 2 abnormal of a column from the two
// eyes' grades: the worse eye decides; not measured counts as normal.
int worse(int a, int b, int abnormalCode, int suspectCode) {
    // The codes are parameters so that one pair of sphere grades can serve two columns. Grades -2
    // and 1 give category 1 with the codes 2 and 1, and category 2 with the codes -2 and -1.
    if (a == abnormalCode || b == abnormalCode)
        return 2;
    if (a == suspectCode || b == suspectCode)
        return 1;
    return 0;
}

// In each column the three categories add up to childTotal, except in the first, where
// acuityUncounted makes up the difference.
struct Tally {
    int childTotal = 0;
    std::array<int, kOldest + 1> ageGroupChildren{};
    // Indexed by age, then column, then category.
    std::array<std::array<std::array<int, 3>, kColumns>, kOldest + 1> groupCounts{};
    std::array<std::array<int, 3>, kColumns> columnTotals{};
    int acuityUncounted = 0;  // children left out of 视力
};

// A child's values of the session, sphere and cylinder cleaned as the
// report cleans them; the eye positions play no part.
visionResults readValues(int sessionId, int childId) {
    VisionState& st = state();
    st.lastSql = QStringLiteral("select iSmallItemID,sValue,iSLModel from checkBodyAllTab where iMainID=? and iS_Id=?");
    visionResults v = readSessionResults(st.dbRecordset2, st.lastSql, {sessionId, childId});
    // The loops go over pointers, so the fields of v are changed in place. "+1.50D" becomes
    // "+1.50" as a sphere and "1.50" as a cylinder.
    for (QString* s : {&v.sphereRight, &v.sphereLeft})
        *s = detail::cleanSphereText(*s);
    for (QString* c : {&v.cylinderRight, &v.cylinderLeft})
        *c = detail::cleanCylinderText(*c);
    return v;
}

// The category of 视力; uncounted for an acuity that the notation does not
// hold, unless the other eye is abnormal.
constexpr int uncounted = -1;
int acuityCategory(int left, int right) {
    // One eye at 2 and the other not held gives 2, because the result can get no worse. One eye at
    // 1 and the other not held is uncounted, because the unheld eye might be abnormal.
    const int category = worse(left, right, 2, 1);
    return category != 2 && (left == acuityNotHeld || right == acuityNotHeld) ? uncounted : category;
}

std::array<int, kColumns> categories(const common::AgeArray& age, const visionResults& v) {
    const int acuityL = gradeAcuity(age, v.acuityLeft, v.acuityLeftIn);
    const int acuityR = gradeAcuity(age, v.acuityRight, v.acuityRightIn);
    const int sphereL = gradeSphere(age, v.sphereLeft);
    const int sphereR = gradeSphere(age, v.sphereRight);
    const int cylL = gradeCylinder(age, v.cylinderLeft);
    const int cylR = gradeCylinder(age, v.cylinderRight);
    // These functions compare the two eyes and return one grade for the pair; it is passed to
    // worse() twice below merely to turn it into a category.
    const int sphereDiff = gradeSphereAnisometropia(v.sphereLeft, v.sphereRight);
    const int cylDiff = gradeAnisometropia(v.cylinderLeft, v.cylinderRight);
    // The sphere grades are used twice: positive codes fill the second column and negative ones
    // the third.
    return {acuityCategory(acuityL, acuityR), worse(sphereL, sphereR, 2, 1),   worse(sphereL, sphereR, -2, -1),
            worse(cylL, cylR, 2, 1),         worse(sphereDiff, sphereDiff, 2, 1), worse(cylDiff, cylDiff, 2, 1)};
}

Tally count(const checkSession& session) {
    VisionState& st = state();
    Tally t;
    // In this form dates compare as text in the order of time, which the conditions on the SQLite
    // columns need.
    const QString day = session.dCheckTime.toString(QStringLiteral("yyyy-MM-dd"));
    // Only the columns of studentTab are selected: classTab has an id as well, and the lookup of
    // "id" below must find the child's.
    st.lastSql = QStringLiteral(
                     "select studentTab.* from studentTab inner join classTab on studentTab.iC_Id=classTab.id "
                     "where ") +
                 detail::classOnDate + QStringLiteral(" and ") + detail::presentOnDate;
    // The recordset is shared, so whatever an earlier user or a failed run left open is closed
    // first.
    st.dbRecordset.close();
    // Four placeholders, two from classOnDate and two from presentOnDate, take the same day, so
    // their order does not matter.
    st.dbRecordset.open(st.lastSql, st.localConnection, {day, day, day, day});
    const int idCol = st.dbRecordset.fieldIndex(QStringLiteral("id"));
    const int birthdayCol = st.dbRecordset.fieldIndex(QStringLiteral("dBirthday"));
    while (!st.dbRecordset.eof()) {
        // The age is that on the session's date, so a later run of the report puts the child into
        // the same group.
        common::AgeArray age = common::ageYearsMonths(st.dbRecordset.field(birthdayCol).toString(), session.dCheckTime);
        // The cap changes age itself, so a child of 9 is counted in group 7 and also graded with 7
        // as the years.
        if (age[0] > kOldest)
            age[0] = kOldest;
        // Children under 2 are left out of childTotal too, and so out of the base of the
        // percentages.
        if (age[0] >= kYoungest) {
            const int years = age[0];
            ++t.childTotal;
            ++t.ageGroupChildren[years];
            const visionResults v = readValues(session.id, common::toInt(st.dbRecordset.field(idCol)));
            const std::array<int, kColumns> cats = categories(age, v);
            for (int c = 0; c < kColumns; ++c) {
                // uncounted is -1 and must be caught before it is used as an array index. Only
                // this column is skipped; the child still counts in the other five.
                if (cats[c] == uncounted) {
                    ++t.acuityUncounted;
                    continue;
                }
                ++t.groupCounts[years][c][cats[c]];
                ++t.columnTotals[c][cats[c]];
            }
        }
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    return t;
}

// The text goes in as markup, because page() passes entities such as &nbsp;. A caller with free
// text has to escape it first.
QString td(const QString& text) { return QStringLiteral("    <td>") + text + QStringLiteral("</td>"); }
QString td(int n) { return td(QString::number(n)); }

QString page(const Tally& t, const checkSession& session) {
    const VisionState& st = state();
    QString h = vision::htmlHead(QStringLiteral("幼儿园屈光筛查统计表"), 0, QString(), 90, QStringLiteral("#ffffff"),
                                 false, false);
    h += QStringLiteral("<p align='center'><b><font face='黑体' size='5'>幼儿园屈光筛查统计表</font></b></p>");
    h += QStringLiteral("<table border='0' width='100%' id='table2'><tr>    <td colspan=10>幼儿园名称：") +
         common::htmlEscape(st.schoolName) + QStringLiteral("</td>    <td align=right colspan=10>检查日期：") +
         common::shortDateText(session.dCheckTime) +
         QStringLiteral("&nbsp;&nbsp;填表人：&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr></table>");
    h += detail::resultTable;
    // Two columns for the age group and its number of children, then 6 × 3 = 18 for the findings:
    // the rows below must fill these 20.
    h += QStringLiteral("<tr>    <td rowspan='2' align='center' colspan='2'>年龄组</td>");
    for (const char* heading : kHeadings)
        h += QStringLiteral("    <td colspan='3' align='center'>") + QString::fromUtf8(heading) +
             QStringLiteral("</td>");
    h += QStringLiteral("</tr><tr>");
    for (int c = 0; c < kColumns; ++c) {
        // The first column calls its middle category low, the others call it suspect.
        const QString middle = c == 0 ? QStringLiteral("低常") : QStringLiteral("可疑");
        h += QStringLiteral("    <td align='center'>正常</td>    <td align='center'>") + middle +
             QStringLiteral("</td>    <td align='center'>异常</td>");
    }
    h += QStringLiteral("</tr>");
    for (int n = kYoungest; n <= kOldest; ++n) {
        h += QStringLiteral("<tr>") + td(QString::number(n) + QStringLiteral("岁~")) +
             td(QString::number(t.ageGroupChildren[n]) + QStringLiteral("&nbsp;"));
        for (int c = 0; c < kColumns; ++c)
            for (int k = 0; k < 3; ++k)
                h += td(t.groupCounts[n][c][k]);
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("<tr>") + td(QStringLiteral("合计")) + td(t.childTotal);
    for (int c = 0; c < kColumns; ++c)
        for (int k = 0; k < 3; ++k)
            h += td(t.columnTotals[c][k]);
    // 5 of 40 children print as 12.5. With 2 of the 40 uncounted, the three shares of the first
    // column add up to about 95, not 100. A session without children has a base of 0, which is
    // passed to safeDivide().
    h += QStringLiteral("</tr><tr>    <td colspan='2'>百分数</td>");
    // The base is every child counted, not the children of one age group.
    for (int c = 0; c < kColumns; ++c)
        for (int k = 0; k < 3; ++k)
            h += td(common::formatFixed(common::safeDivide(t.columnTotals[c][k], t.childTotal) * 100, 1));
    h += QLatin1String("</tr></table>");
    // The children whose acuity is in neither category say why 视力 does
    // not add up to them.
    if (t.acuityUncounted > 0)
        h += QStringLiteral("<p>视力一栏有") + QString::number(t.acuityUncounted) +
             QStringLiteral("名儿童未计入") + acuityGradeText(acuityNotHeld) + QStringLiteral("</p>");
    return h;
}

}  // namespace

QString sl_qg_stat(int sessionIndex) {
    try {
        const checkSession session = state().checkSessions(sessionIndex);
        return page(count(session), session);
    } catch (const AppError& e) {
        // The error is reported here and the caller gets an empty string in place of a page.
        // Exceptions of types other than AppError pass through.
        common::reportError(e, QStringLiteral("sl_qg_stat()"), QStringLiteral("mod_jk_tj3"));
        return QString();
    }
}

}  // namespace vision
