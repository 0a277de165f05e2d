#pragma once
#include <QCoreApplication>
#include <QPointer>

namespace platform::ui::detail {

// Installs Rule, an event filter, on the application once, however often it
// is asked for: it sees the events of every window.
template <class Rule>
void installApplicationRule() {
    static QPointer<Rule> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new Rule(app);
    app->installEventFilter(installed);
}

}  // namespace platform::ui::detail
