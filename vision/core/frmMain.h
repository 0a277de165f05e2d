#pragma once
#include "platform/browser/pagesnapshot.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace platform {
class Browser;
}
namespace common {
class clsForward;
}

namespace vision {

// The start window of the kindergarten workflow: the program's title, the
// menu page appWeb/menu/1.htm and the contact line. A menu entry opens a
// page window by its key, the screening window, the database dialog or a
// document; closing the window ends the program.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    QLabel* labAppName;
    platform::Browser* WebEdit;
    QLabel* Label1;

    // The menu page's dispatcher, called by name by the click forwarders.
    Q_INVOKABLE void Some_Procedure_m(const QString& clickObjectID);
    void openChildMenu(const QString& sKey, const QString& sKey1, const QString& sText);

    QStringList boundIds() const { return boundIds_; }
    static QString menuPagePath();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void onClicked(const platform::PageClick& click);

    QList<common::clsForward*> forwarders_;
    QStringList boundIds_;
    platform::PageClick lastClick_;
    bool dispatching_ = false;
    bool closingQuietly_ = false;
    friend void destroyStartWindow();
};

// The database dialog: where the local file lies, to back it up.
class frmDBSet : public QDialog {
    Q_OBJECT
public:
    explicit frmDBSet(QWidget* parent = nullptr);
    QLabel* labDBPath;
};

// The program's title, a program setting: the start window's caption and
// the title of its message boxes.
QString programTitle();

// The blank screening register form of the install folder (appWeb/baobiao.htm)
// opened with the desktop's program for pages, or where it lies said.
void openBlankRegisterForm();

// Shows the start window (made the first time).
frmMain& showStartWindow();
frmMain* startWindowIfAny();
// Closes the start window without ending the program.
void destroyStartWindow();

}  // namespace vision
