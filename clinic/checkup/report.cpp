#include "clinic/checkup/report.h"

#include "clinic/checkup/checkupsave.h"
#include "common/childrecords/journal.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "common/acuity.h"
#include "common/childregister.h"
#include "common/errors.h"
#include "common/html.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

#include <QUrl>

#include <optional>

namespace clinic {

CheckupReportLayout& checkupReportLayout() {
    static CheckupReportLayout layout;
    return layout;
}

namespace {

using common::htmlEscape;
using common::numberText;
using platform::AppError;

constexpr int kOverallAdviceItem = 9999;
const QDate kZeroDate(1899, 12, 30);

// A name, sex or birthday that the register row leaves empty cannot be read:
// the report is not built (the error window says why).
constexpr long errInvalidUseOfNull = 94;
constexpr long errTypeMismatch = 13;

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

platform::Value required(const platform::Recordset& rs, const char* field) {
    const platform::Value v = rs.field(QLatin1String(field));
    if (v.isNull())
        throw AppError(errInvalidUseOfNull, QStringLiteral("studentOneReport_SJ1"), QStringLiteral("无效使用 Null"));
    return v;
}

struct ReportChild {
    QString cardNo;
    QString name;
    int sex = 0;
    QDate birthday = kZeroDate;
    QString pic;
    QString bloodType;
    double fatherHeight = 0;
    double motherHeight = 0;
};

ReportChild readChild(const QString& cardNo) {
    AppState& st = state();
    ReportChild c;
    c.cardNo = cardNo;
    st.lastSql = QStringLiteral(
        "select sNo,sName,iSex,dBirthday,sPic,sCMB1,sFHeight,sMHeight from childsjtab where sNo=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {cardNo});
    if (!st.dbRecordset.eof()) {
        const platform::Recordset& rs = st.dbRecordset;
        c.cardNo = rs.field(QStringLiteral("sNo")).toString();
        c.name = required(rs, "sName").toString();
        c.sex = common::toInt(required(rs, "iSex"));
        c.birthday = common::parseDateText(required(rs, "dBirthday").toString());
        if (!c.birthday.isValid())
            throw AppError(errTypeMismatch, QStringLiteral("studentOneReport_SJ1"), QStringLiteral("类型不匹配"));
        c.pic = rs.field(QStringLiteral("sPic")).toString();
        c.bloodType = rs.field(QStringLiteral("sCMB1")).toString();
        c.fatherHeight = common::toDouble(rs.field(QStringLiteral("sFHeight")));
        c.motherHeight = common::toDouble(rs.field(QStringLiteral("sMHeight")));
    }
    st.dbRecordset.close();
    return c;
}

// The adult height the parents' heights predict, in whole cm; 0 unless both
// are known.
int predictedHeight(const ReportChild& c) {
    const double f = c.fatherHeight, m = c.motherHeight;
    if (!(f > 0 && m > 0))
        return 0;
    return common::toInt(c.sex == 1 ? (f + m + 13) / 2 + 5 : (f + m - 13) / 2 + 4);
}

struct Measures {
    double height = 0, weight = 0, haemoglobin = 0, head = 0, chest = 0, sittingHeight = 0, hip = 0;
    int heightRate = 0, weightRate = 0, headRate = 0, chestRate = 0, iq = 0;
    QString fontanelle;
};

Measures readMeasures(const QDate& checkDate, const QString& cardNo) {
    AppState& st = state();
    const CheckupRules& rules = checkupRules();
    const CheckupReportLayout& layout = checkupReportLayout();
    Measures m;
    st.lastSql = QStringLiteral(
        "select iSmallItemID,sValue from checkbodysjtab where sNo=? and dCheckTime=? "
        "and (iSmallItemID<=6 or iSmallItemID>=?) order by id");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {cardNo, checkDate, layout.firstBlockItem});
    for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext()) {
        const int id = common::toInt(st.dbRecordset.field(QStringLiteral("iSmallItemID")));
        const platform::Value v = st.dbRecordset.field(QStringLiteral("sValue"));
        if (id == 1)
            m.height = common::toDouble(v);
        else if (id == 2)
            m.weight = common::toDouble(v);
        else if (id == 3)
            m.heightRate = common::toInt(v);
        else if (id == 4)
            m.weightRate = common::toInt(v);
        else if (id == 6)
            m.haemoglobin = common::toDouble(v);
        else if (id == layout.iqItem)
            m.iq = common::toInt(v);
        else if (id == rules.headItem)
            m.head = common::toDouble(v);
        else if (id == rules.chestItem)
            m.chest = common::toDouble(v);
        else if (id == rules.headRateItem)
            m.headRate = common::toInt(v);
        else if (id == rules.chestRateItem)
            m.chestRate = common::toInt(v);
        else if (id == layout.sittingHeightItem)
            m.sittingHeight = common::toDouble(v);
        else if (id == layout.hipItem)
            m.hip = common::toDouble(v);
        else if (id == layout.fontanelleItem)
            m.fontanelle = v.toString();
    }
    st.dbRecordset.close();
    return m;
}

// The weight's deviation from the median weight for the height, to three
// decimals; 0 without a reference row. The row is the verdict's, so a child
// beyond the reference's last step gets no figure the verdict would not back.
// None when the figure would be made from a value no child has: a height or
// weight rated so, or a weight beyond the limits of the height's row.
std::optional<double> weightForHeight(int sex, const Measures& m) {
    if (m.heightRate == common::kImplausibleRating || m.weightRate == common::kImplausibleRating)
        return std::nullopt;
    const std::optional<common::CutPoints> cuts = weightForHeightCuts(sex, m.height);
    if (!cuts)
        return 0;
    if (m.weight > 0 && m.height > 0 &&
        !common::isPlausible(m.weight, *cuts, common::GrowthMeasure::WeightForHeight))
        return std::nullopt;
    const double median = (*cuts)[2].value_or(0);
    const double r = common::toDouble(common::formatFixed(common::safeDivide(m.weight - median, median), 3));
    return r == 0 ? 0 : r;  // no "-0"
}

int monthsBetween(const QDate& from, const QDate& to) {
    return (to.year() - from.year()) * 12 + (to.month() - from.month());
}

QDate nextCheckup(const QDate& birthday, int months) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select id,iMonth from jk_month_tj where iMonth>? order by iMonth asc");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {months});
    // The first later age that is a child's age; one that is none is named
    // and passed over.
    int n = months;
    for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext())
        if (const auto m = common::usableMonthOfAge(st.dbRecordset.field(QStringLiteral("iMonth")),
                                                    QStringLiteral("jk_month_tj"),
                                                    QStringLiteral("id为") +
                                                        st.dbRecordset.field(QStringLiteral("id")).toString(),
                                                    QStringLiteral("iMonth"))) {
            n = *m;
            break;
        }
    st.dbRecordset.close();
    return birthday.addMonths(n);
}

