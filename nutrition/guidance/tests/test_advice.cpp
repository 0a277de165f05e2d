/*
 * Checks the HTML that oneWLYS makes from the marks in the element grid and a small food library.
 * The helpers rebuild the expected table from heading, rows and cells, so the tests compare whole
 * strings. The fixture's amounts are chosen so that the ranking, the cut-off and the filter for
 * common foods each show in the result.
 */
#include "guidancefixture.h"

#include "nutrition/guidance/advice.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/responder.h"

#include <QComboBox>

using namespace nutrition;
using guidancetest::Food;
using guidancetest::GuidanceTest;

namespace {

const QString style =
    "style='border-left-width: 1px; border-right-width: 1px; border-top-width: 1px; border-bottom-style: solid; "
    "border-bottom-width: 1px'";
// Leaves the table open; the tests append the closing tag. It uses style, which must stay defined
// above it because file-scope objects are initialised in order of definition.
const QString headingRow =
    "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='0' borderColorLight='#000000' "
    "width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'><tr><td  " + style + ">&nbsp;</td>" +
    [] {
        QString h;
        for (const char* g : {"薯", "干豆类", "蔬菜类", "菌藻类", "水果类", "坚果类", "畜肉类", "禽肉类", "乳类", "蛋类",
                              "鱼虾蟹贝类"})
            h += "<td " + style + "><b>" + QString::fromUtf8(g) + "</b></td>";
        return h;
    }() + "</tr>";

QString cell(const QStringList& names) { return "<td valign='top' " + style + ">" + names.join("<br>") + "</td>"; }
// Expects one list per food group in the order of the headings; an empty list still gives a cell.
QString rowOf(const QString& element, const QList<QStringList>& groups) {
    QString h = "<tr><td " + style + "><b>" + element + "</b></td>";
    for (const QStringList& g : groups)
        h += cell(g);
    return h + "</tr>";
}

// Iron (index 1) amounts of foods of several groups; zinc (index 2) the same.
Food food(int id, int cls, const char* name, double iron, int cy1, int cy2, int cy3, int fs) {
    Food f{id, cls, QString::fromUtf8(name), 100, cy1, cy2, cy3, fs};
    f.elements = {0, iron, iron, 0, 0, 0};
    return f;
}

class Advice : public GuidanceTest {
protected:
    void SetUp() override {
        GuidanceTest::SetUp();
        emptyFoods();
        // Expected on the page as "土豆": the bracketed part and the digit are dropped.
        add(food(1, 201, "土豆(黄皮品种)2", 30, 1, 0, 0, 0));
        add(food(2, 2001, "酱油", 90, 1, 0, 0, 0));     // condiments: not tubers
        add(food(3, 101, "小麦粉", 95, 1, 0, 0, 0));     // wheat flour: not milk
        add(food(4, 1001, "牛奶", 10, 0, 0, 1, 0));
        add(food(5, 1002, "奶粉", 60, 0, 0, 0, 1));      // a conditioning aid counts as common
        add(food(6, 1003, "酸奶", 80, 0, 1, 0, 0));      // lunch only: not common
        // Pork A to H with amounts 0 to 70, one more than the seven foods a cell lists.
        for (int i = 0; i < 8; ++i)
            add(food(10 + i, 801, QByteArray("猪肉").append(char('A' + i)).constData(), 10 * i, 2, 0, 0, 0));
        // Has an amount of 5 despite the variable's name, which places it between pork B with 10
        // and pork A with 0.
        Food noIron = food(20, 801, "猪皮", 5, 2, 0, 0, 0);
        // Written as its own statement because Food holds plain numbers and cannot express NULL.
        exec("INSERT INTO foodtab_new (id,iFoodClass,sFoodName,fEnergy,iCY1,fFe) VALUES (21,801,'猪油',100,2,NULL)");
        add(noIron);
    }
};

TEST_F(Advice, NoLowElementGivesTheHeadingRowOnly) {
    frmSJ* w = window();
    w->GridTJ->setCellText(1, 6, "↑");
    w->cmbCY->setCurrentIndex(1);
    EXPECT_EQ(oneWLYS(*w), headingRow + "</table>");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "cmbCY"), "1");
}

// Element 1 is marked high and gets no row. Iron and zinc rows are alike because food() gives both
// the same amount.
TEST_F(Advice, TheRichestFoodsOfEachGroupForEachLowElement) {
    frmSJ* w = window();
    w->GridTJ->setCellText(1, 6, "↑");
    w->GridTJ->setCellText(2, 6, "↓");
    w->GridTJ->setCellText(3, 6, "↓");
    const QStringList meat = {"猪肉H", "猪肉G", "猪肉F", "猪肉E", "猪肉D", "猪肉C", "猪肉B"};
    auto groups = [&](const QStringList& milk) {
        return QList<QStringList>{{"土豆"}, {}, {}, {}, {}, {}, meat, {}, milk, {}, {}};
    };
    w->cmbCY->setCurrentIndex(0);
    EXPECT_EQ(oneWLYS(*w), headingRow + rowOf("铁", groups({"奶粉", "牛奶"})) + rowOf("锌", groups({"奶粉", "牛奶"})) +
                               "</table>");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "cmbCY"), "0");

    // All foods: the lunch-only yoghurt too; never the flour or the soy sauce.
    w->cmbCY->setCurrentIndex(1);
    const QString all = oneWLYS(*w);
    EXPECT_EQ(all, headingRow + rowOf("铁", groups({"酸奶", "奶粉", "牛奶"})) +
                       rowOf("锌", groups({"酸奶", "奶粉", "牛奶"})) + "</table>");
}

TEST_F(Advice, AFoodWithoutAnAmountComesLast) {
    // Removes pork C to H, so the cell has room for the foods at the end of the ranking.
    exec("DELETE FROM foodtab_new WHERE id BETWEEN 12 AND 17");
    frmSJ* w = window();
    w->GridTJ->setCellText(2, 6, "↓");
    w->cmbCY->setCurrentIndex(0);
    // Amounts 10, 5, 0 and NULL in that order: an unknown amount ranks below a known zero.
    EXPECT_TRUE(oneWLYS(*w).contains(cell({"猪肉B", "猪皮", "猪肉A", "猪油"})));
}

}  // namespace
