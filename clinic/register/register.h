#pragma once
#include "common/frmSelUser.h"
#include "common/frmUser.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

namespace clinic {

// Makes the child register's windows known by name ("frmUser").
void registerChildRegister();

// The registration form as the clinic programs show it: the value-list
// editors of the program's window registry, the card reader, and the hint
// where the new child's check-ups are entered.
common::ChildFormVariant childFormVariant();

// Opens the registration form modally (the tree node "儿童建档").
void showFrmUser();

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

// Shows the picker modally for one of the clinic windows: the tag
// ("frmSJ", "frmUserEdit", "frmhk_seloldno", compared ignoring case) decides
// which of the target's controls get the chosen child; "清空" only closes.
void showChildPicker(const QString& comeFrom, const ChildPickerTarget& target, QWidget* parent = nullptr);

}  // namespace clinic
