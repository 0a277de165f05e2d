/*
 * Builds one day's menu as an HTML table. oneDay credits the fixed milk and egg, works out what
 * energy each meal still needs from each food group, and has Drawer pick foods to fill it; the
 * texts collected this way become the table's rows. The foods in a list are alternatives, since
 * each one alone carries the group's whole target. Statements run one after another on the
 * recordset that openShared shares, so the order of the look-ups and their closing matters.
 */
#include "nutrition/guidance/recipe.h"

#include "common/html.h"
#include "common/typednumber.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/dieteval.h"
#include "nutrition/guidance/needs.h"
#include "nutrition/guidance/statements.h"
#include "platform/db/recordset.h"

#include <QLineEdit>
#include <QSet>

namespace nutrition {

namespace {

const char* const breakfastCereals =
    "select * from foodtab_new  where  iCY1=1 and  iFoodClass like '1%' and length(iFoodClass)=3 ";
// In this and the next four statements %1 is the meal's digit in the iCY column name. The length
// test keeps out longer class codes that also begin with 1.
const char* const cerealsOf = "select * from foodtab_new  where  iCY%1=1 and  iFoodClass like '1%' and length(iFoodClass)=3 ";
const char* const vegetablesOf = "select * from foodtab_new  where  iCY%1=1 and  iFoodClass like '4%' and iFoodClass<>'402' ";
const char* const fruitOf = "select * from foodtab_new  where  iCY%1=1 and  iFoodClass like '6%'  and iFoodClass<>'602' ";
const char* const meatOf = "select * from foodtab_new  where  iCY%1=1 and   (iFoodClass like '8%' or iFoodClass like '9%') ";
const char* const fishOf = "select * from foodtab_new  where  iCY%1=1 and   iFoodClass like '12%'";

// QString::arg replaces only a % followed by a digit, so the SQL wildcards, each followed by a
// quote, come through unchanged.
QString ofMeal(const char* sql, int meal) { return QString::fromUtf8(sql).arg(meal); }


// A food's grams: whole, halves away from zero; nothing for an amount that
// rounds to 0.
QString gramsText(double grams) {
    const QString text = common::formatFixed(grams, 0);
    return text == QLatin1String("0") ? QString() : text;
}

// Appends to the caller's list instead of starting a new one, so two draws can share a list, as
// meat and fish do.
class Drawer {
public:
    Drawer(frmSJ& w, int commonCount) : w_(w), commonCount_(commonCount) {}

