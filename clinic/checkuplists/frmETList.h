#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class Grid;
}

namespace clinic {

// The child register as one wide list, found by card number and name; it
// only reads.
class frmETList : public QDialog {
public:
    explicit frmETList(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLabel* Label2;
    QLineEdit* txtNo;
    QToolButton* cmdSKOldNo;
    QLabel* Label1;
    QLineEdit* txtName;
    QPushButton* cmdSearch;
    QPushButton* cmdPrint;
    QPushButton* cmdExcel;
    platform::Grid* gridChild;

    void Form_Load();
    void Form_Resize();
    void cmdSearch_Click();
    void cmdPrint_Click();
    void cmdExcel_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

void showFrmETList();

}  // namespace clinic
