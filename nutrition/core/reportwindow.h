#pragma once
#include "common/frmWEB_C.h"

#include <QString>

namespace nutrition {

// nutrane's report window: the modal page window of the food editor and the
// infant feeding guide, with all of the shared window's controls. A click
// on a bound page button is dispatched by its "action" to the operation
// registered under that name (state().reportActions) when comeFrom is
// "yy_sw"; "foodEdit", an unknown action and any other comeFrom do nothing.
class frmWEB_C : public common::frmWEB_C {
    Q_OBJECT
public:
    explicit frmWEB_C(QWidget* parent = nullptr);

    // Shows html in this window as the page to export too (pageHtml of the
    // program and of the window), through the one page file.
    void showPageHere(const QString& html);
    // Closes the window once the click that asked for it has been handled:
    // an operation must not take the window away from under its own click.
    void closeQueued();

protected:
    void dispatch(const QString& clickObjectID) override;
};

// Opens the report window modally on page with comeFrom "yy_sw", as the
// buttons "新增" and "0岁进餐设置" do; an empty page (a builder that failed)
// opens nothing. Returns when the window has closed.
void openReportWindow(const QString& page);

}  // namespace nutrition
