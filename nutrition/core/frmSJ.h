#pragma once
#include "common/frmSelUser.h"
#include "common/values.h"
#include "nutrition/core/nutrientref.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace platform {
class Browser;
class Grid;
}  // namespace platform

namespace nutrition {

// The program's caption, a program setting: the main window's and the title
// of its message boxes.
QString programCaption();

// The main window of nutrane: one child at a time in the child block, the
// diet survey or the guidance frames beside it (chosen by the two tabs), and
// the report pane WebEdit showing every report the program makes. Closing it
// ends the program.
class frmSJ : public QWidget, public common::ChildPickerOpener {
    Q_OBJECT
public:
    explicit frmSJ(QWidget* parent = nullptr);

    QTabBar* tabStrip1;

    QGroupBox* frameET;
    QLineEdit* txtNo;  // its tag (property "tag") holds the child's childsjtab.id
    QToolButton* cmdSearchNo;
    QLineEdit* txtName;
    QComboBox* cmbSex;
    QDateEdit* dtBirthday;
    QLineEdit* txtTel;
    QDateEdit* dtCheckDate;
    QLineEdit* txtAge;
    QComboBox* comSchool;
    QLineEdit* txtAddr;

    QGroupBox* frameFx;
    platform::Grid* SWGrid;
    QPushButton* cmdAddRow;
    QPushButton* cmdDelRow;
    QPushButton* cmdSPFX;
    QPushButton* cmdH1;

    QGroupBox* frameTJ;
    QLineEdit* txtHeight;
    QLineEdit* txtWeight;
    QComboBox* cmbModel;
    platform::Grid* GridTJ;

    QGroupBox* frameYY;
    QLineEdit* txtPrecBreak[3];
    QRadioButton* optSP[3];
    QComboBox* cmbCY;
    QComboBox* comYS[4];
    QPushButton* cmdSP;
    QPushButton* cmdH;
    QPushButton* cmdCYFood;
    QPushButton* cmdSZ;

    QGroupBox* frameP;
    QPushButton* cmdPrintReview;
    QPushButton* cmdPrint;
    QPushButton* cmdExcel;
    QPushButton* cmdWord;
    QGroupBox* frameSet;
    QLineEdit* txtLeft;
    QLineEdit* txtRight;
    QLineEdit* txtTop;
    QPushButton* cmdSetup;
    QLabel* labHelp0;
    platform::Browser* WebEdit;

    // Public members the report code shares.
    QStringList wlysHZArr;
    QStringList wlysArr;
    bool isHistory = false;
    int iHeng = 0;
    QString sFileHZ;
    // The reference intakes (a constant of the program) and the child's age
    // and sex code, set by each report before it looks a row up.
    const NutrientTable& nutrientRefTable;
    common::AgeArray childAgeYM{0, 0};
    int childSexCode = 0;
    // The day's energy shares (fractions) of animal foods, cereals,
    // vegetables and fruit, set by each guidance report for its recipes.
    double animalEnergyShare = 0;
    double cerealEnergyShare = 0;
    double vegetableEnergyShare = 0;
    double fruitEnergyShare = 0;

    // Prepares the window before it is first shown. Failures throw (the
    // start-up reports them).
    void Form_Load();
    // The window is asked to close: the program ends at once.
    void Form_QueryUnload();
    void tabStrip1_Click();
    void setPosition();
    void setAge();
    void cmdSearchNo_Click();
    // The child picker writes the chosen child into the child block (its id
    // in the tag of the number box) and empties it on 清空; it lists each
    // child's kindergarten and address, and reports a failed search in this
    // program's error window.
    void takeChild(const common::PickedChild& child) override;
    void clearChild() override;
    bool listsSchoolAndAddress() const override { return true; }
    void reportSearchError(const platform::AppError& e) override;
    void cmdH_Click();
    void cmdH1_Click();
    // The guidance report: "" until the guidance registers its builder.
    QString tj_report();
    void cmdSP_Click();

    // The report pane.
    void cmdPrint_Click();
    void cmdPrintReview_Click();
    void cmdSetup_Click();
    void cmdExcel_Click();
    void cmdWord_Click();
    void labHelp_Click(int index);
    // Shows a stored report (its sWeb) under a page head with the current
    // margins, as the history does.
    void showStoredReport(const QString& web);
    // Called by showPage for this window's WebEdit: the page the pane shows
    // now (empty when it could not be shown).
    void paneShown(const QString& html);
    QString panePage() const { return panePage_; }
    // The path of the last export's copy ("" after a failed one).
    QString lastExport() const { return lastExport_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildChildBlock();
    void buildDietFrame();
    void buildGuidanceFrames();
    void buildReportPane();
    void loadLocalParameters();
    void loadGridTJ();
    void layOutSWGrid();
    void loadKindergartens();
    void exportPane(const QString& extension);
    void applyBodyMargins();

    QString panePage_;
    // The stored report the pane shows, without its head; empty otherwise.
    QString paneStoredWeb_;
    bool paneShowsStored_ = false;
    QString lastExport_;
};

// The text the report pane shows until the first report.
QString helpText();
// The stored report's page: the history's head (with the print margins),
// the stored text and the page tail.
QString storedReportPage(const QString& web);

}  // namespace nutrition
