/*
 * Builds a search window over childsjtab and fills its grid from a single SELECT. One table of
 * columns drives the work: headers, widths, the select list and the conversion of each value come
 * from the same entries, so the grid and the query keep the same order. The constructor lays out
 * the widgets and then loads the empty grid; each search replaces the rows, and printing and
 * export take what the grid holds at that moment. Searches run on the connection and recordset in
 * the shared state.
 */
#include "clinic/checkuplists/frmETList.h"

#include "clinic/checkuplists/listsupport.h"
#include "common/listsupport.h"
#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/pictures.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <QToolButton>

#include <algorithm>

namespace clinic {

namespace {

const QString kModule = QStringLiteral("frmETList");

// 15 twips to a pixel at 96 dots per inch.
constexpr int px(int twips) { return twips / 15; }
// Whole-number division drops the remainder: 120 and 720 twips give 8 and 48 pixels, 200 gives 13.
constexpr int kGridLeft = px(120), kGridTop = px(720), kMargin = px(200);

enum class Kind { Text, Sex, Date };
// The field name goes into the SQL text as it stands, so it must be a column of childsjtab. It is
// null only for the blank first column, which the search loops skip.
struct Column {
    const char* header;
    int width;
    const char* field;
    Kind kind;
};
// The order here is both the grid's and the SELECT's. A new column needs just one entry, with the
// kind that turns its value into text.
const Column kColumns[] = {
    {"", 10, nullptr, Kind::Text},
    {"编(卡)号", 70, "sNo", Kind::Text},
    {"名称", 45, "sName", Kind::Text},
    {"性别", 30, "iSex", Kind::Sex},
    {"出生日期", 63, "dBirthday", Kind::Date},
    {"建档日期", 63, "dCreateDate", Kind::Date},
    {"家庭电话", 75, "sTel", Kind::Text},
    {"托幼机构", 80, "sCMB2", Kind::Text},
    {"父亲姓名", 55, "sFather", Kind::Text},
    {"父亲职业", 55, "sCMB4", Kind::Text},
    {"父亲电话", 75, "sFMP", Kind::Text},
    {"母亲姓名", 55, "sMonth", Kind::Text},
    {"母亲职业", 55, "sCMB6", Kind::Text},
    {"母亲电话", 75, "sMMP", Kind::Text},
    {"户籍情况", 55, "sCMB7", Kind::Text},
    {"家庭住址", 100, "sAddr", Kind::Text},
    {"胎次", 30, "sTC", Kind::Text},
    {"出生地点", 100, "sCMB12", Kind::Text},
};
constexpr int kColumnCount = int(std::size(kColumns));

}  // namespace

frmETList::frmETList(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("儿童档案列表"));
    // This replaces the dialog's own flags with those of an ordinary window, which brings the
    // minimize and maximize buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(px(12750), px(8355));

    Frame1 = new QGroupBox(QStringLiteral("检索"), this);
    Frame1->setGeometry(kGridLeft, 0, px(5775), px(615));
    Label2 = new QLabel(QStringLiteral("编(卡)号"), Frame1);
    txtNo = new QLineEdit(Frame1);
    cmdSKOldNo = new QToolButton(Frame1);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    common::showPicture(cmdSKOldNo, common::Picture::SwipeCard);
    Label1 = new QLabel(QStringLiteral("姓名"), Frame1);
    txtName = new QLineEdit(Frame1);
    cmdSearch = lists::button(QStringLiteral("检索"), Frame1, QStringLiteral("检索"));
    common::showPicture(cmdSearch, common::Picture::Search);
    {
        // The layout must be in place before the frame's minimum size hint is read below. Spare
        // width goes 3 to 2 to the number and name boxes.
        auto* h = new QHBoxLayout(Frame1);
        h->setContentsMargins(6, 0, 6, 2);
        h->addWidget(Label2);
        h->addWidget(txtNo, 3);
        h->addWidget(cmdSKOldNo);
        h->addWidget(Label1);
        h->addWidget(txtName, 2);
        h->addWidget(cmdSearch);
    }
    // 615 twips hold the title and one row of a smaller font: the frame grows
    // to what its row needs, and the grid below moves down with it.
    Frame1->resize(Frame1->size().expandedTo(Frame1->minimumSizeHint()));
    cmdPrint = lists::button(QStringLiteral("打印"), this);
    cmdExcel = lists::button(QStringLiteral("导出"), this);
    const int buttonsLeft = Frame1->geometry().right() + 10;
    cmdPrint->setGeometry(buttonsLeft, 12, 72, 26);
    cmdExcel->setGeometry(buttonsLeft + 78, 12, 72, 26);
    gridChild = new platform::Grid(this);
    // At its drawn height of 41 pixels the frame ends at 40, and 40 + 1 + 7 gives 48, which is
    // kGridTop; only a taller frame pushes the grid down.
    gridChild->move(kGridLeft, std::max(kGridTop, Frame1->geometry().bottom() + 1 + px(105)));

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });

    // Comes after the grid has been placed, because loading ends in Form_Resize, which reckons
    // from the grid's position.
    Form_Load();
    lists::centreOnScreen(this);
}

