/*
 * Lists the stored reports of one kind in a grid, one row per report, and lets the user search
 * them by child name, tick, show, delete and export them. The constructor lays out the columns
 * once. After that, each change of the search text and each deletion rebuilds the rows through
 * fillList. Column 1 holds the tick, and the tag of column 0 holds the report's id, which is how
 * showing and deleting get from a row back to the stored report. Showing hands the page to the
 * main window and closes the dialog.
 */
#include "nutrition/core/frmH.h"

#include "common/exportgrid.h"
#include "common/values.h"
#include "nutrition/core/checktab.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/frmSJ.h"
#include "common/listsupport.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nutrition {

namespace {

// One registered child as the grid shows it: date and sex are already display text, so fillList
// can point its cells straight at these strings.
struct Child {
    int id = 0;
    QString name;
    QString birthday;
    QString sex;
};

struct Column {
    const char* title;
    int width;  // 0: the grid's default
};

// The 13 nutrient titles from column 6 on must stay in the order of the comma-separated totals in
// a stored report, because fillList places them by position alone.
const Column dietColumns[19] = {
    {"序号", 50},           {"", 30},             {"测评日期", 0},        {"儿童", 0},
    {"性别", 0},            {"出生日期", 0},       {"蛋白质(g)", 100},     {"脂肪(g)", 100},
    {"碳水化合物(g)", 100}, {"能量(KCal)", 100},   {"钙(mg)", 100},        {"铁(mg)", 100},
    {"锌", 100},            {"磷", 100},           {"视黄醇/A(μg)", 100},  {"硫胺素/B1(mg)", 100},
    {"核黄素/B2(mg)", 100}, {"尼克酸(mg)", 100},   {"抗坏血酸/C(mg)", 100}};
// Columns 1 to 5 mean the same here as in the diet table. The tick handling and the date and child
// cells rely on that and never ask which kind is listed.
const Column guidanceColumns[9] = {{"", 50},     {"", 30},     {"测评日期", 60}, {"儿童", 60}, {"性别", 40},
                                   {"出生日期", 60}, {"身高", 40}, {"体重", 40},     {"体检结果", 60}};

QString dateText(const platform::Value& v) {
    return common::shortDateText(common::parseDateText(v.toString()));
}

}  // namespace

frmH::frmH(int type, frmSJ* mainWindow, QWidget* parent) : QDialog(parent), iType(type), main_(mainWindow) {
    setWindowTitle(QStringLiteral("历史记录"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(760, 480);
    labSearch = new QLabel(QStringLiteral("按姓名查找"), this);
    txtNameSearch = new QLineEdit(this);
    chkAll = new QCheckBox(QStringLiteral("全选"), this);
    cmdView = new QPushButton(QStringLiteral("展示选中记录"), this);
    cmdView->setToolTip(QStringLiteral("只展示选中的第一行"));
    cmdDel = new QPushButton(QStringLiteral("删除选中记录"), this);
    cmdDel->setToolTip(QStringLiteral("删除选中记录"));
    cmdDC = new QPushButton(QStringLiteral("导出"), this);
    gridH = new platform::Grid(this);
    // "全选" ticks the rows of a selection that spans several.
    gridH->table()->setSelectionMode(QAbstractItemView::ContiguousSelection);
    auto* top = new QHBoxLayout;
    top->addWidget(labSearch);
    top->addWidget(txtNameSearch);
    top->addWidget(chkAll);
    top->addWidget(cmdView);
    top->addWidget(cmdDel);
    top->addWidget(cmdDC);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(gridH);
    connect(txtNameSearch, &QLineEdit::textChanged, this, [this] { txtNameSearch_Change(); });
    // clicked fires on the user's action only; a setChecked from code would not change the rows'
    // ticks.
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAll_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdDC, &QPushButton::clicked, this, [this] { cmdDC_Click(); });
    // A double-click on a title sorts the list by that column; on a row it
    // shows the report (a tick box's double-click only ticks).
    gridH->setUserSort(true);
    connect(gridH, &platform::Grid::doubleClicked, this, [this](int, int c) {
        if (c != 1)
            cmdView_Click();
    });
    loadH();
}

void frmH::layOut() {
    const bool diet = iType == checktab::dietSurvey;
    const Column* columns = diet ? dietColumns : guidanceColumns;
    const int count = diet ? 19 : 9;
    gridH->setRows(1);
    gridH->setCols(count);
    for (int c = 0; c < count; ++c) {
        gridH->setCellText(0, c, QString::fromUtf8(columns[c].title));
        gridH->setColumnWidth(c, columns[c].width ? columns[c].width : 80);
        // Only the tick box changes, by a click; nothing typed would be kept.
        gridH->setColumnLocked(c, c != 1);
    }
    gridH->setColumnKind(1, platform::Grid::CellKind::Check);
    if (!diet) {
        gridH->setColumnKind(2, platform::Grid::CellKind::Date);
        gridH->setColumnKind(5, platform::Grid::CellKind::Date);
    }
}

void frmH::loadH() {
    layOut();
    txtNameSearch_Change();
}

// Also serves as the general refresh, called on opening and after deletions. fillList empties the
// grid before it queries, so after a failure the old rows are gone rather than left looking
// current.
void frmH::txtNameSearch_Change() {
    try {
        fillList();
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("txtNameSearch_Change"), QStringLiteral("frmH"));
    }
}

