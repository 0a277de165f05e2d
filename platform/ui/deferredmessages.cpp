/*
 * Keeps texts in a list and shows them one by one: add reaches tell through a timer and deliver,
 * tellNow calls it directly, and telling_ stops a second loop from starting while a message is
 * open.
 */
#include "platform/ui/deferredmessages.h"

#include "platform/ui/ui.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace platform::ui {

void DeferredMessages::add(const QString& text, bool refusal) {
    if (closed_)
        return;
    notes_.push_back({text, refusal});
    queue();
}

bool DeferredMessages::tellNow() {
    // Asked before tell, which empties the list.
    const bool refused = refusalWaiting();
    if (!telling_)
        tell();
    return !refused;
}

bool DeferredMessages::refusalWaiting() const {
    for (const Note& n : notes_)
        if (n.refusal)
            return true;
    return false;
}

void DeferredMessages::queue() {
    if (queued_)
        return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        deliver();
    });
}

void DeferredMessages::deliver() {
    if (notes_.empty() || telling_) {
        mouseWaits_ = 0;
        return;
    }
    // 40 waits of 50 ms make the two seconds, after which a held button no longer counts.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && mouseWaits_ < 40) {
        ++mouseWaits_;
        queued_ = true;
        QTimer::singleShot(50, this, [this] {
            queued_ = false;
            deliver();
        });
        return;
    }
    mouseWaits_ = 0;
    tell();
}

void DeferredMessages::tell() {
    QPointer<DeferredMessages> self(this);
    telling_ = true;
    while (!notes_.empty()) {
        const QString text = notes_.front().text;
        // Taken out before it is shown, so refusalWaiting, called while the message is open,
        // counts only untold notes.
        notes_.erase(notes_.begin());
        message(text);
        // The window of the control may have closed meanwhile.
        if (!self)
            return;
    }
    telling_ = false;
}

}  // namespace platform::ui
