/*
 * Grades a child's vision results by age, joins the findings into one verdict and fills a document
 * template with the texts. The values come from the result rows of a session or from one row of
 * table sj; both ways fill a visionReportValues and pass through buildVisionReport(). When a
 * document is wanted, writeVisionReport() saves the copy and openVisionReports() opens it. Both
 * ways use the connection in the shared state and leave their query in lastSql. Helpers throw
 * AppError, which writeStudentReport_sl() and studentOneReport_sl_sj() catch and report.
 */
#include "vision/reports/visionreport.h"

#include "common/acuity.h"
#include "common/errors.h"
#include "common/openfile.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/office/docxtemplate.h"
#include "vision/core/classcache.h"
#include "vision/core/helpers.h"
#include "vision/core/notation.h"
#include "vision/core/state.h"
#include "vision/reports/pagesupport_p.h"
#include "vision/screening/modPub.h"

#include <algorithm>

namespace vision {

using platform::AppError;

namespace {

const QString kModule = QStringLiteral("mod_jk_tj2");
const QString kSource = QStringLiteral("vistrel");

constexpr long errTypeMismatch = 13;
constexpr long errInvalidUseOfNull = 94;

// Findings of a part of the report, ordered by severity.
constexpr int notMeasured = -1;
// raise() takes the larger of two findings, so the numbers must keep this order. They also match
// the codes of acuityLine() and the verdicts behind the three boxes A1 to A3.
constexpr int normal = 0;
constexpr int suspect = 1;
constexpr int abnormal = 2;

const QString kTicked = QStringLiteral("√");
const QString kOpen = QStringLiteral("○");

// A blank acuity stays as it was; any other is cut as the grader reads it,
// with the mark of a notation other than the one in force.
QString acuityForDisplay(const QString& s, int notation) {
    return s.trimmed().isEmpty() ? s : shownAcuity(cleanAcuityText(s), notation);
}

QString acuityLine(int code) {
    switch (code) {
    case 0: return QStringLiteral("√正常 ○低常 ○异常");
    case 1: return QStringLiteral("○正常 √低常 ○异常");
    case 2: return QStringLiteral("○正常 ○低常 √异常");
    // No box ticked, and the mark where the tick would stand.
    case acuityNotHeld: return QStringLiteral("○正常 ○低常 ○异常") + common::acuityNotHeldMark();
    // Any other code, such as notMeasured, leaves all three choices open.
    default: return QStringLiteral("○正常 ○低常 ○异常");
    }
}

// The order of the tests decides: nothing measured first, then both normal, then either one
// abnormal. Sphere grades have a sign, so both 2 and -2 count as abnormal; sphere 1 with cylinder
// 2 is abnormal, sphere -1 with cylinder 0 is suspect.
int refractionFinding(int sphere, int cylinder) {
    if (sphere == sphereNotMeasured && cylinder == gradeNotMeasured)
        return notMeasured;
    if (sphere == 0 && cylinder == 0)
        return normal;
    if (sphere == 2 || sphere == -2 || cylinder == 2)
        return abnormal;
    // Also one value measured and normal beside a missing one.
    return suspect;
}

QString refractionLine(int finding) {
    switch (finding) {
    case normal: return QStringLiteral("√正常 ○可疑 ○异常");
    case suspect: return QStringLiteral("○正常 √可疑 ○异常");
    case abnormal: return QStringLiteral("○正常 ○可疑 √异常");
    default: return QStringLiteral("○正常 ○可疑 ○异常");
    }
}

struct EyePosition {
    // The defaults describe an eye without a result: raise() ignores the finding and no choice is
    // ticked.
    int finding = notMeasured;
    QString line = QStringLiteral("○正位 ○斜视 ○其他__________");
};

// Text that is empty after cleaning keeps the defaults. Code 0 is normal; every other code is
// abnormal, with 1 ticking the second choice and, for example, 3 ticking the last. There is no
// suspect position.
EyePosition eyePosition(const QString& text) {
    EyePosition e;
    const QString t = common::cleanNumberText(text);
    if (t.isEmpty())
        return e;
    const int code = common::toInt(t);
    if (code == 0) {
        e.finding = normal;
        e.line = QStringLiteral("√正位 ○斜视 ○其他__________");
    } else {
        e.finding = abnormal;
        e.line = code == 1 ? QStringLiteral("○正位 √斜视 ○其他__________")
                           : QStringLiteral("○正位 ○斜视 √其他__________");
    }
    return e;
}

// A part not measured leaves the verdict; any other raises it to its finding.
// A part that cannot be judged makes the verdict unknown, unless a finding
// makes it abnormal whatever that part is.
void raise(int& verdict, int finding) {
    // The tests run from the strongest outcome down, so the order in which the parts arrive does
    // not change the result. A normal verdict meeting acuityNotHeld becomes verdictUnjudged, a
    // later suspect finding leaves it so, and a later abnormal one still makes it abnormal.
    // Testing for verdictUnjudged before std::max keeps that special value out of the comparison
    // by size.
    if (verdict == abnormal || finding == abnormal)
        verdict = abnormal;
    else if (verdict == verdictUnjudged || finding == acuityNotHeld)
        verdict = verdictUnjudged;
    else if (finding != notMeasured)
        verdict = std::max(verdict, finding);
}

// Labels and units are printed even when a value is empty.
QString refractionText(const QString& sphere, const QString& cylinder) {
    return QStringLiteral("球镜(S):") + sphere + QStringLiteral(" D，柱镜(C):") + cylinder + QStringLiteral(" D");
}

QString box(bool ticked) { return ticked ? kTicked : kOpen; }

// The record set must stand on a row. A null and a text that is no date raise different errors, so
// no report is graded with an invalid date.
QDate requiredDate(const platform::Recordset& rs, const char* name) {
    const platform::Value v = rs.field(QLatin1String(name));
    if (v.isNull())
        throw AppError(errInvalidUseOfNull, kSource, QStringLiteral("无效使用 Null"));
    const QDate d = common::parseDateText(v.toString());
    if (!d.isValid())
        throw AppError(errTypeMismatch, kSource, QStringLiteral("类型不匹配"));
    return d;
}

// The child's entry in the class cache, which the report names.
const childEntry& cachedChild(int studentId) {
    const VisionState& st = state();
    const int c = findClassOfStudent(studentId);
    const int s = findStudentInClass(studentId);
    const classEntry& cls = st.classCache(c);
    // Class and position come from two separate lookups, so the entry found is checked against the
    // wanted id. Position 0 or one past the end counts as not found, and a mismatch ends in the
    // error below instead of a report that names another child.
    if (s > 0 && s < cls.children.size() && cls.children[s].id == studentId)
        return cls.children[s];
    throw AppError(platform::errSubscript, kSource,
                   QStringLiteral("班级名单中没有编号为 %1 的儿童").arg(studentId));
}

}  // namespace

void visionResults::set(int item, const QString& value, const platform::Value& notation) {
    // Only the two acuity items use the notation. If an item comes twice the later call wins, and
    // an unknown item changes nothing.
    switch (item) {
    case 12:
        acuityRight = value;
        acuityRightIn = storedNotation(notation);
        break;
    case 11:
        acuityLeft = value;
        acuityLeftIn = storedNotation(notation);
        break;
    case 131: sphereRight = value; break;
    case 129: sphereLeft = value; break;
    case 132: cylinderRight = value; break;
    case 130: cylinderLeft = value; break;
    case 148: eyeRight = value; break;
    case 147: eyeLeft = value; break;
    default: break;
    }
}

visionResults readSessionResults(platform::Recordset& rs, const QString& sql, const platform::Params& params) {
    visionResults r;
    // The record set belongs to the caller and may still hold an earlier query. Rows the caller
    // was reading from it are lost here.
    rs.close();
    rs.open(sql, state().localConnection, params);
    const int item = rs.fieldIndex(QStringLiteral("iSmallItemID"));
    const int value = rs.fieldIndex(QStringLiteral("sValue"));
    // This column may be absent from the query; the index is then negative and set() gets a null
    // Value as notation. Looking the indexes up before the loop saves a search by name for each
    // row.
    const int notation = rs.fieldIndex(QStringLiteral("iSLModel"));
    while (!rs.eof()) {
        r.set(common::toInt(rs.field(item)), rs.field(value).toString(),
              notation < 0 ? platform::Value() : rs.field(notation));
        rs.moveNext();
    }
    rs.close();
    return r;
}

// The order is a contract with buildVisionReport(), which pairs each name with the text at the
// same position. A name added, removed or moved here needs the same change in the list of texts
// there.
const QStringList& reportPlaceholders() {
    static const QStringList names = {
        QStringLiteral("studentname"), QStringLiteral("sex"), QStringLiteral("birthday"), QStringLiteral("age"),
        QStringLiteral("Rsl"),         QStringLiteral("R1"),  QStringLiteral("A1"),       QStringLiteral("A2"),
        QStringLiteral("A3"),          QStringLiteral("Lsl"), QStringLiteral("L1"),       QStringLiteral("Rqg"),
        QStringLiteral("R2"),          QStringLiteral("Lqg"), QStringLiteral("L2"),       QStringLiteral("Ryw"),
        QStringLiteral("Lyw"),         QStringLiteral("hospital"), QStringLiteral("date")};
    return names;
}

// Works only on the values passed in and reads no database. With verdictOnly set, the returned
// report has its verdict but no texts.
visionReport buildVisionReport(const visionReportValues& v, bool verdictOnly) {
    // The cleaned texts are used for grading and for printing, so the report shows the refraction
    // values that were judged.
    const QString sphereRight = detail::cleanSphereText(v.sphereRight);
    const QString sphereLeft = detail::cleanSphereText(v.sphereLeft);
    const QString cylinderRight = detail::cleanCylinderText(v.cylinderRight);
    const QString cylinderLeft = detail::cleanCylinderText(v.cylinderLeft);

    const QString birthday = common::shortDateText(v.dBirthday);
    // The age is taken at the check date, not today, so a report printed again later is graded the
    // same way. A child born on 2020-01-15 and checked on 2024-05-10 is judged as not yet 4 years
    // and 4 months old.
    const common::AgeArray age = common::ageYearsMonths(birthday, v.checkDate);

    const int acuityRight = gradeAcuity(age, v.acuityRight, v.acuityRightIn);
    const int acuityLeft = gradeAcuity(age, v.acuityLeft, v.acuityLeftIn);
    const int refractionRight = refractionFinding(gradeSphere(age, sphereRight), gradeCylinder(age, cylinderRight));
    const int refractionLeft = refractionFinding(gradeSphere(age, sphereLeft), gradeCylinder(age, cylinderLeft));
    const EyePosition eyeRight = eyePosition(v.eyeRight);
    const EyePosition eyeLeft = eyePosition(v.eyeLeft);

    visionReport r;
    // Both eyes and all three parts count equally. If the acuities give 0 and 1 and the rest is
    // not measured, the verdict is 1 and box A2 is ticked.
    for (int finding : {acuityLeft, acuityRight, refractionLeft, refractionRight, eyeLeft.finding, eyeRight.finding})
        raise(r.verdict, finding);
    if (verdictOnly)
        return r;

    const QStringList& p = reportPlaceholders();
    // The entries stand in the order of reportPlaceholders(). At most one of the three verdict
    // boxes is ticked, and none when the verdict is not 0, 1 or 2.
    const QStringList texts = {
        v.sName,
        common::sexText(v.sexCode),
        birthday,
        common::formatAge(age),
        acuityForDisplay(v.acuityRight, v.acuityRightIn),
        acuityLine(acuityRight),
        box(r.verdict == 0),
        box(r.verdict == 1),
        box(r.verdict == 2),
        acuityForDisplay(v.acuityLeft, v.acuityLeftIn),
        acuityLine(acuityLeft),
        refractionText(sphereRight, cylinderRight),
        refractionLine(refractionRight),
        refractionText(sphereLeft, cylinderLeft),
        refractionLine(refractionLeft),
        eyeRight.line,
        eyeLeft.line,
        v.hospital,
        common::shortDateText(v.checkDate),
    };
    // The loop counts the names, so there must be at least as many texts as names.
    for (int i = 0; i < p.size(); ++i)
        r.texts.append({p[i], texts[i]});
    return r;
}

QString writeVisionReport(const QString& copyName, const reportTexts& texts) {
    platform::office::DocxTemplate doc;
    // This comes before any text is replaced, so a refusal by exception leaves nothing half
    // written. It also receives the template object, which nothing else touches before
    // replaceAll().
    refuseUnwritableReport(copyName, kSource, &doc);
    const QString copy = reportCopyPath(copyName);
    // One pass: a text put in for one placeholder is never searched for a later one.
    doc.replaceAll(texts, Qt::CaseInsensitive);
    // A failed save becomes an exception, so a returned path means that the copy was saved.
    if (!doc.saveAs(copy))
        throw AppError(platform::errFileAccess, kSource, QStringLiteral("路径/文件访问错误：") + copy);
    return copy;
}

void openVisionReports(const QStringList& copies) {
    common::openWrittenFiles(copies, QStringLiteral("文档"), QStringLiteral("报告"));
}

// The returned string is always empty. An empty path means that the failure has already been
// reported, so nothing is opened.
QString studentOneReport_sl(int sessionIndex, int studentId, int showFlag) {
    const QString copy = writeStudentReport_sl(sessionIndex, studentId, showFlag);
    if (!copy.isEmpty())
        openVisionReports({copy});
    return QString();
}

// Returns the path of the saved copy, or an empty string after an error was reported. It does not
// open the file, so a caller can write several copies and pass them to openVisionReports()
// together.
QString writeStudentReport_sl(int sessionIndex, int studentId, int showFlag) {
    VisionState& st = state();
    try {
        const checkSession session = st.checkSessions(sessionIndex);
        const childEntry child = cachedChild(studentId);
        visionReportValues v;
        v.sName = child.sName;
        v.sexCode = child.iSex;
        v.dBirthday = child.dBirthday;
        v.checkDate = session.dCheckTime;

        // The eight item numbers bound below are the ones visionResults::set() handles; a new item
        // needs a change in both places and one more question mark.
        st.lastSql = QStringLiteral(
            "select * from checkBodyAllTab where iMainID=? and iS_Id=? and iSmallItemID in (?,?,?,?,?,?,?,?)");
        // The assignment goes through the base class and replaces only the measured results. The
        // name, sex, birthday and check date set above stay.
        static_cast<visionResults&>(v) = readSessionResults(
            st.dbRecordset, st.lastSql, {session.id, child.id, 11, 12, 129, 130, 131, 132, 147, 148});

        const visionReport report = buildVisionReport(v);
        // With -1 the child's id goes in front of the name, so children 10 and 11 get separate
        // files. Any other flag uses the one shared name for every child.
        const QString copyName =
            showFlag == -1 ? QString::number(child.id) + sharedReportCopy : sharedReportCopy;
        return writeVisionReport(copyName, report.texts);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("studentOneReport_sl()"), kModule);
    }
    return QString();
}

