#include "guidancefixture.h"

#include "nutrition/guidance/needs.h"
#include "nutrition/guidance/recipe.h"
#include "platform/grid/grid.h"

#include <QLineEdit>

using namespace nutrition;
using guidancetest::Food;
using guidancetest::GuidanceTest;

namespace {

const QString T1 =
    "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='1' borderColorLight='#000000' "
    "width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'>";

QString table(const QString& breakfast, const QString& lunch, const QString& supper, const QString& other) {
    auto row = [](const char* meal, const QString& text) {
        return "<tr><td width='10%'><b>" + QString::fromUtf8(meal) + "</b></td><td width='90%'>" + text + "</td></tr>";
    };
    return T1 + row("早餐", breakfast) + row("午餐", lunch) + row("晚餐", supper) + row("其他", other) + "</table>";
}

// Milk 600 kcal/kg, an egg of 60 g at 1500 kcal/kg, the bean portion 25 g at
// 4000 kcal/kg; one or two candidates per group, so every draw takes them
// all whatever the generator gives.
class Recipe : public GuidanceTest {
protected:
    void SetUp() override {
        GuidanceTest::SetUp();
        emptyFoods();
        add({1141, 1101, "鸡蛋", 1500});
        add({1035, 1001, "牛奶", 600});
        add({163, 301, "黄豆", 4000});
        add({100, 101, "米饭", 3500, 1});
        add({101, 101, "面包", 3500, 2});        // breakfast flag 2: common, no breakfast cereal
        add({102, 102, "面条", 3000, 0, 1});
        add({103, 401, "白菜", 250, 0, 1});
        add({104, 402, "菜干", 250, 0, 1});      // excluded from the vegetables
        add({105, 401, "冬瓜", 0, 0, 1});        // no energy: never listed
        exec("INSERT INTO foodtab_new (id,iFoodClass,sFoodName,fEnergy,iCY2) VALUES (106,401,'黄瓜',NULL,1)");
        add({107, 601, "苹果", 500, 0, 1});
        add({108, 801, "猪肉", 2000, 0, 1});
        add({109, 1201, "鲫鱼", 1000, 0, 1});
        add({110, 102, "馒头", 3000, 0, 0, 1});
        add({111, 401, "青菜", 250, 0, 0, 1});
        add({112, 901, "鸡肉", 2000, 0, 0, 1});
        add({113, 1202, "虾", 2000, 0, 0, 1});
        w = window();
        w->txtPrecBreak[0]->setText("20");
        w->txtPrecBreak[1]->setText("40");
        w->txtPrecBreak[2]->setText("40");
        w->animalEnergyShare = 0.35;
        w->cerealEnergyShare = 0.4;
        w->vegetableEnergyShare = 0.1;
        w->fruitEnergyShare = 0.15;
        t.fE = 1400;
        t.fE_YouTang = 100;
        t.fE_gl = 705;
        t.fE_sc = 100;
        t.fE_sg = 200;
        t.fE_dw = 595;
        t.dYou = 15;
        st().random.seed(7);
    }
    frmSJ* w = nullptr;
    RecipeTargets t;
};

TEST_F(Recipe, ThreeYearsWithAndWithoutBeans) {
    w->childAgeYM = {3, 0};
    // Breakfast 1500 x 20 % less milk 105 and egg 90: 105 kcal of rice.
    const QString breakfast = "1、牛奶175毫升，鸡蛋1个<br>2、【谷类：米饭30克】";
    // Supper: half an egg (45 kcal) off the animal foods' 200.
    const QString supper = "1、【谷类：馒头100克】<br>2、【蔬菜：青菜200克】<br>3、【水果：】<br>4、【动物：鸡肉78克，虾78克】"
                           "<br>5、鸡蛋0.5个";
    const QString other = "全天色拉油15克，糖20克，盐4克";
    EXPECT_EQ(oneDay(*w, t, false),
              table(breakfast,
                    "1、【谷类：面条100克】<br>2、【蔬菜：白菜200克】<br>3、【水果：苹果200克】<br>4、【肉类：猪肉100克，鲫鱼200克】",
                    supper, other));
    // The beans' 100 kcal come off lunch by the day's shares.
    EXPECT_EQ(oneDay(*w, t, true),
              table(breakfast,
                    "1、【谷类：面条87克】<br>2、【蔬菜：白菜160克】<br>3、【水果：苹果170克】<br>4、【肉类：猪肉83克，鲫鱼165克】"
                    "<br>5、【豆类：豆腐125克，香干50克，百叶37.5克，豆米25克】",
                    supper, other));
}

TEST_F(Recipe, TwoYearsElevenMonths) {
    w->childAgeYM = {2, 11};
    t.dYou = 10;
    // Milk 125 ml (75 kcal) and the egg: 135 kcal of rice; supper's milk 75.
    const QString breakfast = "1、牛奶125毫升，鸡蛋1个<br>2、【谷类：米饭39克】";
    const QString supper =
        "1、【谷类：馒头95克】<br>2、【蔬菜：青菜200克】<br>3、【水果：】<br>4、【动物：鸡肉70克，虾70克】<br>5、牛奶125毫升";
    const QString other = "全天色拉油10克，糖20克，盐4克";
    EXPECT_EQ(oneDay(*w, t, false),
              table(breakfast,
                    "1、【谷类：面条95克】<br>2、【蔬菜：白菜200克】<br>3、【水果：苹果200克】<br>4、【肉类：猪肉108克，鲫鱼215克】",
                    supper, other));
    // The beans' 100 kcal come off lunch: 40 kcal of cereals, 10 of
    // vegetables, 15 of fruit and 35 of meat.
    EXPECT_EQ(oneDay(*w, t, true),
              table(breakfast,
                    "1、【谷类：面条82克】<br>2、【蔬菜：白菜160克】<br>3、【水果：苹果170克】<br>4、【肉类：猪肉90克，鲫鱼180克】"
                    "<br>5、【豆类：豆腐125克，香干50克，百叶37.5克，豆米25克】",
                    supper, other));
}

TEST_F(Recipe, AmountsAsPrinted) {
    w->childAgeYM = {3, 0};
    // Breakfast takes 20 % of the day's energy less 195 kcal of milk and egg.
    auto breakfastOf = [&](double dayEnergy) {
        t.fE = dayEnergy;
        t.fE_YouTang = 0;
        const QString html = oneDay(*w, t, false);
        const qsizetype from = html.indexOf("【谷类：") + 4;
        return html.mid(from, html.indexOf("】", from) - from);
    };
    exec("UPDATE foodtab_new SET fEnergy=3000 WHERE id=100");
    EXPECT_EQ(breakfastOf(1725), "米饭50克");  // 150 kcal
    exec("UPDATE foodtab_new SET fEnergy=3500 WHERE id=100");
    EXPECT_EQ(breakfastOf(1193.75), "米饭13克");  // 12.5 g
    EXPECT_EQ(breakfastOf(982), "米饭克");        // 0.4 g
    // Milk and egg worth more than the breakfast: no negative amount.
    EXPECT_EQ(breakfastOf(0), "米饭克");
}

TEST_F(Recipe, DrawsAreSeededAndDistinct) {
    w->childAgeYM = {3, 0};
    // Seven lunch fruits, five drawn, listed in the statement's row order.
    for (int i = 0; i < 6; ++i)
        add({200 + i, 601, QStringLiteral("果%1").arg(i), 500, 0, 1});
    auto fruits = [&] {
        const QString html = oneDay(*w, t, false);
        const qsizetype from = html.indexOf("3、【水果：") + 6;
        return html.mid(from, html.indexOf("】", from) - from);
    };
    st().random.seed(7);
    const QString first = fruits();
    EXPECT_EQ(first.count("克"), 5);
    st().random.seed(7);
    EXPECT_EQ(fruits(), first);
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i)
        seen.insert(fruits());
    EXPECT_GT(seen.size(), 1);
}

TEST_F(Recipe, TheHintOfALowElement) {
    w->childAgeYM = {3, 0};
    exec("UPDATE foodtab_new SET fFe=90 WHERE id=100");
    w->GridTJ->setCellText(2, 6, "↓");
    EXPECT_TRUE(oneDay(*w, t, false).contains("米饭(<font size=1pt>铁</font>)30克"));
}

}  // namespace
