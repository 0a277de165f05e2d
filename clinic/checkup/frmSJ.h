#pragma once
#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/frmSJrules.h"
#include "platform/db/value.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolButton;

namespace platform {
class Grid;
}

namespace clinic {

// The check-up entry window "散居儿童体检": the child block, the three item
// grids with the nutrition verdict and the overall advice, and the
// immunisation tab. An opener sets the public variables, then calls
// Form_Load and shows the window modally.
class frmSJ : public QDialog {
    Q_OBJECT
public:
    explicit frmSJ(QWidget* parent = nullptr);

    // Set by an opener before Form_Load. An empty sOldNo opens a new
    // check-up; anything else the stored check-up of sOldNo and
    // dOldCheckDate. A save changes neither: a new check-up saved and then
    // saved again under another date leaves one check-up on each date.
    QString sOldNo;
    QString sOldName;
    int iOldSex = 0;
    QDate dOldBirthday;
    QDate dOldCheckDate;

    // Copied from checkupEntryRules() when the window is made.
    CheckupEntryRules rules;

    QPushButton* cmdSaveAll;
    QPushButton* cmdPrint;
    QTabBar* TabStrip1;
    QGroupBox* frameET;
    QGroupBox* frameWG;
    QGroupBox* frameSZFY;
    QGroupBox* frameCRB;
    QGroupBox* frameYFJZ;

    QLineEdit* txtNo;
    QToolButton* cmdSKNo;
    QToolButton* cmdSearchNo;
    QLineEdit* txtName;
    QDateEdit* dtBirthday;
    QComboBox* cmbSex;
    QDateEdit* dtCheckDate;
    QLineEdit* txtAge;
    QLabel* imgPhoto;
    QComboBox* combAllJZ;
    QLabel* labYYBL;
    QLabel* labJKJY;
    QComboBox* combJKJY;

    platform::Grid* gridWG;
    platform::Grid* gridSZFY;
    platform::Grid* gridCRB;
    platform::Grid* gridYFJZ;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;

    // Loading: sex items, the immunisation grid, the child block of a stored
    // check-up, the tab caption, then the item grids.
    void Form_Load();
    void setPosition();
    // Loads the picture file into imgPhoto; a file that is no picture leaves
    // the photo as it was.
    void loadPic(const QString& sPic);

    // Item grids.
    void initTJ();
    void showHealthItemSJ(platform::Grid* grid);
    void setGridSJ(platform::Grid* grid, int nowrow, int iSmallId, const QString& sSmallName, const QString& sValue,
                   const QString& sResult, const QString& sCure, const QString& sJianKangJianYi);
    // The evaluation text of a value; sCure receives the cure text. Runs
    // rules.gridChange_sj on the window's measures. acuityModel: the notation
    // a stored acuity was taken in; none for one typed here.
    QString gridChange_sj(int iSmallId, const QString& value, const QDate& dBirthday, const QDate& dCheckTime,
                          int iSex, int iCure, QString& sCure, std::optional<int> acuityModel = std::nullopt);
    void itemGridEnterCell(platform::Grid* grid, int row, int col);
    void itemGridComboDropDown(platform::Grid* grid, int row, int col);
    void itemGridCellChange(platform::Grid* grid, int row, int col);

    // Immunisation tab.
    void initYFJZ();
    void gridYFJZ_DblClick();

    void TabStrip1_Click();
    void txtNo_Change();
    // A change of the check date or of the birthday: the age shown, and the
    // values typed rated again for it (as is the child's sex, on a change of
    // the child, which ends in the check date's change).
    void dtCheckDate_Change();
    void dtBirthday_Change();
    void cmdSearchNo_Click();
    void cmdSaveAll_Click();
    void cmdPrint_Click();

    // What a save reads from the window; open cell editors are committed
    // first.
    CheckupEntry checkupEntry();

    const EntryMeasures& measures() const { return measures_; }
    // The birthday in dtBirthday; invalid while the child block is empty.
    QDate birthday() const;
    // 1 when cmbSex reads "男", else 0.
    int sexCode() const;
    // The rows of the growth grid whose items are shown for boys only.
    QList<int> boyOnlyRows() const;
    // The notation the window takes acuities in: the setting as stored when
    // it opened (another program may have switched it since this one
    // started).
    int slModel() const { return slModel_; }
    // The notation of a row's stored acuity, kept until the nurse types the
    // value again; none for a value typed here (the window's notation).
    std::optional<int> acuityNotation(const platform::Grid* grid, int row) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct VaccineRule {
        int id = 0;
        QString startMonth;  // as stored, so NULL stays a column of its own
        platform::Value months;  // read where a due month is shown
        QString monthName;
        QString name;
        QString stage;
    };
    QList<QList<VaccineRule>> readVaccineRules();
    void showYFJZ();
    void applySexRows();
    // Shows the verdict of the window's measures; returns its kind.
    int refreshVerdict(int sex);
    void ageChanged(const QString& procedure);
    // Rates the value of the row again and writes its evaluation and cure
    // text, as typing it does.
    void evaluateRow(platform::Grid* grid, int row, int id, int sex);
    // The rows of the items rated by age that hold a value, rated again with
    // the window's birthday, check date and sex, and the verdict with them.
    void rateTypedValuesAgain();
    // After a height or weight was evaluated: the verdict of the measures
    // kept, and the correction choice shown with it; with neither measured
    // the verdict stays as it was.
    void showVerdictOfMeasures(int sex);
    QStringList advicePhrases(int iSmallId);
    void setAcuityNotation(platform::Grid* grid, int row, std::optional<int> notation);
    // seen_ holds the versions read for the child of cardNo from here.
    void seenChild(const QString& cardNo);

    EntryMeasures measures_;
    bool editing_ = false;
    int slModel_ = 0;
    // What the window has read or stored of the child's records: a save
    // asks before it replaces anything else.
    SeenRecords seen_;
    // The growth items hidden for girls when the rules name none.
    QList<int> pinnedBoyOnlyItems_;
};

}  // namespace clinic