void frmH::fillList() {
    AppState& st = state();
    gridH->clearRows();
    const QString typed = txtNameSearch->text();
    QList<Child> children;
    {
        QString sql = QStringLiteral("select id,sName,dBirthday,iSex from childsjtab");
        platform::Params params;
        if (!typed.isEmpty()) {
            sql += QStringLiteral(" where sName like concat('%',?,'%') escape '|'");
            // The typed text is bound as a parameter and never joined into the SQL. The escape
            // clause names | as the sign that makes a % or _ in the pattern an ordinary character.
            params << common::likeLiteral(typed);
        }
        st.lastSql = sql;
        platform::Recordset rs;
        rs.open(sql, st.dbConnection, params);
        // An iSex other than 1 is listed as 女.
        for (; !rs.eof(); rs.moveNext())
            children.append({toInt(rs.field(QStringLiteral("id"))), rs.field(QStringLiteral("sName")).toString(),
                             dateText(rs.field(QStringLiteral("dBirthday"))),
                             toInt(rs.field(QStringLiteral("iSex"))) == 1 ? QStringLiteral("男")
                                                                           : QStringLiteral("女")});
    }
    // One statement for every child, newest first; the rows then go under
    // their children in the register's order.
    const QList<checktab::StoredReport> reports = checktab::reports(iType == 1 ? 1 : 0);
    // Holds positions in reports, not copies, and keeps their order. With reports of children 7,
    // 3, 7, child 7 gets 0 and 2, child 3 gets 1; if the register names 3 first, the rows show
    // reports 1, 0, 2.
    QHash<int, QList<int>> byChild;
    for (int i = 0; i < reports.size(); ++i)
        byChild[reports[i].childId].append(i);
    // The pointers lead into children, which must not grow or change from here on. A null pointer
    // marks a report without a registered child.
    QList<std::pair<const Child*, int>> rows;
    QSet<int> listed;
    for (const Child& c : children) {
        if (listed.contains(c.id))
            continue;
        // Guards against an id that comes twice, which would list its reports twice. It also tells
        // the pass below which reports have no child. Under a search it holds the matching
        // children only, so that pass is skipped; otherwise every other child's reports would
        // appear as childless.
        listed.insert(c.id);
        for (int i : byChild.value(c.id))
            rows.append({&c, i});
    }
    // Reports of no registered child (none picked, or one since removed)
    // follow, so they can be seen and deleted.
    if (typed.isEmpty())
        for (int i = 0; i < reports.size(); ++i)
            if (!listed.contains(reports[i].childId))
                rows.append({nullptr, i});
    gridH->setRows(rows.size() + 1);
    const bool diet = iType == checktab::dietSurvey;
    const int cols = gridH->cols();
    // Many reports share a day: each day's text is made once. A line's
    // cells are views of the texts it shows, copied into the grid at once.
    QHash<qint64, QString> days;
    QList<QStringView> cells(cols);
    int n = 1;
    for (const auto& [child, index] : rows) {
        const checktab::StoredReport& r = reports[index];
        // Clears the previous row's views, whose texts may no longer exist, and leaves blank what
        // this row does not set.
        cells.fill(QStringView());
        const QString number = QString::number(n);
        cells[0] = number;
        auto day = days.constFind(r.checkDate.toJulianDay());
        if (day == days.constEnd())
            day = days.insert(r.checkDate.toJulianDay(), common::shortDateText(r.checkDate));
        cells[2] = *day;
        if (child) {
            cells[3] = child->name;
            cells[4] = child->sex;
            cells[5] = child->birthday;
        }
        // Declared outside the branches because the cells only point at these texts, which must
        // live until setRowViews has copied them.
        QString height, weight, status;
        if (diet) {
            // The grid has a column for each of the 13 totals only.
            int k = 6;
            if (!r.nutrientTotals.isEmpty())
                for (QStringView part : QStringView(r.nutrientTotals).tokenize(u',')) {
                    // With 19 columns, k runs from 6 to 18, so a fourteenth part is dropped.
                    // Totals of "12.5,8" fill columns 6 and 7 and leave the rest blank.
                    if (k >= cols)
                        break;
                    cells[k++] = part;
                }
        } else {
            height = common::numberText(r.height);
            weight = common::numberText(r.weight);
            cells[6] = height;
            cells[7] = weight;
            if (r.growthStatus) {
                status = checktab::growthStatusText(*r.growthStatus);
                cells[8] = status;
            }
        }
        gridH->setRowViews(n, cells);
        // The visible number is only a count within this listing, so the id needs a place of its
        // own.
        gridH->setCellTag(n, 0, QString::number(r.id));
        ++n;
    }
    // The widths above hold the titles and dates of a smaller font.
    gridH->widenColumnsToTexts();
}