    // Draws up to k foods of the statement's rows into list, each carrying
    // the full target (kcal for the meal).
    void draw(const QString& sql, double target, int k, QString& list) {
        // A target below 0 (milk and egg worth more than the meal's share)
        // asks for no food.
        if (target < 0)
            target = 0;
        platform::Recordset& rs = openShared(sql);
        const int n = common::recordCount(rs);
        int count = k;
        // Holds row positions counted from 1, matching position below; a number drawn twice counts
        // once.
        QSet<int> drawn;
        for (const QString& p : randomNumbers(1, n, count, 0).split(u',', Qt::SkipEmptyParts))
            drawn.insert(p.toInt());
        // Position advances on skipped rows too, keeping it in step with the drawn numbers. A
        // drawn row without energy is dropped and not replaced, so the list can hold fewer than k
        // foods; the test also keeps the division below from a zero divisor.
        for (int position = 1; !rs.eof(); rs.moveNext(), ++position) {
            const double energy = toDouble(rs.field("fEnergy"));
            if (energy == 0 || !drawn.contains(position))
                continue;
            if (!list.isEmpty())
                list += QStringLiteral("，");
            const QString hint = lowNutrientHint(w_, commonCount_, rs);
            // fEnergy counts per 1000 g, hence the factor: 300 kcal from a food of 3500 is 85.7 g,
            // written 86. Only the name is escaped; the hint goes in as it comes.
            list += common::htmlEscape(cleanFoodName(rs.field("sFoodName").toString())) + hint +
                    gramsText(target * 1000 / energy) + QStringLiteral("克");
        }
        rs.close();
    }

private:
    frmSJ& w_;
    // Worked out before any draw: counting inside the loop would reopen the shared recordset and
    // lose the rows being walked.
    int commonCount_;
};

int commonFoodCount() {
    platform::Recordset& rs =
        openShared(QStringLiteral("select count(id) as iCount from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "));
    const int count = rs.eof() ? 0 : toInt(rs.field("iCount"));
    rs.close();
    return count;
}

// The text goes in as HTML, since the callers separate their items with <br>.
QString row(const char* meal, const QString& text) {
    return QStringLiteral("<tr><td width='10%'><b>") + QString::fromUtf8(meal) +
           QStringLiteral("</b></td><td width='90%'>") + text + QStringLiteral("</td></tr>");
}

}  // namespace

// The age limit of 3 is the one workOutNeeds uses for its targets, and the bean deduction takes
// the energy shares held by w; both must belong to the same child as t.
QString oneDay(frmSJ& w, const RecipeTargets& t, bool bNeedDou) {
    const bool from3 = w.childAgeYM[0] >= 3;
    // The shares as the report read them, by the rule of typed numbers.
    const auto share = [&w](int i) {
        return common::readTypedNumber(w.txtPrecBreak[i]->text(), common::kSignedNumber).value();
    };
    // The breakfast share is used as a percentage of the day, the other two only in proportion to
    // each other: 30, 40 and 30 give lunch 40/70 = 0.571 and supper 0.429 of what is divided
    // between them.
    const double s0 = share(0);
    const double s1 = share(1);
    const double s2 = share(2);
    // The report refuses lunch and supper shares that add up to 0.
    const double q1 = common::safeDivide(s1, s1 + s2);
    const double q2 = common::safeDivide(s2, s1 + s2);

    Drawer drawer(w, commonFoodCount());

    const QString milkAndEgg = from3 ? QStringLiteral("牛奶175毫升，鸡蛋1个") : QStringLiteral("牛奶125毫升，鸡蛋1个");
    const double milliliters = from3 ? 175 : 125;
    const double eggs = 1;
    // Energy already spent on fixed foods: M1 for the breakfast milk and egg, D for the lunch
    // beans. An egg counts as 60 g and a milliliter of milk as a gram. D stays 0 without beans,
    // which makes the lunch deductions vanish.
    double M1 = 0, D = 0;
    {
        platform::Recordset& rs = openShared(QStringLiteral("select * from foodtab_new  where id in (1141,1035,163) "));
        for (; !rs.eof(); rs.moveNext()) {
            const int id = toInt(rs.field("id"));
            const double energy = toDouble(rs.field("fEnergy"));
            if (id == 1141)
                M1 += energy * eggs * 60 / 1000;
            else if (id == 1035)
                M1 += energy * milliliters / 1000;
            else if (id == 163 && bNeedDou)
                D = energy * 25 / 1000;
        }
        rs.close();
    }

    // Adding the oil and sugar back restores the day's whole energy, which the share refers to.
    // With 1200 kcal, a share of 30 and an M1 of 150, cereals have 360 - 150 = 210 left to supply.
    const double B = (t.fE + t.fE_YouTang) * s0 / 100 - M1;
    QString breakfast;
    drawer.draw(QString::fromUtf8(breakfastCereals), B, 5, breakfast);

    QString lunchCereals, lunchVegetables, lunchFruit, lunchMeat;
    // Breakfast has used B of the day's cereals, so lunch and supper divide the rest. The four
    // energy shares sum to 1, so the lunch groups together give up exactly D.
    drawer.draw(ofMeal(cerealsOf, 2), (t.fE_gl - B) * q1 - D * w.cerealEnergyShare, 5, lunchCereals);
    drawer.draw(ofMeal(vegetablesOf, 2), t.fE_sc * q1 - D * w.vegetableEnergyShare, 5, lunchVegetables);
    drawer.draw(ofMeal(fruitOf, 2), t.fE_sg * q1 - D * w.fruitEnergyShare, 5, lunchFruit);
    // Milk and egg are animal foods, so M1 comes off the animal energy before it is divided
    // between the meals.
    const double lunchMeatTarget = (t.fE_dw - M1) * q1 - D * w.animalEnergyShare;
    drawer.draw(ofMeal(meatOf, 2), lunchMeatTarget, 8, lunchMeat);
    drawer.draw(ofMeal(fishOf, 2), lunchMeatTarget, 4, lunchMeat);

    QString supperCereals, supperVegetables, supperFruit, supperAnimal;
    drawer.draw(ofMeal(cerealsOf, 3), (t.fE_gl - B) * q2, 5, supperCereals);
    drawer.draw(ofMeal(vegetablesOf, 3), t.fE_sc * q2, 5, supperVegetables);
    drawer.draw(ofMeal(fruitOf, 3), t.fE_sg * q2, 5, supperFruit);
    // This text and M2 below describe the same food, half an egg from 3 years on and 125 ml of
    // milk before; a change to one needs the other.
    const QString item5 = from3 ? QStringLiteral("<br>5、鸡蛋0.5个") : QStringLiteral("<br>5、牛奶125毫升");
    double M2 = 0;
    {
        platform::Recordset& rs = openShared(QStringLiteral("select * from foodtab_new  where id in (1141,1035) "));
        for (; !rs.eof(); rs.moveNext()) {
            const int id = toInt(rs.field("id"));
            const double energy = toDouble(rs.field("fEnergy"));
            if (from3 && id == 1141)
                M2 = energy * 0.5 * 60 / 1000;
            else if (!from3 && id == 1035)
                M2 = energy * 125 / 1000;
        }
        rs.close();
    }
    // M2 is taken off after the division because that food belongs to supper alone.
    const double supperAnimalTarget = (t.fE_dw - M1) * q2 - M2;
    drawer.draw(ofMeal(meatOf, 3), supperAnimalTarget, 8, supperAnimal);
    drawer.draw(ofMeal(fishOf, 3), supperAnimalTarget, 4, supperAnimal);

    const QString breakfastText =
        QStringLiteral("1、") + milkAndEgg + QStringLiteral("<br>2、【谷类：") + breakfast + QStringLiteral("】");
    QString lunchText = QStringLiteral("1、【谷类：") + lunchCereals + QStringLiteral("】") + QStringLiteral("<br>2、【蔬菜：") +
                        lunchVegetables + QStringLiteral("】") + QStringLiteral("<br>3、【水果：") + lunchFruit +
                        QStringLiteral("】") + QStringLiteral("<br>4、【肉类：") + lunchMeat + QStringLiteral("】");
    if (bNeedDou) {
        // The same 25 g that D is computed from, so the two must change together. The amounts
        // written are 125, 50, 37.5 and 25 g.
        const double portion = 25;
        lunchText += QStringLiteral("<br>5、【豆类：豆腐") + common::numberText(5 * portion) + QStringLiteral("克，香干") +
                     common::numberText(2 * portion) + QStringLiteral("克，百叶") + common::numberText(1.5 * portion) +
                     QStringLiteral("克，豆米") + common::numberText(portion) + QStringLiteral("克】");
    }
    const QString supperText = QStringLiteral("1、【谷类：") + supperCereals + QStringLiteral("】") +
                               QStringLiteral("<br>2、【蔬菜：") + supperVegetables + QStringLiteral("】") +
                               QStringLiteral("<br>3、【水果：") + supperFruit + QStringLiteral("】") +
                               QStringLiteral("<br>4、【动物：") + supperAnimal + QStringLiteral("】") + item5;
    // The oil and the 20 g of sugar are the amounts whose energy oilAndSugarEnergy counted;
    // changing them only here would put the menu out of step with the targets.
    const QString otherText = QStringLiteral("全天色拉油") + common::numberText(t.dYou) + QStringLiteral("克，糖20克，盐4克");

    return QStringLiteral(
               "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='1' "
               "borderColorLight='#000000' width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'>") +
           row("早餐", breakfastText) + row("午餐", lunchText) + row("晚餐", supperText) + row("其他", otherText) +
           QStringLiteral("</table>");
}

}  // namespace nutrition
