#pragma once
#include "platform/db/value.h"
#include "common/childregister.h"
#include "common/fieldlimits.h"
#include "common/procedures.h"

#include <QDialog>
#include <variant>
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace common {

// What the registration form of one program does its own way.
struct ChildFormVariant {
    // The value-list editors beside the combos, opened by name ("frmData",
    // "frmSchool") from this registry; none when it is null.
    const WindowRegistry* editors = nullptr;
    // The card reader's button beside the card number.
    bool cardReader = true;
    // Shown after a child is stored.
    QString savedMessage;
    // Runs after that message with the stored name, before the form closes.
    std::function<void(const QString& name)> saved;
    // The program's file choice for the photo (initial name, filter pairs);
    // the form's own dialog when it is null.
    std::function<QString(const QString& sFileName, const QString& filterStr)> selectFile;

    // The form the child picker opens: no list editors, no card reader.
    static ChildFormVariant forPicker();
};

// The window that registers a new child in childsjtab.
class frmUser : public QDialog, public ValueListComboHost {
public:
    explicit frmUser(const ChildFormVariant& variant, QWidget* parent = nullptr);

    QComboBox* cmb(int n) const override { return n >= 1 && n <= 16 ? cmb_[n] : nullptr; }
    QToolButton* cmdSelect(int n) const { return n >= 1 && n <= 16 ? cmdSelect_[n] : nullptr; }
    void setCapturedPhoto(const QString& path) override;

    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QGroupBox* frameET;
    QGroupBox* frameJT;
    QGroupBox* frameCS;
    QGroupBox* frameWY;

    QLineEdit* txtNo;
    QToolButton* cmdSKNo;
    QToolButton* cmdAutoNo;
    QLineEdit* txtName;
    QComboBox* cmbSex;
    QDateEdit* dtBirthday;
    QDateEdit* dtCreateDate;
    QLabel* imgPhoto;
    QLabel* labPhotoInfo;
    QPushButton* cmdPhotocSel;
    QPushButton* cmdPhotoCam;
    QPushButton* cmdClearPhoto;
    QLineEdit* txtPhoto;

    QLineEdit* txtFather;
    QLineEdit* txtFAge;
    QLineEdit* txtFHeight;
    QLineEdit* txtFMP;
    QLineEdit* txtMonth;
    QLineEdit* txtMAge;
    QLineEdit* txtMHeight;
    QLineEdit* txtMMP;
    QLineEdit* txtTel;
    QLineEdit* txtAddr;

    QLineEdit* txtTC;
    QLineEdit* txtCC;
    QLineEdit* txtYZ;
    QLineEdit* txtYT;
    QLineEdit* txtWeight;
    QLineEdit* txtHeight;

    void Form_Load();
    void cmdAutoNo_Click();
    void cmdPhotocSel_Click();
    // The photo's file choice (any name, the picture filter preselected), the
    // program's own when its variant gives one; "" when cancelled.
    QString selectFile(const QString& sFileName, const QString& filterStr);
    // The name an editor is told its opener by ("frmUser", "frmUserEdit").
    virtual QString formName() const { return QStringLiteral("frmUser"); }
    // The parents', birth and list fields, in the order of the columns
    // sFather .. sHeight, then sCMB1 .. sCMB16.
    platform::Params familyAndListValues() const;
    // The card number and name without blanks; false (after saying so) when
    // either is empty.
    bool cardNumberAndName(QString& no, QString& name) const;
    // Every text stored in the register with its column and label, the card
    // number and name as given, for the length check before a save.
    QList<common::ColumnValue> columnValues(const QString& no, const QString& name) const;
    void cmdPhotoCam_Click();
    void cmdClearPhoto_Click();
    void cmdSelect_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    const ChildFormVariant variant_;

private:
    void save();
    // The registration under the child's lock: what it refuses with, or
    // empty once the child is stored.
    QString store(const QString& no, const QString& name, const QDate& birthday, const QString& chosen,
                  const QString& photoName);
    std::array<QComboBox*, 17> cmb_{};
    std::array<QToolButton*, 17> cmdSelect_{};
};

}  // namespace common
