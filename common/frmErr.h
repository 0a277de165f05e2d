#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QPlainTextEdit;

namespace common {

// The error window "错误报告": the report text, a button that repairs the
// database, and "确定". A program whose error window offers no repair gets
// the window without the button (cmdDBR is then null) and a note that asks
// only for the report.
class frmErr : public QDialog {
    Q_OBJECT
public:
    enum class Repair { Offered, NotOffered };
    explicit frmErr(QWidget* parent = nullptr, Repair repair = Repair::Offered);

    QLabel* Label1;
    QPushButton* cmdDBR = nullptr;
    QPlainTextEdit* txtErr;
    QPushButton* cmdOK;
    // The report exactly as built (CR LF line ends); txtErr shows it.
    QString reportText;
    void setReport(const QString& text);
    // Another note for the window without the repair button (one that
    // reports no database failure); the report box and the button move
    // down when it needs more lines.
    void setNote(const QString& text);

    void cmdDBR_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void layOutNote();
    int designedHeight_ = 0;
};

// The small borderless wait window of long operations.
class frmWait : public QDialog {
    Q_OBJECT
public:
    explicit frmWait(QWidget* parent = nullptr);
    QLabel* labWait;
    void setText(const QString& text);
};

}  // namespace common
