#pragma once
#include "platform/browser/pagesnapshot.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>

class QLabel;
class QPushButton;

namespace platform {
class Browser;
}

namespace common {

class clsForward;

// The report window: one finished page, shown modally, with "打  印" (the
// print preview), "导为Excel" (the page handed to the spreadsheet program)
// and the hint on page headers and footers. Each program makes its own
// kind of it: the window's size, which of the controls it shows, the text
// after the print failure messages, and its click dispatcher
// Some_Procedure_c (the override of dispatch()).
class frmWEB_C : public QDialog {
    Q_OBJECT
public:
    struct Kind {
        int widthTwips = 11760;
        int heightTwips = 10950;
        bool showExcel = true;
        bool showHint = true;
        // Follows the "无法…" messages of a failed print, preview or save.
        QString failureTail;
    };
    explicit frmWEB_C(const Kind& kind, QWidget* parent = nullptr);
    ~frmWEB_C() override;

    QPushButton* cmdPrint;  // cmdPrint(0)
    QPushButton* cmdExcel;
    QLabel* labInfo;
    platform::Browser* WebEdit;
    // A tag an opener may set before showing the window.
    QString comeFrom;
    // The page the window shows, as its opener gave it: the Excel export
    // writes this page, whatever another window showed since.
    QString pageHtml;

    // Called by the click forwarders by name with the clicked element's id.
    Q_INVOKABLE void Some_Procedure_c(const QString& clickObjectID);
    // 0 print (with the print dialog), 1 print preview, 2 save as, 8 the hint
    // on margins; anything else nothing.
    void webPrint(int mode);
    // pageHtml into appFolder/exceltmp.xls, opened with the desktop's
    // program for it; a file that cannot be written is told and not opened.
    void cmdExcel_Click();
    void labInfo_Click();

    // The click being dispatched, with the pairs the page collected for it.
    const platform::PageClick& lastClick() const { return lastClick_; }
    QStringList boundIds() const { return boundIds_; }

    // The browser's height and width in twips for a window of that height
    // and width: the window less 500 and 400 (a size of 0 or less is not set).
    static std::pair<int, int> browserTwips(int heightTwips, int widthTwips) {
        return {heightTwips - 500, widthTwips - 400};
    }

    // The export file of the Excel button.
    static QString excelFilePath();

protected:
    // The program's dispatcher: what a click on a bound element does.
    virtual void dispatch(const QString& clickObjectID) = 0;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onClicked(const platform::PageClick& click);

    Kind kind_;
    QList<clsForward*> forwarders_;
    QStringList boundIds_;
    platform::PageClick lastClick_;
    bool dispatching_ = false;
};

}  // namespace common