void frmETList::Form_Load() {
    gridChild->setCols(kColumnCount);
    gridChild->setRows(1);
    for (int c = 0; c < kColumnCount; ++c) {
        gridChild->setCellText(0, c, QString::fromUtf8(kColumns[c].header));
        gridChild->setColumnWidth(c, kColumns[c].width);
        gridChild->setColumnLocked(c);
    }
    // The widths above cut a header, a date or a card number at the
    // window's font: a column grows to hold its texts.
    gridChild->widenColumnsToTexts();
    Form_Resize();
}

void frmETList::Form_Resize() {
    // The outer size, title bar and frame included, as the layout was drawn.
    const QRect outer = frameGeometry();
    // With an outer width of 850 and the grid at 8, this leaves 850 - 8 - 13 = 829 pixels.
    const int w = outer.width() - gridChild->x() - kMargin;
    const int h = outer.height() - gridChild->y() - kMargin;
    // A window too small for the margins leaves the grid at its last size.
    if (w <= 0 || h <= 0)
        return;
    gridChild->resize(w, h);
}

void frmETList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

// Both boxes narrow the search together, and an empty one adds no condition; with both empty the
// whole register is listed.
void frmETList::cmdSearch_Click() {
    auto& st = state();
    try {
        gridChild->clearRows();
        // The columns the list shows, not every column: a register of
        // 100,000 children is read and held whole.
        QStringList shown;
        // Starts at 1 because column 0 has no field.
        for (int c = 1; c < kColumnCount; ++c)
            shown << QLatin1String(kColumns[c].field);
        QString sql = QStringLiteral("SELECT ") + shown.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM childsjtab WHERE id <> 0");
        platform::Params p;
        if (!txtNo->text().isEmpty()) {
            // Matches anywhere in the number: 12 finds 0123. The typed text is bound as a
            // parameter, and parameters must be added in the order of their question marks, number
            // before name.
            sql += QStringLiteral(" AND sNo LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            p << common::likeLiteral(txtNo->text());
        }
        if (!txtName->text().isEmpty()) {
            sql += QStringLiteral(" AND sName LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            p << common::likeLiteral(txtName->text());
        }
        sql += QStringLiteral(" ORDER BY sName, dBirthday");
        // Stored before the statement is opened, so it already names this query if opening fails.
        // It holds the question marks, not the typed values.
        st.lastSql = sql;
        auto& rs = st.dbRecordset;
        rs.open(sql, st.dbConnection, p);
        // One row more than the records, for the header; with no match only the header remains.
        gridChild->setRows(common::recordCount(rs) + 1);
        for (int r = 1; !rs.eof(); ++r, rs.moveNext()) {
            for (int c = 1; c < kColumnCount; ++c) {
                // Fields count from 0 without the blank column: the birthday, grid column 4, is
                // field 3.
                const platform::Value v = rs.field(c - 1);
                switch (kColumns[c].kind) {
                case Kind::Text: gridChild->setCellText(r, c, v.toString()); break;
                case Kind::Sex: gridChild->setCellText(r, c, lists::sexTextOf(v)); break;
                case Kind::Date: gridChild->setCellText(r, c, common::dateText(v)); break;
                }
            }
        }
        rs.close();
        // Repeated after filling, since the texts just found may be wider than those the columns
        // were fitted to at loading.
        gridChild->widenColumnsToTexts();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSearch_Click()"), kModule);
    }
}

// Prints the rows of the last search without querying again, so text typed since then has no
// effect.
void frmETList::cmdPrint_Click() { common::printList(*gridChild, QStringLiteral("儿童列表"), QPageLayout::Landscape); }

void frmETList::cmdExcel_Click() { common::exportList(*gridChild); }

void showFrmETList() {
    frmETList w;
    // Adds the maximized state before the window is shown; the resize that follows fits the grid
    // through resizeEvent.
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    platform::ui::execDialog(w);
}

}  // namespace clinic
