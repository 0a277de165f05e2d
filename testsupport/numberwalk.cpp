#include "testsupport/numberwalk.h"

#include "platform/browser/browser.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QWebEngineView>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

using browsertest::runInPage;
using browsertest::waitUntil;

namespace {

void typeKeys(QWidget* w, const QString& text) { typeToWindow(w, text); }

void selectAll(QWidget* w) { QTest::keyClick(windowOf(w), Qt::Key_A, Qt::ControlModifier); }

bool within(const QWidget* w, const QWidget* top) {
    return w->window() == top && w->isVisibleTo(top) && w->isVisible();
}

template <class T>
bool insideA(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const T*>(p) || dynamic_cast<const T*>(p))
            return true;
    return false;
}

// A box by its name, or by the label drawn on its left.
QString nameOf(QWidget* w, QWidget* top) {
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    const QRect box(w->mapTo(top, QPoint(0, 0)), w->size());
    const QLabel* nearest = nullptr;
    int gap = 1 << 30;
    for (QLabel* l : top->findChildren<QLabel*>()) {
        if (!within(l, top) || l->text().trimmed().isEmpty())
            continue;
        const QRect r(l->mapTo(top, QPoint(0, 0)), l->size());
        if (r.right() > box.left() + 2 || r.center().y() < box.top() || r.center().y() > box.bottom())
            continue;
        if (box.left() - r.right() < gap) {
            gap = box.left() - r.right();
            nearest = l;
        }
    }
    return nearest ? name + QLatin1Char(' ') + nearest->text().simplified() : name;
}

TypingPlace cellPlace(platform::Grid* g, int r, int c) {
    QString where = (g->objectName().isEmpty() ? QStringLiteral("grid") : g->objectName()) +
                    QStringLiteral("(%1,%2)").arg(r).arg(c);
    const QString row = c != 1 && g->cols() > 1 ? g->cellText(r, 1) : QString();
    if (!row.isEmpty())
        where += QLatin1Char(' ') + row;
    if (!g->cellText(0, c).isEmpty())
        where += QLatin1Char(' ') + g->cellText(0, c);
    return {where, g,
            [g, r, c](const QString& text) {
                clickCellInWindow(*g, r, c);
                typeKeys(g, text);
            },
            [g, r, c] { return g->cellText(r, c); }};
}

// A box typed into as a person does: a click on it, its text selected, the
// keys; named by named (an editable combo for its text).
TypingPlace boxPlace(QWidget* named, QWidget* box, QWidget* top, std::function<QString()> shown) {
    return {nameOf(named, top), named,
            [box](const QString& text) {
                clickOn(box);
                selectAll(box);
                typeKeys(box, text);
            },
            std::move(shown)};
}

bool takesTyping(const platform::Grid* g, int r, int c) {
    if (!g->isCellEditable(r, c) || g->isRowHidden(r) || g->columnWidth(c) <= 0)
        return false;
    switch (g->cellKind(r, c)) {
    case platform::Grid::CellKind::Text: return true;
    case platform::Grid::CellKind::Combo: return !g->comboListOnly(r, c);
    default: return false;
    }
}

}  // namespace

QList<TypingPlace> typingPlaces(QWidget* top, bool rowsAlike) {
    QList<TypingPlace> out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!within(w, top) || !w->isEnabled())
            continue;
        if (auto* g = qobject_cast<platform::Grid*>(w)) {
            for (int c = 1; c < g->cols(); ++c)
                for (int r = 1; r < g->rows(); ++r)
                    if (takesTyping(g, r, c)) {
                        out << cellPlace(g, r, c);
                        if (rowsAlike)
                            break;
                    }
            continue;
        }
        if (insideA<platform::Grid>(w))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->isReadOnly() || insideA<QAbstractSpinBox>(e))
                continue;
            auto* combo = qobject_cast<QComboBox*>(e->parentWidget());
            out << boxPlace(combo ? static_cast<QWidget*>(combo) : e, e, top, [e] { return e->text(); });
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            if (!s->isReadOnly() && !qobject_cast<QDateTimeEdit*>(s))
                out << boxPlace(s, s, top, [s] { return s->text(); });
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (!p->isReadOnly())
                out << boxPlace(p, p, top, [p] { return p->toPlainText(); });
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (!t->isReadOnly())
                out << boxPlace(t, t, top, [t] { return t->toPlainText(); });
        }
    }
    return out;
}

