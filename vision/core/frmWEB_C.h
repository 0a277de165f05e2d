#pragma once
#include "common/frmWEB_C.h"

namespace vision {

// vistrel's report window: the print preview, "导为Excel" and the hint, and
// a dispatcher that stores the vision notation of the notation page.
class frmWEB_C : public common::frmWEB_C {
    Q_OBJECT
public:
    explicit frmWEB_C(QWidget* parent = nullptr);

    // The size and controls of vistrel's report window.
    static common::frmWEB_C::Kind kind();

protected:
    void dispatch(const QString& clickObjectID) override;
};

// Shows html modally in a new report window, as the screening windows open
// it: the page in pageHtml, shown with showPage; showExcel false hides
// "导为Excel". An empty page shows nothing.
void showReport(const QString& html, bool showExcel = true, QWidget* parent = nullptr);

}  // namespace vision
