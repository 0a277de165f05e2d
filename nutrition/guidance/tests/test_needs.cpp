/*
 * Checks how workOutNeeds turns a child's age, sex, weight, status and deviation into daily needs
 * and energy targets, and how the common foods steer the split of plant energy. The fixture
 * empties the food table and adds a sugar and an oil row; a test then adds its common foods and
 * calls run, which hands over the fixture's shares for the call to fill in. Two tests cover runs
 * that end without a ready result.
 */
#include "guidancefixture.h"

#include "nutrition/guidance/needs.h"
#include "testsupport/responder.h"

using namespace nutrition;
using guidancetest::Food;
using guidancetest::GuidanceTest;
using testsupport::ScriptedResponder;

namespace {

class Needs : public GuidanceTest {
protected:
    void SetUp() override {
        GuidanceTest::SetUp();
        emptyFoods();
        // Energies are per 1000 g: 8990 gives the oil's 8.99 kcal a gram in the expected sums, and
        // 4000 makes their 80 kcal of sugar 20 g.
        add({1704, 1801, "白砂糖", 4000});
        add({1753, 1902, "大豆油", 8990});
    }
    // Common foods of the three groups, and ones that must not count.
    void commonFoods(int cereals, int vegetables, int fruits, double vegetableEnergy = 250) {
        int id = 2000;
        for (int i = 0; i < cereals; ++i)
            add({id++, 101, "米", 3500, 1});
        for (int i = 0; i < vegetables; ++i)
            add({id++, 401, "菜", vegetableEnergy, 0, 0, 1});
        for (int i = 0; i < fruits; ++i)
            add({id++, 601, "果", 500, 2});
        // With 4, 9 and 5 real foods, a row wrongly counted here would lift its group to the
        // minimum and hide the message.
        add({id++, 102, "午餐米", 9999, 0, 1});   // lunch only
        add({id++, 101, "面", 1500, 1});          // not above 1500
        add({id++, 1201, "鱼", 9999, 1});         // group 12, not cereals
        add({id++, 402, "菜干", 100, 1});          // the excluded vegetables
        add({id++, 602, "果干", 100, 1});          // the excluded fruit
    }
    // The input struct takes weight before status, unlike these parameters. Infants need their own
    // weight, as their energy goes by the kilogram.
    NeedsResult run(common::AgeArray age, int sex, int status, double deviation = 0, double weight = 16) {
        return workOutNeeds({age, sex, weight, status, deviation}, nutrientRefTable, shares);
    }
    // Written by each run and kept between runs of one test, so check it before the next run.
    EnergyShares shares;
};

// Worked through: sugar and oil give 80 + 15 × 8.99 = 214.85, animal foods 1400 × 0.35 = 490,
// leaving 910 for plants. The weights 5, 5 and 6 times 3500, 250 and 500 sum to 21750, so cereals
// get 910 × 17500 / 21750 = 732.18.
TEST_F(Needs, AGirlOfFourYearsGetsHerNeedsTargetsAndEnergyShares) {
    commonFoods(5, 10, 6);
    ScriptedResponder r;
    const NeedsResult n = run({4, 2}, 0, 0);
    ASSERT_TRUE(n.ready);
    EXPECT_TRUE(r.texts().isEmpty());
    EXPECT_DOUBLE_EQ(n.needs.energy, 1400);
    EXPECT_DOUBLE_EQ(n.needs.protein, 50);
    EXPECT_DOUBLE_EQ(n.needs.carbohydrate, 165);
    EXPECT_NEAR(n.needs.fat, 50.56, 0.005);
    EXPECT_DOUBLE_EQ(shares.animalEnergyShare, 0.35);
    EXPECT_DOUBLE_EQ(n.targets.fE_dw, 490);
    EXPECT_DOUBLE_EQ(n.targets.dYou, 15);
    EXPECT_NEAR(n.targets.fE_YouTang, 214.85, 1e-9);
    EXPECT_NEAR(n.targets.fE, 1185.15, 1e-9);
    EXPECT_NEAR(n.targets.fE_gl, 732.18, 0.005);
    EXPECT_NEAR(n.targets.fE_sc, 52.30, 0.005);
    EXPECT_NEAR(n.targets.fE_sg, 125.52, 0.005);
    EXPECT_NEAR(shares.cerealEnergyShare, 0.52299, 5e-6);
    EXPECT_NEAR(shares.vegetableEnergyShare, 0.03736, 5e-6);
    EXPECT_NEAR(shares.fruitEnergyShare, 0.08966, 5e-6);
    EXPECT_NEAR(shares.animalEnergyShare + shares.cerealEnergyShare + shares.vegetableEnergyShare +
                    shares.fruitEnergyShare,
                1, 1e-12);
    // The plant energy R = 910 is split over the three groups.
    EXPECT_NEAR(n.targets.fE_gl + n.targets.fE_sc + n.targets.fE_sg, 910, 1e-9);
}

TEST_F(Needs, ObeseAndUnderweightChildren) {
    commonFoods(5, 10, 6);
    // A boy of 5 years, mildly obese at 25 % over the median.
    NeedsResult n = run({5, 0}, 1, 4, 0.25);
    // 1600 × (1 - 0.25) × 1.9, the last being the factor for 5 years.
    EXPECT_DOUBLE_EQ(n.needs.energy, 2280);
    EXPECT_DOUBLE_EQ(n.needs.carbohydrate, 309);
    EXPECT_DOUBLE_EQ(n.needs.fat, 76);
    // 4 years: f 1.1; 14 and older: f 1.0; a deviation over 0.5 halves.
    EXPECT_DOUBLE_EQ(run({4, 0}, 1, 4, 0.25).needs.energy, 1450 * 0.75 * 1.1);
    EXPECT_DOUBLE_EQ(run({5, 0}, 1, 6, 0.6).needs.energy, 1600 * 0.5 * 1.9);
    // Row 15 is the band of a 16-year-old, then sex 1 for a boy, then column 0 for energy.
    EXPECT_DOUBLE_EQ(run({16, 0}, 1, 3, 0.2).needs.energy, nutrientRefTable[15][1][0] * 0.8);
    // Undernourished: the table's energy and the upper fat share.
    n = run({5, 0}, 1, 7);
    EXPECT_DOUBLE_EQ(n.needs.energy, 1600);
    EXPECT_DOUBLE_EQ(n.needs.carbohydrate, (1600 - 220) * 0.5 / 4);
    EXPECT_DOUBLE_EQ(n.needs.fat, 1600 * 0.35 / 9);
    // An infant of 8 months: 95 kcal a kilogram, band 1's protein and fat.
    n = run({0, 8}, 0, 0, 0, 7.5);
    EXPECT_DOUBLE_EQ(n.needs.energy, 712.5);
    EXPECT_DOUBLE_EQ(n.needs.protein, nutrientRefTable[1][0][1]);
    EXPECT_DOUBLE_EQ(n.needs.fat, 712.5 * (0.40 + 0.50) / 2 / 9);
    EXPECT_DOUBLE_EQ(run({0, 8}, 0, 5, 0, 7.5).needs.energy, 90 * 7.5);
}

TEST(ObesityAgeFactor, ByWholeYears) {
    const double f[] = {1.13, 1.12, 1.11, 1.1, 1.9, 1.8, 1.7, 1.6, 1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 1.0, 1.0};
    for (int years = 1; years <= 16; ++years)
        EXPECT_DOUBLE_EQ(obesityAgeFactor(years), f[years - 1]) << years;
}

TEST_F(Needs, TheAgeBoundariesOfTheSplit) {
    commonFoods(5, 10, 6);
    struct Case {
        common::AgeArray age;
        double animal, oil, wC, wV, wF;
    };
    // Pairs one month apart around 3 and 7 years: at 3 all the values change, at 7 only the oil,
    // from 15 to 20 g.
    const Case cases[] = {
        {{2, 11}, 0.4, 10, 3, 4, 4}, {{3, 0}, 0.35, 15, 5, 5, 6}, {{6, 11}, 0.35, 15, 5, 5, 6}, {{7, 0}, 0.35, 20, 5, 5, 6}};
    for (const Case& c : cases) {
        const NeedsResult n = run(c.age, 0, 0);
        const double E = n.needs.energy;
        // At 2 years 11 months this is 10500 + 1000 + 2000 = 13500, so cereals take 10500 / 13500
        // of the plant energy.
        const double S = c.wC * 3500 + c.wV * 250 + c.wF * 500;
        EXPECT_DOUBLE_EQ(shares.animalEnergyShare, c.animal) << c.age[0];
        EXPECT_DOUBLE_EQ(n.targets.dYou, c.oil) << c.age[0];
        EXPECT_NEAR(n.targets.fE_YouTang, 80 + c.oil * 8.99, 1e-9) << c.age[0];
        EXPECT_NEAR(n.targets.fE_gl, c.wC * E * (1 - c.animal) * 3500 / S, 1e-9) << c.age[0];
        EXPECT_NEAR(n.targets.fE_sg, c.wF * E * (1 - c.animal) * 500 / S, 1e-9) << c.age[0];
    }
}

TEST_F(Needs, TooFewCommonFoodsStopWithEachGroupsMessage) {
    commonFoods(4, 9, 5);
    ScriptedResponder r;
    // A marker no real share can equal, to show that a stopped run leaves this field alone while
    // the animal share is already set.
    shares.cerealEnergyShare = -1;
    const NeedsResult n = run({4, 2}, 0, 0);
    EXPECT_FALSE(n.ready);
    EXPECT_EQ(r.texts(), QStringList({"需要点下面“常用食物管理”设置更多常用的谷类（米面类食物），至少5样。",
                                      "需要点下面“常用食物管理”设置更多常用的蔬菜类食物，至少10样。",
                                      "需要点下面“常用食物管理”设置更多常用的水果类食物，至少6样。"}));
    EXPECT_DOUBLE_EQ(shares.animalEnergyShare, 0.35);
    EXPECT_DOUBLE_EQ(shares.cerealEnergyShare, -1);
}

// Ten vegetables pass the count, so no message appears, yet their zero energy still prevents a
// result.
TEST_F(Needs, VegetablesWithoutEnergyStopSilently) {
    commonFoods(5, 10, 6, 0);
    ScriptedResponder r;
    EXPECT_FALSE(run({4, 2}, 0, 0).ready);
    EXPECT_TRUE(r.texts().isEmpty());
}

// Without both rows nothing is taken off, and fE stays at the full 1400.
TEST_F(Needs, WithoutTheSugarAndOilRowsTheyAddNothing) {
    exec("DELETE FROM foodtab_new WHERE id IN (1704,1753)");
    commonFoods(5, 10, 6);
    const NeedsResult n = run({4, 2}, 0, 0);
    ASSERT_TRUE(n.ready);
    EXPECT_EQ(n.targets.fE_YouTang, 0);
    EXPECT_EQ(n.targets.fE, 1400);
}

}  // namespace
