/*
 * Turns a category click or a search text into a filter and lists the matching foods of
 * foodtab_new in an editable grid. setFilter keeps the filter's statements and bound values and
 * loadGrid runs them, so a new sort order or an added food lists the same filter again. Edits wait
 * in the grid, marked by row and column in changed_, until "更新" writes those cells; changed_ must
 * therefore keep step with the grid's rows through listing, sorting and deleting. openFoodLibrary
 * and pickFood set the mode before the window is shown, because the first showing builds the form
 * by it.
 */
#include "nutrition/diet/frmSelOnlyFood.h"

#include "common/fieldlimits.h"
#include "common/numberentry.h"
#include "common/treetexts.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QShowEvent>
#include <algorithm>
#include <vector>
#include <QTreeWidget>

namespace nutrition {

using platform::AppError;

namespace {

const QString formName = QStringLiteral("frmSelectFood");
const QString noSort = QStringLiteral("按营养素排序");
// The value comeFrom must have for "选用" to hand over a food; pickFood sets it, and with another
// value cmdOk_Click returns without a pick.
const QString pickFrom = QStringLiteral("addFactNutritionFood_jy");

// Positions are given in twips, 15 to a pixel on a 96-dpi screen.
int px(int twips) { return twips / 15; }
// Each number is converted by itself: twips(120, 720, 2400, 8655) is the rectangle at 8, 48 with a
// size of 160 by 577 pixels.
QRect twips(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

// Parallel to fields below: entry i of both belongs to grid column i + 1, since column 0 holds the
// id. "食物名称" is entry 5 and so column 6. An entry added or moved in one table must be added or
// moved in the other, and the column numbers used in writable, formLoad, gridFood_Click and
// cmdDel_Click follow from this order.
const char16_t* const titles[27] = {u"早餐", u"午餐", u"晚餐", u"调理", u"类别", u"食物名称", u"简拼", u"地区",
                                    u"食部%", u"能量", u"蛋白质", u"脂肪", u"碳水化合物", u"钙", u"磷", u"铁",
                                    u"锌", u"硒", u"碘", u"视黄醇(A)", u"硫胺素(B1)", u"核黄素(B2)",
                                    u"尼克酸(B3)", u"抗坏血酸(维C)", u"维D", u"维E", u"备注"};
// The first letter of a name decides how updateRow binds a changed cell: i as an integer, f as a
// double, anything else as text. changedTextsFit likewise checks the lengths of those with s. The
// names go into the SQL as they stand, so they must be column names the list statement returns.
const char* const fields[27] = {"iCY1", "iCY2", "iCY3", "iFS", "sFoodClassName", "sFoodName", "sPinYin",
                                "sArea", "fPrec", "fEnergy", "fProtein", "fFat", "fCH2O", "fCa", "fP", "fFe",
                                "fZn", "fX", "fI", "fWine", "fB1", "fB2", "fAcid", "fC", "fD", "fE", "sInfo"};
// For columns 0 to 9, the id column first. formLoad sets columns 1 to 4 again by the mode, and the
// columns from 10 on have no entry here.
const int widths[10] = {30, 40, 40, 40, 40, 40, 100, 50, 40, 34};

// Columns "更新" writes (类别 and 食部% are shown only).
bool writable(int col) { return col != 5 && col != 9 && col >= 1 && col <= 27; }

QLabel* blueLabel(const QString& text, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(bold ? QStringLiteral("color: blue; font-family: 宋体; font-size: 9pt; font-weight: bold;")
                          : QStringLiteral("color: blue;"));
    return l;
}

}  // namespace

// Creates and places the widgets but reads neither the mode nor the database: bShowCY, comeFrom
// and onPick are set by the caller after construction, and formLoad does the rest when the window
// is first shown.
frmSelOnlyFood::frmSelOnlyFood(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择食物原料"));
    // pickFood keeps the window on the stack, where deletion on closing would free an object that
    // was not made with new. openFoodLibrary, which does use new, turns the attribute on again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    labSearchFood = blueLabel(QStringLiteral("输入中文关键字或简拼检索"), this, true);
    Label3 = blueLabel(QStringLiteral("如饼干可输“饼”或“干”或bg"), this);
    txtSearchFood = new QLineEdit(this);
    labSelectFood = blueLabel(QStringLiteral("选中的食物："), this, true);
    labInfo0 = blueLabel(QStringLiteral("双击食物可直接选用"), this);
    txtSelectFood = new QLineEdit(this);
    txtSelectFood->setReadOnly(true);
    cmdOk = new QPushButton(QStringLiteral("选用"), this);
    cmdOk->setToolTip(QStringLiteral("将选中食物加入到食谱中"));
    cmdOk->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255);"));
    frameSW = new QGroupBox(QStringLiteral("常用食物"), this);
    Label1 = blueLabel(QStringLiteral("双击表格标题也可排序"), frameSW);
    Label2 = new QLabel(QStringLiteral("按营养素排序"), frameSW);
    cmbOrder = new QComboBox(frameSW);
    Label4 = new QLabel(QStringLiteral("食物库管理："), frameSW);
    cmdAdd = new QPushButton(QStringLiteral("新增"), frameSW);
    cmdAdd->setToolTip(QStringLiteral("新创建一个系统不存在的食物原料-需要预先知道此食物的各营养成份"));
    cmdEdit = new QPushButton(QStringLiteral("更新"), frameSW);
    cmdEdit->setToolTip(QStringLiteral("更新选中食物(系统自带食物只能更新食物名称和简拼)"));
    cmdDel = new QPushButton(QStringLiteral("删除"), frameSW);
    cmdDel->setToolTip(QStringLiteral("将选中食物从系统食物库中删除"));
    Label5 = new QLabel(QStringLiteral("“食部%”指可食部分占毛重的比例，以下为1000克毛重含营养量"), frameSW);
    Label5->setStyleSheet(QStringLiteral("background-color: rgb(192, 224, 255);"));
    labInfo1 = new QLabel(QStringLiteral("早餐、午餐、晚餐，表示常用于此餐别；调理表示在菜里面常作为营养调理辅助"), frameSW);
    treeSort = new QTreeWidget(frameSW);
    treeSort->setHeaderHidden(true);
    treeSort->setRootIsDecorated(true);
    common::showTextsWhole(treeSort);
    imgListTree << style()->standardIcon(QStyle::SP_DirIcon);
    gridFood = new platform::Grid(frameSW);
    gridFood->setGridColor(QColor(192, 192, 192));

