/*
 * Runs the diet analysis from the survey window to a stored and displayed HTML page. cmdSPFX_Click
 * commits pending entries, reads the window into a DietSurveyInput, has buildDietReport make the
 * page and stores it. Inside, one Analysis passes through the steps: foods are looked up, summed
 * by nutrient and by food group, and the sections turn the sums into HTML and deductions. The
 * order is binding, as section 2 resets the deductions and sets the energy verdict that section 6
 * reads, and the head needs the final score. The food queries share the recordsets in AppState,
 * which must be closed between uses.
 */
#include "nutrition/diet/dietreport.h"

#include "common/html.h"
#include "nutrition/core/checktab.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/nutrientref.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/dietcalc.h"
#include "nutrition/diet/dieteval.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace nutrition {

namespace {

using common::htmlEscape;
using common::numberText;

// Formats with "0.000" and reads the text back, as every eaten amount is
// rounded before it is added anywhere.
double round3(double value) { return toDouble(common::formatFixed(value, 3)); }

// An invalid date gives an empty string, so the page then shows the label with nothing after it.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The library's nutrient columns in the order of the totals; calcium and
// vitamin C count more than their library values.
struct NutrientColumn {
    const char* column;
    double factor;
};
// The positions are a contract: Total, the total field of comparedNutrients and the order of
// nutrientTotalsText all count on them. If an entry is inserted or moved, those indexes point at
// another nutrient.
constexpr NutrientColumn nutrientColumns[13] = {
    {"fProtein", 1}, {"fFat", 1}, {"fCH2O", 1}, {"fEnergy", 1}, {"fCa", 1.7}, {"fFe", 1}, {"fZn", 1},
    {"fP", 1},       {"fWine", 1}, {"fB1", 1},  {"fB2", 1},     {"fAcid", 1}, {"fC", 1.2},
};
// Names the first eight positions of nutrientColumns and must match that order, as dietSection3
// gets its minerals through tCalcium (4) and tPhosphorus (7).
enum Total { tProtein, tFat, tCarbohydrate, tEnergy, tCalcium, tIron, tZinc, tPhosphorus };

// A compared nutrient of section 二: its total, its reference value, its row
// label, its required range in per cent (high 0: none) and the literals of
// its row's last four cells.
struct ComparedNutrient {
    // An index into Analysis::totals, not a row number: positions 1, 2 and 7 (fat, carbohydrate,
    // phosphorus) are not compared here.
    int total;
    int reference;  // value index of nutrientRefTable
    const char16_t* label;
    double low;
    double high;
    enum Style { Protein, Energy, Other } style;
};
// Ten rows at up to 5 points each can take at most 50 points from the score.
constexpr ComparedNutrient comparedNutrients[10] = {
    {0, 1, u"蛋白质(g)", 80, 100, ComparedNutrient::Protein},
    {3, 0, u"能量(KCal)", 90, 110, ComparedNutrient::Energy},
    {4, 6, u"钙(mg)", 70, 0, ComparedNutrient::Other},
    {5, 8, u"铁(mg)", 70, 0, ComparedNutrient::Other},
    {6, 9, u"锌", 70, 0, ComparedNutrient::Other},
    {8, 11, u"视黄醇/A(μg)", 70, 0, ComparedNutrient::Other},
    {9, 12, u"硫胺素/B1(mg)", 70, 0, ComparedNutrient::Other},
    {10, 13, u"核黄素/B2(mg)", 70, 0, ComparedNutrient::Other},
    {11, 14, u"尼克酸(mg)", 70, 0, ComparedNutrient::Other},
    {12, 15, u"抗坏血酸/C(mg)", 70, 0, ComparedNutrient::Other},
};

// The verdicts compare the unrounded share with these.
double lowFactor(const ComparedNutrient& n) {
    // Repeats the low field as a fraction, 80 as 0.8. A changed limit has to be changed in both
    // places, or the verdict and the deduction part ways.
    return n.style == ComparedNutrient::Protein ? 0.8 : (n.style == ComparedNutrient::Energy ? 0.9 : 0.7);
}
// 0 stands for no upper limit. section2 tests for it before comparing, or every share that is not
// low would read as too much.
double highFactor(const ComparedNutrient& n) {
    return n.style == ComparedNutrient::Protein ? 1.0 : (n.style == ComparedNutrient::Energy ? 1.1 : 0);
}

// One counted row whose food is in the library. The same food entered in two rows gives two
// entries, so each is rounded on its own before it is added.
struct SurveyFood {
    int id;
    double kg;
};

// The state of one analysis, from the first section to the score.
struct Analysis {
    QList<SurveyFood> foods;
    std::array<double, 13> totals{};
    // Set by section2 from the energy row and read by section6: -1, 0 or 1.
    int energyVerdict = 0;
    double deductionTotal = 0;
    DietGroupSums groups;
    QString html;
};

// Decides which rows take part, for the listing and the sums alike. Grams that do not read as a
// number are 0 and drop the row.
bool counted(const SurveyRow& row) { return !row.foodText.isEmpty() && row.grams != 0; }

// Lists the rows as entered, without asking the library, so a food that lookUpFoods drops still
// appears here though it adds nothing to the sums. The grid's texts are escaped before they enter
// the markup.
QString section1(const DietSurveyInput& in) {
    QString listing;
    for (const SurveyRow& row : in.rows)
        if (counted(row))
            listing += htmlEscape(row.foodText) + QStringLiteral("&nbsp;") + htmlEscape(row.gramsText) +
                       QStringLiteral("g；");
    return QStringLiteral("<hr color='#000000' size=1><div align=left><b>一、全日食物摄入量：</b></div>"
                          "<table border=0 width=100%><tr><td colspan=7>") +
           listing + QStringLiteral("</td></tr></table>");
}

// The foods of the counted rows that are in the library, in grid order.
void lookUpFoods(const DietSurveyInput& in, Analysis& a) {
    AppState& st = state();
    for (const SurveyRow& row : in.rows) {
        if (!counted(row))
            continue;
        const int id = row.foodId.isEmpty() ? 0 : toInt(row.foodId);
        // lastSql gets the id written out, while the statement that runs binds it as a parameter,
        // so an edit to one text has to be made in the other.
        st.lastSql = QStringLiteral("select sFoodName,iFoodClass,id from foodtab_new where id=") + QString::number(id);
        st.dbRecordset2.open(QStringLiteral("select sFoodName,iFoodClass,id from foodtab_new where id=?"),
                             st.dbConnection, {id});
        // Grams become kilograms because the library amounts are per 1000 g.
        if (!st.dbRecordset2.eof())
            a.foods.append({id, row.grams / 1000});
        // The next pass opens the same shared recordset again, so it is closed whether or not the
        // food was found.
        st.dbRecordset2.close();
    }
}

// Adds to the totals without clearing them, so it must run once on a fresh Analysis, after
// lookUpFoods has filled the list.
void sumNutrients(Analysis& a) {
    AppState& st = state();
    for (const SurveyFood& food : a.foods) {
        st.lastSql = QStringLiteral("select * from foodtab_new where id=") + QString::number(food.id);
        st.dbRecordset.open(QStringLiteral("select * from foodtab_new where id=?"), st.dbConnection, {food.id});
        if (!st.dbRecordset.eof()) {
            // The library holds amounts per 1000 g of the edible part;
            // fPrec is the edible part of the food as eaten, in per cent.
            const platform::Value prec = st.dbRecordset.field("fPrec");
            for (int i = 0; i < 13; ++i) {
                const platform::Value x = st.dbRecordset.field(nutrientColumns[i].column);
                // An unknown amount or an unknown edible part counts as 0, so such a food lowers
                // the total instead of stopping the report.
                const double f = x.isNull() || prec.isNull()
                                     ? 0
                                     : toDouble(x) * toDouble(prec) / 100 * nutrientColumns[i].factor;
                // For 200 g of a food with calcium 1000 and fPrec 90, f is 1000 * 90 / 100 * 1.7 =
                // 1530 and 0.2 * 1530 adds 306.
                a.totals[size_t(i)] += round3(food.kg * f);
            }
        }
        st.dbRecordset.close();
    }
}

QString section2(const common::AgeArray& age, int sex, Analysis& a) {
    // sex is used directly as an index, so it must be the 0 or 1 that buildDietReport sets.
    const NutrientValues& refs = nutrientRefTable[size_t(ageBand(age))][size_t(sex)];
    // Starts the deductions afresh, so dietSection3 must add its own after this call, not before.
    a.deductionTotal = 0;
    QString s = QStringLiteral(
        "<hr color='#000000' size=1><div align=left><b>二、营养素摄入量：</b></div>"
        "<table border=0 width='100%' id='table1'>"
        "<tr><td align=left><b>营养素</b></td><td  align=left><b>推荐量</b></td  align=left><td><b>进餐量</b></td>"
        "<td  align=left><b>要求百分比%</b></td><td  align=left><b>实际百分比%</b></td><td  align=left><b>评价</b></td>"
        "<td  align=left><b>扣分</td></tr>");
    for (const ComparedNutrient& n : comparedNutrients) {
        const double total = a.totals[size_t(n.total)];
        const double reference = refs[size_t(n.reference)];
        // pct is rounded and feeds the cell and the deduction, while ratio is not rounded and
        // feeds the verdict. A share of 79.996 % becomes 80 and costs protein nothing, yet 0.79996
        // is below 0.8 and reads 不足. A reference of 0 makes both 0.
        const double pct = calc(total * 100, reference, 4, 2);
        const double ratio = calc(total, reference, 4, -1);
        int verdict = 0;
        if (ratio < lowFactor(n))
            verdict = -1;
        else if (highFactor(n) != 0 && ratio > highFactor(n))
            verdict = 1;
        // Calcium at 56 % against 70 costs 14 * 5 / 70 = 1 point, and a surplus costs nothing as
        // its high is 0. Protein at 120 % costs 20 * 5 / 100 = 1.
        const double deduction = rangeScore(5, n.low, n.high, pct);
        a.deductionTotal += deduction;
        if (n.style == ComparedNutrient::Energy)
            a.energyVerdict = verdict;
        const QString cell = n.style == ComparedNutrient::Protein ? QStringLiteral(" <td  align=left>")
                                                                  : QStringLiteral(" <td align=left>");
        s += QStringLiteral(" <tr>") + QStringLiteral(" <td  align=left>") + QString::fromUtf16(n.label) +
             QStringLiteral("</td>") + QStringLiteral(" <td  align=left>") + numberText(reference) +
             QStringLiteral("</td>") + QStringLiteral(" <td  align=left>") + numberText(total) + QStringLiteral("</td>");
        // A row without an upper limit prints as >=70, the others as a range such as 90-110.
        s += cell + (n.high != 0 ? numberText(n.low) + QStringLiteral("-") + numberText(n.high)
                                 : QStringLiteral(">=") + numberText(n.low)) +
             QStringLiteral("</td>");
        s += cell + numberText(pct) + QStringLiteral("%</td>");
        s += cell + (verdict < 0 ? QStringLiteral("不足") : (verdict > 0 ? QStringLiteral("略多") : QStringLiteral("ok"))) +
             QStringLiteral("</td>");
        s += cell + (deduction > 0 ? QStringLiteral("-") + numberText(deduction) : QStringLiteral("0")) +
             QStringLiteral("</td>");
        s += QStringLiteral("</tr>");
    }
    s += QStringLiteral("</table><hr color='#000000' size=1>");
    return s;
}

void sumGroups(Analysis& a) {
    AppState& st = state();
    DietGroupSums& g = a.groups;
    for (const SurveyFood& food : a.foods) {
        st.lastSql = QStringLiteral("select iFoodClass,fPrec,fProtein,fFat,fCH2O,fEnergy from foodtab_new  where id=") +
                     QString::number(food.id);
        platform::Recordset& rs = st.dbRecordset;
        rs.open(QStringLiteral("select iFoodClass,fPrec,fProtein,fFat,fCH2O,fEnergy from foodtab_new  where id=?"),
                st.dbConnection, {food.id});
        if (rs.eof()) {
            rs.close();
            continue;
        }
        const auto group = size_t(dietFoodGroup(rs.field("iFoodClass").toString()));
        // For 150 g with fPrec 80, edible is 0.15 * 80 / 100 = 0.12 kg. The nutrients are taken
        // from that, while the grams below keep the full 150.
        const double edible = food.kg * toDouble(rs.field("fPrec")) / 100;
        const double protein = round3(toDouble(rs.field("fProtein")) * edible);
        const double fat = round3(toDouble(rs.field("fFat")) * edible);
        const double carbohydrate = round3(toDouble(rs.field("fCH2O")) * edible);
        const double energy = round3(toDouble(rs.field("fEnergy")) * edible);
        // The fields are read into locals before this, because the shared recordset is closed here
        // and opened again on the next pass.
        rs.close();
        g.protein[group] += protein;
        // Fat is split in two only: whatever is not an animal food counts as plant fat, the group
        // Other included.
        if (group == size_t(DietGroup::Animal))
            g.animalFat += fat;
        else
            g.plantFat += fat;
        g.carbohydrate += carbohydrate;
        g.kcal[group] += energy;
        g.grams[group] += round3(food.kg);
    }
    // Until here the sums are kilograms, rounded per food to three decimals and so to whole grams.
    // The conversion has to wait until the loop above has ended.
    for (double& grams : g.grams)
        grams *= 1000;
}

// A deduction is held as a positive number and gets its minus sign only in the cell.
QString deductionCell(double d) {
    return d > 0 ? QStringLiteral(" <td align=left>-") + numberText(d) + QStringLiteral("</td>")
                 : QStringLiteral(" <td align=left>0</td>");
}

// One row of sections 四 and 五.
QString groupRow(const QString& label, double grams, double amount, double whole) {
    // When whole is 0, calc returns 0 and the row shows 0 %, so a survey without foods still gives
    // complete tables.
    return label + QStringLiteral(" <td align=left>") + numberText(grams) + QStringLiteral("</td>") +
           QStringLiteral(" <td align=left>") + numberText(amount) + QStringLiteral("</td>") +
           QStringLiteral(" <td align=left>") + numberText(calc(amount * 100, whole, 4, 2)) + QStringLiteral("%</td>") +
           QStringLiteral(" </tr>");
}

QString section4(const DietGroupSums& g) {
    // The whole is the sum of the library's own energy values, not the 4, 9 and 4 kcal per gram of
    // dietSection3, so the two sections need not agree.
    const double energy = g.kcal[0] + g.kcal[1] + g.kcal[2] + g.kcal[3] + g.kcal[4];
    QString s = QStringLiteral(
        "<div align=left><b>四、热量的食物分类来源：</b></div><table border=0 width='100%' id='table1'>"
        "<tr><td align=left><b>食物类别</b></td><td align=left><b>进餐量(g)</b></td><td align=left><b>供能(Kcal)</b></td>"
        "<td align=left><b>百分比%</b></td></tr>");
    const struct {
        const char16_t* label;
        DietGroup group;
    } rows[] = {
        {u" <tr><td align=left>谷类</td>", DietGroup::Cereal},
        {u"<tr><td align=left>豆类</td>", DietGroup::Bean},
        {u"<tr><td align=left>蔬菜、水果</td>", DietGroup::VegetableFruit},
        {u"<tr><td align=left>动物性食物</td>", DietGroup::Animal},
        {u"<tr><td align=left>其他</td>", DietGroup::Other},
    };
    // Each row finds its sums through its group, so the table's order does not depend on the order
    // of DietGroup.
    for (const auto& r : rows)
        s += groupRow(QString::fromUtf16(r.label), g.grams[size_t(r.group)], g.kcal[size_t(r.group)], energy);
    return s + QStringLiteral("</table><hr color='#000000' size=1>");
}

// Serves dietSection3 and section5, so both take their shares from the same protein sum.
double proteinTotal(const DietGroupSums& g) {
    return g.protein[0] + g.protein[1] + g.protein[2] + g.protein[3] + g.protein[4];
}

QString section5(const DietGroupSums& g) {
    const double total = proteinTotal(g);
    const auto at = [](const std::array<double, 5>& v, DietGroup group) { return v[size_t(group)]; };
    QString s = QStringLiteral(
        "<div align=left><b>五、蛋白质的食物分类来源：</b></div><table border=0 width='100%' id='table1'>"
        "<tr><td align=left><b>食物类别</b></td><td align=left><b>进餐量(g)</b></td><td align=left><b>蛋白质(g)</b></td>"
        "<td align=left><b>百分比%</b></td></tr>");
    s += groupRow(QStringLiteral(" <tr><td align=left>谷类</td>"), at(g.grams, DietGroup::Cereal),
                  at(g.protein, DietGroup::Cereal), total);
    s += groupRow(QStringLiteral("<tr><td align=left>豆类</td>"), at(g.grams, DietGroup::Bean),
                  at(g.protein, DietGroup::Bean), total);
    s += groupRow(QStringLiteral("<tr><td align=left>动物性食物</td>"), at(g.grams, DietGroup::Animal),
                  at(g.protein, DietGroup::Animal), total);
    // Vegetables and fruit have a row of their own only in the energy table.
    s += groupRow(QStringLiteral("<tr><td align=left>其他</td>"),
                  at(g.grams, DietGroup::VegetableFruit) + at(g.grams, DietGroup::Other),
                  at(g.protein, DietGroup::VegetableFruit) + at(g.protein, DietGroup::Other), total);
    return s + QStringLiteral("</table><hr color='#000000' size=1>");
}

// Draws on two sources, the day's totals from sumNutrients and the group amounts from sumGroups.
// Both must have run, and section2 as well for the energy verdict.
QString section6(const Analysis& a) {
    const DietGroupSums& g = a.groups;
    DietIntake intake;
    intake.protein = a.totals[tProtein];
    intake.fat = a.totals[tFat];
    intake.carbohydrate = a.totals[tCarbohydrate];
    intake.beanProtein = g.protein[size_t(DietGroup::Bean)];
    intake.animalProtein = g.protein[size_t(DietGroup::Animal)];
    intake.cerealProtein = g.protein[size_t(DietGroup::Cereal)];
    // Vegetables and fruit join the other group, as in section 5, so the four protein fields
    // together cover all five groups.
    intake.otherProtein = g.protein[size_t(DietGroup::VegetableFruit)] + g.protein[size_t(DietGroup::Other)];
    intake.animalFat = g.animalFat;
    intake.plantFat = g.plantFat;
    return QStringLiteral("<div align=left><b>六、营养分析建议：</b><br>") + dietEvaluationText(a.energyVerdict, intake) +
           QStringLiteral("</div><table border=0><tr><td></td><td width=20%><b>营养师：</b></td></table>"
                          "<hr color='#000000' size=1>");
}

// The last two closing tags belong to the outer divs that head opens, so the two functions must
// change together.
QString footer() {
    const AppState& st = state();
    return QStringLiteral("<div align=left>指导单位：") + htmlEscape(st.companyName) + QStringLiteral("&nbsp;") +
           htmlEscape(st.companyTel) + QStringLiteral("&nbsp;") + QStringLiteral("</div>") +
           QStringLiteral("</div></div>");
}

// Leaves its two outer divs open for footer to close. Name and age are escaped because they come
// from text boxes.
QString head(const DietSurveyInput& in, double score) {
    return QStringLiteral("<br><br><div style=\"vertical-align='middle';text-align='center'\">"
                          "<div style=\"vertical-align='middle';text-align='center';width=90% \">"
                          "<table border='0' width='100%' cellspacing='0' cellpadding='0'>"
                          "<tr><td width='100%' align='right' colspan=7><p align='center'><b><font size=4>"
                          "儿童膳食营养分析报告</font></b></td></tr>"
                          "<tr><td width='100%' align='right' colspan=7><p align='center'>儿童：") +
           htmlEscape(in.name) + QStringLiteral("&nbsp;出生日期：") + dateText(in.birthday) +
           QStringLiteral("&nbsp;年龄：") + htmlEscape(in.ageText) + QStringLiteral("&nbsp;&nbsp;调查日期：") +
           dateText(in.checkDate) + QStringLiteral("&nbsp;&nbsp;&nbsp;<b><u>总评分：") + numberText(score) +
           QStringLiteral("(至少95)</u></b></td></tr></table>");
}

}  // namespace

