/*
 * Builds two independent texts: the advice paragraph of the diet analysis and the bracketed mark
 * of nutrients a food is rich in. The advice turns grams into shares, sorts them into bands and
 * joins fixed sentences in a set order, without touching the database. The mark reads the main
 * window's grid and the food's row, then runs one count per marked nutrient on the shared
 * connection, leaving its statement in the shared lastSql.
 */
#include "nutrition/diet/dieteval.h"

#include "common/values.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"

namespace nutrition {

namespace {

// [protein][fat], each 0 low, 1 right, 2 high.
const char16_t* const proteinFatSentences[3][3] = {
    {u"蛋白质和脂肪略少，应适当增加肉、油、蛋、豆、奶类", u"蛋白质略少，脂肪合理，应当适增加蛋、豆、奶类",
     u"蛋白质略少，脂肪略多，应适当增加蛋、豆、奶类，减少油、肉类"},
    {u"蛋白质合理，脂肪略少，应适当增加油、肉类", u"蛋白质合理，脂肪合理", u"蛋白质合理，脂肪略多，应适当减少油、肉类"},
    {u"蛋白质略多，脂肪略少，应适当增加油、肉类，减少蛋、豆、奶类", u"蛋白质略多，脂肪合理，应当适减少蛋、豆、奶类",
     u"蛋白质和脂肪略多，应适当减少肉、油、蛋、豆、奶类"},
};

// The result indexes proteinFatSentences, so it must stay within 0 to 2.
int band(double share, double low, double high) { return share < low ? 0 : (share > high ? 2 : 1); }

QString energySentence(int verdict) {
    switch (verdict) {
    case 0:
        return QStringLiteral("热量总量合理。");
    case -1:
        return QStringLiteral("热量总量略少。");
    case 1:
        return QStringLiteral("热量总量略多。");
    default:
        return QString();
    }
}

QString qualityProteinSentence(double q) {
    // The outer limits are tested before the inner ones: with < 50 first, 45 would read as
    // slightly low. 50 to 60 inclusive adds nothing.
    if (q < 48)
        return QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例偏低，谷类及其他类蛋白质偏高");
    if (q < 50)
        return QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例略低，谷类及其他类蛋白质略高");
    if (q > 62)
        return QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例偏高，谷类及其他类蛋白质偏低");
    if (q > 60)
        return QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例略高，谷类及其他类蛋白质略低");
    return QString();
}

}  // namespace

QString dietEvaluationText(int energyVerdict, const DietIntake& in) {
    using common::safeDivide;
    double energy = 4 * in.protein + 9 * in.fat + 4 * in.carbohydrate;
    // Without this, an empty intake would give 0 / 0, and band sorts a NaN as right; now each
    // share is 0 and reads as low.
    if (energy == 0)
        energy = 1;
    const double p = 4 * in.protein / energy;
    const double f = 9 * in.fat / energy;
    const double c = 4 * in.carbohydrate / energy;
    QString text = energySentence(energyVerdict);
    // 50 g protein, 40 g fat and 200 g carbohydrate give 1360 kcal: p is 0.147 and f 0.265, so
    // [1][0] is chosen.
    text += QString::fromUtf16(proteinFatSentences[band(p, 0.11, 0.15)][band(f, 0.30, 0.35)]);
    if (c < 0.50)
        text += QStringLiteral("，碳水化合物略少，应适当增加谷、薯、蔬菜、水果类。");
    else if (c > 0.60)
        text += QStringLiteral("，碳水化合物略多，应适当减少谷、薯、蔬菜、水果类。");
    else
        text += QStringLiteral("，碳水化合物合理。");
    const double total = in.beanProtein + in.animalProtein + in.cerealProtein + in.otherProtein;
    text += qualityProteinSentence(100 * safeDivide(in.beanProtein, total) +
                                   100 * safeDivide(in.animalProtein, total));
    const double a = 100 * safeDivide(in.animalFat, in.animalFat + in.plantFat);
    if (a < 30)
        text += QStringLiteral("脂肪中动物脂肪占比偏低。");
    else if (a > 50)
        text += QStringLiteral("脂肪中动物脂肪占比偏高。");
    else
        text += QStringLiteral("动物脂肪在脂肪中比例合理。");
    return text;
}

QString lowNutrientHint(const frmSJ& mainWindow, int commonFoodCount, const platform::Recordset& food) {
    // The element columns are the program's own fixed list; only they reach
    // the statement's text.
    static const char* const elementColumns[6] = {"fCa", "fFe", "fZn", "fP", "fM", "fCu"};
    static const char16_t elementSigns[6] = {u'钙', u'铁', u'锌', u'磷', u'镁', u'铜'};
    AppState& st = state();
    QString marks;
    for (int r = 1; r <= 6; ++r) {
        if (mainWindow.GridTJ->rows() <= r || mainWindow.GridTJ->cellText(r, 6) != QStringLiteral("↓"))
            continue;
        const int i = r - 1;
        const platform::Value own = food.field(elementColumns[i]);
        if (own.isNull() || own.toString().trimmed().isEmpty())
            continue;
        // The strict > leaves the food itself and its equals out of the count.
        st.lastSql = QStringLiteral("select count(id) as iCount from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) and  ") +
                     QLatin1String(elementColumns[i]) + QStringLiteral("> ?");
        platform::Recordset count;
        count.open(st.lastSql, st.dbConnection, {toDouble(own.toString())});
        const int richer = count.eof() ? 0 : toInt(count.field("iCount"));
        count.close();
        // Dividing by 4.0 keeps the fraction: with 10 common foods and 2 richer ones, 2.5 > 2
        // passes, where integer division would not.
        if (commonFoodCount / 4.0 > richer) {
            const QString name = i < mainWindow.wlysHZArr.size() ? mainWindow.wlysHZArr[i] : QString();
            marks += name.isEmpty() ? QString(QChar(elementSigns[i])) : name.left(1);
        }
    }
    if (marks.isEmpty())
        return QString();
    return QStringLiteral("(<font size=1pt>") + marks + QStringLiteral("</font>)");
}

}  // namespace nutrition
