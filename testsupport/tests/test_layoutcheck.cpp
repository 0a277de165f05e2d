// The window check finds each way a text is cut, and leaves whole texts alone.
#include "platform/grid/grid.h"
#include "testsupport/layoutcheck.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* what;
    std::function<void(QWidget&)> build;
    // What the check says, "" when every text is whole.
    QString expected;
};

QLabel* label(QWidget& w, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, &w);
    l->setGeometry(at);
    return l;
}

// Builds each case's window, shows it and expects what check finds in it.
template <size_t N>
void expectFindings(const Case (&cases)[N], QStringList (*check)(QWidget*)) {
    for (const Case& c : cases) {
        auto w = std::make_unique<QWidget>();
        w->resize(300, 150);
        c.build(*w);
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(check(w.get()).join('|'), c.expected) << c.what;
    }
}

TEST(LayoutCheck, FindsTheTextsThatAreNotWhole) {
    const Case cases[] = {
        {"a label wide enough", [](QWidget& w) { label(w, "儿童编号", {8, 8, 60, 18}); }, ""},
        {"a label too narrow", [](QWidget& w) { label(w, "儿童编号", {8, 8, 40, 18}); }, "QLabel: 儿童编号"},
        {"a label too low", [](QWidget& w) { label(w, "儿童编号", {8, 8, 60, 12}); }, "QLabel: 儿童编号"},
        {"a label that marks its buddy's key, as wide as it is drawn",
         [](QWidget& w) {
             auto* edit = new QLineEdit(&w);
             edit->setGeometry(120, 8, 100, 21);
             QLabel* l = label(w, "文件名称(&N)：", {8, 8, 10, 18});
             l->setBuddy(edit);
             l->resize(l->sizeHint());
         },
         ""},
        {"a button over a label",
         [](QWidget& w) {
             label(w, "发生一个小错误", {8, 8, 100, 18});
             (new QPushButton("修复", &w))->setGeometry(40, 4, 60, 24);
         },
         "QLabel: 发生一个小错误 (under QPushButton)"},
        {"a button in a gap of blanks",
         [](QWidget& w) {
             label(w, "请先" + QString(30, ' ') + "再试", {8, 8, 200, 18});
             (new QPushButton("修", &w))->setGeometry(40, 4, 40, 24);
         },
         ""},
        {"a button past the window's edge",
         [](QWidget& w) { (new QPushButton("删除行", &w))->setGeometry(280, 8, 60, 24); },
         "QPushButton: 删除行 (outside QWidget)"},
        {"a box lower than a line", [](QWidget& w) { (new QLineEdit("2024060003", &w))->setGeometry(8, 8, 100, 16); },
         "QLineEdit: 2024060003"},
        {"a box a line high", [](QWidget& w) { (new QLineEdit("2024060003", &w))->setGeometry(8, 8, 100, 21); }, ""},
        {"a control under a frame's title",
         [](QWidget& w) {
             auto* g = new QGroupBox("新增测评记录", &w);
             g->setGeometry(8, 8, 200, 80);
             (new QLineEdit(g))->setGeometry(8, 10, 100, 21);
         },
         "QGroupBox: 新增测评记录 (under QLineEdit)"},
        {"a grid cell too narrow",
         [](QWidget& w) {
             auto* g = new platform::Grid(&w);
             g->setGeometry(8, 8, 200, 100);
             g->setRows(2);
             g->setCols(2);
             g->setColumnWidth(1, 40);
             g->setCellText(1, 1, "－１．２５Ｄ");
         },
         "platform::Grid(1,1): －１．２５Ｄ"},
        {"a grid cell that wraps a name with its date inside the date",
         [](QWidget& w) {
             auto* g = new platform::Grid(&w);
             g->setGeometry(8, 8, 280, 130);
             g->setRows(2);
             g->setCols(2);
             g->setColumnWidth(1, 60);
             g->setRowHeight(1, 60);
             g->setCellText(1, 1, "百白破疫苗加强(21年7月)");
         },
         "platform::Grid(1,1): 百白破疫苗加强(21年7月) (across lines: 百白破疫苗加强(21年7月))"},
        {"a grid cell whose name and date stand on lines of their own",
         [](QWidget& w) {
             auto* g = new platform::Grid(&w);
             g->setGeometry(8, 8, 280, 130);
             g->setRows(2);
             g->setCols(2);
             g->setColumnWidth(1, 120);
             g->setRowHeight(1, 60);
             g->setCellText(1, 1, "百白破疫苗加强\n(21年7月)");
         },
         ""},
        {"a grid cell of running text that wraps",
         [](QWidget& w) {
             auto* g = new platform::Grid(&w);
             g->setGeometry(8, 8, 280, 130);
             g->setRows(2);
             g->setCols(2);
             g->setColumnWidth(1, 150);
             g->setRowHeight(1, 60);
             g->setCellText(1, 1, "注意口腔卫生，少吃甜食；多吃含铁丰富的食物，早睡早起");
         },
         ""},
        {"a wrapped label that breaks its short message",
         [](QWidget& w) {
             QLabel* l = label(w, "自动保存王 小明体检数据成功！", {8, 8, 150, 40});
             l->setWordWrap(true);
         },
         "QLabel: 自动保存王 小明体检数据成功！ (across lines: 自动保存王 小明体检数据成功！)"},
        {"a wrapped label of a long hint",
         [](QWidget& w) {
             QLabel* l = label(w, "若是修改体检数据，改完后需在旁边格子上点下。", {8, 8, 150, 60});
             l->setWordWrap(true);
         },
         ""},
        {"a picture button without a picture",
         [](QWidget& w) {
             auto* b = new QToolButton(&w);
             b->setToolTip("刷卡");
             b->setGeometry(8, 8, 22, 22);
         },
         "QToolButton: no picture and no text (刷卡)"},
        {"a picture button whose picture is blank",
         [](QWidget& w) {
             auto* b = new QToolButton(&w);
             QPixmap blank(16, 16);
             blank.fill(Qt::transparent);
             b->setIcon(QIcon(blank));
             b->setGeometry(8, 8, 22, 22);
         },
         "QToolButton: no picture and no text"},
        {"a picture button with its picture",
         [](QWidget& w) {
             auto* b = new QToolButton(&w);
             QPixmap dot(16, 16);
             dot.fill(Qt::darkBlue);
             b->setIcon(QIcon(dot));
             b->setGeometry(8, 8, 22, 22);
         },
         ""},
        {"a tree's name cut at its pane",
         [](QWidget& w) {
             auto* t = new QTreeWidget(&w);
             t->setHeaderHidden(true);
             t->setGeometry(8, 8, 100, 100);
             new QTreeWidgetItem(t, {"沐城市实验幼儿园东园的所有班级"});
         },
         "QTreeWidget[0]: 沐城市实验幼儿园东园的所有班级"},
        {"a tree that scrolls to its name",
         [](QWidget& w) {
             auto* t = new QTreeWidget(&w);
             t->setHeaderHidden(true);
             t->header()->setStretchLastSection(false);
             t->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
             t->setGeometry(8, 8, 100, 100);
             new QTreeWidgetItem(t, {"沐城市实验幼儿园东园的所有班级"});
         },
         ""},
    };
    expectFindings(cases, testsupport::cutTexts);
}

