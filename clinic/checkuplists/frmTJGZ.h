#pragma once
#include "platform/db/value.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace platform {
class Grid;
class Recordset;
}

namespace clinic {

// Calendar months from a to b: the year and month differences, days ignored
// (31 January to 1 February is 1).
int calendarMonths(const QDate& a, const QDate& b);

// The follow-up list: registered children due for a scheduled check-up
// within a period who have had none around that age.
class frmTJGZ : public QDialog {
public:
    // today: the day the window counts from ("最近" and the blue due months).
    explicit frmTJGZ(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

    QGroupBox* Frame1;
    QRadioButton* opt1;
    QRadioButton* opt2;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QPushButton* cmdSearch;
    QPushButton* cmdOK;
    QPushButton* cmdDel;
    QPushButton* cmdCancel;
    platform::Grid* gridChild;

    void Form_Load();
    void cmdSearch_Click();
    void cmdOK_Click();
    // "导出"
    void cmdDel_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One line of the list: the texts of its columns (the first blank), and whether the due
    // month lies near today (shown in blue).
    struct DueRow {
        QStringList cells;
        bool nearToday = false;
    };
    // The positions of the children's columns in the list's statement.
    struct Columns {
        explicit Columns(const platform::Recordset& rs);
        int no, name, sex, birthday, tel, father, fatherPhone, mother, motherPhone, key;
    };
    DueRow dueRow(const Columns& cols, const QDate& born, int month, const platform::Value& lastCheck) const;
    QDate today_;
};

void showFrmTJGZ();

}  // namespace clinic