    // The bold titles stand at the top of their boxes and the hints below
    // them a line of the forms' font lower (255 twips, not 240), so that
    // neither covers the other; the search hint is 105 twips wider for its
    // last character.
    labSearchFood->setGeometry(twips(120, 0, 2655, 375));
    labSearchFood->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setGeometry(twips(120, 255, 2640, 255));
    txtSearchFood->setGeometry(twips(2760, 120, 1335, 270));
    labSelectFood->setGeometry(twips(4440, 0, 1935, 255));
    labSelectFood->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labInfo0->setGeometry(twips(4440, 255, 2295, 255));
    txtSelectFood->setGeometry(twips(6120, 0, 1455, 270));
    cmdOk->setGeometry(twips(7680, 0, 1095, 300));
    frameSW->setGeometry(twips(90, 480, 14415, 8655));
    // The sort hint ends above the sort box; the box holds its longest
    // nutrient ("抗坏血酸(维C)").
    Label1->setGeometry(twips(1320, 90, 1935, 255));
    Label2->setGeometry(twips(120, 360, 1095, 255));
    cmbOrder->setGeometry(twips(1320, 360, 1700, 300));
    Label4->setGeometry(twips(3240, 360, 1095, 255));
    cmdAdd->setGeometry(twips(4320, 240, 540, 300));
    cmdEdit->setGeometry(twips(4920, 240, 540, 300));
    cmdDel->setGeometry(twips(5520, 240, 660, 300));
    // The notes a line of the forms' font high; the category pane wide
    // enough for the top categories' names, the grid beside it.
    Label5->setGeometry(twips(6930, 135, 5775, 255));
    labInfo1->setGeometry(twips(6930, 450, 6495, 255));
    treeSort->setGeometry(twips(120, 720, 2400, 8655));
    gridFood->setGeometry(twips(2565, 720, 10335, 8295));
    platform::ui::fitEntryHeights(this);

