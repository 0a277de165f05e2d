#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class QGroupBox;
class QPushButton;
class QToolButton;

namespace platform {
class Grid;
}

namespace clinic {

// The controls of the opener that the picker writes the chosen child into.
// The opener points them at its own controls before showing the picker; a
// control left empty is skipped. For the card-replacement window txtNo is its
// txtOldNo and dtBirthday its txtBirthday.
struct ChildPickerTarget {
    QPointer<QLineEdit> txtNo;
    QPointer<QLineEdit> txtName;
    QPointer<QComboBox> cmbSex;
    QPointer<QDateEdit> dtBirthday;
};

// The child picker: finds registered children by card number and name and
// hands the chosen one to its opener.
class frmSelUser : public QDialog {
public:
    explicit frmSelUser(QWidget* parent = nullptr);

    // The opener's tag ("frmSJ", "frmUserEdit", "frmhk_seloldno", compared
    // ignoring case) and its controls. Both outlive the window, so an opener
    // sets both before every showing.
    static inline QString sComeFrom;
    static inline ChildPickerTarget target;

    QGroupBox* frameSearch;
    QLineEdit* txtNo;
    QToolButton* cmdSKOldNo;
    QLineEdit* txtName;
    QPushButton* cmdSearch;
    QPushButton* cmdOK;
    QPushButton* cmdClear;
    QPushButton* cmdCancel;
    platform::Grid* gridChild;

    void Form_Load();
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
};

// Sets the tag and the controls, then shows the picker modally.
void showChildPicker(const QString& comeFrom, const ChildPickerTarget& target, QWidget* parent = nullptr);

}  // namespace clinic
