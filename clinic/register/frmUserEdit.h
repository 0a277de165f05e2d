#pragma once
#include "common/frmUser.h"

class QPushButton;
class QToolButton;

namespace clinic {

// Looks up a registered child by card number, changes its record, gives it a
// new photo or none, and deletes it with its check-up results and
// vaccinations. Shares the registration window's frames, fields, combos and
// photo buttons; only the commands differ.
class frmUserEdit : public common::frmUser {
public:
    explicit frmUserEdit(QWidget* parent = nullptr);

    QPushButton* cmdSearch;
    QPushButton* cmdDel;
    // Beside the card number, where the registration window proposes a number.
    QToolButton* cmdSearchNo;

    // Deletes the file of that name from the photo folder; ignores every error.
    void delFile(const QString& sFileName);

    void Form_Load();
    void txtNo_Change();
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdDel_Click();
    QString formName() const override { return QStringLiteral("frmUserEdit"); }

private:
    void load();
    void save();
    // False when another program's change of the child kept it from running.
    bool remove();
};

// Opens the window modally, loaded with the child of that card number when
// one is given (the tree node "儿童档案修改", the follow-up list).
void showFrmUserEdit(const QString& cardNo = QString());

}  // namespace clinic
