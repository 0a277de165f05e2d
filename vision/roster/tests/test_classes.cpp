#include "rostertest.h"
#include "testsupport/errorwindow.h"

#include "vision/core/classcache.h"

#include <QTreeWidget>

using testsupport::ScriptedResponder;

namespace {

class Classes : public RosterTest {
protected:
    int addClass(const QString& code, const QString& created, const QString& leaves, int start, int seq,
                 int xn = 0) {
        localExec("insert into classTab (sClassID,dCreateTime,dLeaveTime,iStartClass,iSequence,sTeacher,iXN) "
                  "values (?,?,?,?,?,?,?)",
                  {code, created, leaves, start, seq, "王老师", xn});
        return localScalar("select max(id) from classTab").toInt();
    }
    int addChild(int classId, const QString& name) {
        localExec("insert into studentTab (sStudentID,sName,iC_id,dBirthday,iSex) values ('01',?,?,'2005-01-01',1)",
                  {name, classId});
        return localScalar("select max(id) from studentTab").toInt();
    }
    void addResult(int child, int session) {
        localExec("insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sValue) values (?,?,1,'5.0')",
                  {session, child});
    }
    QString count(const char* table) { return localScalar(QString("select count(*) from ") + table); }
};

TEST_F(Classes, ListOrderNumberingAndStates) {
    const int year = QDate::currentDate().year();
    const QString in = QString::number(year - 1) + "-09-01", out = QString::number(year + 2) + "-07-01";
    addClass("V2", "", "", 0, 0, 1);
    addClass("B", in, out, 1, 2);
    addClass("A", in, out, 1, 1);
    addClass("T", in, out, 0, 12);
    const QString future = QDate::currentDate().addDays(30).toString("yyyy-MM-dd");
    addClass("F", future, QString::number(year + 4) + "-07-01", 1, 1);
    addClass("V1", "", "", 0, 0, 1);
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    vision::frmWEB* w = openByMenu(m, "menuClass", "class");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->webTree->topLevelItemCount(), 2);
    EXPECT_EQ(w->webTree->topLevelItem(0)->text(0), QString("新加一个班级"));
    EXPECT_EQ(w->webTree->topLevelItem(1)->text(0), QString("幼儿园的所有班级"));
    EXPECT_EQ(w->webTree->topLevelItem(1)->data(0, Qt::UserRole).toString(), QString("item1=1"));

    const QString text = bodyText(w);
    // The newest entry date first, then grade at entry, then number; the
    // virtual classes last by id.
    const QStringList order = {"\nF\t", "\nT\t", "\nA\t", "\nB\t", "\nV2\t", "\nV1\t"};
    int at = 0;
    for (const QString& code : order) {
        const int next = text.indexOf(code, at);
        EXPECT_GT(next, at) << code.toStdString();
        at = next;
    }
    EXPECT_TRUE(text.contains("虚拟班1")) << text.toStdString();
    EXPECT_TRUE(text.contains("虚拟班2"));
    EXPECT_TRUE(text.contains("还未进园"));
    EXPECT_TRUE(text.contains("小一二班"));
    EXPECT_TRUE(text.contains("所谓虚拟班"));

    // An empty table lists the title row alone.
    localExec("delete from classTab");
    vision::loadClasses();
    const QString empty = vision::allClassHTML();
    EXPECT_TRUE(empty.contains("班级编号"));
    EXPECT_FALSE(empty.contains("classEdit"));
}

