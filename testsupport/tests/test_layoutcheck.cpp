// The window check finds each way a text is cut, and leaves whole texts alone.
#include "platform/grid/grid.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/qtprint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// One window to build and the findings expected in it. Several findings would stand joined by "|",
// in the order the check returns them.
struct Case {
    const char* what;
    // Gets a window of 300 x 150 that is not shown yet, and may resize it before placing controls.
    std::function<void(QWidget&)> build;
    // What the check says, "" when every text is whole.
    QString expected;
};

// The parent window owns the label. Rectangles in these cases are x, y, width and height within
// the parent, and siblings made later lie on top of earlier ones.
QLabel* label(QWidget& w, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, &w);
    l->setGeometry(at);
    return l;
}

// The counts include the header row and column: 2 rows and 2 columns leave the one cell (1,1).
platform::Grid* grid(QWidget& w, const QRect& at, int rows, int cols) {
    auto* g = new platform::Grid(&w);
    g->setGeometry(at);
    g->setRows(rows);
    g->setCols(cols);
    return g;
}

// A grid of one cell below its header row and column, (1,1), holding text
// in a column that wide and, with rowHeight, a row that high.
void oneCellGrid(QWidget& w, const QRect& at, int colWidth, int rowHeight, const QString& text) {
    platform::Grid* g = grid(w, at, 2, 2);
    g->setColumnWidth(1, colWidth);
    // A rowHeight of 0 leaves the grid's own default height.
    if (rowHeight)
        g->setRowHeight(1, rowHeight);
    g->setCellText(1, 1, text);
}

// A picture button of 22 x 22; with a picture, a 16 x 16 square of fill.
QToolButton* pictureButton(QWidget& w, std::optional<QColor> fill) {
    auto* b = new QToolButton(&w);
    // Without a value no icon is set at all. A transparent colour sets an icon that shows nothing,
    // which the check has to report just the same.
    if (fill) {
        QPixmap picture(16, 16);
        picture.fill(*fill);
        b->setIcon(QIcon(picture));
    }
    b->setGeometry(8, 8, 22, 22);
    return b;
}

QTreeWidget* tree(QWidget& w, const QString& item) {
    auto* t = new QTreeWidget(&w);
    t->setHeaderHidden(true);
    t->setGeometry(8, 8, 100, 100);
    // The item adds itself to the tree, which owns it. The only column stretches to the pane by
    // default, so a name longer than 100 pixels is cut, with nothing to scroll to.
    new QTreeWidgetItem(t, {item});
    return t;
}

// Builds each case's window, shows it and expects what check finds in it.
template <size_t N>
void expectFindings(const Case (&cases)[N], QStringList (*check)(QWidget*)) {
    for (const Case& c : cases) {
        // A fresh window for each case, deleted at the end of the round, so no control of one case
        // can lie over those of the next.
        auto w = std::make_unique<QWidget>();
        w->resize(300, 150);
        c.build(*w);
        w->show();
        // Lets the pending show, resize and paint events run, so that the check sees the controls
        // as they are laid out on screen.
        QApplication::processEvents();
        EXPECT_EQ(check(w.get()).join('|'), c.expected) << c.what;
    }
}