    connect(treeSort, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { treeSort_NodeClick(node); });
    connect(txtSearchFood, &QLineEdit::textChanged, this, [this] { txtSearchFood_Change(); });
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the box in
    // formLoad runs no query.
    connect(cmbOrder, &QComboBox::activated, this, [this] { cmbOrder_Click(); });
    connect(gridFood, &platform::Grid::rowClicked, this, [this](int r, int) { gridFood_Click(r); });
    // A double-click on a title sorts the listed rows (the grid's own sort);
    // the changes not yet stored move with their rows.
    gridFood->setUserSort(true);
    connect(gridFood, &platform::Grid::doubleClicked, this, [this](int r, int) { gridFood_DblClick(r); });
    // from[r] is the former row of the row now at r. If row 3 has moved to the top, from[1] is 3
    // and moved[1] takes the marks of changed_[3]. Without this, "更新" would write the marked
    // columns of the wrong foods. The sets are gathered in a new vector because reading and
    // writing changed_ in place would overwrite marks still to be moved.
    connect(gridFood, &platform::Grid::rowsSorted, this, [this](int, bool, const QList<int>& from) {
        QVector<QSet<int>> moved(changed_.size());
        for (int r = 1; r < from.size() && r < moved.size(); ++r)
            if (from[r] < changed_.size())
                moved[r] = changed_[from[r]];
        changed_ = moved;
    });
    // listing_ is true while loadGrid fills the cells, so the loaded values are not taken for
    // edits. Row 0, the titles, is left out as well.
    connect(gridFood, &platform::Grid::cellChanged, this, [this](int r, int c) {
        if (!listing_ && r >= 1 && r < changed_.size())
            changed_[r].insert(c);
    });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
}

// The function cmdAdd_Click puts into reloadFoodList captures this window and must not outlive it.
// When another window is the registered one, the function is left alone.
frmSelOnlyFood::~frmSelOnlyFood() {
    if (state().reloadFoodList && state().foodLibraryWindow == this)
        state().reloadFoodList = nullptr;
}

// Sizes the window to the screen, 40 pixels narrower and 4 lower than the free area, before
// formLoad lays out the panes by that size. loaded_ keeps a second showing from building the form
// again and losing the list.
void frmSelOnlyFood::showEvent(QShowEvent* event) {
    if (!loaded_) {
        loaded_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            resize(area.width() - px(600), area.height() - px(60));
            move(area.center() - rect().center());
        }
        formLoad();
    }
    QDialog::showEvent(event);
    txtSearchFood->setFocus();
}

void frmSelOnlyFood::formLoad() {
    foodHZArr.clear();
    foodFieldArr.clear();
    for (int i = 0; i < 27; ++i) {
        foodHZArr << QString::fromUtf16(titles[i]);
        foodFieldArr << QLatin1String(fields[i]);
    }
    cmbOrder->clear();
    // Entries 8 to 25 run from "食部%" to "维D" and "维E", the numeric columns. Each item carries its
    // index into foodFieldArr as data, because its position in the box is 8 less: item 5 is entry
    // 13, fCa.
    for (int i = 8; i <= 25; ++i)
        cmbOrder->addItem(foodHZArr[i], i);
    // No current item stands for no sorting: loadGrid then adds no "order by", and the box shows
    // the placeholder.
    cmbOrder->setCurrentIndex(-1);
    cmbOrder->setPlaceholderText(noSort);

    // 27 fields and the id column before them; the single row is the title row, which loadGrid
    // keeps when it clears the list.
    gridFood->setCols(28);
    gridFood->setRows(1);
    for (int c = 1; c <= 4; ++c)
        gridFood->setColumnKind(c, platform::Grid::CellKind::Check);
    // Energy to vitamin E. Column 9, "食部%", is numeric too but is not written back, so it is not
    // set up for number entry.
    for (int c = 10; c <= 26; ++c) {
        gridFood->setColumnDecimals(c, 2);
        common::setNumberColumn(gridFood, c);
    }
    for (int c = 1; c <= 27; ++c)
        gridFood->setCellText(0, c, foodHZArr[c - 1]);
    for (int c = 0; c < 10; ++c)
        gridFood->setColumnWidth(c, widths[c]);
    // Runs after the widths table so that it has the last word: the common-use ticks get width 0
    // when a food is being picked.
    for (int c = 1; c <= 4; ++c)
        gridFood->setColumnWidth(c, bShowCY ? 40 : 0);
    gridFood->widenColumnsToTexts();
    cmdOk->setVisible(!bShowCY);
    // A failing category query is reported here and the window still opens; the search box works
    // without the tree.
    try {
        buildTree();
        fitTreePane();
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("Form_Load()"), formName);
    }
}

