/*
 * Turns a child's age, sex, weight and growth status into daily needs, and those into the energy
 * targets of a day's recipes. workOutNeeds picks the reference row, lets needsOf adjust it by
 * status, then splits the plant energy by the mean energy of the common foods. The look-ups go
 * through openShared, which reuses one recordset in the program state, so a caller must be done
 * with its rows before the next look-up.
 */
#include "nutrition/guidance/needs.h"
#include "nutrition/guidance/statements.h"

#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"

namespace nutrition {

namespace {

enum class StatusGroup { Obese, Undernourished, Other };

StatusGroup groupOf(int status) {
    switch (status) {
    case 3:
    case 4:
    case 5:
    case 6: return StatusGroup::Obese;
    case 1:
    case 2:
    case 7: return StatusGroup::Undernourished;
    default: return StatusGroup::Other;
    }
}

// Energy is settled first because carbohydrate and fat derive from it. Carbohydrate takes its
// share of what protein leaves, fat its share of the whole: 1200 kcal, 40 g of protein and shares
// of 0.55 and 0.325 give (1200 - 160) * 0.55 / 4 = 143 g and 1200 * 0.325 / 9 = 43.3 g.
DailyNeeds needsOf(const NeedsInputs& in, const NutrientValues& ref) {
    const StatusGroup group = groupOf(in.growthStatus);
    const int years = in.age[0];
    double energy = 0, carbShare = 0, fatShare = 0;
    switch (group) {
    case StatusGroup::Obese: {
        // The cut grows with the deviation but stops at half: 0.3 leaves 0.7 of the energy, 0.6
        // leaves 0.5. Below one year the weight alone decides.
        const double m = in.deviation > 0.5 ? 0.5 : 1 - in.deviation;
        energy = years < 1 ? 90 * in.weight : ref[0] * m * obesityAgeFactor(years);
        carbShare = 0.6;
        fatShare = ref[3] / 100;
        break;
    }
    case StatusGroup::Undernourished:
        energy = years < 1 ? 95 * in.weight : ref[0];
        carbShare = 0.5;
        fatShare = ref[4] / 100;
        break;
    case StatusGroup::Other:
        energy = years < 1 ? 95 * in.weight : ref[0];
        carbShare = 0.55;
        // The mean of two percentages as a fraction: 30 and 35 give 0.325.
        fatShare = (ref[3] + ref[4]) / 100 / 2;
        break;
    }
    DailyNeeds n;
    n.energy = energy;
    n.protein = ref[1];
    n.carbohydrate = (energy - 4 * n.protein) * carbShare / 4;
    n.fat = energy * fatShare / 9;
    return n;
}

// fEnergy counts per 1000 g: at 4000 for 1704 and 9000 for 1753, a dYou of 10 gives 80 + 90 = 170.
// A row not found adds nothing.
double oilAndSugarEnergy(double dYou) {
    platform::Recordset& rs = openShared(QStringLiteral("select * from foodtab_new  where id in (1704,1753) "));
    double energy = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const int id = toInt(rs.field("id"));
        if (id == 1704)
            energy += 20.0 / 1000 * toDouble(rs.field("fEnergy"));
        else if (id == 1753)
            energy += dYou / 1000 * toDouble(rs.field("fEnergy"));
    }
    rs.close();
    return energy;
}

struct CommonGroup {
    const char* sql;
    int minimum;
    const char* message;
};

// The order is fixed: workOutNeeds pairs entries 0, 1 and 2 with its weights for cereals,
// vegetables and fruit.
const CommonGroup commonGroups[3] = {
    {"select count(id) as iCount,sum(fEnergy) as fEnergySum from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "
     "and  iFoodClass like '1%' and length(iFoodClass)=3 and fEnergy>1500",
     5, "需要点下面“常用食物管理”设置更多常用的谷类（米面类食物），至少5样。"},
    {"select count(id) as iCount,sum(fEnergy) as fEnergySum from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "
     "and  iFoodClass like '4%' and iFoodClass<>'402'  and fEnergy<1000",
     10, "需要点下面“常用食物管理”设置更多常用的蔬菜类食物，至少10样。"},
    {"select count(id) as iCount,sum(fEnergy) as fEnergySum from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "
     "and  iFoodClass like '6%'  and iFoodClass<>'602' and fEnergy<1000",
     6, "需要点下面“常用食物管理”设置更多常用的水果类食物，至少6样。"},
};

// The mean energy density of a group's common foods; 0 (after its message)
// when fewer than its minimum are marked.
double commonMeanEnergy(const CommonGroup& g) {
    platform::Recordset& rs = openShared(QString::fromUtf8(g.sql));
    int count = 0;
    double sum = 0;
    if (!rs.eof()) {
        count = toInt(rs.field("iCount"));
        sum = toDouble(rs.field("fEnergySum"));
    }
    rs.close();
    if (count < g.minimum) {
        platform::ui::message(QString::fromUtf8(g.message));
        return 0;
    }
    // The minimums are 5 or more, so count cannot be 0 here.
    return sum / count;
}

}  // namespace

