/*
 * Builds two HTML tables of a screening session, one for a class and one for the whole
 * kindergarten, and registers the report functions under names. A page builder runs its child
 * query on the shared dbRecordset and walks it; for each child summaryRow reads the stored values
 * through dbRecordset2, grades them and appends one table row to the page text. The header cells,
 * the info line's colspans and the cells of summaryRow describe the same columns, so they have to
 * change together. An AppError anywhere in a build is reported and turns the result into an empty
 * text. The registered handlers unpack a QVariantList into the integers the functions take.
 */
#include "vision/reports/summaries.h"

#include "common/errors.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "vision/core/classcache.h"
#include "vision/core/notation.h"
#include "vision/core/pages.h"
#include "vision/core/state.h"
#include "vision/reports/pagesupport_p.h"
#include "vision/reports/visionreport.h"
#include "vision/screening/modPub.h"

#include <array>
#include <cmath>

namespace vision {

using platform::AppError;

namespace {

// Gives the form in which the session's date is bound to the date conditions of both child
// queries.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A child's values of the session: sphere and cylinder lower-cased with
// the dioptre letter removed ("+" kept), acuity and eye position as stored.
visionResults readResults(int sessionId, int childId) {
    VisionState& st = state();
    // This replaces the child query's text in lastSql. The caller's loop is not disturbed, because
    // its recordset was opened from that text before.
    st.lastSql = QStringLiteral(
        "select iSmallItemID,sValue,iSLModel from checkBodyAllTab where iMainID=? and iS_Id=? and iSmallItemID in "
        "(11,12,129,130,131,132,147,148)");
    // The second recordset is needed here: the caller is still walking the children in
    // dbRecordset, and reopening that one would lose its place.
    visionResults r = readSessionResults(st.dbRecordset2, st.lastSql, {sessionId, childId});
    // Grading, the shown cells and differenceText all work on the cleaned text, so the cleaning is
    // done once, here.
    for (QString* v : {&r.sphereRight, &r.cylinderRight, &r.sphereLeft, &r.cylinderLeft})
        *v = detail::cleanSphereText(*v);
    return r;
}

// Only 0 and 1 have words of their own; 2, 3 or another number reads 异常. An eye without a stored
// value arrives as code 0 and is shown as 正常.
QString eyePositionText(int code) {
    return code == 0 ? QStringLiteral("正常") : code == 1 ? QStringLiteral("斜视") : QStringLiteral("异常");
}

// |left - right| of two cleaned values as plain decimal text; "" when
// either is empty.
QString differenceText(const QString& right, const QString& left) {
    if (right.isEmpty() || left.isEmpty())
        return QString();
    // The plus sign goes before the conversion, the minus stays: "+1.50" and "-0.50" give |-0.5 -
    // 1.5| = 2. A text that is no number counts as 0, so "abc" beside "+1.00" gives 1.
    const double r = common::toDouble(QString(right).remove(u'+'));
    const double l = common::toDouble(QString(left).remove(u'+'));
    return common::numberText(std::fabs(l - r));
}

// Adds at most one remark per eye, and the worse of the two grades decides it: sphere 1 with
// cylinder 2 gives 异常, not 可疑. Sphere grades carry a sign, so both signs are tested. Other grades
// add nothing.
void refractionRemark(QStringList& remarks, const common::AgeArray& age, const QString& sphere,
                      const QString& cylinder, const QString& eye) {
    const int s = gradeSphere(age, sphere);
    const int c = gradeCylinder(age, cylinder);
    if (s == 2 || s == -2 || c == 2)
        remarks << eye + QStringLiteral("眼屈光异常");
    else if (s == 1 || s == -1 || c == 1)
        remarks << eye + QStringLiteral("眼屈光可疑");
}

// Grades the acuity in the notation passed in, which summaryRow takes from the stored result and
// not from the current setting.
void acuityRemark(QStringList& remarks, const common::AgeArray& age, const QString& acuity, int notation,
                  const QString& eye) {
    const int g = gradeAcuity(age, acuity, notation);
    // A value outside its notation has no grade, so the remark carries the explaining text in
    // place of 低常 or 异常.
    if (g == acuityNotHeld)
        remarks << eye + QStringLiteral("眼视力") + acuityGradeText(g);
    else if (g == 1)
        remarks << eye + QStringLiteral("眼视力低常");
    else if (g == 2)
        remarks << eye + QStringLiteral("眼视力异常");
}

// The raw text is tested for emptiness as well as the code, since an empty value and a stored 0
// share code 0. Codes other than 1 and 2 leave the list as it is.
void eyePositionRemark(QStringList& remarks, const QString& value, int code, const QString& eye) {
    if (value.isEmpty())
        return;
    if (code == 1)
        remarks << eye + QStringLiteral("眼斜视");
    else if (code == 2)
        remarks << eye + QStringLiteral("眼眼位异常");
}

// The text goes in unescaped, which lets the remarks keep their <br>. Callers must pass stored
// text through htmlEscape first.
void cell(QString& h, const QString& text) {
    h += QLatin1String("     <td>");
    h += text;
    h += QLatin1String("</td>");
}

// Column without subdivision: its head reaches down over both header rows, while groupHead stays
// in the first row and covers two columns.
QString spanningHead(const QString& text) {
    return QStringLiteral("     <td rowspan='2' align='center'>") + text + QStringLiteral("</td>");
}
QString groupHead(const QString& text) {
    return QStringLiteral("     <td colspan='2' align='center'>") + text + QStringLiteral("</td>");
}

// Makes 16 columns, or 17 with the class: 5 or 6 leading ones, 4 groups of 2, then 2 differences
// and the remarks. The builders' info tables split the same totals as 10 + 6 and 10 + 7.
QString summaryHeader(bool withClass) {
    QString h = QStringLiteral("<tr>") + spanningHead(QStringLiteral("编号"));
    if (withClass)
        h += spanningHead(QStringLiteral("班级"));
    for (const char* t : {"姓名", "性别", "出生日期", "体检年龄"})
        h += spanningHead(QString::fromUtf8(t));
    for (const char* t : {"右眼", "左眼", "视力", "眼位"})
        h += groupHead(QString::fromUtf8(t));
    h += spanningHead(QStringLiteral("屈光参差<br>(球镜D)")) + spanningHead(QStringLiteral("屈光参差<br>(柱镜D)")) +
         spanningHead(QStringLiteral("备注")) + QStringLiteral(" </tr>");
    h += QStringLiteral(" <tr>");
    // These eight heads fill the second row under the four groups, two by two, so their order has
    // to follow the groups above and the cells written by summaryRow.
    for (const char* t : {"球镜(D)", "柱镜(D)", "球镜(D)", "柱镜(D)", "右眼", "左眼", "右眼", "左眼"})
        h += QStringLiteral("     <td align='center'>") + QString::fromUtf8(t) + QStringLiteral("</td>");
    return h + QStringLiteral(" </tr>");
}

// The title is used in the page head alone; the visible heading is the same fixed text for both
// summaries. The builders close the page with htmlTail.
QString pageStart(const QString& title) {
    return vision::htmlHead(title, 0, QString(), 90, QStringLiteral("#ffffff"), false, false) +
           QStringLiteral("<p align='center'><b><font face='黑体' size='5'>") + QStringLiteral("儿童视力筛查汇总记录表") +
           QStringLiteral("</font></b></p>");
}

// The column positions of the child query.
struct Columns {
    // Positions are looked up once after the query opens, which spares a search by name for each
    // row.
    int id, sName, iSex, dBirthday;
    // Filled by the kindergarten query alone; the class summary leaves them at -1, and summaryRow
    // does not read them.
    int dCreateTime = -1, dLeaveTime = -1, iSequence = -1, iStartClass = -1;
};

// One child's row of a summary, appended to the page; classText is null in
// the class summary.
void summaryRow(QString& h, int number, const QString* classText, const platform::Recordset& rs, const Columns& col,
                const checkSession& session, bool eyeRemarks) {
    const int childId = common::toInt(rs.field(col.id));
    const QString birthday = rs.field(col.dBirthday).toString();
    // The age is taken at the session's date, not today's, so reprinting an old session grades and
    // shows the child as on that day.
    const common::AgeArray age = common::ageYearsMonths(birthday, session.dCheckTime);
    const visionResults r = readResults(session.id, childId);
    const int eyeRight = common::toInt(r.eyeRight);
    const int eyeLeft = common::toInt(r.eyeLeft);

    // Remarks name the left eye before the right, acuity first, then refraction and eye position,
    // although the cells below put the right eye first.
    QStringList remarks;
    acuityRemark(remarks, age, r.acuityLeft, r.acuityLeftIn, QStringLiteral("左"));
    acuityRemark(remarks, age, r.acuityRight, r.acuityRightIn, QStringLiteral("右"));
    refractionRemark(remarks, age, r.sphereLeft, r.cylinderLeft, QStringLiteral("左"));
    refractionRemark(remarks, age, r.sphereRight, r.cylinderRight, QStringLiteral("右"));
    if (eyeRemarks) {
        eyePositionRemark(remarks, r.eyeLeft, eyeLeft, QStringLiteral("左"));
        eyePositionRemark(remarks, r.eyeRight, eyeRight, QStringLiteral("右"));
    }

    using common::htmlEscape;
    h += QLatin1String(" <tr>");
    cell(h, QString::number(number));
    // The class cell must be present exactly when summaryHeader was called with true, or each
    // later cell moves one column.
    if (classText)
        cell(h, htmlEscape(*classText));
    cell(h, htmlEscape(rs.field(col.sName).toString()));
    cell(h, common::sexText(rs.field(col.iSex).toString()));
    cell(h, common::shortDateText(common::parseDateText(birthday)));
    cell(h, common::formatAge(age));
    for (const QString* v : {&r.sphereRight, &r.cylinderRight, &r.sphereLeft, &r.cylinderLeft})
        cell(h, htmlEscape(*v));
    // An acuity of the other notation says which it is.
    cell(h, htmlEscape(shownAcuity(r.acuityRight, r.acuityRightIn)));
    cell(h, htmlEscape(shownAcuity(r.acuityLeft, r.acuityLeftIn)));
    cell(h, eyePositionText(eyeRight));
    cell(h, eyePositionText(eyeLeft));
    cell(h, differenceText(r.sphereRight, r.sphereLeft));
    cell(h, differenceText(r.cylinderRight, r.cylinderLeft));
    // Not escaped: the remarks are made of fixed words, and the joining <br> must stay markup.
    cell(h, remarks.join(QStringLiteral("<br>")));
    h += QLatin1String(" </tr>");
}

}  // namespace

// The class and the session are given by their places in the caches, not by database id; an index
// that is not held ends in the error report and an empty text.
QString editClassCheckBodyHTML_sl(int sessionIndex, int classIndex) {
    VisionState& st = state();
    try {
        const checkSession session = st.checkSessions(sessionIndex);
        const classEntry cls = classAtDate(st.classCache(classIndex), session.dCheckTime, todayDate);
        QString h = pageStart(QStringLiteral("班级视力筛查汇总记录表"));
        h += QStringLiteral("<table border='0' width='100%' id='table2'> <tr>     <td colspan=10>幼儿园名称：") +
             common::htmlEscape(st.schoolName) + QStringLiteral("班级：") + common::htmlEscape(cls.displayName) +
             QStringLiteral("</td>     <td align=right colspan=6>检查日期：") +
             common::shortDateText(session.dCheckTime) + QStringLiteral("</td> </tr></table>");
        h += detail::resultTable + summaryHeader(false);

        const QString day = dayText(session.dCheckTime);
        st.lastSql = QStringLiteral("select id,sName,iSex,dBirthday from studentTab where studentTab.iC_Id=? and ") +
                     detail::presentOnDate + QStringLiteral(" order by sStudentID asc,id desc");
        // The recordset is shared by the program and may still be open from an earlier use, so it
        // is closed before the new query. The class id is bound first, then the day twice for the
        // presence condition.
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {cls.id, day, day});
        const platform::Recordset& rs = st.dbRecordset;
        const Columns col{rs.fieldIndex(QStringLiteral("id")), rs.fieldIndex(QStringLiteral("sName")),
                          rs.fieldIndex(QStringLiteral("iSex")), rs.fieldIndex(QStringLiteral("dBirthday"))};
        int number = 1;
        while (!st.dbRecordset.eof()) {
            // Without a class name and without eye-position remarks, to match
            // summaryHeader(false).
            summaryRow(h, number++, nullptr, st.dbRecordset, col, session, false);
            st.dbRecordset.moveNext();
        }
        st.dbRecordset.close();
        // Appended in place: a sum would copy the whole page twice.
        h += QLatin1String("</table>");
        h += common::htmlTail();
        return h;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editClassCheckBodyHTML_sl()"), QStringLiteral("mod_jk_tj"));
        return QString();
    }
}

