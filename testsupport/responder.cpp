#include "testsupport/responder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace testsupport {

using platform::ui::Answer;
using platform::ui::Buttons;

ScriptedResponder::ScriptedResponder() : previous_(platform::ui::responder()) {
    platform::ui::setResponder(this);
    previousListener_ = platform::ui::setHeldAtWindowListener(
        [this](const QString& held, const QString& window) { heldAtWindow(held, window); });
}

ScriptedResponder::~ScriptedResponder() {
    platform::ui::setHeldAtWindowListener(std::move(previousListener_));
    platform::ui::setResponder(previous_);
}

QStringList ScriptedResponder::texts() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

QList<platform::ui::Icon> ScriptedResponder::icons() const {
    QList<platform::ui::Icon> out;
    for (const auto& m : messages)
        out << m.icon;
    return out;
}

Answer ScriptedResponder::message(const platform::ui::Message& m) {
    messages << m;
    shown << m.text;
    if (m.buttons == Buttons::Ok)
        return Answer::Ok;
    Answer a = m.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    if (!answers_.empty()) {
        a = answers_.front();
        answers_.pop_front();
    }
    return a;
}

QString ScriptedResponder::input(const QString&, const QString&, const QString& value) {
    if (inputs_.empty())
        return value;
    QString v = inputs_.front();
    inputs_.pop_front();
    return v;
}

QString ScriptedResponder::fileName(const platform::ui::FileRequest& request) {
    fileRequests << request;
    if (files_.empty())
        return QString();
    QString v = files_.front();
    files_.pop_front();
    return v;
}

namespace {

// The error window's report and note as shown (this library does not link
// the window's own).
QString shownReport(QDialog* dialog) {
    QString text;
    for (const QLabel* note : dialog->findChildren<QLabel*>())
        text += note->text() + QLatin1Char('\n');
    for (const QPlainTextEdit* report : dialog->findChildren<QPlainTextEdit*>())
        text += report->toPlainText();
    return text;
}

}  // namespace

void ScriptedResponder::dialogShown(QDialog* dialog) {
    dialogTitles << dialog->windowTitle();
    shown << QLatin1Char('[') + dialog->windowTitle() + QLatin1Char(']');
    if (dialogs_.empty()) {
        if (dialog->inherits("common::frmErr") && anyErrorWindow_)
            anyErrorWindow_(dialog);
        else if (dialog->inherits("common::frmErr"))
            ADD_FAILURE() << "An error window that the test did not expect:\n" << shownReport(dialog).toStdString();
        dialog->reject();
        return;
    }
    auto h = std::move(dialogs_.front());
    dialogs_.pop_front();
    h(dialog);
    if (dialog->isVisible())
        dialog->reject();
}

void ScriptedResponder::heldAtWindow(const QString& held, const QString& window) {
    heldAtWindows << held + QStringLiteral(": ") + window;
    if (!allowHeld_)
        ADD_FAILURE() << "A window opened while the program held " << held.toStdString() << ": "
                      << window.toStdString();
}

void ScriptedResponder::endProgram() {
    ++endCount;
    throw platform::ui::ProgramEnded();
}

}  // namespace testsupport