QGroupBox* frame(QWidget& w, const QString& title, const QRect& at) {
    auto* g = new QGroupBox(title, &w);
    g->setGeometry(at);
    return g;
}

TEST(LayoutCheck, FindsFramesOverTheirNeighbours) {
    const Case cases[] = {
        {"frames side by side", [](QWidget& w) { frame(w, "生长发育", {8, 8, 100, 100}); frame(w, "五官", {108, 8, 100, 100}); },
         ""},
        {"a frame over its neighbour's edge",
         [](QWidget& w) { frame(w, "生长发育", {8, 8, 100, 100}); frame(w, "传染病-多发病", {88, 8, 100, 100}); },
         "生长发育 / 传染病-多发病: 20 x 100"},
        {"a frame inside another",
         [](QWidget& w) { frame(*frame(w, "儿童信息", {8, 8, 200, 100}), "五官", {8, 20, 100, 60}); }, ""},
        {"frames over each other inside a frame",
         [](QWidget& w) {
             QGroupBox* outer = frame(w, "儿童信息", {8, 8, 280, 130});
             frame(*outer, "五官", {8, 20, 100, 60});
             frame(*outer, "生长发育", {100, 20, 100, 60});
         },
         "五官 / 生长发育: 8 x 60"},
    };
    expectFindings(cases, testsupport::overlappingFrames);
}

TEST(LayoutCheck, CountsTheLinesOfALabel) {
    QWidget w;
    QLabel* oneLine = label(w, "整体健康建议", {8, 8, 100, 40});
    QLabel* wrapped = label(w, "整体健康建议", {8, 8, 40, 40});
    wrapped->setWordWrap(true);
    QLabel* twoLines = label(w, "第一行\n第二行", {8, 8, 100, 40});
    EXPECT_EQ(testsupport::lineCount(oneLine), 1);
    EXPECT_EQ(testsupport::lineCount(wrapped), 2);
    EXPECT_EQ(testsupport::lineCount(twoLines), 2);
}

}  // namespace