// One entry per result row of the group: the item's name and its finding.
QString itemList(const QDate& checkDate, const ReportChild& child, const common::AgeArray& age,
                 const QString& groupCondition, const platform::Params& groupParams) {
    AppState& st = state();
    st.lastSql = QStringLiteral(
                     "select s.iSmallItemID,s.sValue,s.iCure,s.iSLModel,i.sName,i.sDanWei,i.iGradeType "
                     "from checkbodysjtab s "
                     "inner join checkBodySmallItemTab i on i.id=s.iSmallItemID "
                     "where s.sNo=? and s.dCheckTime=? and i.iHidden<>1 and s.iCheck=1 and ") +
                 groupCondition + QStringLiteral(" order by s.id");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, platform::Params{child.cardNo, checkDate} + groupParams);
    QString list;
    for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext()) {
        const platform::Recordset& rs = st.dbRecordset;
        const int id = common::toInt(rs.field(QStringLiteral("iSmallItemID")));
        const QString value = rs.field(QStringLiteral("sValue")).toString();
        const QString unit = rs.field(QStringLiteral("sDanWei")).toString();
        const int type = common::toInt(rs.field(QStringLiteral("iGradeType")));
        list += htmlEscape(rs.field(QStringLiteral("sName")).toString()) + QStringLiteral("：");
        if (type == 1 || type == 2) {
            const double v = common::toDouble(value);
            st.lastSql = QStringLiteral(
                "select sEveryGradeName,iNeedCure from checkBodyGradeTab "
                "where iSmallID=? and fEveryGradeStartNum<=? and ?<fEveryGradeEndNum");
            st.dbRecordset2.close();
            st.dbRecordset2.open(st.lastSql, st.dbConnection, {id, v, v});
            if (st.dbRecordset2.eof()) {
                if (type == 1)
                    list += htmlEscape(value);
            } else {
                const QString grade = htmlEscape(st.dbRecordset2.field(QStringLiteral("sEveryGradeName")).toString());
                list += type == 1 ? htmlEscape(value) + htmlEscape(unit) + QStringLiteral("，") + grade : grade;
                if (common::toInt(st.dbRecordset2.field(QStringLiteral("iNeedCure"))) == 1)
                    list += common::toInt(rs.field(QStringLiteral("iCure"))) == 1 ? QStringLiteral("，已矫治")
                                                                                  : QStringLiteral("，未矫治");
            }
            st.dbRecordset2.close();
        } else if (type == 0 || type == 3) {
            list += htmlEscape(value) + htmlEscape(unit);
            if (id == 11 || id == 12) {
                // Rated in the notation it was taken in, and named when that
                // is not the one in force.
                const int notation =
                    common::storedAcuityNotation(rs.field(QStringLiteral("iSLModel")).toString(), st.slModel);
                const common::StoredAcuity acuity = common::readStoredAcuity(value, notation);
                // One its notation does not hold has no finding: the mark
                // stands in its place. 0 is no measurement: no finding.
                if (!acuity.held) {
                    list += common::acuityNotHeldMark();
                } else if (acuity.measured) {
                    list += common::acuityNotationMarkBeside(notation, st.slModel) + QStringLiteral("，") +
                            common::myopiaText(common::isVisionBelowNormal(age, value, notation) ? 1 : 0);
                }
            }
        }
        list += QStringLiteral("；");
    }
    st.dbRecordset.close();
    return list;
}