// Builds two levels: the categories with iFId 0, and under each those whose iFId is its code. Each
// node's key is written as a query string, which treeSort_NodeClick parses; the two must agree on
// the names iFId and iFoodClass.
void frmSelOnlyFood::buildTree() {
    AppState& st = state();
    treeSort->clear();
    struct Node {
        int code;
        QString name;
    };
    // Reads a whole level into a list and lets its record set go before returning, so the query
    // for the children does not run while the one for the top categories is still open on the same
    // connection.
    auto read = [&st](const QString& sql) {
        st.lastSql = sql;
        platform::Recordset rs;
        rs.open(sql, st.dbConnection);
        QList<Node> nodes;
        for (; !rs.eof(); rs.moveNext())
            nodes.append({toInt(rs.field(QStringLiteral("iFoodClass"))),
                          rs.field(QStringLiteral("sFoodClassName")).toString()});
        return nodes;
    };
    for (const Node& top : read(QStringLiteral("select * from foodsorttab_new where iFId=0 order by iFoodClass asc"))) {
        auto* item = new QTreeWidgetItem(treeSort, {top.name + QString::number(top.code)});
        item->setIcon(0, imgListTree.value(0));
        // iFId=0 marks a top category. For code 12 the key is "iFId=0&iFoodClass=12"; a child 1203
        // of it gets "iFId=12&iFoodClass=1203".
        item->setData(0, Qt::UserRole, QStringLiteral("iFId=0&iFoodClass=") + QString::number(top.code));
        for (const Node& child : read(QStringLiteral("select * from foodsorttab_new where iFId=") +
                                      QString::number(top.code) + QStringLiteral(" order by iFoodClass asc"))) {
            auto* c = new QTreeWidgetItem(item, {child.name + QString::number(child.code)});
            c->setIcon(0, imgListTree.value(0));
            c->setData(0, Qt::UserRole, QStringLiteral("iFId=") + QString::number(top.code) +
                                            QStringLiteral("&iFoodClass=") + QString::number(child.code));
        }
    }
}

// Both statements must take the same placeholders in the same order, since they share one set of
// bound values. listSql must come without an "order by", which loadGrid appends. A failing query
// throws AppError to the caller, with the new filter already kept.
void frmSelOnlyFood::setFilter(const QString& countSql, const QString& listSql, const platform::Params& params) {
    sCountSql = countSql;
    sListSql = listSql;
    sqlParams = params;
    loadGrid();
}

