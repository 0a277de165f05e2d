#pragma once
#include "common/frmSelUser.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class Grid;
}

namespace vision {

struct LocalChange;

// The eight items in the order of the entry rows and of sj's iSmallId1..8.
inline constexpr int sjItems[8] = {12, 11, 131, 129, 132, 130, 148, 147};

// The single-child screening window "单个儿童视力筛查测评", the program's
// main window: the child block and the eight vision values of one walk-in
// screening, graded as they are typed and stored in sj, and the history of
// the walk-in screenings with their verdicts. Closing it ends the program.
class frmSJ : public QWidget, public common::ChildPickerOpener {
    Q_OBJECT
public:
    explicit frmSJ(QWidget* parent = nullptr);

    // The entry frame "新增测评记录".
    QGroupBox* frameAdd;
    QLineEdit* txtNo;
    QToolButton* cmdSKNo;
    QToolButton* cmdSearchNo;
    QLineEdit* txtName;
    QComboBox* cmbSex;
    QDateEdit* dtBirthday;
    QLineEdit* txtTel;
    QDateEdit* dtCheckDate;
    QLineEdit* txtAge;
    QComboBox* cmbSchool;
    QComboBox* cmbClass;
    platform::Grid* FGrid;
    QPushButton* cmdOK;
    QPushButton* cmdSave;
    QPushButton* cmdSetup;
    QPushButton* cmdBaoBiao;
    // Opens the start window of the kindergarten screenings.
    QPushButton* cmdMainMenu;

    // The history frame "检索历史记录".
    QGroupBox* frameP;
    QLineEdit* txtNameSearch;
    QDateEdit* dStartDate;
    QDateEdit* dEndDate;
    QToolButton* cmdSearch;
    QPushButton* cmdView;
    QPushButton* cmdUpdate;
    QPushButton* cmdDel;
    QToolButton* cmdKCPrint;
    QToolButton* cmdKCDC;
    QComboBox* cmbSchool_s;
    QComboBox* cmbClass_s;
    platform::Grid* gridH;

    void Form_Load();
    void setPosition();
    // Writes item row nowrow - 1 of FGrid: each of name, value and grade only
    // when it is not empty, the id only when it is 1 or more.
    void setGrid(int nowrow, int iSmallId, const QString& sSmallName, const QString& sValue, const QString& sResult);
    // The grade text of one value by the child's age at the check date; ""
    // for an empty value and for the eye positions.
    QString gridChange(int iSmallId, const QString& value, const QDate& dBirthday, const QDate& dCheckTime) const;
    void setAge();

    void cmdSearchNo_Click();
    void fGridEnterCell(int row, int col);
    void fGridComboDropDown(int row, int col);
    void fGridCellChanged(int row, int col);

    void cmdSave_Click();
    void cmdOK_Click();
    void cmdSetup_Click();
    void cmdBaoBiao_Click();
    void cmdMainMenu_Click();

    void cmdSearch_Click();
    void cmdView_Click();
    void cmdUpdate_Click();
    void cmdDel_Click();
    void cmdKCPrint_Click();
    void cmdKCDC_Click();
    void txtNo_LostFocus();

    // The picker hands the chosen child over here, whatever its sComeFrom.
    void takeChild(const common::PickedChild& child) override;
    void clearChild() override;
    bool offersRegistration() const override { return true; }
    bool offersCardReader() const override { return false; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The child that the picker or the look-up put into the block, by the
    // card number it came with, and the kindergarten and class it brought
    // (none when it brought none).
    struct ShownChild {
        QString no;
        std::optional<QString> school;
        std::optional<QString> klass;
    };

    // Either date changed: the age, and the grades of the values typed.
    void datesChanged();
    // Every value graded again by the dates and the notation in force.
    void gradeValuesAgain();
    // The grades on screen are those of the notation in force: after it was
    // changed (on this window's notation page or another window's), the
    // values are graded again.
    void followNotation();
    // Commits what is being typed into the dates and the grid and checks
    // every value against the notation in force; false when anything was
    // refused (said), and nothing may be stored.
    bool commitEntries();
    // The card number is no longer that of the child shown: that child's
    // data leaves the block.
    void cardNumberChanged();
    void leaveChild();
    // Empties every value and grade of the grid: they were another child's.
    void clearValues();
    // Adds the window's screening as a new row of sj and searches the history
    // again; the new row's id, or 0 when nothing was stored (after reporting).
    qint64 saveGrid();
    // The selected history row when it is a record row, else 0.
    int selectedHistoryRow() const;
    void fillSchoolAndClassLists();
    // What a save says of a value that the notation in force cannot hold,
    // naming the cell it stands in; nothing when the value may be stored.
    static std::optional<QString> storeRefusal(const QString& cell, int itemId, const QString& value);

    // Runs a change of the history row with the id over the version the
    // list read (or the window last stored); true when it was stored. A row
    // found deleted is told and leaves the list.
    bool changeHistoryRow(int id, const LocalChange& change, const QString& source);

    std::optional<ShownChild> shownChild_;
    // The version of each history row as listed, by id.
    QHash<int, QString> historyRead_;
    // Set while the picker or the look-up writes the child block.
    bool fillingChild_ = false;
    // The notation the grades on screen were given in.
    int gradedIn_ = 0;
    // The values on screen were stored (and belong to the child they were
    // stored for).
    bool valuesStored_ = false;
};

// The window, made and shown the first time (maximised), raised after.
frmSJ& showFrmSJ();
frmSJ* frmSJIfAny();
// Closes the window without ending the program (tests).
void destroyFrmSJ();

// Registers frmSJ as the first window of the start-up and of the start
// window's entry "sl_sj".
void registerWalkIn();

}  // namespace vision