TEST(LayoutCheck, FindsTheTextsThatAreNotWhole) {
    // The first three cases change one measure at a time: 60 x 18 holds the text, 40 x 18 is too
    // narrow and 60 x 12 too low.
    const Case cases[] = {
        {"a label wide enough", [](QWidget& w) { label(w, "儿童编号", {8, 8, 60, 18}); }, ""},
        {"a label too narrow", [](QWidget& w) { label(w, "儿童编号", {8, 8, 40, 18}); }, "QLabel: 儿童编号"},
        {"a label too low", [](QWidget& w) { label(w, "儿童编号", {8, 8, 60, 12}); }, "QLabel: 儿童编号"},
        {"a label that marks its buddy's key, as wide as it is drawn",
         [](QWidget& w) {
             auto* edit = new QLineEdit(&w);
             edit->setGeometry(120, 8, 100, 21);
             // The width of 10 is only a start. With a buddy the "&" marks the key and is not
             // drawn, so the size hint must be taken after setBuddy(); a check that measured the
             // raw text would call this label cut.
             QLabel* l = label(w, "文件名称(&N)：", {8, 8, 10, 18});
             l->setBuddy(edit);
             l->resize(l->sizeHint());
         },
         ""},
        {"a button over a label",
         [](QWidget& w) {
             // The label spans x 8 to 107 and the button x 40 to 99, so the button hides
             // characters in the middle of the text.
             label(w, "发生一个小错误", {8, 8, 100, 18});
             (new QPushButton("修复", &w))->setGeometry(40, 4, 60, 24);
         },
         "QLabel: 发生一个小错误 (under QPushButton)"},
        {"a button in a gap of blanks",
         [](QWidget& w) {
             // The button takes x 40 to 79, inside the gap the 30 blanks leave between the words.
             // Overlapping rectangles alone are no finding; a character has to be hidden.
             label(w, "请先" + QString(30, ' ') + "再试", {8, 8, 200, 18});
             (new QPushButton("修", &w))->setGeometry(40, 4, 40, 24);
         },
         ""},
        {"a button in a gap of blanks that a rich text spaces out",
         [](QWidget& w) {
             // "white-space:pre" keeps the four blanks from folding into one, and the letter
             // spacing adds 4 x 6 = 24 pixels, the width of the button.
             label(w, "请先<span style=\"white-space:pre; letter-spacing:6px\">" + QString(4, ' ') + "</span>再试",
                   {8, 8, 200, 18});
             (new QPushButton("修", &w))->setGeometry(36, 4, 24, 24);
         },
         ""},
        {"a button over a rich text's characters",
         [](QWidget& w) {
             // Without "white-space:pre" rich text folds the four blanks into one, so the words
             // after the gap move left, under the button at x 36 to 59. The finding quotes the
             // label's text with its markup.
             label(w, "请先<b>" + QString(4, ' ') + "</b>再试", {8, 8, 200, 18});
             (new QPushButton("修", &w))->setGeometry(36, 4, 24, 24);
         },
         "QLabel: 请先<b>    </b>再试 (under QPushButton)"},
        {"a button past the window's edge",
         [](QWidget& w) { (new QPushButton("删除行", &w))->setGeometry(280, 8, 60, 24); },
         "QPushButton: 删除行 (outside QWidget)"},
        {"a box lower than a line", [](QWidget& w) { (new QLineEdit("2024060003", &w))->setGeometry(8, 8, 100, 16); },
         "QLineEdit: 2024060003"},
        {"a box a line high", [](QWidget& w) { (new QLineEdit("2024060003", &w))->setGeometry(8, 8, 100, 21); }, ""},
        {"a control under a frame's title",
         [](QWidget& w) {
             auto* g = new QGroupBox("新增测评记录", &w);
             // The frame draws its title along its top edge, and the box placed at y 10 inside the
             // frame reaches into it.
             g->setGeometry(8, 8, 200, 80);
             (new QLineEdit(g))->setGeometry(8, 10, 100, 21);
         },
         "QGroupBox: 新增测评记录 (under QLineEdit)"},
        {"a grid cell too narrow", [](QWidget& w) { oneCellGrid(w, {8, 8, 200, 100}, 40, 0, "－１．２５Ｄ"); },
         "platform::Grid(1,1): －１．２５Ｄ"},
        {"a grid cell that wraps a name with its date inside the date",
         [](QWidget& w) { oneCellGrid(w, {8, 8, 280, 130}, 60, 60, "百白破疫苗加强(21年7月)"); },
         "platform::Grid(1,1): 百白破疫苗加强(21年7月) (across lines: 百白破疫苗加强(21年7月))"},
        {"a grid cell whose name and date stand on lines of their own",
         [](QWidget& w) { oneCellGrid(w, {8, 8, 280, 130}, 120, 60, "百白破疫苗加强\n(21年7月)"); }, ""},
        {"a grid cell of running text that wraps",
         [](QWidget& w) {
             // Running text may wrap wherever it needs to: neither the wrapping nor the number of
             // lines is a finding while the cell is high enough. The cases above differ in that a
             // date is torn apart.
             oneCellGrid(w, {8, 8, 280, 130}, 150, 60, "注意口腔卫生，少吃甜食；多吃含铁丰富的食物，早睡早起");
         },
         ""},
        {"a wrapped label that breaks its short message",
         [](QWidget& w) {
             // The height of 40 leaves room for the wrapped text, so what is reported is the break
             // within a short message and not a cut.
             QLabel* l = label(w, "自动保存王 小明体检数据成功！", {8, 8, 150, 40});
             l->setWordWrap(true);
         },
         "QLabel: 自动保存王 小明体检数据成功！ (across lines: 自动保存王 小明体检数据成功！)"},
        {"a wrapped label of a long hint",
         [](QWidget& w) {
             // As wide as the label before, but a long hint is expected to wrap; it gets a height
             // of 60 for its lines.
             QLabel* l = label(w, "若是修改体检数据，改完后需在旁边格子上点下。", {8, 8, 150, 60});
             l->setWordWrap(true);
         },
         ""},
        {"a picture button without a picture", [](QWidget& w) { pictureButton(w, std::nullopt)->setToolTip("刷卡"); },
         "QToolButton: no picture and no text (刷卡)"},
        {"a picture button whose picture is blank", [](QWidget& w) { pictureButton(w, QColor(Qt::transparent)); },
         "QToolButton: no picture and no text"},
        {"a picture button with its picture", [](QWidget& w) { pictureButton(w, QColor(Qt::darkBlue)); }, ""},
        {"a tree's name cut at its pane", [](QWidget& w) { tree(w, "沐城市实验幼儿园东园的所有班级"); },
         "QTreeWidget[0]: 沐城市实验幼儿园东园的所有班级"},
        {"a tree that scrolls to its name",
         [](QWidget& w) {
             QTreeWidget* t = tree(w, "沐城市实验幼儿园东园的所有班级");
             // Both settings are needed: a stretched last section overrides its resize mode and
             // would keep the only column at the pane's width. With the column as wide as the
             // name, the tree scrolls to the rest of it.
             t->header()->setStretchLastSection(false);
             t->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
         },
         ""},
    };
    expectFindings(cases, testsupport::cutTexts);
}

