#pragma once
// The database of the save and report tests: a small catalogue, one growth
// reference row whose cut points make the ratings known, two weight-for-
// height steps and a boy of two years and two months at the check date.
#include "clinic/catalogue/catalogue.h"
#include "clinic/testing/connectedtest.h"

#include <QDate>
#include <QStringList>

namespace checkuptest {

inline const QString kCard = QStringLiteral("C1");
inline const QDate kBirthday(2020, 1, 15);
inline const QDate kCheckDate(2022, 3, 20);  // 2 years 2 months: age key 1902-03-01

class CheckupDatabase : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (1,'体格检查'),(2,'五官检查'),(3,'内科检查'),"
             "(4,'化验检查'),(5,'其他')");
        exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum, iOrder, iHidden) "
             "VALUES (1,1,'身高','cm',0,0,1,0),(2,1,'体重','kg',0,0,2,0),(167,1,'头围','cm',0,0,3,0),"
             "(168,1,'胸围','cm',0,0,4,0),(11,2,'左眼视力','',0,0,1,0),(12,2,'右眼视力','',0,0,2,0),"
             "(13,2,'沙眼','',2,2,3,0),(14,2,'龋齿','颗',1,3,4,0),(15,2,'听力','',2,2,5,0),"
             "(20,3,'心脏','',2,2,1,0),(21,3,'皮肤','',3,0,2,0),(22,3,'旧项目','',3,0,3,1),"
             "(6,4,'血红蛋白','g/L',1,3,1,0),(40,1,'牙齿数','颗',1,2,5,0),(30,5,'一般情况','',3,0,1,0)");
        exec("INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, "
             "iNeedCure) VALUES (13,0,1,'无',0),(13,1,2,'有',1),(14,0,1,'无龋齿',0),(14,1,4,'轻度',1),"
             "(14,4,999999999,'重度',1),(15,0,1,'Normal',0),(15,2.5,3.5,'Weak',1),(20,0,1,'正常',0),"
             "(20,1,2,'异常',1),(6,0,90,'中度贫血',1),(6,90,110,'轻度贫血',1),(6,110,999999999,'正常',0),"
             "(40,0,10,'少',0),(40,10,30,'正常',0)");
        // Cut points of a boy of 2 years 2 months: weight median 12, height
        // 80..96, head and chest 44..52.
        exec("INSERT INTO HWDegreeTab (iSex, dAge, fw1, fw2, fw3, fw4, fw5, fh1, fh2, fh3, fh4, fh5, "
             "ft1, ft2, ft3, ft4, ft5, fx1, fx2, fx3, fx4, fx5) VALUES "
             "(1,'1902-03-01',8,9,12,13,14,80,84,88,92,96,44,46,48,50,52,44,46,48,50,52)");
        // From 85 cm a weight below 10 kg is wasting (median 11); from 90 cm
        // below 5 kg (median 12). The other cut points spread the rows wide
        // enough that no weight a case saves lies beyond what a child of the
        // height has: fr2 three quarters of the way from fr1 to fr3, fr4 and
        // fr5 1.25 and 1.5 times the median.
        exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES "
             "(1,850,10,10.75,11,13.75,16.5),(1,900,5,10.25,12,15,18)");
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic, sCMB1, sFHeight, sMHeight) "
             "VALUES (?, '王小明', 1, ?, '', 'A型', '174', '160')",
             {kCard, kBirthday});
        clinic::AppState& st = clinic::state();
        st.whModel = 1;
        st.yingYangModel = 1;
        st.slModel = 0;
        clinic::loadHealthItems();
    }

    // The rows of one check-up, in the order stored: "item|value|cure|check|advice",
    // NULL written as "-".
    QStringList storedRows(const QDate& date = kCheckDate, const QString& card = kCard) {
        platform::Recordset rs;
        rs.open("SELECT iSmallItemID, sValue, iCure, iCheck, sJianKangJianYi, dCheckTime FROM checkbodysjtab "
                "WHERE dCheckTime=? AND sNo=? ORDER BY id",
                admin(), {date, card});
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList f;
            for (int i = 0; i < 5; ++i)
                f << (rs.field(i).isNull() ? QStringLiteral("-") : rs.field(i).toString());
            EXPECT_EQ(rs.field(5).toString(), date.toString("yyyy-MM-dd") + " 00:00:00");
            out << f.join('|');
        }
        return out;
    }
};

}  // namespace checkuptest
