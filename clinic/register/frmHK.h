#pragma once
#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace clinic {

// Gives a registered child a new card number; the child's check-up results
// and vaccinations move with it.
class frmHK : public QDialog {
public:
    explicit frmHK(QWidget* parent = nullptr);

    QGroupBox* frameOld;
    QLineEdit* txtOldNo;
    QToolButton* cmdSKOldNo;
    QToolButton* cmdSelOldNo;
    QLineEdit* txtName;
    QDateEdit* txtBirthday;
    QComboBox* cmbSex;
    QGroupBox* frameNew;
    QLineEdit* txtNewNo;
    QToolButton* cmdSKNewNo;
    QToolButton* cmdAutoNewNo;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdSelOldNo_Click();
    void cmdAutoNewNo_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void changeCard();
};

// Opens the window modally (the tree node "换卡与补卡").
void showFrmHK();

}  // namespace clinic
