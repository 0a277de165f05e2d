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

// The check-up ages: one row per age in completed months, keyed by the month.
class frmTJNL : public QDialog {
public:
    explicit frmTJNL(QWidget* parent = nullptr);

    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::Grid* gridTJNL = nullptr;

    void Form_Load();
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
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
class frmTJJZ : public QDialog {
public:
    explicit frmTJJZ(QWidget* parent = nullptr);

    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::Grid* gridTJNL = nullptr;

    void Form_Load();
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
};

// Registers the windows "frmTJNL", "frmTJJY" and "frmTJJZ".
void registerCheckupEditors();

namespace checkupeditors_detail {
// Window frame shared by the editors: fixed size in twips, no maximise or
// minimise button, centred on the screen.
void setupEditorWindow(QDialog* dialog, int widthTwips, int heightTwips);
// The row of commands above a grid that fills the rest of the window.
void layOutCommandsAboveGrid(QDialog* dialog, std::initializer_list<QPushButton*> commands, QWidget* grid);
// True when the cell text reads as a number (blanks and commas ignored).
bool isNumericText(const QString& text);
}  // namespace checkupeditors_detail

}  // namespace clinic
