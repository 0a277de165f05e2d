/*
 * Loads the health item groups and the check-up sessions from a local database file and checks
 * what ends up in the shared state. A test changes tables with localExec, calls a loader, then
 * reads st() or looks ids up with findSmallItem, smallItemById or findSessionIndex. The two
 * loaders treat trouble differently: the item loader returns normally and keeps the old catalogue,
 * while the session loader throws and keeps its list. An empty table also differs: no groups
 * leaves the catalogue as it was, no sessions empties the list.
 */
#include "common/healthitems.h"
#include "vision/core/classcache.h"
#include "vision/core/modMain.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/modHealthItem.h"
#include "vision/testing/visiontest.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <gtest/gtest.h>

namespace {

using vision::findSmallItem;
using vision::loadHealthItems;
using vision::smallItemById;

class Catalogue : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        VisionTest::SetUp();
        openLocal();
    }
    // The argument is a position in healthItems, not a group's id, so a caller checks the list's
    // size first.
    QList<int> itemIds(int big) const {
        QList<int> ids;
        for (const auto& s : vision::state().healthItems[big].smallItems)
            ids << s.id;
        return ids;
    }
};

TEST_F(Catalogue, EveryNewLocalFileHoldsTheEightVisionItems) {
    loadHealthItems();
    ASSERT_EQ(st().healthItems.size(), 1);
    const vision::healthBigItem& big = st().healthItems[0];
    EXPECT_EQ(big.sName, "视力");
    EXPECT_TRUE(big.hasSmallItems);
    // In the order the file returns them.
    EXPECT_EQ(itemIds(0), QList<int>({11, 12, 129, 130, 131, 132, 147, 148}));
    const struct {
        int id;
        const char* name;
        int type;
    } expected[] = {{12, "右眼视力", 0}, {11, "左眼视力", 0}, {131, "右眼球镜", 0}, {129, "左眼球镜", 0},
                    {132, "右眼柱镜", 0}, {130, "左眼柱镜", 0}, {148, "右眼眼位", 2}, {147, "左眼眼位", 2}};
    for (const auto& e : expected) {
        const vision::healthSmallItem* item = smallItemById(e.id);
        ASSERT_TRUE(item) << e.id;
        EXPECT_EQ(item->sName, QString::fromUtf8(e.name));
        EXPECT_EQ(item->iGradeType, e.type);
        EXPECT_EQ(item->iBigID, big.id);
        EXPECT_EQ(item->iHidden, 0);
        // Of the types in this file only 2, a choice from options, carries grades; the plain
        // values of type 0 have none.
        EXPECT_EQ(item->hasGrades, e.type == 2) << e.id;
    }
    // The eye position's options, and their evaluation through the shared rule.
    const vision::healthSmallItem* right = smallItemById(148);
    ASSERT_EQ(right->grades.size(), 3);
    EXPECT_EQ(right->grades[0].sEveryGradeName, "正位");
    EXPECT_EQ(right->grades[1].fEveryGradeStartNum, 1.0);
    EXPECT_EQ(right->grades[2].fEveryGradeEndNum, 3.0);
    using Result = std::pair<QString, QString>;
    // The second argument is the correction state: 0 gives 未矫治, -1 gives 未知, and 1 gives 已矫治 in
    // the next test. It counts only when the matched option needs correction, so 正位 leaves both
    // halves empty.
    EXPECT_EQ(common::getSmallItemResult("正位", 0, 2, right->grades), Result());
    EXPECT_EQ(common::getSmallItemResult("斜视", 0, 2, right->grades), Result("", "未矫治"));
    EXPECT_EQ(common::getSmallItemResult("其他", -1, 2, right->grades), Result("", "未知"));
}

