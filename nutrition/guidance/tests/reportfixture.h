#pragma once
#include "guidancefixture.h"

#include "nutrition/guidance/guidance.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

namespace guidancetest {

// A library with just enough common foods for the needs (marked for
// breakfast with flag 2, which no recipe draws from) and one or two recipe
// candidates per group, so that the recipes do not depend on the draws.
inline void recipeLibrary(GuidanceTest& t, const std::function<void(const Food&)>& add) {
    (void)t;
    add({1704, 1801, "白砂糖", 4000});
    add({1753, 1902, "大豆油", 9000});
    add({1141, 1101, "鸡蛋", 1500});
    add({1035, 1001, "牛奶", 600});
    add({163, 301, "黄豆", 4000});
    int id = 3000;
    // Letters, not digits: a food name loses its digits on the page.
    auto named = [](const char* name, int i) { return QString::fromUtf8(name) + QChar(u'A' + i); };
    // Corn richer in iron and radish in calcium than most foods, so that the
    // recipes' hints tell the foods apart.
    for (int i = 0; i < 5; ++i) {
        Food corn{id++, 103, named("玉米", i), 3500, 2};
        corn.elements = {0, 50, 0, 0, 0, 0};
        add(corn);
    }
    for (int i = 0; i < 10; ++i) {
        Food radish{id++, 403, named("萝卜", i), 250, 2};
        radish.elements = {100 + double(i), 0, 0, 0, 0, 0};
        add(radish);
    }
    for (int i = 0; i < 6; ++i)
        add({id++, 603, named("桃", i), 500, 2});
    Food rice{100, 101, "米饭", 3500, 1};
    rice.elements = {0, 60, 0, 0, 0, 0};
    add(rice);
    add({102, 102, "面条", 3000, 0, 1});
    add({103, 401, "白菜", 250, 0, 1});
    add({107, 601, "苹果", 500, 0, 1});
    add({108, 801, "猪肉", 2000, 0, 1});
    add({110, 102, "馒头", 3000, 0, 0, 1});
    add({111, 401, "青菜", 250, 0, 0, 1});
    add({112, 901, "鸡肉", 2000, 0, 0, 1});
    Food milkPowder{114, 1002, "奶粉", 4800, 0, 0, 1};
    milkPowder.elements = {8000, 30, 30, 0, 0, 0};
    add(milkPowder);
}

class ReportTest : public GuidanceTest {
protected:
    void SetUp() override {
        GuidanceTest::SetUp();
        nutrition::registerGuidance();
        emptyGrowthTables();
        emptyFoods();
        recipeLibrary(*this, [this](const Food& f) { add(f); });
        st().companyName = "城南妇幼保健院";
        st().companyTel = "0571-1234";
        st().age0Guide = "6月龄 母乳\r\n辅食 米粉";
    }
    // A boy of 4 years 2 months at the check date.
    nutrition::frmSJ* child(const QString& birth = "2020-01-10", const QString& sex = "男") {
        nutrition::frmSJ* w = window();
        w->txtName->setText("刘喆");
        w->cmbSex->setEditText(sex);
        w->dtBirthday->setDate(QDate::fromString(birth, "yyyy-MM-dd"));
        w->dtCheckDate->setDate(QDate(2024, 3, 10));
        w->comSchool->setEditText("城东幼儿园");
        w->txtAddr->setText("河西路1号");
        w->txtHeight->setText("106");
        w->txtWeight->setText("20.5");
        const char* staff[4] = {"王一", "李二", "张三", "赵四"};
        for (int i = 0; i < 4; ++i)
            w->comYS[i]->setEditText(QString::fromUtf8(staff[i]));
        return w;
    }
    void measured(nutrition::frmSJ* w, int row, const QString& lower, const QString& upper, const QString& value,
                  const QString& unit = "μmol/L") {
        w->GridTJ->setCellText(row, 2, lower);
        w->GridTJ->setCellText(row, 3, upper);
        w->GridTJ->setCellText(row, 5, unit);
        w->GridTJ->setCellText(row, 4, value);
        nutrition::markElementOutOfRange(*w, row, 4);
    }
    void kind(nutrition::frmSJ* w, int k) { w->optSP[k]->setChecked(true); }
    void shares(nutrition::frmSJ* w, const QString& a, const QString& b, const QString& c) {
        w->txtPrecBreak[0]->setText(a);
        w->txtPrecBreak[1]->setText(b);
        w->txtPrecBreak[2]->setText(c);
    }
};

}  // namespace guidancetest
