#pragma once
#include "common/listsupport.h"
#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class Grid;
}

namespace nutrition {

class frmSJ;

// The child picker of the main window: finds registered children by card
// number and name and writes the chosen one into the main window's child
// block, the child's id in the tag of its number box.
class frmSelUser : public QDialog {
    Q_OBJECT
public:
    explicit frmSelUser(frmSJ* target, QWidget* parent = nullptr);

    QString sComeFrom;
    QGroupBox* frameSearch;
    QLineEdit* txtNo;
    QLineEdit* txtName;
    QToolButton* cmdSKOldNo;
    QPushButton* cmdSearch;
    QPushButton* cmdOK;
    QPushButton* cmdClear;
    QPushButton* cmdCancel;
    platform::Grid* gridChild;

    void Form_Load();
    void cmdSearch_Click();
    void cmdOk_Click();
    void cmdClear_Click();
    void cmdCancel_Click();

private:
    frmSJ* target_;
};

// Shows the picker modally for the main window, its sComeFrom set.
void showChildPicker(const QString& comeFrom, frmSJ* target);

// The text LIKE ... ESCAPE '|' matches literally, as every program's
// searches take it.
using common::likeLiteral;

}  // namespace nutrition