TEST_F(Catalogue, GradeRowsFillExactlyTheDeclaredEntriesAndTeachersGroupsComeLast) {
    // A new file already holds the vision group with its items, which would upset the counts and
    // positions below.
    localExec("DELETE FROM checkBodyGradeTab");
    localExec("DELETE FROM checkBodySmallItemTab");
    localExec("DELETE FROM checkBodyBigItemTab");
    localExec("INSERT INTO checkBodyBigItemTab (id, sName, iTeacher) VALUES (2, '教师体检', 1), (5, '视力', 0), "
              "(7, '空组', 0), (3, '旧组', NULL)");
    // Items inserted out of id order: the file returns them in its own order.
    localExec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum, iHidden) VALUES "
              "(40001, 5, '三级两行', 1, 3, 0), (20, 5, '两级三行', 1, 2, 1), (21, 5, '自由文本', 3, 2, 0), "
              "(22, 5, '坏的级数', 1, '99999999999', 0), (30, 2, '教师项', 2, 1, 0), (31, 3, '旧项', 0, 0, 0)");
    // The row counts differ from iGradeNum on purpose: 40001 declares three and gets two, 20
    // declares two and gets three. Item 21 is free text, so its row must be ignored.
    localExec("INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, "
              "iNeedCure) VALUES (40001, 0, 5, '正常', 0), (40001, 5, 10, '偏高', 1), (20, 0, 1, 'A', 0), "
              "(20, 1, 2, 'B', 1), (20, 2, 3, 'C', 1), (21, 0, 1, '不用', 1), (30, 0, 1, '有', 1)");
    testsupport::ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    // The responder has to be ready before the load, because the error window opens while
    // loadHealthItems is still running.
    testsupport::onErrorWindow(r, seen);
    loadHealthItems();
    // The one count the load cannot use is named once the load is done.
    EXPECT_EQ(r.dialogTitles.size(), 1);
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_TRUE(seen.report.contains("表checkBodySmallItemTab中id为22的行，iGradeNum的值“99999999999”（这里只能是0到20之间的整数）"))
        << seen.report.toStdString();

    ASSERT_EQ(st().healthItems.size(), 4);
    QStringList order;
    for (const auto& b : st().healthItems)
        order << b.sName;
    // Groups come by id, 3, 5, 7, and the teachers' group goes last although its id 2 is the
    // lowest. A NULL iTeacher, as in group 3, counts as not the teachers'.
    EXPECT_EQ(order, QStringList({"旧组", "视力", "空组", "教师体检"}));

    const vision::healthBigItem& empty = st().healthItems[2];
    EXPECT_FALSE(empty.hasSmallItems);
    EXPECT_TRUE(empty.smallItems.isEmpty());

    const auto few = findSmallItem(40001);
    ASSERT_TRUE(few);
    // The pair holds positions, group first and item second: 视力 has id 5 but stands at index 1.
    EXPECT_EQ(few->first, 1);
    const vision::healthSmallItem& three = st().healthItems[1].smallItems[few->second];
    ASSERT_EQ(three.grades.size(), 3);  // two rows for three entries: the last stays zero
    EXPECT_TRUE(three.hasGrades);
    EXPECT_EQ(three.grades[1].sEveryGradeName, "偏高");
    EXPECT_EQ(three.grades[2].sEveryGradeName, "");
    EXPECT_EQ(three.grades[2].fEveryGradeEndNum, 0.0);
    using Result = std::pair<QString, QString>;
    // A band includes its start and excludes its end: 5 falls in 5 to 10 (偏高), 4.99 in 0 to 5
    // (正常), where the correction state is ignored. 10 lies outside both, and the unfilled entry, 0
    // to 0, matches nothing.
    EXPECT_EQ(common::getSmallItemResult("5", 1, 1, three.grades), Result("偏高", "已矫治"));
    EXPECT_EQ(common::getSmallItemResult("4.99", 1, 1, three.grades), Result("正常", ""));
    EXPECT_EQ(common::getSmallItemResult("10", 1, 1, three.grades), Result());

    const vision::healthSmallItem* two = smallItemById(20);  // three rows for two entries
    ASSERT_TRUE(two);
    ASSERT_EQ(two->grades.size(), 2);
    EXPECT_EQ(two->grades[1].sEveryGradeName, "B");
    // A hidden item is still loaded and found by its id; only the flag tells it apart.
    EXPECT_EQ(two->iHidden, 1);
    // 2.5 would fit the third row, 2 to 3, but that row was dropped, so there is no grade.
    EXPECT_EQ(common::getSmallItemResult("2.5", 0, 1, two->grades), Result());

    const vision::healthSmallItem* text = smallItemById(21);  // free text: no grades
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->hasGrades);
    EXPECT_TRUE(text->grades.isEmpty());

    // A count it cannot use gives no grades; the rest of the item loads.
    const vision::healthSmallItem* bad = smallItemById(22);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->sName, "坏的级数");
    EXPECT_EQ(bad->iGradeNum, 0);
    EXPECT_TRUE(bad->grades.isEmpty());

    EXPECT_EQ(smallItemById(30)->iBigID, 2);
    EXPECT_FALSE(findSmallItem(12));  // not in this file any more
    EXPECT_FALSE(findSmallItem(0));
}

