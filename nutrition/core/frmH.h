#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
}

namespace nutrition {

class frmSJ;

// The history of the stored reports of one kind (iType 1 diet surveys, any
// other value guidance reports): listed by child, shown again in the main
// window's report pane, deleted and exported.
class frmH : public QDialog {
    Q_OBJECT
public:
    frmH(int iType, frmSJ* mainWindow, QWidget* parent = nullptr);

    int iType;
    QLabel* labSearch;
    QLineEdit* txtNameSearch;
    QCheckBox* chkAll;
    QPushButton* cmdView;
    QPushButton* cmdDel;
    QPushButton* cmdDC;
    platform::Grid* gridH;

    void loadH();
    void txtNameSearch_Change();
    void chkAll_Click();
    void cmdView_Click();
    void cmdDel_Click();
    void cmdDC_Click();
    // The path of the last export ("" when it failed).
    QString lastExport;

private:
    void layOut();
    void fillList();
    bool ticked(int row) const;

    frmSJ* main_;
};

// Opens the history of that kind modally over the main window.
void showHistory(int iType, frmSJ* mainWindow);

}  // namespace nutrition