// Adds to deductionTotal instead of setting it, so the caller must pass in the sum of section 2.
// Five rows at up to 10 points take at most 50. With no foods each value is 0 and each row costs
// its full 10.
QString dietSection3(const DietGroupSums& g, double calciumTotal, double phosphorusTotal, double& deductionTotal) {
    const double protein = proteinTotal(g);
    const double fat = g.animalFat + g.plantFat;
    // 50 g protein, 40 g fat and 200 g carbohydrate give 200 + 360 + 800 = 1360 kcal, so fat
    // supplies 26.47 %.
    const double macroEnergy = 4 * protein + 9 * fat + 4 * g.carbohydrate;
    const struct {
        const char16_t* label;
        const char16_t* requirement;
        double value;
        const char16_t* valueOpen;
        const char16_t* valueClose;
        double low;
        double high;
    } rows[] = {
        {u" <tr><td align=left>蛋白质</td>", u" <td align=left>11-15%</td>", calc(protein * 4 * 100, macroEnergy, 4, 2),
         u" <td align=left>", u"%</td>", 11, 15},
        {u"<tr><td align=left>脂肪</td>", u" <td align=left>30-35%</td>", calc(fat * 9 * 100, macroEnergy, 4, 2),
         u" <td align=left>", u"%</td>", 30, 35},
        {u"<tr><td align=left>&nbsp;&nbsp;其中：动物脂肪</td> ", u" <td align=left>&nbsp;&nbsp;30%-50%</td>",
         calc(g.animalFat * 100, fat, 4, 2), u" <td align=left>&nbsp;&nbsp;", u"%</td>", 30, 50},
        {u"<tr><td align=left>碳水化合物</td>", u" <td align=left>50-60%</td>",
         calc(g.carbohydrate * 4 * 100, macroEnergy, 4, 2), u" <td align=left>", u"%</td>", 50, 60},
        {u"<tr><td align=left>钙磷比</td>", u" <td align=left>1:0.5-2</td>", calc(phosphorusTotal, calciumTotal, 4, 2),
         u" <td align=left>", u"</td>", 0.5, 2},
    };
    QString s = QStringLiteral(
        "<div align=left><b>三、热量的营养素来源比例及主要营养素比例关系：</b></div>"
        "<table border=0 width='100%' id='table1'>"
        "<tr><td align=left><b>营养素</b></td><td align=left><b>要求%</b></td><td align=left><b>实际%</b></td>"
        "<td align=left><b>扣分</td></tr>");
    // The rows are left open, as the report has always been written.
    for (const auto& r : rows) {
        // Fat at 26.47 % against 30 costs 3.53 * 10 / 30 = 1.18 points. In the last row,
        // phosphorus 900 over calcium 400 gives 2.25, and 0.25 * 10 / 2 costs 1.25; that calcium
        // already carries its factor of 1.7.
        const double d = rangeScore(10, r.low, r.high, r.value);
        deductionTotal += d;
        s += QString::fromUtf16(r.label) + QString::fromUtf16(r.requirement) + QString::fromUtf16(r.valueOpen) +
             numberText(r.value) + QString::fromUtf16(r.valueClose) + deductionCell(d);
    }
    return s + QStringLiteral("</table><hr color='#000000' size=1>");
}

