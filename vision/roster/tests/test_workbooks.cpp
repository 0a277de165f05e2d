#include "platform/office/desktopopen.h"
#include "platform/office/workbookreader.h"
#include "rostertest.h"
#include "vision/core/classcache.h"

using testsupport::ScriptedResponder;

namespace {

class Workbooks : public RosterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RosterTest::SetUp());
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override {
        platform::office::setOpenHook(previous_);
        RosterTest::TearDown();
    }
    QStringList opened;

private:
    platform::office::OpenHook previous_;
};

TEST_F(Workbooks, ExportWritesTheChildWorkbookWithChildrenWhoLeft) {
    localExec("insert into classTab (sClassID,dCreateTime,dLeaveTime,iStartClass,iSequence,iXN) "
              "values ('A','2008-09-01','2099-07-01',1,1,0)");
    localExec("insert into studentTab (sStudentID,sName,iC_id,dBirthday,iSex,iStatus,sMZ,sMontherCompany) values "
              "('01','甲',1,'2005-03-04',1,1,'汉族','一厂'),('02','乙',1,'2005-12-31',0,4,null,null)");
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    EXPECT_EQ(vision::exportStudentsToExcel(vision::findClassIndex(1)), QString());
    ASSERT_EQ(opened.size(), 1);
    QList<QStringList> rows;
    ASSERT_TRUE(platform::office::readFirstSheet(opened[0], rows));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], vision::childWorkbookTitles);
    EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"01", "甲", "1", "2005-03-04"}));
    EXPECT_EQ(rows[1].value(16), QString("一厂"));
    EXPECT_EQ(rows[2].mid(0, 4), (QStringList{"02", "乙", "0", "2005-12-31"}));

    // A class deleted after the tree was built: told, no workbook.
    localExec("insert into studentTab (sStudentID,sName,iC_id) values ('09','无班',0)");
    const int before = r.texts().size();
    EXPECT_EQ(vision::exportStudentsToExcel(vision::findClassIndex(77)), QString());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(r.texts().size(), before + 1);
}

}  // namespace
