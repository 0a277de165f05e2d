#include "platform/ui/escapekey.h"

#include "platform/ui/applicationrule_p.h"
#include "platform/ui/formkeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>

namespace platform::ui {

namespace {

constexpr auto kCancelProperty = "escapeClicksIt";

QAbstractButton* cancelButtonOf(const QDialog* d) {
    const QList<QAbstractButton*> buttons = d->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->property(kCancelProperty).toBool() && b->window() == d)
            return b;
    return nullptr;
}

// Sees the Escape that reaches a dialog itself: the one the focus widget and
// every control between it and the window left alone.
class EscapeRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* d = qobject_cast<QDialog*>(watched);
        if (!d || !d->isWindow() || isQtsOwnDialog(d))
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->matches(QKeySequence::Cancel))
            return false;
        key->accept();
        if (QAbstractButton* b = cancelButtonOf(d); b && b->isVisible() && b->isEnabled())
            b->click();
        return true;
    }
};

}  // namespace

void setCancelButton(QDialog* dialog, QAbstractButton* button) {
    if (QAbstractButton* before = cancelButtonOf(dialog))
        before->setProperty(kCancelProperty, QVariant());
    if (button)
        button->setProperty(kCancelProperty, true);
}

void installEscapeRule() { detail::installApplicationRule<EscapeRule>(); }

}  // namespace platform::ui