// Throws AppError when the query fails; callers catch it. The edits not yet stored go with the old
// rows, since the marks are reset before anything else is done.
void frmSelOnlyFood::loadGrid() {
    gridFood->clearRows();
    changed_ = QVector<QSet<int>>(1);
    // An empty sCountSql means that no category or search has been chosen yet: choosing an order
    // then leaves the grid empty, and the order takes effect with the first filter.
    if (sCountSql.isEmpty())
        return;
    AppState& st = state();
    // The order is added to a copy, so sListSql stays free of it and the next choice does not
    // append a second one. With "钙" chosen the statement ends in " order by fCa asc ", lowest
    // content first.
    QString sql = sListSql;
    if (cmbOrder->currentIndex() >= 0)
        sql += QStringLiteral(" order by ") + foodFieldArr[cmbOrder->currentData().toInt()] + QStringLiteral(" asc ");
    // The grid holds exactly the rows the list returns, whatever a count
    // of the same filter says.
    st.lastSql = sql;
    platform::Recordset rs;
    rs.open(sql, st.dbConnection, sqlParams);
    // The fields by position, found once: the list may hold thousands of rows.
    std::vector<int> at;
    // The id goes first and the 27 fields follow in table order, so at[k] is the source of grid
    // column k: at[6] is sFoodName, shown in column 6. With no rows the vector stays empty and the
    // loop below does not run.
    if (!rs.eof()) {
        at.push_back(rs.fieldIndex(QStringLiteral("id")));
        for (const QString& f : foodFieldArr)
            at.push_back(rs.fieldIndex(f));
    }
    listing_ = true;
    // Row 0 is the title row: 40 foods make 41 rows, with the data in 1 to 40.
    gridFood->setRows(1 + rs.size());
    QStringList row(qsizetype(at.size()));
    for (int r = 1; !rs.eof(); rs.moveNext(), ++r) {
        for (size_t k = 0; k < at.size(); ++k)
            row[qsizetype(k)] = rs.field(at[k]).toString();
        // The tag is what clicking, updating and deleting take the food's id from, not the text
        // shown in column 0.
        gridFood->setCellTag(r, 0, row[0]);
        gridFood->setRowTexts(r, row);
    }
    listing_ = false;
    rs.close();
    // One empty set for each grid row, the title row included, so that a grid row number indexes
    // changed_ directly.
    changed_ = QVector<QSet<int>>(gridFood->rows());
    // Ids, categories and titles as wide as the forms' font needs.
    gridFood->widenColumnsToTexts();
}

// Runs the filter held in the node's key. Both numbers pass through toInt, so what is joined into
// the SQL is numeric.
void frmSelOnlyFood::treeSort_NodeClick(QTreeWidgetItem* node) {
    try {
        const QString key = node ? node->data(0, Qt::UserRole).toString() : QString();
        if (key.isEmpty())
            return;
        const ParamPairs pairs = parseQueryString(key);
        const int parent = toInt(getParam(pairs, QStringLiteral("iFId")));
        const QString code = QString::number(toInt(getParam(pairs, QStringLiteral("iFoodClass"))));
        const QString join = QStringLiteral(" from foodtab_new a,foodsorttab_new b where b.iFoodClass=a.iFoodClass and ");
        // A child category lists its own foods, a top category those of its children:
        // "iFId=12&iFoodClass=1203" gives a.iFoodClass=1203, while "iFId=0&iFoodClass=12" gives
        // b.iFId=12.
        const QString cond = parent != 0 ? QStringLiteral("a.iFoodClass=") + code : QStringLiteral("b.iFId=") + code;
        setFilter(QStringLiteral("select count(*) as iCount") + join + cond,
                  QStringLiteral("select a.*,b.sFoodClassName") + join + cond, {});
    } catch (const AppError& e) {
        platform::ui::message(QStringLiteral("发生错误！") + QString::number(e.number()) + e.description());
    }
}

// Runs at each change of the text. Spaces, the full-width one included, are taken out first, and a
// text left empty keeps the present list instead of listing the whole library.
void frmSelOnlyFood::txtSearchFood_Change() {
    QString text = txtSearchFood->text();
    text.remove(u' ');
    text.remove(u'\u3000');
    if (text.isEmpty())
        return;
    const QString join = QStringLiteral(" from foodtab_new a,foodsorttab_new b where b.iFoodClass=a.iFoodClass and "
                                        "(a.sFoodName like binary ? or a.sPinYin like ?)");
    const QString countSql = QStringLiteral("select count(*) as iCount") + join;
    // A name matches when it holds the text anywhere, the pinyin initials only from their start:
    // "bg" becomes "%bg%" for the name and "bg%" for sPinYin. The order follows the two
    // placeholders in join.
    const platform::Params params{QStringLiteral("%") + text + QStringLiteral("%"), text + QStringLiteral("%")};
    try {
        // One Latin letter or digit matches much of the library: listed only
        // when it matches 100 foods or fewer.
        if (text.size() == 1 && text.at(0).unicode() < 128) {
            // The count runs before setFilter, so a text that is turned down leaves the former
            // filter, its list and the unsaved edits in place.
            AppState& st = state();
            st.lastSql = countSql;
            platform::Recordset rs;
            rs.open(countSql, st.dbConnection, params);
            if (!rs.eof() && toInt(rs.field(QStringLiteral("iCount"))) > 100)
                return;
        }
        setFilter(countSql, QStringLiteral("select a.*,b.sFoodClassName") + join, params);
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("txtSearchFood_Change()"), formName);
    }
}