// Also used with a group box as the parent; the rectangle is then relative to that box.
QGroupBox* frame(QWidget& w, const QString& title, const QRect& at) {
    auto* g = new QGroupBox(title, &w);
    g->setGeometry(at);
    return g;
}

TEST(LayoutCheck, FindsFramesOverTheirNeighbours) {
    // Frames that only touch do not overlap: the first covers x 8 to 107 and its neighbour starts
    // at 108. Moved to 88, the neighbour shares 8 + 100 - 88 = 20 pixels over the full height,
    // hence "20 x 100".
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
             // The inner frames share 8 + 100 - 100 = 8 pixels, hence "8 x 60". Lying inside the
             // outer frame is no overlap, so the pair is the only finding.
             QGroupBox* outer = frame(w, "儿童信息", {8, 8, 280, 130});
             frame(*outer, "五官", {8, 20, 100, 60});
             frame(*outer, "生长发育", {100, 20, 100, 60});
         },
         "五官 / 生长发育: 8 x 60"},
    };
    expectFindings(cases, testsupport::overlappingFrames);
}

QPushButton* button(QWidget& w, const QString& text, const QRect& at) {
    auto* b = new QPushButton(text, &w);
    b->setGeometry(at);
    return b;
}

// A tab bar across the window below its top edge, as wide as the window.
QTabBar* tabBar(QWidget& w) {
    auto* t = new QTabBar(&w);
    t->addTab("新增体检-健康数据");
    t->addTab("免疫接种管理");
    // Keeps the tabs at their own width, so that the right part of the bar shows none; the cases
    // below depend on that bare stretch.
    t->setExpanding(false);
    // Reads the window's width now, so a case must resize its window before calling this.
    t->setGeometry(0, 8, w.width(), t->sizeHint().height());
    return t;
}

