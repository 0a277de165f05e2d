/*
 * Checks how loadHealthItems turns the big item, small item and grade tables into the healthItems
 * list, and how findBigItemIndex and findSmallItem look ids up in it. Each test inserts its own
 * rows, loads, then reads the list through st(). The exact sizes expected need tables that hold no
 * other rows at the start.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/core/modMain.h"
#include "clinic/testing/connectedtest.h"
#include "common/connect.h"
#include "testsupport/responder.h"

namespace {

class Catalogue : public clinic::testing::ConnectedTest {};

TEST_F(Catalogue, OrderAndLevels) {
    // The teachers' group has the lowest id, so sorting by id alone would give 1, 2, 3 and not the
    // expected 2, 3, 1.
    exec("INSERT INTO checkBodyBigItemTab (id, sName, iLocked, iTeacher) VALUES "
         "(1,'老师',0,1),(2,'体格',1,0),(3,'空组',0,0)");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum, iOrder, iHidden, iLocked) VALUES "
         "(10,2,'b',NULL,3,0,5,0,0),(7,2,'a','cm',0,0,5,1,1),(20,1,'t','',2,2,1,0,0)");
    clinic::loadHealthItems();
    ASSERT_TRUE(st().hasHealthItems);
    ASSERT_EQ(st().healthItems.size(), 3);
    // the teachers' group comes after the children's, whatever its id
    EXPECT_EQ(st().healthItems[0].id, 2);
    EXPECT_EQ(st().healthItems[1].id, 3);
    EXPECT_EQ(st().healthItems[2].id, 1);
    EXPECT_EQ(st().healthItems[0].iLocked, 1);
    EXPECT_EQ(st().healthItems[2].iTeacher, 1);
    const auto& smalls = st().healthItems[0].smallItems;
    ASSERT_EQ(smalls.size(), 2);
    EXPECT_EQ(smalls[0].id, 7);  // equal iOrder: by id
    EXPECT_EQ(smalls[0].sDanWei, QString("cm"));
    EXPECT_EQ(smalls[0].iHidden, 1);
    EXPECT_EQ(smalls[1].sDanWei, QString());
    EXPECT_FALSE(st().healthItems[1].hasSmallItems);
    EXPECT_TRUE(st().healthItems[1].smallItems.isEmpty());
}

TEST_F(Catalogue, GradesFollowTypeAndCount) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (1,'g')");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum, iOrder) VALUES "
         "(1,1,'three of five',1,3,1),(2,1,'five of two',1,5,2),(3,1,'text',3,2,3),(4,1,'special',0,2,4),"
         "(5,1,'no count',2,0,5),(6,1,'no rows',1,2,6)");
    // Bands go in from the top down: g0 is 40 to 50 and g4 is 0 to 10, so the three kept for item
    // 1 start at 0, 10 and 20.
    for (int k = 0; k < 5; ++k)
        exec("INSERT INTO checkBodyGradeTab VALUES (1, ?, ?, ?, ?)", {double(40 - 10 * k), double(50 - 10 * k), QString("g%1").arg(k), k % 2});
    // Items 3, 4 and 5 get a row although their type or count rules grades out; item 6 gets none.
    exec("INSERT INTO checkBodyGradeTab VALUES (2,0,1,'无',0),(2,1,999999999,'有',1),(3,0,1,'x',0),(4,0,1,'x',0),(5,0,1,'x',0)");
    clinic::loadHealthItems();
    const auto& s = st().healthItems[0].smallItems;
    ASSERT_EQ(s.size(), 6);
    ASSERT_EQ(s[0].grades.size(), 3);
    EXPECT_TRUE(s[0].hasGrades);
    EXPECT_EQ(s[0].grades[0].fEveryGradeStartNum, 0.0);  // the lowest three bounds
    EXPECT_EQ(s[0].grades[2].fEveryGradeStartNum, 20.0);
    EXPECT_EQ(s[0].grades[0].sEveryGradeName, QString("g4"));
    // The size follows iGradeNum and not the two rows found; an entry past the rows stays blank,
    // as the last one shows.
    ASSERT_EQ(s[1].grades.size(), 5);
    EXPECT_EQ(s[1].grades[1].fEveryGradeEndNum, 999999999.0);
    EXPECT_EQ(s[1].grades[1].iNeedCure, 1);
    EXPECT_EQ(s[1].grades[4].sEveryGradeName, QString());
    EXPECT_FALSE(s[2].hasGrades);
    EXPECT_TRUE(s[2].grades.isEmpty());
    EXPECT_FALSE(s[3].hasGrades);
    EXPECT_TRUE(s[4].grades.isEmpty());
    // hasGrades tells that a row was found, not that grades has entries: here a row with a count
    // of 0, in item 6 two entries without a row.
    EXPECT_TRUE(s[4].hasGrades);
    EXPECT_FALSE(s[5].hasGrades);
    EXPECT_EQ(s[5].grades.size(), 2);
}

TEST_F(Catalogue, EmptyTableKeepsThePreviousListAndLookups) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (5,'a'),(6,'b'),(7,'c')");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iOrder) VALUES (50,5,'x',1),(60,6,'y',1),(61,6,'z',2),(70,7,'w',1)");
    clinic::loadHealthItems();
    EXPECT_EQ(clinic::findBigItemIndex(6), 1);
    EXPECT_EQ(clinic::findBigItemIndex(99), -1);
    EXPECT_EQ(clinic::findSmallItem(61), std::make_pair(1, 1));
    EXPECT_EQ(clinic::findSmallItem(70), std::make_pair(2, 0));
    // An id under two big items (not possible in the table, possible in memory):
    // the last big item wins.
    clinic::state().healthItems[2].smallItems[0].id = 50;
    EXPECT_EQ(clinic::findSmallItem(50), std::make_pair(2, 0));
    // An unknown id gives (0, 0), which is also the place of the first small item, unlike the -1
    // of findBigItemIndex.
    EXPECT_EQ(clinic::findSmallItem(999), std::make_pair(0, 0));
    exec("DELETE FROM checkBodyBigItemTab");
    clinic::loadHealthItems();
    // The old list stays in memory, so hasHealthItems and not the size tells whether the last load
    // found items.
    EXPECT_FALSE(st().hasHealthItems);
    EXPECT_EQ(st().healthItems.size(), 3);
}

TEST_F(Catalogue, MissingTableGivesAnEmptyCatalogueWithoutAMessage) {
    exec("DROP TABLE checkBodySmallItemTab");
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (1,'a')");
    testsupport::ScriptedResponder r;
    clinic::loadHealthItems();
    EXPECT_TRUE(st().hasHealthItems);
    EXPECT_FALSE(st().healthItems[0].hasSmallItems);
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_FALSE(st().dbRecordset.isOpen());
    EXPECT_FALSE(st().dbRecordset2.isOpen());
    common::closeDatabase();
    clinic::loadHealthItems();  // no connection at all: still quiet
    // The flag was true after the first load, so false here shows that the failed load reset it.
    EXPECT_FALSE(st().hasHealthItems);
    EXPECT_TRUE(r.messages.isEmpty());
}

}  // namespace