void frmSelOnlyFood::cmbOrder_Click() {
    try {
        loadGrid();
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("cmbOrder_Click()"), formName);
    }
}

// Remembers the clicked food for "选用"; in management mode a click selects nothing. loadGrid does
// not reset the choice, so it outlasts a new search or category.
void frmSelOnlyFood::gridFood_Click(int row) {
    if (bShowCY || row < 1 || row >= gridFood->rows())
        return;
    const int id = toInt(gridFood->cellTag(row, 0));
    if (id > 0) {
        txtSelectFood->setText(gridFood->cellText(row, 6));
        txtSelectFoodTag = QString::number(id);
    }
}

void frmSelOnlyFood::gridFood_DblClick(int row) {
    if (bShowCY || row < 1)
        return;
    // Sets the choice from this row first, since cmdOk_Click takes the food from txtSelectFoodTag
    // and not from the grid.
    gridFood_Click(row);
    cmdOk_Click();
}

// Reads the chosen food again by its id, so the callback gets the name as stored, not a change in
// the grid that has not been saved.
void frmSelOnlyFood::cmdOk_Click() {
    AppState& st = state();
    try {
        if (txtSelectFoodTag.isEmpty()) {
            platform::ui::message(QStringLiteral("你还没有选中一样食物/家常菜！"), platform::ui::Buttons::Ok,
                                  QStringLiteral("提示"), platform::ui::Icon::Warning);
            return;
        }
        if (comeFrom != pickFrom)
            return;
        st.lastSql = QStringLiteral("select id,sFoodName,iFoodType from foodtab_new  where id=") +
                     QString::number(toInt(txtSelectFoodTag));
        platform::Recordset rs;
        rs.open(st.lastSql, st.dbConnection);
        // The food can be gone by now, for instance when it was clicked and then deleted: the
        // deletion does not reset txtSelectFoodTag.
        if (rs.eof()) {
            rs.close();
            platform::ui::message(QStringLiteral("未找到此食物！"));
            return;
        }
        const QString name = rs.field(QStringLiteral("sFoodName")).toString();
        const int id = toInt(rs.field(QStringLiteral("id")));
        // Name and id are copied out and the record set is closed before onPick runs, so the
        // callback may use the connection for its own statements.
        rs.close();
        if (onPick)
            onPick(name, id);
        // Comes after the callback: when onPick throws an AppError, it is reported and the window
        // stays open for another try.
        accept();
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("cmdOK_Click()"), formName);
    }
}

// Writes the marked cells of one row in a single statement. Marks on fTa are possible in no column
// outside the table; marks in columns 1 and 14 give "update foodtab_new set iCY1=?,fCa=? where
// id=?". Returns false without a statement when no marked column is writable or the row has no id.
// The row must be a valid index of changed_.
bool frmSelOnlyFood::updateRow(int row) {
    const int id = toInt(gridFood->cellTag(row, 0));
    QStringList sets;
    platform::Params values;
    // The set has no fixed order, so each pass adds a name and its value together; that keeps
    // placeholders and values in step. The id is appended last, for the "where".
    for (int c : changed_[row]) {
        if (!writable(c))
            continue;
        const QString field = foodFieldArr[c - 1];
        const QString text = gridFood->cellText(row, c);
        sets << field + QStringLiteral("=?");
        if (field.startsWith(u'i'))
            values << toInt(text);
        else if (field.startsWith(u'f'))
            values << toDouble(text);
        else
            values << text;
    }
    if (sets.isEmpty() || id <= 0)
        return false;
    values << id;
    AppState& st = state();
    st.lastSql = QStringLiteral("update foodtab_new set ") + sets.join(u',') + QStringLiteral(" where id=?");
    st.dbConnection.execute(st.lastSql, values);
    return true;
}

