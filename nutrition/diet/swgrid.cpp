#include "nutrition/diet/swgrid.h"

#include "common/typednumber.h"
#include "common/values.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/dietreport.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "platform/grid/grid.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace nutrition {

namespace {

constexpr int foodCol = 2;

// Places the pick button over the right end of the current food cell, or
// hides it when the current cell is none.
void placePickButton(frmSJ& w) {
    QToolButton* b = foodPickButton(w);
    if (!b)
        return;
    const int r = w.SWGrid->currentRow();
    if (r < 1 || w.SWGrid->currentCol() != foodCol) {
        b->hide();
        return;
    }
    QTableWidget* t = w.SWGrid->table();
    const QRect cell = t->visualRect(t->model()->index(r, foodCol));
    if (!cell.isValid() || !t->viewport()->rect().intersects(cell)) {
        b->hide();
        return;
    }
    const int side = cell.height();
    b->setGeometry(cell.right() - side + 1, cell.top(), side, side);
    b->show();
    b->raise();
}

void attach(frmSJ& w) {
    QObject::connect(w.cmdAddRow, &QPushButton::clicked, &w, [&w] { cmdAddRow_Click(w); });
    QObject::connect(w.cmdDelRow, &QPushButton::clicked, &w, [&w] { cmdDelRow_Click(w); });
    QObject::connect(w.cmdSPFX, &QPushButton::clicked, &w, [&w] { cmdSPFX_Click(w); });

    QTableWidget* t = w.SWGrid->table();
    auto* b = new QToolButton(t->viewport());
    b->setObjectName(QStringLiteral("cmdPickFood"));
    b->setText(QStringLiteral("…"));
    b->setToolTip(QStringLiteral("选择食物"));
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    QObject::connect(b, &QToolButton::clicked, &w,
                     [&w] { pickFoodForRow(w, w.SWGrid->currentRow(), w.SWGrid->currentCol()); });
    QObject::connect(w.SWGrid, &platform::Grid::currentCellChanged, &w, [&w] { placePickButton(w); });
    QObject::connect(t->verticalScrollBar(), &QScrollBar::valueChanged, &w, [&w] { placePickButton(w); });
    QObject::connect(t->horizontalScrollBar(), &QScrollBar::valueChanged, &w, [&w] { placePickButton(w); });
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionResized, &w, [&w] { placePickButton(w); });
    QObject::connect(t->verticalHeader(), &QHeaderView::sectionResized, &w, [&w] { placePickButton(w); });
}

}  // namespace

QToolButton* foodPickButton(frmSJ& w) {
    return w.SWGrid->table()->viewport()->findChild<QToolButton*>(QStringLiteral("cmdPickFood"),
                                                                  Qt::FindDirectChildrenOnly);
}

void cmdAddRow_Click(frmSJ& w) {
    w.SWGrid->commitEditor();
    const int r = w.SWGrid->currentRow();
    if (r < 1)
        return;
    const int c = w.SWGrid->currentCol();
    w.SWGrid->insertRow(r);
    // The empty row takes what is typed next, in the column that was
    // current; left to the row moved down, a key would replace its value.
    w.SWGrid->focusCell(r, std::max(c, 1));
    placePickButton(w);
}

void cmdDelRow_Click(frmSJ& w) {
    w.SWGrid->commitEditor();
    const int r = w.SWGrid->currentRow();
    if (r < 1 || r >= w.SWGrid->rows())
        return;
    w.SWGrid->removeRow(r);
    placePickButton(w);
}

void pickFoodForRow(frmSJ& w, int r, int c) {
    platform::Grid* grid = w.SWGrid;
    if (r < 1 || r >= grid->rows() || c != foodCol)
        return;
    grid->commitEditor();
    grid->setCurrentCell(r, c);
    // The food goes into the row current when it is picked: the picker is
    // modal, so that is the row whose button was pressed.
    pickFood(&w, [grid](const QString& name, int id) {
        const int row = grid->currentRow();
        if (row < 1 || row >= grid->rows())
            return;
        grid->setCellText(row, foodCol, name);
        grid->setCellTag(row, foodCol, QString::number(id));
    });
}

void registerDietSurvey() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    state().mainWindowAttachments.append([](frmSJ& w) { attach(w); });
}

}  // namespace nutrition