namespace {

// A click on a tab where it is drawn, as staff switch pages.
bool clickTab(QTabBar* bar, int index) {
    if (bar->currentIndex() != index) {
        QWidget* top = bar->window();
        QTest::mouseClick(windowOf(bar), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(top, bar->tabRect(index).center()));
        QTest::qWait(10);
    }
    return bar->currentIndex() == index;
}

QString placeKey(const TypingPlace& p) {
    return p.where + QLatin1Char('|') + QString::number(quintptr(p.widget), 16);
}

}  // namespace

QList<TypingPlace> typingPlacesOfEveryTab(QWidget* top, bool rowsAlike) {
    QList<TypingPlace> out = typingPlaces(top, rowsAlike);
    QSet<QString> seen;
    for (const TypingPlace& p : out)
        seen.insert(placeKey(p));
    // A tab bar shown on another tab's page comes in once that page shows.
    QList<QTabBar*> done;
    for (bool more = true; more;) {
        more = false;
        for (QTabBar* bar : top->findChildren<QTabBar*>()) {
            if (done.contains(bar) || !within(bar, top) || !bar->isEnabled())
                continue;
            done << bar;
            more = true;
            const int back = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                if (i == back || !bar->isTabEnabled(i) || !clickTab(bar, i))
                    continue;
                const QString tab = bar->tabText(i).simplified();
                for (TypingPlace p : typingPlaces(top, rowsAlike)) {
                    if (seen.contains(placeKey(p)))
                        continue;
                    seen.insert(placeKey(p));
                    p.where = QStringLiteral("[") + tab + QStringLiteral("] ") + p.where;
                    p.type = [bar = QPointer<QTabBar>(bar), i, type = p.type](const QString& text) {
                        if (bar && !clickTab(bar, i))
                            ADD_FAILURE() << "the tab " << i << " did not open";
                        type(text);
                    };
                    out << p;
                }
            }
            if (back >= 0)
                clickTab(bar, back);
        }
    }
    return out;
}

namespace {

// A page stored whole (a report's HTML) that prints the entry among its
// other texts, as a word of its own: not part of a longer number.
bool printsEntry(const QString& value, const QString& typed) {
    if (!value.contains(u'<'))
        return false;
    const auto partOfNumber = [](QChar c) { return c.isDigit() || c == u'.' || c == u','; };
    for (qsizetype at = value.indexOf(typed); at >= 0; at = value.indexOf(typed, at + 1)) {
        const qsizetype end = at + typed.size();
        if ((at == 0 || !partOfNumber(value[at - 1])) && (end == value.size() || !partOfNumber(value[end])))
            return true;
    }
    return false;
}

// A stored value as a report line shows it: a page as its length.
QString shortened(const QString& stored) {
    const QString value = stored.section(QStringLiteral(": "), 1);
    if (!value.contains(u'<') || value.size() <= 80)
        return stored;
    return stored.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": (a page of %1 characters%2)")
                                                            .arg(value.size())
                                                            .arg(printsEntry(value, kNumberSlip) ? QStringLiteral(" printing “12,7”")
                                                                                   : QString());
}

}  // namespace

// What was typed, as a report names it: nothing for the slip.
static QString entryLabel(const QString& typed) {
    if (typed == kNumberSlip)
        return {};
    return QStringLiteral(" | typed ") +
           (typed.size() > 20 ? typed.left(13) + QStringLiteral("…(%1 characters)").arg(typed.size()) : typed);
}

