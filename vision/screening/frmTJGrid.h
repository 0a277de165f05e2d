#pragma once
#include "platform/db/value.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace platform {
class Grid;
}

namespace vision {

struct healthSmallItem;

// The class entry window of a screening session: the class's children on the
// session's date, and for the child chosen one grid row per check item with
// the value, its grade, the correction state and the advice, graded as typed
// and saved with the advice phrases it teaches.
class frmTJGrid : public QDialog {
    Q_OBJECT
public:
    explicit frmTJGrid(QWidget* parent = nullptr);

    int checkBodyIndex = 0;  // the session's index in checkSessions
    int iS_Id = 0;           // the child shown; 0: none
    int iClassIndex = 0;     // the class's index in classCache
    bool bShowMsg = false;   // while set, a save ends without its list update and message
    int iOldListIndex = -1;  // the shown child's entry in lstStudent
    QString sOldValue;       // the current cell's text when it was entered
    bool dataChange = false;  // a cell was left changed since the child was chosen

    QLabel* labClass;
    QPushButton* cmdPrint_c1;
    QPushButton* cmdPrint_c;
    QListWidget* lstStudent;
    QLabel* labStudent;
    QPushButton* cmdPrint_s;
    QLabel* Label1;
    QComboBox* combAllJZ;
    QLabel* labYYBL;
    QPushButton* cmdSave;
    QLabel* saveInfo;
    QLabel* labJKJY;
    QComboBox* combJKJY;
    QLabel* Label2;
    platform::Grid* FGrid;

    // Lists the children of the class at classIndex present on the session's
    // date, those without any result marked "(未测)"; no child chosen.
    void setClassStudent(int classIndex);
    // Drops the mark "(未测)" of the entry at iOldListIndex.
    void setStudentCheckHave();
    void lstStudent_Click();
    void showHealthItem(int sessionIndex, int childId);
    void editStudentTJ(int sessionIndex, int childId);
    void setGrid(int nowrow, int iSmallId, const QString& sSmallName, const QString& sValue, const QString& sResult,
                 double dbChange, const QString& sCure, const QString& sJianKangJianYi);
    // The grade text of one value, and in sCure the correction text of
    // iCure when the grade needs correction. Values are graded as they will
    // be stored (full-width digits and signs read as ASCII).
    QString gridChange(int iSmallId, const QString& value, const QDate& dBirthday, const QDate& dCheckTime, int iSex,
                       int iCure, int childId, QString& sCure, double& dbChange) const;

    void fGridEnterCell(int row, int col);
    void fGridComboDropDown(int row, int col);
    void fGridCellChanged(int row, int col);
    void fGridCellEdited(int row, int col);
    void FGrid_LostFocus();
    void cmdSave_Click();
    // Saves the chosen child's rows; false when nothing could be saved
    // because no child is chosen, an entry was refused or a statement failed.
    bool saveGrid(bool automatic);
    void cmdPrint_c_Click();
    void cmdPrint_c1_Click();
    void cmdPrint_s_Click();

    // True when a change has been noted and not saved since.
    bool hasUnsavedChange() const { return unsaved_; }

    // A stored row of the child shown, as the window read it.
    struct StoredRow {
        int item = 0;
        platform::Value value, cure, advice;
        // The notation the value was taken in (an acuity's).
        platform::Value notation;
    };

protected:
    // Closing (the close button, Escape) keeps a change not saved yet.
    void reject() override;

private:
    // An edit typed into the current cell and not yet left, or an overall
    // advice changed, counts as a change before a save reads the grid.
    void notePendingEdit();
    // Saves a change noted and not saved yet (choosing another child,
    // closing); false, without saving, while an entry the grid refused has
    // not been told.
    bool savePending();
    bool needsCorrection(int row, const healthSmallItem& item) const;
    QDate checkDate() const;

    // The items a save replaces: those of the grid and the overall advice.
    QList<int> replacedItems() const;

    // The child's rows as the window read them, and the version of those a
    // save replaces as it read or last stored them: a save stores only
    // over that version, or asks.
    QList<StoredRow> readRows_;
    QString readVersion_;
    QString loadedAdvice_;
    bool unsaved_ = false;
    bool saving_ = false;
    // Choices of a child in the list, so that a save put off to after a
    // click on the list sees whether the click chose one (which saves).
    int childClicks_ = 0;
    bool loading_ = false;
};

// Opens the window on the session and class, as a double-click on a class
// node of the screening tree does, and shows it modally. An index outside
// the session list or the class cache is reported.
void openClassEntry(int sessionIndex, int classIndex);

// Registers frmTJGrid(sessionIndex, classIndex) for the screening page window.
void registerClassEntry();

}  // namespace vision