TEST_F(Classes, AddAndEditForms) {
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    vision::frmWEB* w = openByMenu(m, "menuClass", "class");
    ASSERT_TRUE(w);
    show(w, vision::addClasHTML());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(fieldValue(w, "dCreateTime"), today.toString("yyyy-MM-dd"));
    EXPECT_EQ(fieldValue(w, "dLeaveTime"), today.addYears(3).toString("yyyy-MM-dd"));
    EXPECT_EQ(selected(w, "iStartClass"), QString("小班"));
    EXPECT_EQ(selected(w, "iSequence"), QString("第一班"));
    EXPECT_EQ(selected(w, "iXN"), QString("否"));

    // A bad date is refused; 2008/9/1 is stored as 2008-09-01.
    type(w->WebEdit, "dCreateTime", "2008/13/1");
    submit(w, "addClassOKID");
    EXPECT_EQ(r.texts().value(0), QString("入园时间与离园时间必须正确填写！“2008/13/1”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"));
    EXPECT_EQ(count("classTab"), QString("0"));
    type(w->WebEdit, "dCreateTime", "2008/9/1");
    type(w->WebEdit, "dLeaveTime", "2011-7-1");
    type(w->WebEdit, "sClassID", "C'1<");
    browsertest::runInPage(*w->WebEdit, "document.getElementsByName('iSequence')[0].selectedIndex=11; true");
    submitAndLoad(w, "addClassOKID");
    EXPECT_EQ(localScalar("select dCreateTime||'|'||dLeaveTime||'|'||iSequence||'|'||sClassID from classTab"),
              QString("2008-09-01|2011-07-01|12|C'1<"));
    EXPECT_TRUE(bodyText(w).contains("C'1<"));
    const int id = localScalar("select id from classTab").toInt();

    // The edit form preselects what is stored.
    submitAndLoad(w, "editID" + QString::number(id));
    EXPECT_EQ(selected(w, "iSequence"), QString("第一二班"));
    EXPECT_EQ(fieldValue(w, "dCreateTime"), QString("2008-09-01"));
    EXPECT_EQ(fieldValue(w, "sClassID"), QString("C'1<"));
    EXPECT_EQ(fieldValue(w, "id"), QString::number(id));
    type(w->WebEdit, "sTeacher", "李老师");
    submitAndLoad(w, "updateClassOKID");
    EXPECT_EQ(count("classTab"), QString("1"));
    EXPECT_EQ(localScalar("select sTeacher from classTab"), QString("李老师"));

    // An edit without id inserts; a class deleted meanwhile shows no form.
    vision::addOrUpdateClas("X", "2009-9-1", "2012-7-1", "3", 2, "", 0, 0);
    EXPECT_EQ(count("classTab"), QString("2"));
    EXPECT_EQ(vision::editClasHTML(9999), QString());
    localExec("update classTab set iSequence=25 where id=?", {id});
    const QString form = vision::editClasHTML(id);
    const int from = form.indexOf("iSequence");
    ASSERT_GT(from, 0);
    EXPECT_FALSE(form.mid(from, form.indexOf("</select>", from) - from).contains("selected"));
}

TEST_F(Classes, DeleteTakesResultsChildrenAndClassInOneUnit) {
    const int a = addClass("A", "2008-09-01", "2011-07-01", 1, 1);
    const int b = addClass("B", "2008-09-01", "2011-07-01", 1, 2);
    localExec("insert into checkBodyMainTab (dCheckTime,iType) values ('2009-03-01',4)");
    localExec("insert into checkBodyMainTab (dCheckTime,iType) values ('2009-10-01',4)");
    const int a1 = addChild(a, "甲"), a2 = addChild(a, "乙"), b1 = addChild(b, "丙");
    for (int child : {a1, a2, b1})
        for (int session : {1, 2})
            addResult(child, session);
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    vision::frmWEB* w = openByMenu(m, "menuClass", "class");
    ASSERT_TRUE(w);
    const QString deleteId = "deleteID" + QString::number(a);

    // No: nothing changes, the list stays.
    r.answer(platform::ui::Answer::No);
    submit(w, deleteId);
    EXPECT_EQ(count("classTab"), QString("2"));
    EXPECT_EQ(count("checkBodyAllTab"), QString("6"));

    // A failure halfway (the class row refused) leaves everything.
    localExec("create trigger refuse before delete on classTab begin select raise(abort,'refused'); end");
    r.answer(platform::ui::Answer::Yes);
    testsupport::expectErrorWindows(r, {"在mod_xx_bj 的 deleteClass()中发生如下错误："});
    submit(w, deleteId);
    EXPECT_EQ(count("classTab"), QString("2"));
    EXPECT_EQ(count("studentTab"), QString("3"));
    EXPECT_EQ(count("checkBodyAllTab"), QString("6"));
    localExec("drop trigger refuse");

    // Yes: the class's results in every session, its children and the class go.
    r.answer(platform::ui::Answer::Yes);
    submitAndLoad(w, deleteId);
    EXPECT_EQ(localScalar("select group_concat(id) from classTab"), QString::number(b));
    EXPECT_EQ(localScalar("select group_concat(id) from studentTab"), QString::number(b1));
    EXPECT_EQ(localScalar("select count(*) from checkBodyAllTab where iS_id=?", {b1}), QString("2"));
    EXPECT_EQ(count("checkBodyAllTab"), QString("2"));
    EXPECT_EQ(count("checkBodyMainTab"), QString("2"));
    EXPECT_EQ(vision::findClassIndex(a), 0);
    EXPECT_FALSE(bodyText(w).contains("\nA\t"));
}

}  // namespace
