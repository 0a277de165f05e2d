// Enter and Tab in pelrico's windows, the program started from its start
// function and each window opened from its tree as a double-click on the
// node opens it, the keys sent to the window as the keyboard sends them:
// Enter in a box of 儿童建档 or 儿童档案修改 no longer opens the photo's
// file dialog, Tab goes down 儿童建档 in the order it is drawn, and a row
// made by 新增行 in 常用数据设置 takes the keys typed after the click.
#include "clinic/catalogue/listeditors.h"
#include "clinic/testing/pagewindowtest.h"
#include "common/frmUser.h"
#include "platform/grid/grid.h"
#include "registration/tests/pelricotest.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::controlName;
using testsupport::ScriptedResponder;

class PelricoKeys : public PelricoTest {
protected:
    void SetUp() override {
        PelricoTest::SetUp();
        clinic::testing::loadDemoDatabase(admin());
        page = pelricotest::start();
        ASSERT_TRUE(page);
    }

    void inNodeWindow(ScriptedResponder& r, const QString& key, const std::function<void(QDialog*)>& inside) {
        clinic::testing::inNodeWindow(r, page, key, inside);
    }

    clinic::frmWEB* page = nullptr;
};

TEST_F(PelricoKeys, EveryWindowOfItsTreeTabsInTheDrawnOrderAndEnterPressesNoButton) {
    ScriptedResponder r;
    const char* const nodes[][2] = {
        {"item1=2&item2=1", "儿童建档"},     {"item1=2&item2=2", "儿童档案修改"}, {"item1=2&item2=3", "换卡或补卡"},
        {"item1=2&item2=4", "儿童档案列表"}, {"item1=3&item2=4", "常用数据设置"},
    };
    for (const auto& [key, title] : nodes) {
        SCOPED_TRACE(title);
        inNodeWindow(r, key, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(title));
            testsupport::expectTabAndEnterWhereShown(d);
        });
    }
    // Enter opened no photo file dialog and said nothing.
    EXPECT_TRUE(r.fileRequests.isEmpty());
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_EQ(r.dialogTitles.size(), 5) << r.dialogTitles.join("|").toStdString();
}

