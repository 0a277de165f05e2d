#pragma once
#include "platform/browser/pagesnapshot.h"

#include <QDialog>

class QPushButton;

namespace platform {
class Browser;
}
namespace common {
class clsForward;
}

namespace clinic {

// The report window: one finished page, shown modally, with "打  印".
class frmWEB_C : public QDialog {
    Q_OBJECT
public:
    explicit frmWEB_C(QWidget* parent = nullptr);

    QPushButton* cmdPrint;
    platform::Browser* WebEdit;

    Q_INVOKABLE void Some_Procedure_c(const QString& clickObjectID);
    void webPrint(int mode);
    QStringList boundIds() const { return boundIds_; }

    // Shows html modally, as the check-up window's "保存并打印" does; an empty
    // page shows nothing.
    static void showReport(const QString& html, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void onDocumentComplete();
    void onClicked(const platform::PageClick& click);

    QList<common::clsForward*> forwarders_;
    QStringList boundIds_;
    platform::PageClick lastClick_;
    bool dispatching_ = false;
};

}  // namespace clinic
