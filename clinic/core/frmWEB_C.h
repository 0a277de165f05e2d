#pragma once
#include "common/frmWEB_C.h"

namespace clinic {

// The report window of pelmora and pelrico: one finished page, shown
// modally, with "打  印" alone.
class frmWEB_C : public common::frmWEB_C {
    Q_OBJECT
public:
    explicit frmWEB_C(QWidget* parent = nullptr);

    static common::frmWEB_C::Kind kind();

    // Shows html modally, as the check-up window's "保存并打印" does; an empty
    // page shows nothing.
    static void showReport(const QString& html, QWidget* parent = nullptr);

protected:
    // The pickers' answers: a user or a vaccine chosen on the page goes into
    // the current page window's field and closes the window.
    void dispatch(const QString& clickObjectID) override;
};

}  // namespace clinic