// Returns the shared recordset itself, not a copy: the next call closes it and replaces the rows
// under any reference still held.
platform::Recordset& openShared(const QString& sql) {
    AppState& st = state();
    st.lastSql = sql;
    st.dbRecordset.close();
    st.dbRecordset.open(sql, st.dbConnection);
    return st.dbRecordset;
}

double obesityAgeFactor(int years) {
    if (years > 14)
        return 1;
    // The digits are joined as text: 10 years give "0.4" and so 1.4, 14 years give "0.0" and so 1.
    return 1 + toDouble(QStringLiteral("0.") + QString::number(14 - years));
}

NeedsResult workOutNeeds(const NeedsInputs& in, const NutrientTable& table, EnergyShares& shares) {
    NeedsResult out;
    const int years = in.age[0];
    const NutrientValues& ref = table[ageBand(in.age)][in.sex == 1 ? 1 : 0];
    out.needs = needsOf(in, ref);
    const double E = out.needs.energy;

    const bool under3 = years < 3;
    shares.animalEnergyShare = under3 ? 0.4 : 0.35;
    RecipeTargets& t = out.targets;
    t.fE_dw = E * shares.animalEnergyShare;
    const double plant = E * (1 - shares.animalEnergyShare);
    t.dYou = under3 ? 10 : (years < 7 ? 15 : 20);
    t.fE_YouTang = oilAndSugarEnergy(t.dYou);
    t.fE = E - t.fE_YouTang;

    double mean[3];
    // All three groups are asked before the test below, so the user sees each short group's
    // message in one run.
    for (int i = 0; i < 3; ++i)
        mean[i] = commonMeanEnergy(commonGroups[i]);
    if (mean[0] == 0 || mean[1] == 0 || mean[2] == 0)
        return out;

    // Weights of the three means; each group gets its weighted part of S. Under 3, means of 3500,
    // 250 and 450 give S = 10500 + 1000 + 1800 = 13300, so cereals take 0.789 of the plant energy,
    // or 0.474 of the day's.
    const double w[3] = {under3 ? 3.0 : 5.0, under3 ? 4.0 : 5.0, under3 ? 4.0 : 6.0};
    const double S = w[0] * mean[0] + w[1] * mean[1] + w[2] * mean[2];
    const double rest = 1 - shares.animalEnergyShare;
    shares.cerealEnergyShare = common::safeDivide(w[0] * mean[0], S) * rest;
    shares.vegetableEnergyShare = common::safeDivide(w[1] * mean[1], S) * rest;
    shares.fruitEnergyShare = common::safeDivide(w[2] * mean[2], S) * rest;
    t.fE_gl = common::safeDivide(w[0] * plant * mean[0], S);
    t.fE_sc = common::safeDivide(w[1] * plant * mean[1], S);
    t.fE_sg = common::safeDivide(w[2] * plant * mean[2], S);
    out.ready = true;
    return out;
}

}  // namespace nutrition
