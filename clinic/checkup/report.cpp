#include "clinic/checkup/report.h"

#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/frmSJrules.h"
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

#include <QHash>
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
    // The stored values of measurement items that no reading takes, by item:
    // shown as stored with the mark, rated nothing.
    QHash<int, QString> unusable;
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
        // A measurement is read as the entry window reads it ("92,5" is no
        // 925); one that reading refuses is named and left out.
        const auto measured = [&](double& into) {
            const QString text = v.toString();
            const common::TypedNumber n =
                common::readTypedNumber(text, id == layout.iqItem ? common::kWholeNumber : common::kNonNegativeNumber);
            into = n.value();
            if (!n.taken()) {
                noteUnusableCheckupValue(id, text, cardNo, checkDate);
                m.unusable.insert(id, text);
            }
        };
        if (id == 1)
            measured(m.height);
        else if (id == 2)
            measured(m.weight);
        else if (id == 3)
            m.heightRate = common::toInt(v);
        else if (id == 4)
            m.weightRate = common::toInt(v);
        else if (id == 6)
            measured(m.haemoglobin);
        else if (id == layout.iqItem) {
            double iq = 0;
            measured(iq);
            m.iq = common::toInt(iq);
        } else if (id == rules.headItem)
            measured(m.head);
        else if (id == rules.chestItem)
            measured(m.chest);
        else if (id == rules.headRateItem)
            m.headRate = common::toInt(v);
        else if (id == rules.chestRateItem)
            m.chestRate = common::toInt(v);
        else if (id == layout.sittingHeightItem)
            measured(m.sittingHeight);
        else if (id == layout.hipItem)
            measured(m.hip);
        else if (id == layout.fontanelleItem)
            m.fontanelle = v.toString();
    }
    st.dbRecordset.close();
    // A rating stored with a value no reading takes rates nothing.
    if (m.unusable.contains(1))
        m.heightRate = 0;
    if (m.unusable.contains(2))
        m.weightRate = 0;
    return m;
}

// A measurement's cell text after its label: the number, the unit and the
// rating name (none when rating is null), or the stored value and the mark.
QString measureText(const Measures& m, int id, double value, const QString& unit, std::optional<int> rating) {
    if (m.unusable.contains(id))
        return htmlEscape(m.unusable.value(id)) + common::unusableValueMark();
    return numberText(value) + unit + (rating ? getRateName(*rating) : QString());
}

// The W/H cell's text: the weight's deviation from the median weight for the
// height, to three decimals, as a percentage followed by the layout's hint; 0
// without a reference row. The row is the verdict's, so a child beyond the
// reference's last step gets no figure the verdict would not back. Empty
// without a weight or a height: no figure is made of a measurement not taken
// (a weight of 0 would read -100%, severe wasting). "数值不可信" when the
// figure would be made from a value no child has: a height or weight rated
// so, or a weight beyond the limits of the height's row.
QString weightForHeightText(int sex, const Measures& m, const QString& hint) {
    if (!(m.weight > 0 && m.height > 0))
        return {};
    const QString implausible = getRateName(common::kImplausibleRating);
    if (m.heightRate == common::kImplausibleRating || m.weightRate == common::kImplausibleRating)
        return implausible;
    const std::optional<common::CutPoints> cuts = weightForHeightCuts(sex, m.height);
    double r = 0;
    if (cuts) {
        if (!common::isPlausible(m.weight, *cuts, common::GrowthMeasure::WeightForHeight))
            return implausible;
        const double median = (*cuts)[2].value_or(0);
        r = common::toDouble(common::formatFixed(common::safeDivide(m.weight - median, median), 3));
        if (r == 0)
            r = 0;  // no "-0"
    }
    return numberText(r * 100) + QStringLiteral("%") + hint;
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
            // Graded on the catalogue's bands of the item, as the entry
            // window grades it and its save stores it: the grade count takes
            // only its own bands, never grade rows beyond it. A numeric value
            // is read as the window reads it, and one no reading takes is
            // named, shown as stored with the mark; a choice's position is
            // read as the window reads it to show its option.
            const healthSmallItem* item = catalogueItemById(id);
            const common::TypedNumber n =
                type == 1 ? common::readTypedNumber(value)
                          : common::TypedNumber{common::numberText(storedNumber(value)), std::nullopt};
            const healthItemGrade* grade = item && n.taken() ? common::gradeOfNumber(item->grades, n.value()) : nullptr;
            if (!n.taken()) {
                noteUnusableCheckupValue(id, value, child.cardNo, checkDate);
                list += htmlEscape(value) + common::unusableValueMark();
            } else if (!grade) {
                if (type == 1)
                    list += htmlEscape(value);
            } else {
                const QString name = htmlEscape(grade->sEveryGradeName);
                list += type == 1 ? htmlEscape(value) + htmlEscape(unit) + QStringLiteral("，") + name : name;
                if (grade->iNeedCure == 1)
                    list += common::toInt(rs.field(QStringLiteral("iCure"))) == 1 ? QStringLiteral("，已矫治")
                                                                                  : QStringLiteral("，未矫治");
            }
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
    const QString wh = weightForHeightText(child.sex, m, layout.weightForHeightHint);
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
             (m.unusable.contains(layout.iqItem) ? measureText(m, layout.iqItem, 0, {}, {})
              : m.iq > 0                         ? QString::number(m.iq)
                                                 : QString()) +
             QStringLiteral("</td>"));
    const CheckupRules& rules = checkupRules();
    h += row(QStringLiteral("<td height='22'><b>身长：</b>") + measureText(m, 1, m.height, cm, m.heightRate) +
             QStringLiteral("</td><td height='22'><b>体重：</b>") +
             measureText(m, 2, m.weight, QStringLiteral("kg "), m.weightRate) +
             QStringLiteral("</td><td height='22'><b>头围：</b>") + measureText(m, rules.headItem, m.head, cm, m.headRate) +
             QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='22'><b>胸围：</b>") + measureText(m, rules.chestItem, m.chest, cm, m.chestRate) +
             QStringLiteral("</td><td height='22'><b>W/H：</b>") + wh +
             QStringLiteral("</td><td height='22'><b>血红蛋白：</b>") +
             measureText(m, 6, m.haemoglobin, QStringLiteral(" ") + anaemia, {}) + QStringLiteral("</td>"));
    h += row(QStringLiteral("<td height='22'><b>坐高：</b>") +
             measureText(m, layout.sittingHeightItem, m.sittingHeight, cm, {}) +
             QStringLiteral("</td><td height='22'><b>臀围：</b>") + measureText(m, layout.hipItem, m.hip, cm, {}) +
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
