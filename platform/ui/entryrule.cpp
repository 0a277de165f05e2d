#include "platform/ui/entryrule.h"

#include "platform/ui/deferredmessages.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace platform::ui {

int characterCount(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

QString tooLongRefusal(const QString& entry, int maxLength) {
    return QStringLiteral("“") + entry + QStringLiteral("”太长，没有填入。这里最多填") + QString::number(maxLength) +
           QStringLiteral("个字符。");
}

QString notADateRefusal(const QString& entry) {
    if (entry.trimmed().isEmpty())
        return QString();
    return QStringLiteral("“") + entry + QStringLiteral("”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。");
}

QString noSuchDateRefusal(const QString& entry) {
    return QStringLiteral("“") + entry + QStringLiteral("”不是一个存在的日期，没有填入。");
}

EntryRule lengthRule(int maxLength) {
    if (maxLength <= 0)
        return {};
    return [maxLength](const QString& entry) -> EntryReading {
        if (characterCount(entry) > maxLength)
            return {tooLongRefusal(entry, maxLength)};
        return {};
    };
}

EntryValidator::EntryValidator(EntryRule rule, int maxLength, QObject* parent)
    : QValidator(parent), rule_(std::move(rule)), maxLength_(maxLength) {}

QValidator::State EntryValidator::validate(QString& input, int&) const {
    if (rule_)
        if (const EntryReading r = rule_(input); r.shown && r.shown->size() == input.size())
            input = *r.shown;
    return refusal(input) ? Intermediate : Acceptable;
}

EntryReading EntryValidator::read(const QString& text) const {
    if (maxLength_ > 0 && characterCount(text) > maxLength_)
        return {tooLongRefusal(text, maxLength_)};
    return rule_ ? rule_(text) : EntryReading{};
}

QString EntryValidator::kept(const QString& text) const { return read(text).kept.value_or(text); }

namespace {

constexpr auto kGuardName = "platform_ui_entryGuard";

// The box's rule at work: its validator, the text it held before an entry
// began, and the messages it has to tell.
class EntryGuard : public QObject, public SaveCommit {
public:
    EntryGuard(QLineEdit* box, EntryRule rule)
        : QObject(box), box_(box), rule_(rule), messages_(new DeferredMessages(this)) {
        setObjectName(QLatin1String(kGuardName));
        validator_ = new EntryValidator(std::move(rule), 0, this);
        box->setValidator(validator_);
        box->installEventFilter(this);
        current_ = box->text();
        // A user's edit raises textEdited before its textChanged: the text
        // then is the one the entry began from.
        connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { current_ = t; });
        connect(box, &QLineEdit::textEdited, this, [this] {
            if (!typing_)
                before_ = current_;
            typing_ = true;
        });
    }
    // The box holds its validator and filter guarded: both go with the guard,
    // which may go with the box, whose parts are gone by then.
    ~EntryGuard() override { messages_->close(); }

    const EntryRule& rule() const { return rule_; }

    bool commitForSave() override {
        finish(true);
        return messages_->tellNow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_) {
            switch (event->type()) {
            case QEvent::FocusOut:
                // A context menu of the box is no leaving.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    finish(false);
                break;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    finish(false);
                break;
            }
            default: break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Ends the entry: kept in its spelling, or refused and the box back on
    // what it held before. A text the program put there is judged when a
    // save reads it, not each time the box is passed through.
    void finish(bool saving) {
        if (!box_ || (!typing_ && !saving))
            return;
        const QString text = box_->text();
        const EntryReading reading = validator_->read(text);
        const bool typed = std::exchange(typing_, false);
        if (!reading.refusal) {
            if (reading.kept && *reading.kept != text)
                box_->setText(*reading.kept);
            return;
        }
        if (typed)
            box_->setText(before_);
        messages_->add(*reading.refusal, true);
    }

    QPointer<QLineEdit> box_;
    EntryRule rule_;
    EntryValidator* validator_ = nullptr;
    DeferredMessages* messages_;
    // The box's text as last changed; the text an entry being typed began
    // from.
    QString current_, before_;
    // An entry is being typed: the user has edited the box since it was
    // last left.
    bool typing_ = false;
};

EntryGuard* guardOf(const QLineEdit* box) {
    return box ? box->findChild<EntryGuard*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void setEntryRule(QLineEdit* box, EntryRule rule) {
    if (!box)
        return;
    if (EntryGuard* old = guardOf(box)) {
        box->setValidator(nullptr);
        delete old;
    }
    if (rule)
        new EntryGuard(box, std::move(rule));
}

EntryRule entryRule(const QLineEdit* box) {
    const EntryGuard* g = guardOf(box);
    return g ? g->rule() : EntryRule();
}

bool commitForSave(QWidget* w) {
    if (!w)
        return true;
    QWidget* top = w->window();
    bool all = true;
    const auto commit = [&](QObject* o) {
        if (auto* place = dynamic_cast<SaveCommit*>(o))
            all = place->commitForSave() && all;
    };
    commit(top);
    for (QObject* o : top->findChildren<QObject*>()) {
        // A window of its own (a dialog with this one as its parent) is read
        // by its own save.
        const QWidget* owner = qobject_cast<QWidget*>(o);
        for (QObject* p = o; !owner && p; p = p->parent())
            owner = qobject_cast<QWidget*>(p);
        if (owner && owner->window() != top)
            continue;
        commit(o);
    }
    return all;
}

}  // namespace platform::ui