QString overallAdvice(const QDate& checkDate, const QString& cardNo) {
    AppState& st = state();
    st.lastSql = QStringLiteral(
        "select sJianKangJianYi from checkbodysjtab where sNo=? and dCheckTime=? and iSmallItemID=? order by id");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {cardNo, checkDate, kOverallAdviceItem});
    QString advice;
    if (!st.dbRecordset.eof())
        advice = st.dbRecordset.field(QStringLiteral("sJianKangJianYi")).toString();
    st.dbRecordset.close();
    return advice;
}

// The six guidance texts of the child's age band.
QStringList guidance(int months) {
    static const char* const columns[] = {"sCXDZJYX", "sXWNLJXW", "sZQJY", "sYYSS", "sJBFZ", "sHL"};
    AppState& st = state();
    st.lastSql = QStringLiteral(
        "select sCXDZJYX,sXWNLJXW,sZQJY,sYYSS,sJBFZ,sHL from jk_month where iMonth<=? order by iMonth desc");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {months});
    QStringList texts;
    for (const char* c : columns)
        texts << (st.dbRecordset.eof() ? QString() : st.dbRecordset.field(QLatin1String(c)).toString());
    st.dbRecordset.close();
    return texts;
}

QString row(const QString& cells) { return QStringLiteral("<tr>") + cells + QStringLiteral("</tr>"); }

QString photoCell(const QString& pic) {
    QString cell = QStringLiteral("<td height='74' width='14%' rowspan='7'>");
    if (pic.isEmpty())
        return cell + QStringLiteral("</td>");
    // A file URL, so that blanks or "#" in the install folder's path survive.
    const QString src = QUrl::fromLocalFile(common::photoFolder() + pic).toString(QUrl::FullyEncoded);
    return cell + QStringLiteral("<img border='0' src='") + htmlEscape(src) +
           QStringLiteral("' width='133' height='110'></td>");
}