// 儿童建档 opens at the card number; Tab goes on row by row, each frame's
// boxes together, 儿童基本信息 and 出生史 (the upper row of frames) before
// 家庭情况 and 喂养情况. Each list box is followed by its list button, and
// the photo's buttons come after the boxes beside the photo: a nurse who
// types the name and presses Tab is in 性别, not on 拍照.
TEST_F(PelricoKeys, TabGoesDownTheRegistrationWindowInTheOrderItIsDrawn) {
    ScriptedResponder r;
    inNodeWindow(r, "item1=2&item2=1", [&](QDialog* d) {
        auto* f = dynamic_cast<common::frmUser*>(d);
        ASSERT_TRUE(f);
        const auto list = [f](int n, const char* name) -> testsupport::NamedControls {
            return {{f->cmb(n), QString::fromUtf8(name)},
                    {f->cmdSelect(n), QString::fromUtf8(name) + QStringLiteral("'s list button")}};
        };
        const testsupport::NamedControls fromCardNo =
            testsupport::NamedControls{{f->txtNo, "编(卡)号"},
                                       {f->cmdSKNo, "刷卡"},
                                       {f->cmdAutoNo, "自动生成一个编号"},
                                       {f->txtName, "姓    名"},
                                       {f->cmbSex, "性    别"}} +
            list(1, "血    型") + testsupport::NamedControls{{f->dtBirthday, "出生日期"}, {f->dtCreateDate, "建档日期"}} +
            list(2, "托幼机构") +
            testsupport::NamedControls{{f->cmdPhotocSel, "选择"}, {f->cmdPhotoCam, "拍照"}, {f->cmdClearPhoto, "清空"}} +
            testsupport::NamedControls{{f->txtTC, "第 胎"}, {f->txtCC, "第 产"}, {f->txtYZ, "孕周"}, {f->txtYT, "第 天"}} +
            list(8, "分娩方式") + list(9, "会阴侧切") + list(10, "胎    次") + list(11, "新生儿情况") +
            testsupport::NamedControls{{f->txtWeight, "出生体重"}, {f->txtHeight, "出生身长"}} + list(12, "出生地点") +
            testsupport::NamedControls{{f->txtFather, "父亲姓名"}, {f->txtFAge, "父亲年龄"}, {f->txtFHeight, "父亲身高(cm)"}} +
            list(3, "父亲文化程度") + list(4, "父亲职业") +
            testsupport::NamedControls{{f->txtFMP, "父亲手机"},
                                       {f->txtMonth, "母亲姓名"},
                                       {f->txtMAge, "母亲年龄"},
                                       {f->txtMHeight, "母亲身高(cm)"}} +
            list(5, "母亲文化程度") + list(6, "母亲职业") +
            testsupport::NamedControls{{f->txtMMP, "母亲手机"}, {f->txtTel, "家庭电话"}} + list(7, "户籍情况") +
            testsupport::NamedControls{{f->txtAddr, "家庭住址"}} + list(13, "住院期间") + list(14, "第一个月") +
            list(15, "四个月内") + list(16, "四至六月");
        const auto nameOf = [&](QWidget* w) {
            for (const auto& [control, named] : fromCardNo)
                if (control == w || control->isAncestorOf(w))
                    return named;
            return controlName(w);
        };

        // From 编(卡)号, where the window opens, Tab by Tab to the last box,
        // each stop read from the window.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_EQ(QApplication::focusWidget(), f->txtNo);
        QWidget* const last = fromCardNo.last().first;
        QStringList way{nameOf(QApplication::focusWidget())};
        testsupport::SeenTable tabs("儿童建档: the focus after each Tab from 编(卡)号", {"Tab presses", "focus"});
        tabs.add({QStringLiteral("0"), way.last()});
        for (int presses = 1; QApplication::focusWidget() != last && presses <= 120; ++presses) {
            QTest::keyClick(d->windowHandle(), Qt::Key_Tab);
            const QString now = nameOf(QApplication::focusWidget());
            tabs.add({QString::number(presses), now});
            // A date picker keeps Tab for its parts: one name for its stops.
            if (now != way.last())
                way << now;
        }
        QStringList expected;
        for (const auto& [control, named] : fromCardNo)
            if (control->isVisible())
                expected << named;
        EXPECT_EQ(way, expected);

        // The whole ring, from the window's first control.
        testsupport::expectTabStops(d, testsupport::NamedControls{{f->cmdOK, "保  存"}, {f->cmdCancel, "取  消"}} + fromCardNo,
                                    "儿童建档: where Tab stops, from the window's first control");
    });
}

// 常用数据设置 from the tree: 新增行 clicked where it is drawn, then typed
// at once: the new row's first cell takes the keys, not the list of lists.
TEST_F(PelricoKeys, KeysTypedAfterANewRowOfAValueListGoIntoIt) {
    ScriptedResponder r;
    inNodeWindow(r, "item1=3&item2=4", [&](QDialog* d) {
        auto* lists = dynamic_cast<clinic::frmData*>(d);
        ASSERT_TRUE(lists);
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        const QString list = lists->lstData->currentItem() ? lists->lstData->currentItem()->text() : QString();
        testsupport::clickOn(lists->cmdAdd);
        const int row = lists->gridData->currentRow();
        for (const char ch : std::string("xinzhi"))
            QTest::keyClick(d->windowHandle(), ch);
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(lists->gridData->cellText(row, 1), "xinzhi");
        EXPECT_EQ(lists->lstData->currentItem() ? lists->lstData->currentItem()->text() : QString(), list);
        testsupport::SeenTable seen("常用数据设置 from the tree: 新增行 clicked, xinzhi typed at once, Enter",
                                    {"list shown", "row made", "cell holds", "list still"});
        seen.add({list, QString::number(row), lists->gridData->cellText(row, 1),
                  lists->lstData->currentItem() ? lists->lstData->currentItem()->text() : QString()});
    });
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
