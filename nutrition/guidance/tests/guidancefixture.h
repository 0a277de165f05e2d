#pragma once
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modMain.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/db/recordset.h"
#include "testsupport/browserwaiters.h"

#include <QString>
#include <QVariant>

namespace guidancetest {

// One food of a fixture library: the meal marks iCY1..iCY3 and iFS, and the
// six trace elements fCa, fFe, fZn, fP, fM, fCu.
struct Food {
    int id;
    int foodClass;
    QString name;
    QVariant energy;
    int cy1 = 0;
    int cy2 = 0;
    int cy3 = 0;
    int fs = 0;
    std::array<double, 6> elements{};
};

// Both connections open, the growth reference tables of the local file and
// vanto's food library emptied for the test's own rows.
class GuidanceTest : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        connect();
        nutrition::upgradeCheckTab();
        nutrition::upgradeTables2();
        st().today = [] { return QDate(2024, 3, 10); };
    }
    void local(const QString& sql, const platform::Params& params = {}) {
        st().localConnection.execute(sql, params);
    }
    void emptyGrowthTables() {
        for (const char* t : {"HWDegreeTab", "HWDegreeChinaTab", "hwdegree2006tab", "hwdegreechina2005tab",
                              "hwdegreechina2005tab_jq", "hwdegreechina2009tab", "HWDegreeWHTab",
                              "hwdegreewh2006tab", "hwdegreewh2009tab"})
            local(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    // A by-age row with five weight and five height cut points; an empty
    // QVariant is NULL.
    void byAge(const QString& table, int sex, const QString& age, const QList<QVariant>& w,
               const QList<QVariant>& h) {
        local("INSERT INTO " + table + " (iSex,dAge,fw1,fw2,fw3,fw4,fw5,fh1,fh2,fh3,fh4,fh5) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
              platform::Params{sex, age} + w + h);
    }
    // A weight-for-height row of that fr1 (-2 SD) and fr3 (the median), the
    // other cut points spreading it wide enough that no weight a status case
    // judges lies beyond what a child of the height has: fr2 three quarters
    // of the way from fr1 to fr3, fr4 and fr5 1.25 and 1.5 times the median
    // (+5 SD at 2.25 times it).
    void byHeight(const QString& table, int sex, int iHeight, double fr1, double fr3) {
        local("INSERT INTO " + table + " (iSex,iHeight,fr1,fr2,fr3,fr4,fr5) VALUES (?,?,?,?,?,?,?)",
              {sex, iHeight, fr1, fr1 + (fr3 - fr1) * 0.75, fr3, fr3 * 1.25, fr3 * 1.5});
    }
    void emptyFoods() { exec("DELETE FROM foodtab_new"); }
    void add(const Food& f) {
        exec("INSERT INTO foodtab_new (id,iFoodClass,sFoodName,fEnergy,iCY1,iCY2,iCY3,iFS,fCa,fFe,fZn,fP,fM,fCu) "
             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
             {f.id, f.foodClass, f.name, f.energy, f.cy1, f.cy2, f.cy3, f.fs, f.elements[0], f.elements[1],
              f.elements[2], f.elements[3], f.elements[4], f.elements[5]});
    }
    // The main window as the start-up makes it (the guidance attached).
    nutrition::frmSJ* window() {
        browsertest::prepareEngineEnvironment();
        st().leftPad = st().rightPad = st().topPad = "30";
        auto* w = new nutrition::frmSJ;
        st().mainWindow = w;
        for (const auto& attach : st().mainWindowAttachments)
            attach(*w);
        w->Form_Load();
        return w;
    }
    int checkTabRows() { return localScalar("SELECT count(*) FROM checkTab").toInt(); }
};

}  // namespace guidancetest