QString buildReport(const QDate& checkDate, const QString& givenCardNo) {
    const AppState& st = state();
    const CheckupReportLayout& layout = checkupReportLayout();
    const ReportChild child = readChild(givenCardNo);
    // While another program's save of this check-up runs, its rows may be
    // half written: no report shows them as the check-up.
    if (common::isOpenCheckup(common::settleChildChanges(), child.cardNo, checkDate)) {
        platform::ui::message(QStringLiteral("这次体检正在别处保存，数据还不完整，没有生成报告。请稍后再试。"));
        return {};
    }
    const int predicted = predictedHeight(child);
    const Measures m = readMeasures(checkDate, child.cardNo);
    const std::optional<double> wh = weightForHeight(child.sex, m);
    const QString anaemia = m.haemoglobin > 0 && m.haemoglobin < 110 ? QStringLiteral("贫血") : QString();
    int kind = 0;
    const QString verdict = getWHInfo_SJ(m.weight, m.height, m.weightRate, m.heightRate, child.cardNo, child.sex,
                                         child.birthday, checkDate, kind, true);
    const common::AgeArray age = common::ageYearsMonths(dayText(child.birthday), checkDate);
    const int months = monthsBetween(child.birthday, checkDate);
    const QDate next = nextCheckup(child.birthday, months);
    const QString senses = itemList(checkDate, child, age, QStringLiteral("i.iBigID=2"), {});
    const QString growth =
        itemList(checkDate, child, age, QStringLiteral("i.iBigID=1 and i.id>6 and i.id<?"), {layout.firstBlockItem});
    const QString diseases = itemList(checkDate, child, age, QStringLiteral("(i.iBigID=3 or i.iBigID=4)"), {});
    const QString advice = overallAdvice(checkDate, child.cardNo);
    const QStringList guide = guidance(months);

    const QString cm = QStringLiteral("cm ");
    QString h;
    h += QStringLiteral("<table border='1' width='100%' id='table1' height='") + layout.tableHeight +
         QStringLiteral("' bordercolorlight='#000000' style='border-collapse: collapse'>");
    h += row(QStringLiteral("<td colspan='4' height='31'><p align='center'><b><font size=5>") +
             htmlEscape(st.hospitalName) + QStringLiteral("体检报告</font></b></td>"));
    h += row(photoCell(child.pic) + QStringLiteral("<td height='28'><b>编(卡)号：</b>") + htmlEscape(child.cardNo) +
             QStringLiteral("</td><td height='28'><b>姓名：</b>") + htmlEscape(child.name) +
             QStringLiteral("</td><td height='28'><b>性别：</b>") + common::sexText(QString::number(child.sex)) +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='21'><b>出生日期：</b>") + dayText(child.birthday) +
             QStringLiteral("</td><td height='21'><b>体检日期：</b>") + dayText(checkDate) +
             QStringLiteral("</td><td height='21'><b>体检时年龄：</b>") + common::formatAge(age) +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='21'><b>血型：</b>") + htmlEscape(child.bloodType) + QStringLiteral("</td>") +
             QStringLiteral("<td height='21'><b>预测身高：</b>") +
             (predicted > 0 ? QString::number(predicted) + QStringLiteral("cm") : QString()) +
             QStringLiteral("</td><td height='21'><b>智商IQ：</b>") +
             (m.iq > 0 ? QString::number(m.iq) : QString()) + QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='22'><b>身长：</b>") + numberText(m.height) + cm + getRateName(m.heightRate) +
             QStringLiteral("</td><td height='22'><b>体重：</b>") + numberText(m.weight) + QStringLiteral("kg ") +
             getRateName(m.weightRate) + QStringLiteral("</td><td height='22'><b>头围：</b>") + numberText(m.head) +
             cm + getRateName(m.headRate) + QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='22'><b>胸围：</b>") + numberText(m.chest) + cm + getRateName(m.chestRate) +
             QStringLiteral("</td><td height='22'><b>W/H：</b>") +
             (wh ? numberText(*wh * 100) + QStringLiteral("%") + layout.weightForHeightHint
                 : getRateName(common::kImplausibleRating)) +
             QStringLiteral("</td><td height='22'><b>血红蛋白：</b>") +
             numberText(m.haemoglobin) + QStringLiteral(" ") + anaemia + QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='22'><b>坐高：</b>") + numberText(m.sittingHeight) + cm +
             QStringLiteral("</td><td height='22'><b>臀围：</b>") + numberText(m.hip) + cm +
             QStringLiteral("</td><td height='22'><b>前卤：</b>") + htmlEscape(m.fontanelle) + cm +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='22' colspan='3'><b>发育评价：</b>") + verdict + QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='18'><b>下一次体检：</b>") + common::shortDateText(next) +
             QStringLiteral("</td><td height='22' width='85%' colspan='3'><b>五官：</b><br>&nbsp;&nbsp;") + senses +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td colspan='4' height='30'><b>生长发育：</b><br>&nbsp;&nbsp; ") + growth +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td colspan='4' height='21'><b>多发病传染病：</b><br>&nbsp;&nbsp; ") + diseases +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td colspan='4' height='40'><b>整体健康建议：</b><br>&nbsp;&nbsp; ") + htmlEscape(advice) +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("    <td colspan='4' height='32'>    <p align='center'><b><u>"
                            "以下生长发育指标和儿童保健指导（供家长参考）</u></b></td>"));
    static const char* const heads[] = {
        "    <td colspan='4' height='40'><b>粗细动作及语言：</b>", "    <td colspan='4' height='40'><b>适应能力及行为：</b>",
        "    <td colspan='4' height='40'><b>早期教育：</b>",       "    <td colspan='4' height='40'><b>膳食与营养：</b>",
        "    <td colspan='4' height='40'><b>疾病矫治：</b>",       "    <td colspan='4'><b>护理：</b>"};
    for (int i = 0; i < 6; ++i)
        h += row(QString::fromUtf8(heads[i]) + htmlEscape(guide.value(i)) + QStringLiteral("</td>"));
    h += QStringLiteral("</table>");
    if (layout.companyFooter)
        h += QStringLiteral("<table border=0 width=100%><tr><td></td>体检单位：") + htmlEscape(st.companyName) +
             QStringLiteral("，电话：") + htmlEscape(st.companyTel) + QStringLiteral("</tr></table>");
    return h;
}

}  // namespace

QString studentOneReport_SJ1(const QDate& checkDate, const QString& cardNo) {
    try {
        const QString report = buildReport(checkDate, cardNo);
        common::reportUnusableValues(QStringLiteral("studentOneReport_SJ1()"), QStringLiteral("modSJET"));
        return report;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("studentOneReport_SJ1()"), QStringLiteral("modSJET"));
    } catch (const std::exception& e) {
        common::reportError(QString::fromLocal8Bit(e.what()), QString(), QStringLiteral("studentOneReport_SJ1()"),
                            QStringLiteral("modSJET"));
    }
    return {};
}

}  // namespace clinic
