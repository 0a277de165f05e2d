#pragma once
#include "clinic/core/frmWEB.h"
#include "clinic/core/state.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QString>
#include <functional>

class QDialog;
class QTreeWidget;
class QTreeWidgetItem;

namespace clinic::testing {

// vanto as the run command makes it: the reference files (the food library
// is in the schema already) and the demo data, on a fresh database.
void loadDemoDatabase(platform::Connection& admin);

// The node of a navigation tree whose key is key; null when there is none.
QTreeWidgetItem* treeNode(QTreeWidget* tree, const QString& key);

// Opens the window of the node of page's tree whose key is key, as a
// double-click on the node does (modally, answered through r); inside runs
// in it, then it is closed.
void inNodeWindow(testsupport::ScriptedResponder& r, clinic::frmWEB* page, const QString& key,
                  const std::function<void(QDialog*)>& inside);

// The program started from Main as a user would meet it, on a fresh database
// whose one user "adm" is the one logged on. Fixtures register the modules
// their pages need after SetUp. The page windows, page procedures and window
// builders outlive a state reset, so they are cleared at both ends.
class PageWindowTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    clinic::AppState& st() { return clinic::state(); }
    // The first value of the first row of a query, as a number.
    int count(const QString& sql, const platform::Params& params = {}) { return scalar(sql, params).toInt(); }

    // Start-up from Main, until the first page has loaded and been bound.
    clinic::frmWEB* start();
    // Shows html in the window as a dispatcher does and waits for the binding.
    void show(clinic::frmWEB* w, const QString& html);
    // Sets the value of the page's first field of that name, as typing would.
    void type(clinic::frmWEB* w, const QString& name, const QString& value);
    // Clicks and waits until the dispatch has finished: the page shown after
    // it is loaded, or the expected number of messages arrived.
    bool clickAndWait(clinic::frmWEB* w, const QString& id, const std::function<bool()>& done);
    bool waitForTitle(clinic::frmWEB* w, const QString& title);
    bool waitForBody(clinic::frmWEB* w, const QString& text);
    static QString title(clinic::frmWEB* w);
};

}  // namespace clinic::testing
