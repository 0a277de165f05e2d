#include "rostertest.h"

#include "common/html.h"
#include "vision/core/classcache.h"

#include <QTreeWidget>

using testsupport::ScriptedResponder;

namespace {

class Children : public RosterTest {
protected:
    QString row(int id) {
        return localScalar("select sStudentID||'|'||sName||'|'||dBirthday||'|'||iSex||'|'||iC_id||'|'||"
                           "ifnull(iStatus,'N')||'|'||ifnull(dInsertDate,'N')||'|'||ifnull(sMZ,'N') "
                           "from studentTab where id=?",
                           {id});
    }
    common::ParamPairs form(std::initializer_list<std::pair<const char*, QString>> fields) {
        common::ParamPairs p;
        for (const auto& [n, v] : fields)
            p.append({QString::fromUtf8(n), v});
        return p;
    }
};

TEST_F(Children, TreeOfClassesAndVirtualClasses) {
    const int a = addClass("A", 1);
    const int v7 = addClass("V", 0, 1);
    const int b = addClass("B", 2);
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->webTree->topLevelItemCount(), 2);
    QTreeWidgetItem* root = w->webTree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QString("各班儿童管理"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->data(0, Qt::UserRole).toString(), "item1=1&item2=" + QString::number(a));
    EXPECT_EQ(root->child(0)->text(0), st().classCache(1).displayName + "(双击)");
    EXPECT_EQ(root->child(1)->child(2)->data(0, Qt::UserRole).toString(),
              "item1=1&item2=" + QString::number(b) + "&item3=daochu");
    EXPECT_EQ(root->child(1)->child(1)->text(0), QString("从Excel中导入儿童"));
    QTreeWidgetItem* virt = w->webTree->topLevelItem(1);
    EXPECT_EQ(virt->text(0), QString("虚拟班1"));
    EXPECT_EQ(virt->data(0, Qt::UserRole).toString(), "item2=" + QString::number(v7));
    ASSERT_EQ(virt->childCount(), 1);
    EXPECT_EQ(virt->child(0)->data(0, Qt::UserRole).toString(), "item2=" + QString::number(v7) + "&item3=add");
    EXPECT_TRUE(bodyText(w).contains("欢迎进入“儿童管理”！"));
    // Built again: nothing doubles.
    vision::studentMenuHTML();
    EXPECT_EQ(w->webTree->topLevelItemCount(), 2);
    EXPECT_EQ(w->webTree->topLevelItem(0)->childCount(), 2);

    // The add form of the virtual class, from its node, files the child there.
    QTreeWidgetItem* add = w->webTree->topLevelItem(1)->child(0);
    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    w->webTree->setCurrentItem(add);
    emit w->webTree->itemDoubleClicked(add, 0);
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);
    EXPECT_EQ(fieldValue(w, "iC_id"), QString::number(v7));
    type(w->WebEdit, "sStudentID", "1");
    type(w->WebEdit, "sName", "虚");
    submitAndLoad(w, "addStudentOKID");
    EXPECT_EQ(localScalar("select sStudentID||'|'||iC_id from studentTab where sName='虚'"), "01|" + QString::number(v7));
    EXPECT_EQ(browsertest::runInPage(*w->WebEdit, "document.title").toString(), QString("虚拟班的所有儿童"));
    EXPECT_TRUE(bodyText(w).contains("虚"));
}