// fillList leaves the tick cell empty, which counts as unticked just like "0".
bool frmH::ticked(int row) const { return gridH->cellText(row, 1) == QLatin1String("1"); }

void frmH::chkAll_Click() {
    const QString value = chkAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    int first = 1, last = gridH->rows() - 1;
    const QList<QTableWidgetSelectionRange> ranges = gridH->table()->selectedRanges();
    // A selection of two or more rows limits the change to those rows; a single selected row means
    // the whole list. Selecting rows 0 to 3 changes 1 to 3, since row 0 holds the titles.
    if (!ranges.isEmpty() && ranges.first().bottomRow() > ranges.first().topRow()) {
        first = qMax(1, ranges.first().topRow());
        last = ranges.first().bottomRow();
    }
    for (int r = first; r <= last; ++r)
        gridH->setCellText(r, 1, value);
}

// Takes the topmost ticked row, or the current row if none is ticked. The dialog closes in every
// case, even when there was no row to show or reading the page failed.
void frmH::cmdView_Click() {
    int row = -1;
    for (int r = 1; r < gridH->rows() && row < 0; ++r)
        if (ticked(r))
            row = r;
    if (row < 0)
        row = gridH->currentRow();
    if (row >= 1 && main_) {
        try {
            const std::optional<QString> web = checktab::reportPage(toInt(gridH->cellTag(row, 0)));
            if (web) {
                main_->showStoredReport(*web);
            } else {
                showPage(main_->WebEdit);
                // showStoredReport sets this flag itself; here it must be set by hand, or the main
                // window's cmdSetup_Click would build a new guidance report instead of showing the
                // pane's page again.
                main_->isHistory = true;
            }
        } catch (const platform::AppError& e) {
            reportError(e, QStringLiteral("cmdView_Click"), QStringLiteral("frmH"));
        }
    }
    accept();
}

// Works on ticked rows only, with no fallback to the current row as in cmdView_Click, so nothing
// is deleted just because the cursor stands on it.
void frmH::cmdDel_Click() {
    QList<int> ids;
    for (int r = 1; r < gridH->rows(); ++r)
        if (ticked(r))
            ids << toInt(gridH->cellTag(r, 0));
    if (ids.isEmpty()) {
        platform::ui::message(QStringLiteral("请选中要删除的记录！"));
        return;
    }
    if (platform::ui::message(QStringLiteral("确认要删除吗？"), platform::ui::Buttons::YesNo,
                              QStringLiteral("重要提示"), platform::ui::Icon::Question) != platform::ui::Answer::Yes)
        return;
    try {
        for (int id : ids)
            checktab::deleteReport(id);
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("cmdDel_Click"), QStringLiteral("frmH"));
        // The reports are deleted one by one and the first failure ends the loop, so earlier ones
        // may already be gone; the refill shows what is left.
        txtNameSearch_Change();
        return;
    }
    platform::ui::message(QStringLiteral("删除成功！"));
    txtNameSearch_Change();
}

void frmH::cmdDC_Click() {
    // Exports the grid as it stands, so a name search narrows the export too.
    lastExport = common::exportGridToExcel(platform::GridSourceFor<common::GridSource>(*gridH));
}

// The dialog lives on the stack, which works because execDialog returns only once it is closed.
// The main window is passed twice: as the target for shown reports and as the Qt parent.
void showHistory(int iType, frmSJ* mainWindow) {
    frmH w(iType, mainWindow, mainWindow);
    platform::ui::execDialog(w);
}

}  // namespace nutrition