// Copies what the analysis needs out of the widgets, so buildDietReport works on plain values and
// needs no window.
DietSurveyInput readDietSurvey(const frmSJ& w) {
    DietSurveyInput in;
    in.name = w.txtName->text();
    in.birthday = w.dtBirthday->date();
    in.checkDate = w.dtCheckDate->date();
    in.ageText = w.txtAge->text();
    in.sexText = w.cmbSex->currentText();
    in.childId = toInt(w.txtNo->property("tag"));
    const platform::Grid* grid = w.SWGrid;
    // Row 0 is skipped; blank rows are kept and dropped later by counted. The food's id sits in
    // the tag of column 2. Column 3 is read twice, as displayed for the listing and as cell text
    // for the number.
    for (int r = 1; r < grid->rows(); ++r)
        in.rows.append({grid->cellText(r, 2), grid->cellTag(r, 2), grid->displayText(r, 3),
                        toDouble(grid->cellText(r, 3))});
    return in;
}

DietReport buildDietReport(const DietSurveyInput& in) {
    DietReport report;
    // Any text other than 男, an empty one included, gives 0.
    report.sexCode = in.sexText.compare(QStringLiteral("男"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    report.ageYM = common::ageYearsMonths(in.birthday, in.checkDate);
    Analysis a;
    a.html = section1(in);
    lookUpFoods(in, a);
    sumNutrients(a);
    a.html += section2(report.ageYM, report.sexCode, a);
    QStringList totals;
    for (double t : a.totals)
        totals << numberText(t);
    // Thirteen numbers in the order of nutrientColumns; a reader of the stored text has only the
    // position to go by.
    report.nutrientTotalsText = totals.join(QLatin1Char(','));
    sumGroups(a);
    a.html += dietSection3(a.groups, a.totals[tCalcium], a.totals[tPhosphorus], a.deductionTotal);
    a.html += section4(a.groups);
    a.html += section5(a.groups);
    a.html += section6(a);
    a.html += footer();
    // Sections 2 and 3 can each take at most 50 points, so the score stays within 0 to 100.
    report.score = 100 - a.deductionTotal;
    report.page = head(in, report.score) + a.html;
    return report;
}

void cmdSPFX_Click(frmSJ& w) {
    AppState& st = state();
    try {
        // A grams entry the grid refused is not in it, nor a date a picker
        // refused: no report on what they held before; they have said why.
        if (!platform::ui::commitForSave(&w))
            return;
        const DietSurveyInput in = readDietSurvey(w);
        if (in.name.isEmpty()) {
            platform::ui::message(QStringLiteral("儿童姓名必须输入!"));
            return;
        }
        if (!in.birthday.isValid()) {
            platform::ui::message(QStringLiteral("出生日期必须输入!"));
            return;
        }
        // A database error in here skips everything below, so no report is stored and the page
        // text stays as it was.
        const DietReport report = buildDietReport(in);
        // Set before the report is stored, so the window keeps the new sex and age even if
        // appendReport throws.
        w.childSexCode = report.sexCode;
        w.childAgeYM = report.ageYM;
        checktab::StoredReport row;
        row.kind = checktab::dietSurvey;
        row.checkDate = in.checkDate;
        row.childId = in.childId;
        row.web = report.page;
        row.nutrientTotals = report.nutrientTotalsText;
        checktab::appendReport(row);
        // Only a stored report replaces the pane's page.
        st.pageHtml = report.page;
        showPage(w.WebEdit);
    } catch (const platform::AppError& e) {
        // A throw can leave a query loop before its own close, so both shared recordsets are
        // closed here for their next use.
        st.dbRecordset.close();
        st.dbRecordset2.close();
        reportError(e, QStringLiteral("cmdSPFX_Click()"), QStringLiteral("frmSJ"));
    }
}

}  // namespace nutrition