// The server would cut a longer text without a word: "更新" writes nothing
// while a changed text does not fit its column.
bool frmSelOnlyFood::changedTextsFit() const {
    // The texts of all changed rows are gathered and checked in one go before the first update, so
    // one that is too long in row 9 does not leave rows 1 to 8 already written. The label names
    // the row and column, as in "第9行的食物名称".
    QList<common::ColumnValue> texts;
    for (int r = 1; r < gridFood->rows() && r < changed_.size(); ++r)
        for (int c : changed_[r])
            if (writable(c) && foodFieldArr[c - 1].startsWith(u's'))
                texts.append({QStringLiteral("第") + QString::number(r) + QStringLiteral("行的") + foodHZArr[c - 1],
                              QStringLiteral("foodtab_new"), foodFieldArr[c - 1], gridFood->cellText(r, c)});
    return common::checkLengths(texts);
}

void frmSelOnlyFood::cmdEdit_Click() {
    // A nutrient the grid refused was not taken: nothing is stored and no
    // success is reported, the grid has said why.
    if (!platform::ui::commitForSave(gridFood))
        return;
    if (!changedTextsFit())
        return;
    try {
        // Only what the user changed since the list was made is written, for
        // built-in foods as for the others: an untouched row keeps its stored
        // values (a NULL stays NULL).
        for (int r = 1; r < gridFood->rows() && r < changed_.size(); ++r) {
            if (changed_[r].isEmpty())
                continue;
            updateRow(r);
            // Cleared row by row, right after its update. If row 5 fails, the rows before it are
            // stored and unmarked, while row 5 and those after it keep their marks, and the next
            // "更新" tries just these.
            changed_[r].clear();
        }
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("cmdEdit_Click()"), formName);
        return;
    }
    platform::ui::message(QStringLiteral("更新成功！"));
}

// Goes from refusals to the question to the deletion: the user is asked to confirm only once the
// food is known to be neither built in nor used in a recipe or home dish.
void frmSelOnlyFood::cmdDel_Click() {
    try {
        const int row = gridFood->currentRow();
        // 0 stands for no usable row, whether none is current, the title row is, or the row has no
        // id.
        const int id = row >= 1 ? toInt(gridFood->cellTag(row, 0)) : 0;
        if (id <= 0) {
            platform::ui::message(QStringLiteral("请选中要删除的食物！"));
            return;
        }
        // Ids up to and including systemFoodMaxId count as built in; the foods with higher ids can
        // be deleted.
        if (id <= systemFoodMaxId) {
            platform::ui::message(QStringLiteral("系统自带食物，无权删除！"));
            return;
        }
        const QString name = gridFood->cellText(row, 6);
        switch (foodReference(id)) {
        case FoodReference::Recipe:
            platform::ui::message(QStringLiteral("此食物[") + name + QStringLiteral("]已经在食谱中被应用，不能删除！"));
            return;
        case FoodReference::HomeDish:
            platform::ui::message(QStringLiteral("此食物[") + name +
                                  QStringLiteral("]已经在【家常菜】谱中被应用，不能删除！"));
            return;
        case FoodReference::None:
            break;
        }
        if (platform::ui::message(QStringLiteral("删除后不能恢复，你确定要删除此食物[") + name + QStringLiteral("]吗？"),
                                  platform::ui::Buttons::YesNo,
                                  QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
            return;
        AppState& st = state();
        st.lastSql = QStringLiteral("delete from foodtab_new where id=") + QString::number(id);
        st.dbConnection.execute(st.lastSql);
        // The row leaves the grid only after the statement has succeeded. Its entry in changed_
        // goes too, which moves the later marks up with their rows: after row 4 is deleted, the
        // marks of row 5 are at 4.
        gridFood->removeRow(row);
        if (row < changed_.size())
            changed_.remove(row);
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("cmdDelSW_Click()"), formName);
    }
}

// Opens the page for a new food; an empty page means there is nothing to open.
void frmSelOnlyFood::cmdAdd_Click() {
    const QString page = addNewFood();
    if (page.isEmpty())
        return;
    AppState& st = state();
    auto previous = st.reloadFoodList;
    // In place while openReportWindow runs, and the former function is put back when it returns.
    // It catches AppError itself, so a failing reload is reported under this form's name and does
    // not pass into the code that called it.
    st.reloadFoodList = [this] {
        try {
            loadGrid();
        } catch (const AppError& e) {
            reportError(e, QStringLiteral("loadGrid()"), formName);
        }
    };
    openReportWindow(page);
    state().reloadFoodList = previous;
}

// The event comes on losing activation as well as on gaining it, hence the check. Coming back to
// the window puts the keyboard in the search box.
void frmSelOnlyFood::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        txtSearchFood->setFocus();
}

