/*
 * Runs an action that opens a window or starts the program, and records what came up: error
 * reports, whether a window appeared, and the messages said. Both noting functions hang temporary
 * handlers on the responder, run the action through one guard, then take the handlers off again.
 * The last function checks the collected records and can print them.
 */
#include "testsupport/openedwindows.h"

#include "common/frmErr.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace testsupport {

namespace {

// The error window's report noted; true when d is one.
bool noteErrorWindow(OpenedWindow& seen, QDialog* d) {
    auto* e = qobject_cast<common::frmErr*>(d);
    if (!e)
        return false;
    seen.errorReports << e->reportText;
    // Stays true once one error window has had the button, even if later ones come without it.
    seen.repairOffered = seen.repairOffered || e->cmdDBR != nullptr;
    d->reject();
    return true;
}

// Catching ProgramEnded here turns it into a test failure and lets the caller go on to remove its
// handlers, which hold references to its locals.
void run(OpenedWindow& seen, const std::function<void()>& open) {
    try {
        open();
    } catch (const platform::ui::ProgramEnded&) {
        ADD_FAILURE() << seen.window.toStdString() << ": the program ended";
    }
}

}  // namespace

OpenedWindow openNoting(ScriptedResponder& r, const QString& name, const std::function<void()>& open) {
    OpenedWindow seen{name};
    // Marks where this window's messages begin: with 5 already there and 7 at the end, entries 5
    // and 6 are copied.
    const qsizetype said = r.messages.size();
    r.onAnyErrorWindow([&](QDialog* d) { noteErrorWindow(seen, d); });
    // Declared before it is assigned so that the lambda can capture it by reference and register
    // itself again after an error window.
    std::function<void(QDialog*)> handler;
    handler = [&](QDialog* d) {
        if (noteErrorWindow(seen, d)) {
            r.onDialog(handler);  // the window itself may come yet
            return;
        }
        seen.opened = true;
        d->reject();
    };
    r.onDialog(handler);
    // Catches windows that did not come through the dialog handler; those already there beforehand
    // are left alone.
    const QWidgetList before = QApplication::topLevelWidgets();
    run(seen, open);
    QTest::qWait(20);
    r.dropDialogHandlers();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible()) {
            seen.opened = true;
            w->close();
        }
    QApplication::processEvents();
    r.onAnyErrorWindow({});
    for (qsizetype i = said; i < r.messages.size(); ++i)
        seen.said << r.messages[i].text;
    return seen;
}

OpenedWindow startNoting(ScriptedResponder& r, const std::function<void()>& start, const QString& name) {
    OpenedWindow seen{name};
    const qsizetype said = r.messages.size();
    r.onAnyErrorWindow([&](QDialog* d) { noteErrorWindow(seen, d); });
    run(seen, start);
    r.onAnyErrorWindow({});
    // Set without looking for a window, unlike in openNoting.
    seen.opened = true;
    for (qsizetype i = said; i < r.messages.size(); ++i)
        seen.said << r.messages[i].text;
    return seen;
}

void expectOnlyUnusableValuesNamed(const QList<OpenedWindow>& windows, const QString& extreme,
                                   const QStringList& set) {
    const QString named = QStringLiteral("数据库中保存的下列数值程序不能使用，已略去");
    // A window without error reports passes; each report there is must contain this sentence.
    for (const OpenedWindow& w : windows) {
        SCOPED_TRACE(w.window.toStdString());
        EXPECT_FALSE(w.repairOffered);
        for (const QString& report : w.errorReports)
            EXPECT_TRUE(report.contains(named)) << report.toStdString();
    }
    if (!qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        return;
    std::cout << extreme.toStdString() << ": " << set.join(", ").toStdString() << "\n";
    for (const OpenedWindow& w : windows) {
        std::cout << "  " << w.window.toStdString() << ": " << (w.opened ? "opened" : "(no window)");
        for (const QString& report : w.errorReports)
            std::cout << " || " << report.simplified().toStdString();
        if (!w.said.isEmpty())
            std::cout << " | said: " << w.said.join(" / ").toStdString();
        std::cout << "\n";
    }
}

}  // namespace testsupport