QString sl_stat_html(int sessionIndex) {
    VisionState& st = state();
    try {
        const checkSession session = st.checkSessions(sessionIndex);
        QString h = pageStart(QStringLiteral("儿童视力筛查汇总记录表"));
        h += QStringLiteral("<table border='0' width='100%' id='table2'> <tr>     <td colspan=10>幼儿园名称：") +
             common::htmlEscape(st.schoolName) + QStringLiteral("</td>     <td align=right colspan=7>检查日期：") +
             common::shortDateText(session.dCheckTime) + QStringLiteral("</td> </tr></table>");
        h += detail::resultTable + summaryHeader(true);

        const QString day = dayText(session.dCheckTime);
        // The class's id is not selected, so the column "id" is the child's. Ordering by class
        // first keeps the children of one class together while the numbering runs on through the
        // whole page.
        st.lastSql = QStringLiteral(
                         "select studentTab.*,classTab.dCreateTime,classTab.dLeaveTime,classTab.iSequence,"
                         "classTab.iStartClass from studentTab inner join classTab on classTab.id=studentTab.iC_Id "
                         "where ") +
                     detail::presentOnDate + QStringLiteral(" and ") + detail::classOnDate +
                     QStringLiteral(" order by studentTab.iC_Id desc,studentTab.sStudentID asc,studentTab.sName asc");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {day, day, day, day});
        platform::Recordset& rs = st.dbRecordset;
        // Room for about 700 characters per child is set aside at once, so that the growing page
        // is seldom moved.
        h.reserve(h.size() + rs.size() * 700);
        Columns col{rs.fieldIndex(QStringLiteral("id")), rs.fieldIndex(QStringLiteral("sName")),
                    rs.fieldIndex(QStringLiteral("iSex")), rs.fieldIndex(QStringLiteral("dBirthday"))};
        col.dCreateTime = rs.fieldIndex(QStringLiteral("dCreateTime"));
        col.dLeaveTime = rs.fieldIndex(QStringLiteral("dLeaveTime"));
        col.iSequence = rs.fieldIndex(QStringLiteral("iSequence"));
        col.iStartClass = rs.fieldIndex(QStringLiteral("iStartClass"));
        int number = 1;
        while (!rs.eof()) {
            // The class name is worked out for each row from the class's dates and numbers as of
            // the session's date, so an old session does not show today's name.
            const QString className = classShortName(
                common::parseDateText(rs.field(col.dCreateTime).toString()),
                common::parseDateText(rs.field(col.dLeaveTime).toString()), common::toInt(rs.field(col.iSequence)),
                common::toInt(rs.field(col.iStartClass)), session.dCheckTime);
            summaryRow(h, number++, &className, rs, col, session, true);
            rs.moveNext();
        }
        rs.close();
        // Appended in place: a sum would copy the whole page twice.
        h += QLatin1String("</table>");
        h += common::htmlTail();
        return h;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("sl_stat_html()"), QStringLiteral("mod_jk_tj3"));
        return QString();
    }
}

}  // namespace vision

