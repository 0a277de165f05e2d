#pragma once
#include "clinic/core/state.h"
#include "clinic/pageengine/definitions.h"
#include "clinic/pageengine/schema.h"
#include "common/querystring.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

namespace common {
class frmWait;
}

namespace clinic {

// What the page engine keeps between pages: the loaded definitions, the
// database's names and the wait window. Dropped with the program's state.
struct PageEngineState {
    PageEngineState() = default;
    PageEngineState(const PageEngineState&) = delete;
    PageEngineState& operator=(const PageEngineState&) = delete;
    ~PageEngineState();

    QList<pageengine::queryDef> queryDefs;
    QList<pageengine::deleteRule> deleteRules;
    pageengine::SchemaNames schema;
    QPointer<common::frmWait> wait;
    QElapsedTimer sinceYield;
    QElapsedTimer waitSince;
    int waitDepth = 0;
    int callDepth = 0;
};

// Registers the page methods (called by methodName and by hooks) and the
// tree methods with the program. Nothing loads the definitions they read:
// no start-up step, window or tree node of the programs leads to the pages.
void registerPageEngine();

namespace pageengine {

PageEngineState& engine();

// The pairs of the page window in use, and its search.
common::ParamPairs& windowParams();
pageSearch& windowSearch();
// getParam of the first pair of a name; "" for none (also for no pairs).
QString firstParam(const common::ParamPairs& pairs, const QString& name);
// Sets a pair in the window's own list.
void setWindowParam(const QString& name, const QString& value);

bool same(const QString& a, const QString& b);
bool same(const QString& a, const char* b);

// A message box with an OK button.
void tell(const QString& text);

// Runs a page method's body under its error handler: an error is reported
// with the method's name + "()" and "frmMethod", and the result is empty.
// Calls that nest deeper than the engine allows (a hook or follow-up page
// that names its own caller) fail as a whole: only the outermost reports.
QString runPageMethod(const char* name, const std::function<QString()>& body);

// Calls a method of frmMethod by name without arguments (hooks, follow-up
// pages); a name that is not there raises the error of a missing method.
QString callMethod(const QString& name);

// The outcome of a hook: end the page, add nothing, or add text.
struct HookResult {
    bool end = false;
    QString text;
};
// An empty name runs nothing. "formname" in the text becomes formName when
// one is given (the add and edit pages).
HookResult runHook(const QString& name, const QString& formName = QString());

// While a list is built: the wait window shows once building takes a
// while (see yieldToWindows) and is hidden when the outermost guard goes.
class WaitWindow {
public:
    WaitWindow();
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;
};

// Lets the window repaint while a page is built.
void yieldToWindows();

// The query of a page method and its action doName. A missing query is
// told as not configured, a missing action with missingAction; false then.
bool findPageAction(const QString& queryName, const QString& doName, const QString& missingAction, queryDef* query,
                    actionDef* action);

// The status values that leave a task query's status editable, with the
// text its edit form shows otherwise; nullptr for other queries.
const QStringList* editableTaskStates(const QString& queryName, QString* lockedText = nullptr);

// The page after a save or delete: the method listQueryMethod names, or the
// list page when it is empty.
QString followUpPage(const QString& listQueryMethod);

// The nine queries after whose changes the window's tree is rebuilt.
bool refreshesTree(const QString& queryName);

}  // namespace pageengine
}  // namespace clinic