TEST_F(Children, StoreChecksInOrderAndStoresWhatWasTyped) {
    const int a = addClass("A", 1);
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    show(w, vision::addStudent(a));
    EXPECT_EQ(fieldValue(w, "dBirthday"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(fieldValue(w, "iC_id"), QString::number(a));
    EXPECT_EQ(selected(w, "iSex"), QString("男"));

    struct Case {
        const char *no, *name, *birthday, *joined, *left, *message;
    } cases[] = {
        {"  ", "甲", "2005-1-1", "", "", "儿童号不可为空！"},
        {"1", "   ", "2005-1-1", "", "", "姓名不可为空！"},
        {"1", "甲", "2005-2-30", "", "", "出生日期时间必须正确填写！“2005-2-30”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"},
        {"1", "甲", "2005-1-1", "x", "y", "“插班日期”请填写正确，要么不填！“x”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"},
        {"1", "甲", "2005-1-1", "", "y", "转校或未上完就离校的日期格式应该正确填写！“y”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int base = r.texts().size();
        vision::addOrUpdateStudent(form({{"sStudentID", c.no}, {"sName", c.name}, {"dBirthday", c.birthday},
                                         {"dInsertDate", c.joined}, {"dLeaveDate", c.left},
                                         {"iC_id", QString::number(a)}}));
        EXPECT_EQ(r.texts().value(base), QString(c.message));
        EXPECT_EQ(r.texts().size(), base + 1);
    }
    EXPECT_EQ(localScalar("select count(*) from studentTab"), QString("0"));

    // Through the page: " 7 " becomes 07, 2005/3/4 2005-03-04, an empty join date NULL.
    type(w->WebEdit, "sStudentID", " 7 ");
    type(w->WebEdit, "sName", "小 '<b>明</b>'");
    type(w->WebEdit, "dBirthday", "2005/3/4");
    submitAndLoad(w, "addStudentOKID");
    const int id = localScalar("select max(id) from studentTab").toInt();
    EXPECT_EQ(row(id), "07|小'<b>明</b>'|2005-03-04|1|" + QString::number(a) + "|1|N|汉族");
    EXPECT_TRUE(bodyText(w).contains("小'<b>明</b>'"));
    EXPECT_EQ(st().classCache(vision::findClassIndex(a)).childCount, 1);

    // A class deleted meanwhile takes no child.
    localExec("delete from classTab where id=?", {a});
    int base = r.texts().size();
    EXPECT_EQ(vision::addStudent(a), QString());
    vision::addOrUpdateStudent(form({{"sStudentID", "2"}, {"sName", "乙"}, {"dBirthday", "2005-1-1"},
                                     {"iC_id", QString::number(a)}}));
    EXPECT_EQ(r.texts().size(), base + 2);
    EXPECT_EQ(localScalar("select count(*) from studentTab"), QString("1"));
}

TEST_F(Children, EditPagePresetsKeepWhatNoOptionHolds) {
    const int a = addClass("A", 1);
    const int b = addClass("B", 2);
    const int v = addClass("V", 0, 1);
    const int plain = addChild(a, "01", "甲", QVariant(), QVariant(), QVariant());
    const int odd = addChild(a, "02", "乙", 3, "回族");
    const int gone = addChild(9999, "03", "丙");
    const int virt = addChild(v, "04", "丁");
    const int blank = addChild(a, "05", "戊", 1, "");
    localExec("update studentTab set dInsertDate='1970-01-01' where id=?", {plain});
    localExec("update studentTab set dInsertDate='2009-03-01' where id=?", {odd});
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    struct Case {
        int id;
        const char *sex, *status, *mz, *klass, *joined;
    } cases[] = {
        {plain, "女", "否", "汉族", "", ""},  // NULL sex, status and 民族
        {odd, "男", "事假", "回族", "", "2009-3-1"},
        {gone, "男", "否", "汉族", "已删除班级", ""},
        {blank, "男", "否", "汉族", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        show(w, vision::editStudent(c.id));
        EXPECT_EQ(selected(w, "iSex"), QString(c.sex));
        EXPECT_EQ(selected(w, "iStatus"), QString(c.status));
        EXPECT_EQ(selected(w, "sMZ"), QString(c.mz));
        if (*c.klass)
            EXPECT_EQ(selected(w, "iC_id"), QString(c.klass));
        EXPECT_EQ(fieldValue(w, "dInsertDate"), QString(c.joined));
        EXPECT_EQ(fieldValue(w, "dBirthday"), QString("2005-03-04"));
    }

    // An unchanged save keeps status, 民族 and class, and says nothing.
    const QString before = row(odd);
    show(w, vision::editStudent(odd));
    int base = r.texts().size();
    submitAndLoad(w, "updateStudentOKID");
    EXPECT_EQ(row(odd), before);
    EXPECT_EQ(r.texts().size(), base);
    show(w, vision::editStudent(gone));
    submitAndLoad(w, "updateStudentOKID");
    EXPECT_TRUE(row(gone).contains("|9999|"));
    // What the page shows for nothing stored is what the save stores.
    for (const int id : {plain, blank}) {
        show(w, vision::editStudent(id));
        submitAndLoad(w, "updateStudentOKID");
    }
    EXPECT_EQ(row(plain), "01|甲|2005-03-04|0|" + QString::number(a) + "|1|N|汉族");
    EXPECT_EQ(row(blank), "05|戊|2005-03-04|1|" + QString::number(a) + "|1|N|汉族");

    // A move to B: the message, both cached lists reloaded.
    show(w, vision::editStudent(odd));
    browsertest::runInPage(*w->WebEdit,
                           "var s=document.getElementsByName('iC_id')[0];for(var i=0;i<s.options.length;i++)"
                           "if(s.options[i].value=='" + QString::number(b) + "')s.selectedIndex=i; true");
    base = r.texts().size();
    submitAndLoad(w, "updateStudentOKID");
    EXPECT_EQ(r.texts().value(base), QString("修改儿童信息成功,并且转入另一个班!"));
    EXPECT_EQ(st().classCache(vision::findClassIndex(a)).childCount, 2);
    EXPECT_EQ(st().classCache(vision::findClassIndex(b)).childCount, 1);

    // Into the virtual class: the message, B's list reloaded, no cached list
    // for the virtual class.
    base = r.texts().size();
    vision::addOrUpdateStudent(form({{"id", QString::number(odd)}, {"sStudentID", "02"}, {"sName", "乙"},
                                     {"dBirthday", "2005-03-04"}, {"iC_id", QString::number(v)}, {"iStatus", "3"},
                                     {"sMZ", "回族"}}));
    EXPECT_EQ(r.texts().value(base), QString("修改儿童信息成功,并且转入另一个班!"));
    EXPECT_TRUE(row(odd).contains("|" + QString::number(v) + "|3|"));
    EXPECT_EQ(st().classCache(vision::findClassIndex(b)).childCount, 0);
    EXPECT_TRUE(browsertest::waitUntil([&] {
        return browsertest::runInPage(*w->WebEdit, "document.title").toString() == "虚拟班的所有儿童";
    }));
    EXPECT_TRUE(waitLoaded(w->WebEdit));

    // A virtual class's child keeps its class; a child no longer stored: a plain message.
    show(w, vision::editStudent(virt));
    EXPECT_EQ(fieldValue(w, "iC_id"), QString::number(v));
    EXPECT_TRUE(bodyText(w).contains("虚拟班"));
    base = r.texts().size();
    EXPECT_EQ(vision::editStudent(12345), QString());
    EXPECT_EQ(r.texts().size(), base + 1);
}

TEST_F(Children, ListTextsAndDeletes) {
    const int a = addClass("A", 1);
    const int c10 = addChild(a, "10", "张 三", 0);
    addChild(a, "2", "李四", 7);
    const int c01 = addChild(a, "01", "王五", 4);
    localExec("insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sValue) values (1,?,1,'5.0')", {c10});
    localExec("insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sValue) values (1,?,1,'5.0')", {c01});
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    const QString page = vision::listStudentHTML(a);
    // 01, 10, 2: the text order of the numbers.
    const int p01 = page.indexOf("王五"), p10 = page.indexOf("张三"), p2 = page.indexOf("李四");
    EXPECT_GT(p01, 0);
    EXPECT_GT(p10, p01);
    EXPECT_GT(p2, p10);
    EXPECT_TRUE(page.contains("张三"));
    EXPECT_TRUE(page.contains("已转校"));
    EXPECT_FALSE(page.contains("在校<"));
    EXPECT_EQ(vision::listStudentHTML(9999), common::htmlTail());

    show(w, page);
    r.answer(platform::ui::Answer::No);
    submit(w, "deleteID" + QString::number(c10));
    EXPECT_EQ(localScalar("select count(*) from studentTab"), QString("3"));
    r.answer(platform::ui::Answer::Yes);
    submitAndLoad(w, "deleteID" + QString::number(c10));
    EXPECT_EQ(localScalar("select count(*) from studentTab"), QString("2"));
    EXPECT_EQ(localScalar("select count(*) from checkBodyAllTab"), QString("1"));
    EXPECT_EQ(r.texts().last(), QString("删除此儿童以及其所有记录成功！"));
    EXPECT_FALSE(bodyText(w).contains("张三"));
    // Already gone: said so, nothing changes.
    r.answer(platform::ui::Answer::Yes);
    const int base = r.texts().size();
    vision::deleteStudent(c10);
    EXPECT_EQ(r.texts().value(base + 1), QString("这个儿童已经不存在（可能已被删除）！"));
    EXPECT_EQ(localScalar("select count(*) from studentTab"), QString("2"));
}

}  // namespace
