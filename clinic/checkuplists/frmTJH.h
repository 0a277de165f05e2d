#pragma once
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace platform {
class Grid;
}

namespace clinic {

// The check-up history: one line per child and check date, found by card
// number, name and a range of check dates; a line opens in the entry
// window, or is deleted with its whole check-up.
class frmTJH : public QDialog {
public:
    explicit frmTJH(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLineEdit* txtNo;
    QToolButton* cmdSKOldNo;
    QLineEdit* txtName;
    QRadioButton* opt1;
    QRadioButton* opt2;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QPushButton* cmdSearch;
    QPushButton* cmdOK;
    QPushButton* cmdDel;
    QPushButton* cmdPrint;
    QPushButton* cmdExcel;
    QPushButton* cmdCancel;
    platform::Grid* gridChild;

    void Form_Load();
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdDel_Click();
    void cmdPrint_Click();
    void cmdExcel_Click();
    void cmdCancel_Click();

private:
    // The greatest check-up row id when the list was read: a row above it
    // is of a save since.
    qint64 listedUpTo_ = 0;
};

void showFrmTJH();

}  // namespace clinic