void frmSelOnlyFood::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOutPanes();
}

// right() is the last pixel inside, hence the 1 taken off and added again. As designed the tree
// covers 8 to 167 and the grid starts at 171, a gap of 3; if the names need 200 pixels, the tree
// ends at 207 and the grid moves to 211. layOutPanes then gives the grid the width that is left.
void frmSelOnlyFood::fitTreePane() {
    // Never narrower than designed; the grid keeps its distance.
    const int gap = gridFood->x() - treeSort->geometry().right() - 1;
    treeSort->resize(std::max(treeSort->width(), common::wholeTextsWidth(treeSort)), treeSort->height());
    gridFood->move(treeSort->geometry().right() + 1 + gap, gridFood->y());
    layOutPanes();
}

// Leaves 20 pixels free at the right and below, both around the frame and inside it. With the
// designed positions, a window of 1000 by 700 gives a frame of 974 by 648, panes 580 high and a
// grid 783 wide. The tree's width is left as fitTreePane set it.
void frmSelOnlyFood::layOutPanes() {
    // A window made too small leaves the last layout that fitted.
    const int frameH = height() - frameSW->y() - px(300);
    const int frameW = width() - frameSW->x() - px(300);
    if (frameH <= 0 || frameW <= 0)
        return;
    frameSW->resize(frameW, frameH);
    const int treeH = frameH - treeSort->y() - px(300);
    const int gridW = frameW - gridFood->x() - px(300);
    if (treeH <= 0 || gridW <= 0)
        return;
    treeSort->resize(treeSort->width(), treeH);
    gridFood->resize(gridW, treeH);
}

void openFoodLibrary(QWidget* parent) {
    AppState& st = state();
    if (st.foodLibraryWindow) {
        st.foodLibraryWindow->raise();
        st.foodLibraryWindow->activateWindow();
        return;
    }
    auto* w = new frmSelOnlyFood(parent);
    // The window is modeless and no caller keeps it, so closing it has to free it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Must come before show(), whose show event runs formLoad, which reads the mode for the tick
    // columns and "选用".
    w->bShowCY = true;
    st.foodLibraryWindow = w;
    w->show();
    // Without a window manager a new window does not take the keyboard by
    // itself: typing would go on landing in the main window.
    w->raise();
    w->activateWindow();
}

void pickFood(QWidget* parent, std::function<void(const QString& name, int id)> onPick) {
    AppState& st = state();
    if (st.foodLibraryWindow) {
        st.foodLibraryWindow->raise();
        st.foodLibraryWindow->activateWindow();
        platform::ui::message(QStringLiteral("请先关闭“常用食物管理”窗口，再选择食物。"));
        return;
    }
    // Lives on the stack for as long as execDialog runs. onPick is called from cmdOk_Click while
    // the dialog is still open; closing the window without a pick does not call it.
    frmSelOnlyFood w(parent);
    w.comeFrom = pickFrom;
    w.bShowCY = false;
    w.onPick = std::move(onPick);
    // Registered like the management window, so openFoodLibrary brings this one to the front while
    // it is open, and the destructor can tell that the reload function is its own.
    st.foodLibraryWindow = &w;
    platform::ui::execDialog(w);
}

}  // namespace nutrition
