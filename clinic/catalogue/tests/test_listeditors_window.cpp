// The value-list editor as the user opens it: from a child form's list button
// and from the node of the page window's tree, in one program run.
#include "clinic/catalogue/listeditors.h"
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "common/frmUser.h"
#include "clinic/testing/pagewindowtest.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

class ListEditorWindow : public clinic::testing::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        common::childEditorRequest() = {};
        clinic::registerListEditors();
    }
    void TearDown() override {
        common::childEditorRequest() = {};
        PageWindowTest::TearDown();
    }
    static QStringList items(const platform::Grid* g) {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, 1);
        return out;
    }
};

TEST_F(ListEditorWindow, TheTreeOpensTheEditorWithoutTheLastChildFormsList) {
    exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES "
         "(1,1,'血型','A'),(2,3,'文化程度','大学'),(3,4,'职业','工人')");
    testsupport::ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // the node of the settings branch that the registration program's tree offers
    QTreeWidgetItem* settings = clinic::testing::treeNode(w->webTree, "item1=3");
    ASSERT_TRUE(settings);
    auto* node = new QTreeWidgetItem(settings, QStringList{QStringLiteral("常用数据设置")});
    node->setData(0, Qt::UserRole, QStringLiteral("item1=3&item2=4"));

    struct Shown {
        QString comeFrom;
        int list;
        bool listsEnabled;
        QStringList items;
    };
    QList<Shown> shown;
    auto look = [&](QDialog* d) {
        auto* e = dynamic_cast<clinic::frmData*>(d);
        ASSERT_NE(e, nullptr);
        shown << Shown{e->sComeFrom, e->iFromIndex, e->lstData->isEnabled(), items(e->gridData)};
        e->cmdCancel->click();
    };

    {
        common::frmUser child(clinic::childFormVariant());
        r.onDialog(look);
        child.cmdSelect(6)->click();  // the mother's occupation: list 4
    }
    r.onDialog(look);
    w->webTree->setCurrentItem(node);
    emit w->webTree->itemDoubleClicked(node, 0);

    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].comeFrom, QString("frmUser"));
    EXPECT_EQ(shown[0].list, 4);
    EXPECT_FALSE(shown[0].listsEnabled);
    EXPECT_EQ(shown[0].items, QStringList{"工人"});
    // from the tree: no opener form, the first list selected and shown
    EXPECT_EQ(shown[1].comeFrom, QString());
    EXPECT_EQ(shown[1].list, 1);
    EXPECT_TRUE(shown[1].listsEnabled);
    EXPECT_EQ(shown[1].items, QStringList{"A"});
    EXPECT_EQ(r.dialogTitles, (QStringList{"常用数据设置", "常用数据设置"}));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
