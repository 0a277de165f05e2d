#pragma once
#include "common/childrecords/readrecords.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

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
    // None after the change; else what to tell of why it changed nothing
    // (empty when that has been told).
    std::optional<QString> changeCard();

    // The register rows of the child picked, by their ids, for the card
    // number picked: the change tells by them where the child went when the
    // number has no child any more.
    QString pickedNo_;
    common::ReadRecords picked_;
};

// Opens the window modally (the tree node "换卡与补卡").
void showFrmHK();

}  // namespace clinic
