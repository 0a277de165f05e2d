/*
 * Provides the frame that the row-list editors share and registers the three check-up editors as
 * named windows. RowListEditor builds the buttons and the grid and handles adding, deleting and
 * cancelling; a derived editor supplies loading, saving and the deletion of a stored row.
 * Deletions reach the database at once, while added and edited rows wait in the grid for
 * cmdOK_Click.
 */
#include "clinic/catalogue/checkupeditors.h"

#include "clinic/core/state.h"
#include "common/errors.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>

namespace clinic {

namespace checkupeditors_detail {

// The sizes divide as whole numbers: 5505 by 8760 twips become 367 by 584 pixels. The size is set
// before the centring, which reads it back from the dialog.
void setupEditorWindow(QDialog* dialog, int widthTwips, int heightTwips) {
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    // 15 twips to a pixel at 96 dots per inch.
    dialog->setFixedSize(widthTwips / 15, heightTwips / 15);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), dialog->size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}

void layOutCommandsAboveGrid(QDialog* dialog, std::initializer_list<QPushButton*> commands, QWidget* grid) {
    auto* top = new QHBoxLayout;
    for (auto* b : commands)
        top->addWidget(b);
    // The stretch takes the spare width, so the buttons stay together at the left.
    top->addStretch();
    auto* main = new QVBoxLayout(dialog);
    main->setContentsMargins(6, 4, 6, 6);
    main->addLayout(top);
    main->addWidget(grid, 1);
}

}  // namespace checkupeditors_detail

// Form_Load is not called here: it is pure virtual, and a derived class's version cannot be
// reached while the base is being built. The derived constructor has to call it.
RowListEditor::RowListEditor(const QString& title, const QString& formName, QWidget* parent)
    : QDialog(parent), formName_(formName) {
    setWindowTitle(title);
    checkupeditors_detail::setupEditorWindow(this, 5505, 8760);

    cmdAdd = new QPushButton(QStringLiteral("新增行"), this);
    cmdDel = new QPushButton(QStringLiteral("删除行"), this);
    cmdOK = new QPushButton(QStringLiteral("保存"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    gridTJNL = new platform::Grid(this);

    checkupeditors_detail::layOutCommandsAboveGrid(this, {cmdAdd, cmdDel, cmdOK, cmdCancel}, gridTJNL);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void RowListEditor::cmdAdd_Click() {
    // Text still in the cell editor is stored in its own row before the insertion shifts the rows.
    gridTJNL->commitEditor();
    const int r = gridTJNL->currentRow();
    // Without an active data row the new row goes to the end. The new row
    // becomes the active one, so the next command acts on it, and takes
    // what is typed next.
    const int at = r >= 1 ? r : gridTJNL->rows();
    // With row 2 active, the new row becomes row 2 and the old one row 3. With only the heading
    // and three data rows and none active, it becomes row 4.
    gridTJNL->insertRow(at);
    gridTJNL->focusCell(at, 1);
}

void RowListEditor::cmdDel_Click() {
    gridTJNL->commitEditor();
    const int r = gridTJNL->currentRow();
    if (r < 1 || r >= gridTJNL->rows())
        return;  // no data row is active: nothing to delete
    if (platform::ui::message(QStringLiteral("确认要删除吗？删除后无法恢复。"), platform::ui::Buttons::YesNo,
                              QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    try {
        // The stored row goes first: if that throws, the grid row stays and still matches the
        // table.
        deleteStoredRow(r);
        gridTJNL->removeRow(r);
        platform::ui::message(QStringLiteral("删除成功！"));
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("cmdDel_Click()"), formName_);
    }
}

// Drops unsaved edits, but rows deleted through cmdDel_Click are already gone from the table and
// do not come back.
void RowListEditor::cmdCancel_Click() { reject(); }

void registerCheckupEditors() {
    auto& w = state().windows;
    // A new dialog is built for each opening, so nothing typed in an earlier one is carried over.
    w.add(QStringLiteral("frmTJNL"), [] {
        frmTJNL dlg;
        platform::ui::execDialog(dlg);
    });
    w.add(QStringLiteral("frmTJJY"), [] {
        frmTJJY dlg;
        platform::ui::execDialog(dlg);
    });
    w.add(QStringLiteral("frmTJJZ"), [] {
        frmTJJZ dlg;
        platform::ui::execDialog(dlg);
    });
}

}  // namespace clinic