// Here a showFlag of -1 asks for the document; any other value gives only the verdict. On an error
// before grading is done, result keeps the value the caller gave it.
QString studentOneReport_sl_sj(int sjId, int showFlag, int& result) {
    VisionState& st = state();
    try {
        visionReportValues v;
        v.hospital = st.companyName;
        // Stands when no row has this id; the report is then built without any measured value.
        v.sexCode = QStringLiteral("0");
        st.lastSql = QStringLiteral("select * from sj where id=?");
        // A result set of its own: the history list calls this inside its
        // own reading loop.
        platform::Recordset rs;
        rs.open(st.lastSql, st.localConnection, {sjId});
        if (!rs.eof()) {
            v.dBirthday = requiredDate(rs, "dBirthday");
            v.checkDate = requiredDate(rs, "dCheckDate");
            const platform::Value sex = rs.field(QStringLiteral("iSex"));
            // A missing sex stops the report just as a missing date does, before result is set.
            if (sex.isNull())
                throw AppError(errInvalidUseOfNull, kSource, QStringLiteral("无效使用 Null"));
            v.sexCode = QString::number(common::toInt(sex));
            v.sName = rs.field(QStringLiteral("sName")).toString();
            // The columns hold right and left in turn: 1 and 2 acuity, 3 and 4 sphere, 5 and 6
            // cylinder, 7 and 8 eye position. These numbers are not the item numbers used by
            // visionResults::set().
            v.acuityRight = rs.field(QStringLiteral("iSmallId1")).toString();
            v.acuityLeft = rs.field(QStringLiteral("iSmallId2")).toString();
            v.acuityRightIn = storedNotation(rs.field(QStringLiteral("iSLModel1")));
            v.acuityLeftIn = storedNotation(rs.field(QStringLiteral("iSLModel2")));
            v.sphereRight = rs.field(QStringLiteral("iSmallId3")).toString();
            v.sphereLeft = rs.field(QStringLiteral("iSmallId4")).toString();
            v.cylinderRight = rs.field(QStringLiteral("iSmallId5")).toString();
            v.cylinderLeft = rs.field(QStringLiteral("iSmallId6")).toString();
            v.eyeRight = rs.field(QStringLiteral("iSmallId7")).toString();
            v.eyeLeft = rs.field(QStringLiteral("iSmallId8")).toString();
        }
        rs.close();

        // The history asks every listed row for its verdict: no texts then.
        const visionReport report = buildVisionReport(v, showFlag != -1);
        // Set before the document is written, so the caller has the verdict even if saving fails.
        result = report.verdict;
        if (showFlag == -1)
            openVisionReports({writeVisionReport(sharedReportCopy, report.texts)});
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("studentOneReport_sl_sj()"), kModule);
    }
    return QString();
}

}  // namespace vision