QString PlaceOutcome::line() const {
    QString text = window + QStringLiteral(" | ") + place;
    text += entryLabel(typed) + QStringLiteral(" | ") + verdict;
    if (!said.isEmpty())
        text += QStringLiteral(" | said: ") + said.join(QStringLiteral(" / "));
    QStringList shown;
    for (const QString& s : stored)
        shown << shortened(s);
    if (!stored.isEmpty())
        text += QStringLiteral(" | stored: ") + shown.join(QStringLiteral(", "));
    return text;
}

namespace {

// Whether a message is about the entry typed: it names it (a long one by
// its start), or it refuses a text too long for its place ("…太长…",
// "…最多50个字…").
bool namesEntry(const QString& said, const QString& typed) {
    if (said.contains(typed))
        return true;
    if (typed.size() > 20 && said.contains(typed.left(20)))
        return true;
    return typed.size() > 20 && (said.contains(QStringLiteral("太长")) || said.contains(QStringLiteral("最多")));
}

// The numbers that an entry becomes when it is read otherwise than typed:
// a comma dropped or taken for the point, a long entry cut or clamped to
// what an INT holds.
bool readOtherwise(const QString& value, const QString& typed) {
    // Another of the walk's own entries is what an earlier place kept.
    if (value == typed || kEntrySlips.contains(value))
        return false;
    bool number = false;
    const double v = value.toDouble(&number);
    if (typed.contains(u',')) {
        QString dropped = typed;
        dropped.remove(u',');
        QString pointed = typed;
        pointed.replace(u',', u'.');
        return number && (v == dropped.toDouble() || v == pointed.toDouble());
    }
    if (typed.size() < 10)
        return false;
    if (value.size() >= 5 && typed.startsWith(value))
        return true;
    return number && (v == 2147483647.0 || v == 4294967295.0 || v == -2147483648.0 || v == typed.toDouble());
}

// A number's exact value, as text: its sign, its digits without the zeros
// before and after them, and the power of ten of the first ("0012.50" and
// "1.25e1" are one number); nothing for a text that is no plain number.
std::optional<QString> exactNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^([-+]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([-+]?[0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || m.captured(2).size() + m.captured(3).size() == 0)
        return std::nullopt;
    QString digits = m.captured(2) + m.captured(3);
    qsizetype power = m.captured(2).size() - 1 + m.captured(4).toLongLong();
    while (digits.startsWith(u'0')) {
        digits.remove(0, 1);
        --power;
    }
    while (digits.endsWith(u'0'))
        digits.chop(1);
    if (digits.isEmpty())
        return QStringLiteral("0");
    return (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + digits + u'e' +
           QString::number(power);
}

// The judgement of one place from what was said since and what was stored.
// A column that keeps numbers spells them as its database does (a REAL's
// 1234567890123 reads "1234567890123.0"): it holds the number typed when it
// holds that very number, not one rounded to what the column keeps.
PlaceOutcome judge(const QString& window, const QString& place, const QString& typed, const QStringList& said,
                   const QStringList& stored, const QString& before, const QString& shown,
                   const StoredValues& stores) {
    PlaceOutcome o{window, place, {}, false, said, stored, typed};
    const QStringList values = StoredValues::valuesOf(stored);
    const std::optional<QString> typedNumber = exactNumber(typed);
    const auto asTyped = [&](const QString& added) {
        const QString v = added.section(QStringLiteral(": "), 1);
        return v == typed || (typedNumber && stores.holdsNumbers(added) && exactNumber(v) == typedNumber);
    };
    const bool storedTyped = std::any_of(stored.begin(), stored.end(), asTyped);
    const bool names =
        std::any_of(said.begin(), said.end(), [&](const QString& s) { return namesEntry(s, typed); });
    const bool toldSaved =
        std::any_of(said.begin(), said.end(), [](const QString& s) { return s.contains(QStringLiteral("成功")); });
    const bool misread = std::any_of(stored.begin(), stored.end(), [&](const QString& added) {
        return !asTyped(added) && readOtherwise(added.section(QStringLiteral(": "), 1), typed);
    });
    if (storedTyped && !misread) {
        o.verdict = QStringLiteral("stored as typed");
        o.sound = true;
    } else if (storedTyped) {
        o.verdict = QStringLiteral("FAULT: stored as typed, and read otherwise too");
    } else if (stored.isEmpty() && names && !toldSaved) {
        o.verdict = QStringLiteral("refused");
        o.sound = true;
    } else if (stored.isEmpty() && !said.isEmpty() && !toldSaved) {
        o.verdict = QStringLiteral("FAULT: a message that is not about what was typed");
    } else if (stored.isEmpty() && said.isEmpty() && before == typed) {
        // What it held already tells nothing of what it does with the entry.
        o.verdict = QStringLiteral("FAULT: held it already, and nothing was said");
    } else if (stored.isEmpty() && said.isEmpty() && shown == typed) {
        o.verdict = QStringLiteral("kept as typed");
        o.sound = true;
    } else if (stored.isEmpty() && before == typed && !said.isEmpty() &&
               std::all_of(said.begin(), said.end(), [](const QString& s) { return s.contains(QStringLiteral("成功")); })) {
        o.verdict = QStringLiteral("stored as typed (held it already)");
        o.sound = true;
    } else if (!misread && std::any_of(values.begin(), values.end(),
                                       [&](const QString& v) { return printsEntry(v, typed); })) {
        // A report stores the page it prints: a text typed for it (a name)
        // is printed there as typed.
        o.verdict = QStringLiteral("stored as typed (printed in the page it stores)");
        o.sound = true;
    } else if (!stored.isEmpty()) {
        o.verdict = QStringLiteral("FAULT: stored, but not as typed");
    } else if (toldSaved) {
        o.verdict = QStringLiteral("FAULT: told as saved without what was typed");
    } else {
        o.verdict = QStringLiteral("FAULT: lost without a word (the place shows \"") + shown + QStringLiteral("\")");
    }
    return o;
}

// What a store holds by table and column: each column's distinct values,
// in order (a save that writes every row of a record again and one that
// changes a row in place store the same values once each).
QHash<QString, QStringList> byColumn(const QStringList& stored) {
    QHash<QString, QStringList> out;
    for (const QString& s : stored)
        out[s.section(QStringLiteral(": "), 0, 0)] << s.section(QStringLiteral(": "), 1);
    for (QStringList& values : out) {
        values.sort();
        values.removeDuplicates();
    }
    return out;
}

// The columns that a text place's save derives from what was typed, told
// apart by three saves of the place: the entry (bySlip, what the save of
// the entry stored), then two texts that are no number (byFirst, bySecond:
// what each changed of the one before). A column the two texts store alike
// but the entry otherwise was derived from a reading of the entry as a
// number (a rating of 127); one that changes with every save (a time, a
// version) tells nothing.
QStringList derivedFromEntry(const QStringList& bySlip, const QStringList& byFirst, const QStringList& bySecond,
                             const QString& typed) {
    const QHash<QString, QStringList> c = byColumn(bySlip), a = byColumn(byFirst), b = byColumn(bySecond);
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QString& column = it.key();
        if (c.value(column).contains(typed) || it.value().contains(kNeutralTexts[0]))
            continue;
        const bool changesAlways = b.contains(column) && (!a.contains(column) || a.value(column) != b.value(column));
        if (changesAlways)
            continue;
        const QStringList bySlipHere = c.value(column);
        if (std::any_of(it.value().begin(), it.value().end(),
                        [&](const QString& v) { return !bySlipHere.contains(v); }))
            out << column + QStringLiteral(": ") + c.value(column).join(QLatin1Char(',')) + QStringLiteral(" for “") +
                       typed + QStringLiteral("”, ") + it.value().join(QLatin1Char(',')) +
                       QStringLiteral(" for a text");
    }
    out.sort();
    return out;
}

QStringList saidSince(const ScriptedResponder& r, qsizetype from) {
    QStringList out;
    for (qsizetype i = from; i < r.messages.size(); ++i)
        out << r.messages[i].text;
    return out;
}

// Lets what a place has still to say (once the click's button is up) be said.
void settle() {
    for (int i = 0; i < 2; ++i)
        QTest::qWait(5);
}

}  // namespace

std::function<void(const std::function<void(QWidget*)>&)> openModal(ScriptedResponder& responder,
                                                                    std::function<void()> action) {
    return [&responder, action = std::move(action)](const std::function<void(QWidget*)>& inWindow) {
        bool opened = false;
        responder.onDialog([&](QDialog* d) {
            opened = true;
            inWindow(d);
        });
        action();
        if (!opened)
            responder.dropDialogHandlers();
    };
}

bool isAcuityPlace(const QString& where) {
    return where.contains(QStringLiteral("眼视力")) && !where.contains(QStringLiteral("健康建议"));
}

QList<PlaceOutcome> walkWindow(const WindowWalk& walk, StoredValues& stored, ScriptedResponder& responder) {
    // One step types one text into one place and saves; the neutral texts of
    // a text place follow its slip's step, which they judge further.
    struct Step {
        qsizetype place;
        QString text;
        qsizetype outcome = -1;  // the slip's outcome, for the neutral steps
    };
    QList<Step> steps;
    QList<PlaceOutcome> out;
    QHash<qsizetype, QList<QStringList>> runs;  // by outcome: what each save stored
    QSet<qsizetype> notRead;  // the outcomes of places only shown, saved again to see that
    qsizetype next = 0, total = -1;
    for (int opened = 0; (total < 0 || next < steps.size()) && opened < 1000; ++opened) {
        bool reached = false;
        walk.open([&](QWidget* w) {
            reached = true;
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << walk.window.toStdString();
            if (walk.prepare)
                walk.prepare(w, TypingPlace{});
            const QList<TypingPlace> places =
                walk.everyTab ? typingPlacesOfEveryTab(w, walk.rowsAlike) : typingPlaces(w, walk.rowsAlike);
            if (total < 0) {
                total = places.size();
                for (qsizetype i = 0; i < total; ++i) {
                    if (std::any_of(walk.skip.begin(), walk.skip.end(),
                                    [&](const QString& s) { return places[i].where.startsWith(s); }))
                        continue;
                    for (const QString& slip : kEntrySlips)
                        steps << Step{i, slip};
                    if (isAcuityPlace(places[i].where))
                        steps << Step{i, kAcuitySlip};
                }
            }
            while (next < steps.size() && w->isVisible()) {
                const Step step = steps[next++];
                if (step.place >= places.size()) {
                    ADD_FAILURE() << walk.window.toStdString() << " shows fewer places when opened again";
                    continue;
                }
                const TypingPlace& p = places[step.place];
                if (walk.prepare)
                    walk.prepare(w, p);
                settle();
                stored.takeNew();
                const qsizetype from = responder.messages.size();
                const QString before = p.shown();
                p.type(step.text);
                walk.submit(w, p);
                settle();
                const QStringList added = stored.takeNew();
                if (step.outcome >= 0) {
                    QList<QStringList>& saves = runs[step.outcome];
                    saves << added;
                    if (saves.size() == 3 && notRead.contains(step.outcome)) {
                        if (byColumn(saves[0]) == byColumn(saves[1]) && byColumn(saves[1]) == byColumn(saves[2])) {
                            out[step.outcome].sound = true;
                            out[step.outcome].verdict = QStringLiteral("kept as typed (its save does not read it)");
                        }
                    } else if (saves.size() == 3) {
                        const QStringList derived = derivedFromEntry(saves[0], saves[1], saves[2], kNumberSlip);
                        if (!derived.isEmpty()) {
                            out[step.outcome].sound = false;
                            out[step.outcome].verdict =
                                QStringLiteral("FAULT: stored as typed, and read as a number beside it (") +
                                derived.join(QStringLiteral("; ")) + QLatin1Char(')');
                        }
                    }
                    continue;
                }
                const QString shown = w->isVisible() ? p.shown() : QString();
                out << judge(walk.window, p.where, step.text, saidSince(responder, from), added, before, shown, stored);
                if (step.text == kAcuitySlip && out.last().verdict != QLatin1String("refused")) {
                    out.last().sound = false;
                    out.last().verdict = QStringLiteral("FAULT: an acuity no notation has was taken (") +
                                         out.last().verdict + QLatin1Char(')');
                }
                const bool onlyShown =
                    out.last().verdict == QLatin1String("FAULT: stored, but not as typed") &&
                    out.last().said.isEmpty() && shown == step.text &&
                    std::any_of(walk.shownOnly.begin(), walk.shownOnly.end(),
                                [&](const QString& s) { return p.where.startsWith(s); });
                if (onlyShown)
                    notRead.insert(out.size() - 1);
                if (onlyShown ||
                    (step.text == kNumberSlip && out.last().verdict == QLatin1String("stored as typed"))) {
                    runs[out.size() - 1] << added;
                    qsizetype at = next;
                    for (const QString& text : kNeutralTexts)
                        steps.insert(at++, Step{step.place, text, out.size() - 1});
                }
            }
        });
        if (!reached) {
            ADD_FAILURE() << walk.window.toStdString() << " did not open";
            break;
        }
        if (total == 0)
            break;
    }
    return out;
}

QList<PlaceOutcome> walkWindowListed(const WindowWalk& walk, StoredValues& stored, ScriptedResponder& responder) {
    QList<PlaceOutcome> out = walkWindow(walk, stored, responder);
    if (out.isEmpty())
        out << PlaceOutcome{walk.window, {}, QStringLiteral("no place"), true, {}, {}};
    return out;
}

namespace {

struct PageField {
    QString name;
    QString id;
    QString button;  // the id of its form's submit button
};

// A form as the walk tells forms apart: its page's title and its fields by
// name. The same form of another record reads its fields by the same code,
// and is left out.
QString formSignature(const platform::PageSnapshot& page, int form) {
    QStringList parts{page.title};
    for (int i : page.formElements(form)) {
        const platform::PageElement& e = page.elements[i];
        parts << e.tagName + QLatin1Char(':') + e.name;
    }
    return parts.join(QLatin1Char('|'));
}

QList<PageField> pageFields(const platform::PageSnapshot& page, QSet<QString>* walked) {
    QSet<QString> here;
    QList<PageField> out;
    for (const platform::PageElement& e : page.elements) {
        const bool text = (e.tagName == QLatin1String("INPUT") &&
                           (e.type == QLatin1String("text") || e.type == QLatin1String("password"))) ||
                          e.tagName == QLatin1String("TEXTAREA");
        if (!text || !e.inBody || e.formIndex < 0 || e.hasAttribute(QStringLiteral("disabled")) ||
            e.hasAttribute(QStringLiteral("readonly")))
            continue;
        if (walked) {
            const QString signature = formSignature(page, e.formIndex);
            if (walked->contains(signature) && !here.contains(signature))
                continue;
            here.insert(signature);
        }
        PageField f{e.name, e.id, {}};
        for (int i : page.formElements(e.formIndex)) {
            const platform::PageElement& b = page.elements[i];
            if (b.tagName == QLatin1String("INPUT") &&
                (b.type == QLatin1String("button") || b.type == QLatin1String("submit")) && !b.id.isEmpty() &&
                !b.id.startsWith(QLatin1String("NOACTION"))) {
                f.button = b.id;
                break;
            }
        }
        if (!f.button.isEmpty() && !(f.name.isEmpty() && f.id.isEmpty()))
            out << f;
    }
    if (walked)
        *walked += here;
    return out;
}

QString literal(const QString& text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == u'\'' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'\'';
}

// The field's element in the page's script.
QString elementOf(const PageField& f) {
    return f.id.isEmpty() ? QStringLiteral("document.getElementsByName(%1)[0]").arg(literal(f.name))
                          : QStringLiteral("document.getElementById(%1)").arg(literal(f.id));
}

QString fieldValue(platform::Browser& browser, const PageField& f) {
    return runInPage(browser, QStringLiteral("(function () { var e = %1; return e ? e.value : ''; })()")
                                  .arg(elementOf(f)))
        .toString();
}

// A click on the field where it is drawn, then the keys, through the window;
// the field's text selected first so that the keys replace it.
void typeIntoField(platform::Browser& browser, const PageField& f, const QString& text) {
    const QVariantList rect =
        runInPage(browser, QStringLiteral("(function () { var e = %1; if (!e) return []; e.scrollIntoView();"
                                          " var r = e.getBoundingClientRect();"
                                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                               .arg(elementOf(f)))
            .toList();
    QWidget* view = browser.view();
    if (rect.size() == 2) {
        const QPoint at(int(rect[0].toDouble()), int(rect[1].toDouble()));
        QTest::mouseClick(windowOf(view), Qt::LeftButton, Qt::NoModifier, view->mapTo(view->window(), at));
        waitUntil([&] { return runInPage(browser, QStringLiteral("document.activeElement == %1").arg(elementOf(f))).toBool(); },
                  2000);
        runInPage(browser, QStringLiteral("(function () { var e = %1; if (e && e.select) e.select(); })()")
                               .arg(elementOf(f)));
        typeKeys(view, text);
        waitUntil([&] { return fieldValue(browser, f) == text; }, 2000);
    }
}

}  // namespace

QList<PlaceOutcome> walkPageForms(const PageWalk& walk, StoredValues& stored, ScriptedResponder& responder) {
    QList<PlaceOutcome> out;
    walk.show();
    const QList<PageField> fields = pageFields(walk.browser->snapshot(), walk.walked);
    for (const PageField& f : fields) {
        for (const QString& slip : kEntrySlips) {
            walk.show();
            settle();
            stored.takeNew();
            const qsizetype from = responder.messages.size();
            const QString where = walk.page + QStringLiteral(" field ") + (f.name.isEmpty() ? f.id : f.name);
            if (walk.prepare)
                walk.prepare(f.name);
            const QString before = fieldValue(*walk.browser, f);
            typeIntoField(*walk.browser, f, slip);
            if (fieldValue(*walk.browser, f) != slip) {
                // A field that keeps fewer characters cuts what is typed
                // without a word.
                out << PlaceOutcome{walk.window, where,
                                    QStringLiteral("FAULT: the keys did not reach the field (it shows \"") +
                                        fieldValue(*walk.browser, f) + QStringLiteral("\")"),
                                    false, {}, {}, slip};
                continue;
            }
            walk.click(f.button);
            settle();
            const QStringList added = stored.takeNew();
            out << judge(walk.window, where, slip, saidSince(responder, from), added, before,
                         fieldValue(*walk.browser, f), stored);
        }
    }
    return out;
}

namespace {

// A column that can hold one of the walk's entries: a text as long as "12,7"
// at least, or a number of thirteen digits.
struct EntryColumn {
    QString name;
    qint64 length = 0;  // of a text; 0 for a number
};

QMap<QString, QList<EntryColumn>> entryColumns(platform::Connection& c, bool sqlite) {
    QMap<QString, QList<EntryColumn>> out;
    platform::Recordset rs;
    if (!sqlite) {
        rs.open(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COALESCE(CHARACTER_MAXIMUM_LENGTH, 0) "
                               "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                               "(CHARACTER_MAXIMUM_LENGTH >= ? OR DATA_TYPE IN ('bigint', 'double', 'float') OR "
                               "(DATA_TYPE = 'decimal' AND NUMERIC_PRECISION - NUMERIC_SCALE >= 13)) "
                               "ORDER BY TABLE_NAME, ORDINAL_POSITION"),
                c, {kNumberSlip.size()});
        for (; !rs.eof(); rs.moveNext())
            out[rs.field(0).toString()] << EntryColumn{rs.field(1).toString(), rs.field(2).toString().toLongLong()};
        return out;
    }
    // A SQLite column keeps a text of any length; its declared type says
    // whether it is one of numbers (SQLite's rules of affinity).
    rs.open(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"), c);
    QStringList tables;
    for (; !rs.eof(); rs.moveNext())
        tables << rs.field(0).toString();
    for (const QString& table : tables) {
        platform::Recordset info;
        info.open(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table), c);
        for (; !info.eof(); info.moveNext()) {
            const QString type = info.field("type").toString().toUpper();
            const bool text = type.isEmpty() || type.contains(QLatin1String("CHAR")) ||
                              type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CLOB"));
            out[table] << EntryColumn{info.field("name").toString(), text ? 1 << 30 : 0};
        }
    }
    return out;
}

}  // namespace

void giveUpEntries(platform::Connection& c, const QStringList& tables) {
    const bool sqlite = c.connectionString().contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    static QHash<QString, QMap<QString, QList<EntryColumn>>> known;  // by connection string
    auto it = known.find(c.connectionString());
    if (it == known.end())
        it = known.insert(c.connectionString(), entryColumns(c, sqlite));
    const QChar quote = sqlite ? QLatin1Char('"') : QLatin1Char('`');
    QStringList marks;
    platform::Params texts;
    for (const QString& entry : kEntrySlips) {
        marks << QStringLiteral("?");
        texts << entry;
    }
    const QString in = QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const platform::Params number{kEntrySlips[1].toLongLong()};
    for (auto t = it->begin(); t != it->end(); ++t) {
        if (!tables.isEmpty() && !tables.contains(t.key(), Qt::CaseInsensitive))
            continue;
        QStringList sets, wheres;
        platform::Params setParams, whereParams;
        for (const EntryColumn& column : t.value()) {
            const QString name = quote + column.name + quote;
            const QString held = column.length > 0 ? name + in : name + QStringLiteral(" = ?");
            // Distinct for each row: a code or a name may have to be unique.
            const QString given =
                column.length == 0 ? QStringLiteral("1")
                : sqlite           ? QStringLiteral("'w' || rowid")
                                   : QStringLiteral("CONCAT('w', RIGHT(UUID_SHORT(), %1))")
                                         .arg(std::min<qint64>(column.length - 1, 17));
            sets << name + QStringLiteral(" = CASE WHEN ") + held + QStringLiteral(" THEN ") + given +
                        QStringLiteral(" ELSE ") + name + QStringLiteral(" END");
            wheres << held;
            setParams << (column.length > 0 ? texts : number);
            whereParams << (column.length > 0 ? texts : number);
        }
        if (!sets.isEmpty())
            c.execute(QStringLiteral("UPDATE ") + quote + t.key() + quote + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                          wheres.join(QStringLiteral(" OR ")),
                      setParams + whereParams);
    }
}

QString PlaceOutcome::key() const {
    return window + QStringLiteral(" | ") + place + entryLabel(typed) + QStringLiteral(" | ") +
           verdict.section(QStringLiteral(" ("), 0, 0);
}

QStringList unsoundBeyond(const QList<PlaceOutcome>& outcomes, const QStringList& stillOpen) {
    QStringList out;
    QStringList open = stillOpen;
    for (const PlaceOutcome& o : outcomes) {
        if (o.sound)
            continue;
        if (!open.removeOne(o.key()))
            out << o.line();
    }
    return out;
}

QStringList unsound(const QList<PlaceOutcome>& outcomes) {
    QStringList out;
    for (const PlaceOutcome& o : outcomes)
        if (!o.sound)
            out << o.line();
    return out;
}

}  // namespace testsupport
