// pelmora's page windows on the demo database, started as a nurse starts it,
// through the real browser engine: every page a window's tree leads to, the
// edit page of each list's first record and the check-up report keep each
// value of their tables (a name, a date, a head's word) and each link whole.
#include "clinic/app/tests/pelmoratest.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/pagewindows.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/pagesweep.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

class PelmoraPages : public PelmoraTest {
protected:
    void sweep(clinic::frmWEB* w, const std::function<bool(const QString&)>& skip = {}) {
        pages.expectWhole(*w->WebEdit, w->windowTitle());
        // The main window as it shows the page window.
        testsupport::expectTextsWhole(clinic::mainWindowIfAny(), "mdiFrmMain " + w->windowTitle());
        w->webTree->expandAll();
        pages.sweepTree(w->webTree, *w->WebEdit, [w] { w->webTree_DblClick(); }, skip);
    }
    browsertest::PageSweep pages;
};

// The main window as pelmora opens it: its title names the program once
// (the window system is not given the program's name to add to every
// window's title), the page window maximised in it shows its caption
// beside it and no icon of Qt's at the left of the menu bar, and every
// entry of the tree shows whole, clear of the splitter bar, with nothing to
// scroll sideways.
TEST_F(PelmoraPages, TheMainWindowNamesTheProgramOnceAndItsTreeShowsEveryEntryWhole) {
    ScriptedResponder r;
    clinic::frmWEB* checkups = start();
    ASSERT_TRUE(checkups);
    clinic::mdiFrmMain* main = clinic::mainWindowIfAny();
    main->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(main->windowHandle()->title(), "儿童保健管理系统 - [散居儿童体检]");
    EXPECT_NE(QGuiApplication::applicationDisplayName(), "儿童保健管理系统");

    QWidget* corner = main->menuBar()->cornerWidget(Qt::TopLeftCorner);
    ASSERT_TRUE(corner && corner->isVisible());
    const QImage drawn = corner->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            colours.insert(drawn.pixel(x, y));
    EXPECT_EQ(colours.size(), 1) << "something is drawn at the left of the menu bar";

    QTreeWidget* tree = checkups->webTree;
    tree->expandAll();
    QApplication::processEvents();
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);
    const int edge = std::min(tree->viewport()->width(),
                              checkups->picDiv->x() - tree->x() - tree->viewport()->x());
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex index = tree->indexFromItem(*it);
        const int right = tree->visualRect(index).x() + tree->sizeHintForIndex(index).width();
        EXPECT_LT(right, edge) << (*it)->text(0).toStdString();
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

TEST_F(PelmoraPages, EveryPageWindowShowsItsValuesWhole) {
    ScriptedResponder r;
    clinic::frmWEB* checkups = start();
    ASSERT_TRUE(checkups);
    // As the main window opens on a desktop without a window manager.
    clinic::mainWindowIfAny()->showNormal();
    QApplication::processEvents();

    // The check-ups' tree opens its windows modally (refused here) and keeps
    // its page.
    sweep(checkups);
    clinic::frmWEB* catalogue = openFromToolbar("tj_xm", "jk_sz");
    ASSERT_TRUE(catalogue);
    sweep(catalogue);
    // A kindergarten's node switches to its database: only the list's own
    // nodes here.
    clinic::frmWEB* kindergartens = openFromToolbar("xx_yey", "yey");
    ASSERT_TRUE(kindergartens);
    sweep(kindergartens, [](const QString& key) { return key.contains("item2="); });

    // The report of a check-up of a demo child, in the report window.
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    clinic::frmSJ entry;
    entry.Form_Load();
    entry.show();
    entry.txtName->setText("张子轩");
    entry.cmbSex->setEditText("男");
    entry.dtBirthday->setDate(
        QDate::fromString(scalar("SELECT dBirthday FROM childsjtab WHERE sNo = ?", {boy}), "yyyy-MM-dd"));
    entry.txtNo->setText(boy);
    for (const auto& [row, value] : {std::pair{1, "92.5"}, std::pair{2, "13.6"}}) {
        entry.gridSZFY->setCurrentCell(row, 2);
        testsupport::typeOnCell(*entry.gridSZFY, QString::fromUtf8(value));
        entry.gridSZFY->commitEditor();
    }
    r.onDialog([&](QDialog* d) {
        auto* report = qobject_cast<clinic::frmWEB_C*>(d);
        ASSERT_TRUE(report);
        pages.expectWhole(*report->WebEdit, "frmWEB_C");
        EXPECT_EQ(browsertest::pastViewSides(*report->WebEdit), QStringList());
        EXPECT_TRUE(report->WebEdit->snapshot().bodyText.contains("张子轩"));
        EXPECT_TRUE(report->WebEdit->snapshot().bodyText.contains("92.5cm"));
    });
    entry.cmdPrint_Click();

    // Every kind of page was looked at: settings, lists, edit forms, the report.
    for (const char* title : {"散居儿童体检", "设置体格标准", "所有体检项目大类", "编辑体检大项名称", "体检小项目编辑",
                              "幼儿园列表", "frmWEB_C"})
        EXPECT_FALSE(pages.checked.filter(QString::fromUtf8(title)).isEmpty()) << title;
    EXPECT_EQ(r.texts(), QStringList()) << r.texts().join('|').toStdString();
}

}  // namespace
