// Which widget the window system finds under the controls of a window: a
// control that another widget lies over loses the clicks there.
#include "testsupport/layoutcheck.h"

#include "testsupport/buttonparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace testsupport {

namespace {

// A part of a window that takes clicks: where it is drawn (in the
// receiver's coordinates) and the widget that must be found there, itself
// or one inside it.
struct ClickTarget {
    QString name;
    QWidget* receiver;
    QRect area;
};

// Controls whose inner widgets (a combo box's line edit, a view's viewport,
// headers and editors, a tab bar's arrows, the page of a browser view) are
// parts of them, not controls of their own.
bool holdsParts(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           w->inherits("QWebEngineView");
}

// The control a widget is part of, the widget itself when it is part of
// none (below top).
QWidget* controlOf(QWidget* w, const QWidget* top) {
    QWidget* control = w;
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (holdsParts(p))
            control = p;
    return control;
}

QString quoted(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('&'));
    return t.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(t);
}

QString describe(const QWidget* w) {
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return name + quoted(b->text().isEmpty() ? b->toolTip() : b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return name + quoted(g->title());
    if (auto* l = qobject_cast<const QLabel*>(w))
        return name + quoted(l->text().left(40));
    if (qobject_cast<const QAbstractItemView*>(w) && w->parentWidget() &&
        w->parentWidget()->inherits("platform::Grid"))
        return describe(w->parentWidget());
    return name;
}

// A label that shows a link the user clicks: the part its text takes.
std::optional<QRect> linkArea(const QLabel* l) {
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (!rich || !l->text().contains(QLatin1String("<a"), Qt::CaseInsensitive) ||
        !(l->textInteractionFlags() & Qt::LinksAccessibleByMouse))
        return std::nullopt;
    const QSize need = l->wordWrap() ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
    return QStyle::alignedRect(l->layoutDirection(), l->alignment(), need.boundedTo(l->size()), l->rect());
}

// Where a check box or radio button takes a click: its indicator and text.
QRect indicatorClickArea(QAbstractButton* b) {
    return indicatorButtonPart(b, QStyle::SE_CheckBoxClickRect, QStyle::SE_RadioButtonClickRect);
}

QList<ClickTarget> clickTargets(QWidget* top) {
    QList<ClickTarget> targets;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(top) || controlOf(w, top) != w)
            continue;
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    targets << ClickTarget{describe(t) + " tab" + quoted(t->tabText(i)), t, t->tabRect(i)};
        } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : m->actions())
                if (a->isVisible() && !a->isSeparator())
                    targets << ClickTarget{describe(m) + " menu" + quoted(a->text()), m, m->actionGeometry(a)};
        } else if (auto* v = qobject_cast<QAbstractScrollArea*>(w); v && holdsParts(v)) {
            // What it shows, not its frame, bars or headers.
            targets << ClickTarget{describe(v), v->viewport(), v->viewport()->rect()};
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
            targets << ClickTarget{describe(b), b, indicator ? indicatorClickArea(b) : b->rect()};
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (const auto area = linkArea(l))
                targets << ClickTarget{describe(l), l, *area};
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                   w->inherits("QWebEngineView")) {
            targets << ClickTarget{describe(w), w, w->rect()};
        }
    }
    return targets;
}

// The part of a widget's area that shows: inside each enclosing widget up
// to the window, in the window's coordinates.
QRect shownPart(const QWidget* w, const QRect& area, const QWidget* top) {
    QRect shown(w->mapTo(top, area.topLeft()), area.size());
    for (const QWidget* p = w; p && p != top; p = p->parentWidget())
        shown &= QRect(p->mapTo(top, QPoint()), p->size());
    return shown & top->rect();
}

// The middle and the points a few pixels in from each edge and corner.
QList<QPoint> probePoints(const QRect& r) {
    const int dx = std::clamp((r.width() - 1) / 2, 0, 3), dy = std::clamp((r.height() - 1) / 2, 0, 3);
    QList<QPoint> points;
    for (int y : {r.center().y(), r.top() + dy, r.bottom() - dy})
        for (int x : {r.center().x(), r.left() + dx, r.right() - dx})
            if (!points.contains(QPoint(x, y)))
                points << QPoint(x, y);
    return points;
}

// Moves the window so that its top left corner (inside any frame) lies at
// origin, and waits until the window system has it there. A platform may
// place a window a frame's width off the place asked for: the move is
// corrected until the corner lies where it should.
bool moveWindow(QWidget* top, const QPoint& origin) {
    QWindow* window = top->windowHandle();
    QPoint asked = window->position();
    for (int tries = 0; tries < 5 && top->mapToGlobal(QPoint()) != origin; ++tries) {
        asked += origin - top->mapToGlobal(QPoint());
        window->setPosition(asked);
        QCoreApplication::processEvents();
    }
    return top->mapToGlobal(QPoint()) == origin;
}

struct Probe {
    const ClickTarget* target;
    QPoint at;  // in the window's coordinates
};

// What the window system finds at a point of the window, as a text; empty
// when it is the target or a widget inside it.
QString foundAt(QWidget* top, const Probe& p) {
    QWidget* hit = QApplication::widgetAt(top->mapToGlobal(p.at));
    if (hit && (hit == p.target->receiver || p.target->receiver->isAncestorOf(hit)))
        return {};
    if (!hit)
        return QStringLiteral("nothing");
    if (hit->window() != top)
        return describe(controlOf(hit, hit->window())) + " of the window " + describe(hit->window());
    return describe(controlOf(hit, top));
}

}  // namespace

QStringList coveredControls(QWidget* top) {
    QList<ClickTarget> targets = clickTargets(top);
    QList<Probe> probes;
    for (const ClickTarget& t : targets) {
        const QRect shown = shownPart(t.receiver, t.area, top);
        if (shown.isEmpty())
            continue;
        for (const QPoint& at : probePoints(shown))
            probes << Probe{&t, at};
    }
    // Points that lie off every screen are asked with the window moved so
    // that they lie on one, a screen's size at a time.
    const QPoint origin = top->mapToGlobal(QPoint());
    QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    const QRect desk = screen->geometry();
    QMap<std::pair<int, int>, QList<Probe>> offScreen;
    QMap<const ClickTarget*, QString> found;
    const auto note = [&](const Probe& p, const QString& what) {
        if (!what.isEmpty() && !found.contains(p.target))
            found[p.target] = QStringLiteral("%1: covered by %2 at (%3,%4)")
                                  .arg(p.target->name, what)
                                  .arg(p.at.x())
                                  .arg(p.at.y());
    };
    for (const Probe& p : probes) {
        if (QGuiApplication::screenAt(origin + p.at))
            note(p, foundAt(top, p));
        else
            offScreen[{p.at.x() / desk.width(), p.at.y() / desk.height()}] << p;
    }
    for (auto it = offScreen.cbegin(); it != offScreen.cend(); ++it) {
        const QPoint place = desk.topLeft() - QPoint(it.key().first * desk.width(), it.key().second * desk.height());
        const bool moved = moveWindow(top, place);
        for (const Probe& p : it.value())
            note(p, moved ? foundAt(top, p) : QStringLiteral("nothing (off the screen)"));
    }
    if (!offScreen.isEmpty())
        moveWindow(top, origin);
    QStringList lines;
    for (const ClickTarget& t : targets)
        if (found.contains(&t))
            lines << found[&t];
    return lines;
}

}  // namespace testsupport