// A control another widget lies over is named with the first point where
// the window system finds that widget; a control's own parts, and the parts
// of it that do not show, are left alone.
TEST(LayoutCheck, FindsTheControlsThatAWidgetLiesOver) {
    const Case cases[] = {
        {"a button half under a tab bar beside its tabs",
         [](QWidget& w) {
             // The button covers x 400 to 456 and y 0 to 24, and the bar, made later, lies over it
             // from y 8 down. The point (428,12) is the button's centre: (400 + 456) / 2 and (0 +
             // 24) / 2.
             w.resize(500, 150);
             button(w, "保  存", {400, 0, 57, 25});
             tabBar(w);
         },
         "QPushButton \"保  存\": covered by QTabBar at (428,12)"},
        {"the same button stacked over the bar, where the bar shows no tab",
         [](QWidget& w) {
             w.resize(500, 150);
             QPushButton* b = button(w, "保  存", {400, 0, 57, 25});
             tabBar(w);
             // Puts the button on top of the bar. It now hides a stretch of the bar without tabs,
             // which is no loss.
             b->raise();
         },
         ""},
        {"a button stacked over a tab",
         [](QWidget& w) {
             // At x 20 to 76 the raised button lies over the first tab instead. The point (62,22)
             // is within the button and below the bar's top at y 8, and the finding names the tab,
             // not the whole bar.
             w.resize(500, 150);
             QPushButton* b = button(w, "保  存", {20, 0, 57, 25});
             tabBar(w);
             b->raise();
         },
         "QTabBar tab \"新增体检-健康数据\": covered by QPushButton \"保  存\" at (62,22)"},
        {"a button half under a tab widget's pages",
         [](QWidget& w) {
             w.resize(500, 150);
             button(w, "保  存", {400, 0, 57, 25});
             auto* tabs = new QTabWidget(&w);
             tabs->addTab(new QWidget, "新增体检-健康数据");
             // The pages start at y 8 as the bar did, so the button's centre (428,12) is hidden
             // again, this time by the tab widget.
             tabs->setGeometry(0, 8, 500, 140);
         },
         "QPushButton \"保  存\": covered by QTabWidget at (428,12)"},
        {"a label over the left edge of a box",
         [](QWidget& w) {
             (new QLineEdit(&w))->setGeometry(60, 8, 100, 21);
             // The label reaches x 63 and the box starts at 60, so they share 4 columns. The point
             // is the last of these, at half the box's height: (8 + 28) / 2 = 18.
             label(w, "姓    名", {8, 8, 56, 21});
         },
         "QLineEdit: covered by QLabel \"姓    名\" at (63,18)"},
        {"a combo box's own line edit and list button",
         [](QWidget& w) {
             auto* c = new QComboBox(&w);
             // An editable combo box has a line edit of its own lying over it, which must not
             // count as a cover.
             c->setEditable(true);
             c->setGeometry(8, 8, 120, 21);
         },
         ""},
        {"a button over the corner of a grid's cells",
         [](QWidget& w) {
             grid(w, {8, 8, 200, 100}, 3, 3);
             // The grid ends at x 207 and y 107, and the button spans x 180 to 239 and y 70 to 99.
             // Only their common part can be reported, and (203,89) is in it.
             button(w, "删除行", {180, 70, 60, 30});
         },
         "platform::Grid: covered by QPushButton \"删除行\" at (203,89)"},
        {"a check box whose empty right part a label lies over",
         [](QWidget& w) {
             (new QCheckBox("已接种", &w))->setGeometry(8, 8, 200, 21);
             // The label starts at x 150, inside the check box's 200 pixels but right of its short
             // text, where the box shows nothing.
             label(w, "接种日期", {150, 8, 60, 21});
         },
         ""},
        {"a button cut by its frame, under nothing in the frame",
         [](QWidget& w) {
             auto* g = new QGroupBox("五官", &w);
             g->setGeometry(8, 8, 120, 60);
             // In the window the button would span x 88 to 167, but its frame ends at 127 and cuts
             // it there. The label outside starts at 132, so it overlaps only the part that does
             // not show.
             button(*g, "保  存", {80, 30, 80, 25});
             label(w, "在框外", {132, 30, 60, 25});
         },
         ""},
    };
    expectFindings(cases, testsupport::coveredControls);
}

// A window larger than the screen: its far corner is asked too, and the
// window is back where it was afterwards.
TEST(LayoutCheck, AsksAboutThePartsOfAWindowBeyondTheScreen) {
    QWidget w;
    const QRect desk = w.screen()->geometry();
    // On a screen of 1000 x 800 the window is 1200 x 900 and the print button spans x 1100 to 1179
    // and y 850 to 874: inside the window, beyond the screen on both sides.
    w.resize(desk.width() + 200, desk.height() + 100);
    const QRect print(desk.width() + 100, desk.height() + 50, 80, 25);
    button(w, "打  印", print);
    // A second button, on the screen and under nothing, which must bring no finding.
    button(w, "保  存", {8, 8, 80, 25});
    // The label starts at the button's centre column and is higher than the button, so it hides
    // the right half, centre included. In the example above it starts at x 1139, and the point is
    // (1139,862).
    label(w, "提示", {print.center().x(), desk.height() + 40, 60, 40});
    w.show();
    QApplication::processEvents();
    // Taken before the check, to show at the end that the window did not stay moved.
    const QPoint origin = w.mapToGlobal(QPoint());
    const QPoint first = print.center();
    EXPECT_EQ(testsupport::coveredControls(&w).join('|').toStdString(),
              QStringLiteral("QPushButton \"打  印\": covered by QLabel \"提示\" at (%1,%2)")
                  .arg(first.x())
                  .arg(first.y())
                  .toStdString());
    EXPECT_EQ(w.mapToGlobal(QPoint()), origin);
}

TEST(LayoutCheck, CountsTheLinesOfALabel) {
    QWidget w;
    // Has room for a second line, but counts as one: what matters is the lines of the text, not
    // the height of the label.
    QLabel* oneLine = label(w, "整体健康建议", {8, 8, 100, 40});
    QLabel* wrapped = label(w, "整体健康建议", {8, 8, 40, 40});
    // The same text as above; only the wrapping at 40 pixels makes it two lines.
    wrapped->setWordWrap(true);
    // A line break in the text counts without any word wrap.
    QLabel* twoLines = label(w, "第一行\n第二行", {8, 8, 100, 40});
    EXPECT_EQ(testsupport::lineCount(oneLine), 1);
    EXPECT_EQ(testsupport::lineCount(wrapped), 2);
    EXPECT_EQ(testsupport::lineCount(twoLines), 2);
}

}  // namespace
