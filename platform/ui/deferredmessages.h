#pragma once
#include <QObject>
#include <QString>
#include <vector>

namespace platform::ui {

// Messages that a control has to say while it is in the middle of its own
// handling (an editor closing, a focus change, a commit): they are shown on
// a later turn of the event loop, once no mouse button is down. A box shown
// from inside that handling would run its event loop there, and one shown
// between a button's press and release would swallow the click (the row
// would not be chosen, the button's save would not run and say so). They
// wait for the release, though not for a button held down longer than two
// seconds.
class DeferredMessages : public QObject {
public:
    explicit DeferredMessages(QObject* parent) : QObject(parent) {}

    // refusal: the text tells why an entry was not taken.
    void add(const QString& text, bool refusal = false);
    // Shows what waits now, in order (unless a message of these is open:
    // its loop shows the rest). False when one of them told of a refusal
    // the user had not seen yet.
    bool tellNow();
    // A refusal waits among them, not told yet.
    bool refusalWaiting() const;
    // Nothing more is queued: the owner is going away.
    void close() { closed_ = true; }

private:
    void queue();
    void deliver();
    void tell();

    struct Note {
        QString text;
        bool refusal = false;
    };
    std::vector<Note> notes_;
    bool queued_ = false;
    int mouseWaits_ = 0;
    bool telling_ = false;
    bool closed_ = false;
};

}  // namespace platform::ui
