#pragma once
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/testing/visiontest.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace platform {
class Browser;
}

namespace vision::testing {

// vistrel started from Main on a fresh vanto and local file, as a user meets
// it: without a screening window registered the start-up shows the start
// window, whose menu page (appWeb/menu/1.htm of the install folder) opens the
// page windows. Tests register the procedures their pages call with record()
// and drive the windows through the real browser.
class PageWindowTest : public VisionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Main, then the start window, until its menu page has loaded and been
    // bound.
    vision::frmMain* start();
    // The open page window of a key, or nullptr.
    vision::frmWEB* window(const QString& key);
    // Waits until the browser shows a loaded, bound document.
    bool waitLoaded(platform::Browser* browser);
    // Shows html in the window as a dispatcher does and waits for the binding.
    void show(vision::frmWEB* w, const QString& html);
    // Sets the value of the page's first field of that name, as typing would.
    void type(platform::Browser* browser, const QString& name, const QString& value);
    // Clicks the element as a user would and waits until done() holds and
    // the browser is idle again.
    bool clickAndWait(platform::Browser* browser, const QString& id, const std::function<bool()>& done);
    // Registers a procedure that records its call ("name(a, b)") in calls and
    // returns page.
    void record(const QString& name, const QString& page = {});
    QStringList calls;
};

}  // namespace vision::testing