namespace vision {

namespace {
// A missing argument gives the fallback; one that is present is converted, whatever its type.
int intArg(const QVariantList& args, int i, int fallback = 0) {
    return i < args.size() ? common::toInt(args[i]) : fallback;
}
}  // namespace

void registerReports() {
    ProcedureRegistry& p = state().procedures;
    p.add(QStringLiteral("sl_qg_stat"), [](const QVariantList& a) { return sl_qg_stat(intArg(a, 0)); });
    p.add(QStringLiteral("sl_stat_html"), [](const QVariantList& a) { return sl_stat_html(intArg(a, 0)); });
    p.add(QStringLiteral("editClassCheckBodyHTML_sl"),
          [](const QVariantList& a) { return editClassCheckBodyHTML_sl(intArg(a, 0), intArg(a, 1)); });
    p.add(QStringLiteral("studentOneReport_sl"), [](const QVariantList& a) {
        return studentOneReport_sl(intArg(a, 0), intArg(a, 1), intArg(a, 2));
    });
    p.add(QStringLiteral("writeStudentReport_sl"), [](const QVariantList& a) {
        return writeStudentReport_sl(intArg(a, 0), intArg(a, 1), intArg(a, 2));
    });
    // With no argument, value(0) is an empty variant and the list passed on is empty. The empty
    // text returned only satisfies the registry's signature.
    p.add(QStringLiteral("openVisionReports"), [](const QVariantList& a) {
        openVisionReports(a.value(0).toStringList());
        return QString();
    });
    // The verdict comes back as the text: the walk-in windows call the
    // report by name, and a by-reference argument has no place in a list.
    p.add(QStringLiteral("studentOneReport_sl_sj"), [](const QVariantList& a) {
        // Starts from the caller's third argument, or -1 without one. If the report fails before
        // it sets a verdict, that starting number comes back unchanged.
        int result = intArg(a, 2, -1);
        studentOneReport_sl_sj(intArg(a, 0), intArg(a, 1), result);
        return QString::number(result);
    });
}

}  // namespace vision
