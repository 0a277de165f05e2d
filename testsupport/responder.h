#pragma once
#include "platform/ui/ui.h"
#include "platform/ui/windowguard.h"
#include "testsupport/qtprint.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace testsupport {

// Records every message, input box, file dialog and modal window, answers
// them from scripted queues, and turns "end the program" into ProgramEnded.
// Installed for the lifetime of the object.
class ScriptedResponder : public platform::ui::Responder {
public:
    ScriptedResponder();
    ~ScriptedResponder() override;

    // Answers for Yes/No (and OK/Cancel) boxes, in order; Yes (Ok) when empty.
    void answer(platform::ui::Answer a) { answers_.push_back(a); }
    void inputValue(const QString& v) { inputs_.push_back(v); }
    void fileNameValue(const QString& v) { files_.push_back(v); }
    // Handlers for modal windows, in order; a window without one is rejected.
    // The error window without one is a failure of the test, which prints
    // the window's report: a test that expects it says so with a handler
    // (testsupport/errorwindow.h reads what it shows).
    void onDialog(std::function<void(QDialog*)> handler) { dialogs_.push_back(std::move(handler)); }
    // Drops the handlers no window has taken yet (a step that was to open a
    // window opened none).
    void dropDialogHandlers() { dialogs_.clear(); }
    // For a step after which any number of error windows may come (a server
    // killed in its middle): each error window that no handler of onDialog
    // takes goes to check, which reads it.
    void onAnyErrorWindow(std::function<void(QDialog*)> check) { anyErrorWindow_ = std::move(check); }
    // A window that opens while the program holds a child's lock is a fault
    // of the writer that opened it (the lock is let go first, its change
    // abandoned): the test fails, naming the window. Only a test of that
    // letting go itself allows it; it reads heldAtWindows.
    void allowHeldAtWindow() { allowHeld_ = true; }
    // "what was held: the window" for each such window.
    QStringList heldAtWindows;

    QList<platform::ui::Message> messages;
    QStringList texts() const;
    // The texts of the messages, which are then forgotten.
    QStringList takeTexts() {
        const QStringList t = texts();
        messages.clear();
        return t;
    }
    QList<platform::ui::Icon> icons() const;
    // Every file dialog asked for, with its kind and initial name.
    QList<platform::ui::FileRequest> fileRequests;
    QStringList dialogTitles;
    // What the user was shown, in order: each message's text and each modal
    // window's title in square brackets ("[错误报告]").
    QStringList shown;
    int endCount = 0;

    platform::ui::Answer message(const platform::ui::Message& m) override;
    QString input(const QString& prompt, const QString& title, const QString& value) override;
    QString fileName(const platform::ui::FileRequest& request) override;
    void dialogShown(QDialog* dialog) override;
    void endProgram() override;
    void heldAtWindow(const QString& held, const QString& window);

private:
    Responder* previous_ = nullptr;
    platform::ui::HeldAtWindow previousListener_;
    std::deque<platform::ui::Answer> answers_;
    std::deque<QString> inputs_;
    std::deque<QString> files_;
    std::deque<std::function<void(QDialog*)>> dialogs_;
    std::function<void(QDialog*)> anyErrorWindow_;
    bool allowHeld_ = false;
};

}  // namespace testsupport
