#pragma once
#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {
class Grid;
}

namespace common {
class ValueListComboHost;
}

namespace clinic {

// The value-list editor: the entries of one datatab list in a grid. Opened
// from a child window's list button it edits only the list of that combo and
// refills the opener's combos of the list when it closes.
class frmData : public QDialog {
public:
    explicit frmData(QWidget* parent = nullptr);

    // Set by the opener before the window is shown.
    QString sComeFrom;
    int iFromIndex = 0;
    // The child window named by sComeFrom; without one nothing is refilled.
    common::ValueListComboHost* host = nullptr;

    QListWidget* lstData;
    platform::Grid* gridData;
    QPushButton* cmdAdd;
    QPushButton* cmdDel;
    QPushButton* cmdOK;
    QPushButton* cmdDefault;
    QPushButton* cmdCancel;

    void Form_Load();
    void lstData_Click();
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdOK_Click();
    void cmdDefault_Click();
    void cmdCancel_Click();

    void done(int r) override;

private:
    void loadGrid(int n);
    void save();
    void refreshOpener();
    bool closing_ = false;
};

// The kindergarten editor: the rows of schooltab, adding, renaming, deleting.
// Closing refreshes what opened it: the kindergarten tree ("yey") or the
// kindergarten combo of a child window.
class frmSchool : public QDialog {
public:
    explicit frmSchool(QWidget* parent = nullptr);

    // The caption of cmdSave, a text of each program: "保 存" by default.
    static QString& saveCaption();
    static QString defaultSaveCaption();

    QString sComeFrom;
    common::ValueListComboHost* host = nullptr;

    QGroupBox* frameAdd;
    QLineEdit* txtName;
    QLineEdit* txtCode;
    QPushButton* cmdOK;
    QGroupBox* frameList;
    platform::Grid* gridData;
    QPushButton* cmdSave;
    QPushButton* cmdDel;
    QPushButton* cmdDefault;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdDefault_Click();
    void cmdCancel_Click();

    void done(int r) override;

private:
    void loadGrid();
    void add();
    void refreshOpener();
    bool closing_ = false;
};

// Shows the editors modally with the members the opener left in
// common::childEditorRequest(), clearing them: an opening that sets none (the
// navigation tree's) has no opener form and starts on the first list.
void showFrmData();
void showFrmSchool();

// Registers the windows "frmData", "frmSchool" and "frmSchool.yey" (the
// kindergarten tree's opening, which sets sComeFrom "yey").
void registerListEditors();

}  // namespace clinic
