#pragma once
#include <initializer_list>
#include <QDialog>
#include <QList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Grid;
}

namespace clinic {

// The frame of the editors that keep one table row per grid row: the
// commands "新增行", "删除行", "保存", "取消" above the grid. A new row goes
// before the active one; a delete asks first and then removes what is stored
// for the row.
class RowListEditor : public QDialog {
public:
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::Grid* gridTJNL = nullptr;

    virtual void Form_Load() = 0;
    void cmdAdd_Click();
    void cmdDel_Click();
    virtual void cmdOK_Click() = 0;
    void cmdCancel_Click();

protected:
    RowListEditor(const QString& title, const QString& formName, QWidget* parent);
    // Deletes the stored rows of grid row r; a failure throws.
    virtual void deleteStoredRow(int r) = 0;
    const QString formName_;
};

// The check-up ages: one row per age in completed months, keyed by the month.
class frmTJNL : public RowListEditor {
public:
    explicit frmTJNL(QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdOK_Click() override;

protected:
    void deleteStoredRow(int r) override;
};

// The six guidance texts of each age band; the bands themselves are fixed.
class frmTJJY : public QDialog {
public:
    explicit frmTJJY(QWidget* parent = nullptr);

    platform::Grid* gridTJNL = nullptr;
    QLabel* labInfo = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QList<QPlainTextEdit*> txtInfo;

    void Form_Load();
    void gridTJNL_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    // The grid row whose band the boxes belong to; 0 before any band was
    // chosen, so a save never writes the empty boxes over a band's texts.
    int loadedRow_ = 0;
};

// The immunisation schedule, one row per dose, addressed by its id.
class frmTJJZ : public RowListEditor {
public:
    explicit frmTJJZ(QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdOK_Click() override;

protected:
    void deleteStoredRow(int r) override;
};

// Registers the windows "frmTJNL", "frmTJJY" and "frmTJJZ".
void registerCheckupEditors();

namespace checkupeditors_detail {
// Window frame shared by the editors: fixed size in twips, no maximise or
// minimise button, centred on the screen.
void setupEditorWindow(QDialog* dialog, int widthTwips, int heightTwips);
// The row of commands above a grid that fills the rest of the window.
void layOutCommandsAboveGrid(QDialog* dialog, std::initializer_list<QPushButton*> commands, QWidget* grid);
}  // namespace checkupeditors_detail

}  // namespace clinic