TEST_F(Catalogue, NotFoundBeforeALoadAndAFailedLoadKeepsTheOldCatalogue) {
    EXPECT_FALSE(findSmallItem(12));  // never loaded
    EXPECT_EQ(smallItemById(12), nullptr);

    loadHealthItems();
    const auto first = findSmallItem(147);
    ASSERT_TRUE(first);
    loadHealthItems();  // the same again
    // A second load replaces the catalogue instead of adding to it, so the position and the group
    // count stay the same.
    EXPECT_EQ(findSmallItem(147), first);
    EXPECT_EQ(st().healthItems.size(), 1);

    // No groups at all, then no table: the catalogue stays as it was.
    localExec("DELETE FROM checkBodyBigItemTab");
    loadHealthItems();
    EXPECT_EQ(findSmallItem(147), first);
    localExec("DROP TABLE checkBodyBigItemTab");
    loadHealthItems();
    EXPECT_EQ(findSmallItem(147), first);
    EXPECT_FALSE(findSmallItem(9999));

    // An empty catalogue has nothing to find.
    st().healthItems.clear();
    // The lookup follows the live list, so no position from an earlier load outlasts the clearing.
    EXPECT_FALSE(findSmallItem(147));
}

TEST_F(Catalogue, StartUpAndPageWindowReachTheLoadersByName) {
    // Registration comes first, since callProcedure can reach a loader only by a name already
    // registered.
    vision::registerHealthItems();
    vision::registerCheckSessions();
    localExec("INSERT INTO checkBodyMainTab (dCheckTime, iType) VALUES ('2024-05-01', 4)");
    vision::afterConnectInit();  // the start-up's second half
    EXPECT_EQ(st().healthItems.size(), 1);
    EXPECT_TRUE(vision::callProcedure("LoadCheckSessions"));
    EXPECT_EQ(st().checkSessions.size(), 1);
}

using SessionList = Catalogue;

TEST_F(SessionList, NewestFirstWithoutTeachersChecks) {
    // Session 7 has the latest date but is the teachers', so it must not appear. The NULL iTeacher
    // of 40000 counts as not the teachers', and type 2 is listed beside type 4.
    localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo, iTeacher) VALUES "
              "(3, '2024-03-01', 4, '春季', 0), (40000, '2024-09-02 10:30:00', 4, '秋季', NULL), "
              "(5, '2024-09-01', 2, '同日', 0), (7, '2025-01-01', 4, '教师', 1), (2, '2024-09-01', 4, '同日早', 0)");
    vision::loadCheckSessions();
    ASSERT_TRUE(st().hasCheckSessions);
    QList<int> ids;
    for (const auto& s : st().checkSessions)
        ids << s.id;
    // Sessions of one date in the order of their ids; the teachers' check left out.
    EXPECT_EQ(ids, QList<int>({40000, 2, 5, 3}));
    const vision::checkSession& autumn = st().checkSessions[0];
    EXPECT_EQ(autumn.dCheckTime, QDate(2024, 9, 2));  // the time of day is dropped
    EXPECT_EQ(autumn.iType, 4);
    EXPECT_EQ(autumn.sInfo, "秋季");
    // The result is a position in the sorted list, and -1 for a session left out of it.
    EXPECT_EQ(vision::findSessionIndex(40000), 0);
    EXPECT_EQ(vision::findSessionIndex(5), 2);
    EXPECT_EQ(vision::findSessionIndex(7), -1);
    // The recordset is shared state, so the loader has to close it when it is done.
    EXPECT_FALSE(st().dbRecordset.isOpen());

    localExec("DELETE FROM checkBodyMainTab");
    vision::loadCheckSessions();
    EXPECT_FALSE(st().hasCheckSessions);
    EXPECT_TRUE(st().checkSessions.isEmpty());
}

TEST_F(SessionList, AFailureGoesToTheCallerAndKeepsTheList) {
    localExec("INSERT INTO checkBodyMainTab (dCheckTime, iType) VALUES ('2024-05-01', 4)");
    vision::loadCheckSessions();
    localExec("DROP TABLE checkBodyMainTab");
    // The list may be replaced only after the query has succeeded; clearing it earlier would lose
    // the one session checked below.
    EXPECT_THROW(vision::loadCheckSessions(), platform::AppError);
    EXPECT_TRUE(st().hasCheckSessions);
    EXPECT_EQ(st().checkSessions.size(), 1);
    EXPECT_TRUE(st().lastSql.contains("checkBodyMainTab"));
}

}  // namespace
