#include "testsupport/layoutcheck.h"

#include "platform/grid/grid.h"
#include "platform/ui/ui.h"
#include "testsupport/buttonparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

namespace {

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A widget that belongs to a control (a combo box's or date edit's line
// edit, a grid's table, a view's header and bars, a tab bar's arrows): the
// control's own check reads its text.
bool insideControl(const QWidget* w, const QWidget* top) {
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const platform::Grid*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p) ||
            qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

QRect inTop(const QWidget* w, const QRect& r, const QWidget* top) {
    return w == top ? r : QRect(w->mapTo(top, r.topLeft()), r.size());
}

// Where a text of the size need is drawn in box at the alignment.
QRect alignedIn(const QWidget* w, Qt::Alignment a, const QSize& need, const QRect& box) {
    return QStyle::alignedRect(w->layoutDirection(), QStyle::visualAlignment(w->layoutDirection(), a), need, box);
}

bool isRich(const QLabel* l) {
    return l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
}

// A plain label's text as it is drawn: with a buddy, "&N" is an underlined
// N and "&&" one "&".
QString shownText(const QLabel* l) {
    QString t = l->text();
    if (!l->buddy() || isRich(l))
        return t;
    QString shown;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size())
            ++i;
        shown += t[i];
    }
    return shown;
}

// A plain text laid out in a label's font as the label draws it, wrapped at
// width when it is given.
std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font, std::optional<int> width) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(t, font);
    QTextOption option;
    option.setWrapMode(width ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width ? *width : 1e6);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// The first value that a plain text wrapped at width breaks across lines,
// empty when there is none: between the line breaks the text carries, a text
// of at most 20 characters (a name, a date, a rating, a short message) stays
// on one line, as in the pages' tables (brokenCellTexts). A longer text is
// running text, which Chinese breaks between any two characters.
QString brokenValue(const QString& text, const QFont& font, int width) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.simplified().size() <= 20 && laidOut(line, font, std::max(1, width))->lineCount() > 1)
            return line.simplified();
    return {};
}

// The size a label's text takes and the box it has for it.
std::pair<QSize, QRect> labelNeed(const QLabel* l) {
    if (isRich(l)) {
        // The label's own hint holds the laid-out document with its margins.
        const QSize hint = l->wordWrap() ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
        return {hint, l->rect()};
    }
    const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->wordWrap())
        return {QSize(box.width(), l->heightForWidth(l->width()) - (l->height() - box.height())), box};
    // The lines as high as the glyphs of their characters' fonts need (a
    // fallback font's for characters the label's font lacks), a line's
    // spacing rounded up left out: a line that spills a fraction of a pixel
    // over its box shows whole.
    const auto layout = laidOut(shownText(l), l->font(), std::nullopt);
    qreal width = 0, height = 0;
    for (int n = 0; n < layout->lineCount(); ++n) {
        const QTextLine line = layout->lineAt(n);
        width = std::max(width, line.naturalTextWidth());
        height = line.y() + line.ascent() + line.descent();
    }
    return {QSize(qCeil(width), qFloor(height)), box};
}

QStyleOptionGroupBox groupBoxOption(const QGroupBox* g) {
    QStyleOptionGroupBox o;
    o.initFrom(g);
    o.text = g->title();
    o.lineWidth = 1;
    o.textAlignment = g->alignment();
    o.subControls = QStyle::SC_GroupBoxFrame;
    if (!g->title().isEmpty())
        o.subControls |= QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        o.subControls |= QStyle::SC_GroupBoxCheckBox;
    return o;
}

// Where a group box draws its title's text.
QRect groupBoxTitle(const QGroupBox* g) {
    const QStyleOptionGroupBox o = groupBoxOption(g);
    const QRect box = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
    const QFontMetricsF fm(g->font());
    return alignedIn(g, Qt::AlignCenter, QSize(qCeil(fm.horizontalAdvance(g->title())), qFloor(fm.height())), box);
}

// The runs of characters between blanks of the lines of a laid-out text,
// moved by at.
void addRuns(const QTextLayout& layout, const QString& text, const QPointF& at, qreal width, Qt::Alignment h,
             QList<QRect>& runs) {
    for (int n = 0; n < layout.lineCount(); ++n) {
        const QTextLine line = layout.lineAt(n);
        const qreal spare = width - line.naturalTextWidth();
        const qreal shift = h & Qt::AlignHCenter ? spare / 2 : h & Qt::AlignRight ? spare : 0;
        const int end = line.textStart() + line.textLength();
        for (int i = line.textStart(); i < end;) {
            if (text[i].isSpace()) {
                ++i;
                continue;
            }
            int j = i;
            while (j < end && !text[j].isSpace())
                ++j;
            const qreal x = line.cursorToX(i), right = line.cursorToX(j);
            runs << QRect(QPoint(qFloor(x + shift), qFloor(line.y())),
                          QPoint(qCeil(right + shift) - 1, qFloor(line.y() + line.ascent() + line.descent()) - 1))
                        .translated(at.toPoint());
            i = j;
        }
    }
}

// Where a label draws its text, in its own coordinates: the runs of
// characters between blanks line by line, so that a control set into a gap
// of blanks leaves the text whole. A rich text is laid out as the label lays
// out its document (no margin, its font, wrapped at the label's width).
QList<QRect> labelRuns(const QLabel* l) {
    const auto [need, box] = labelNeed(l);
    const QRect block = alignedIn(l, l->alignment(), need, box);
    const Qt::Alignment h = QStyle::visualAlignment(l->layoutDirection(), l->alignment()) & Qt::AlignHorizontal_Mask;
    QList<QRect> runs;
    if (isRich(l)) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        QTextOption option;
        option.setAlignment(h);
        option.setWrapMode(l->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        doc.setDefaultTextOption(option);
        doc.setHtml(l->text());
        doc.setTextWidth(l->wordWrap() ? block.width() : -1);
        doc.size();  // lays it out
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            addRuns(*b.layout(), b.text(), block.topLeft() + b.layout()->position(), 0, {}, runs);
        return runs;
    }
    const QString text = shownText(l);
    const auto layout = laidOut(text, l->font(), l->wordWrap() ? std::optional<int>(box.width()) : std::nullopt);
    addRuns(*layout, text, block.topLeft(), block.width(), h, runs);
    return runs;
}

// The parts of a widget that hide what lies beneath it, in its parent's
// coordinates: a label without a background of its own hides only its text.
QList<QRect> hiding(const QWidget* s) {
    if (auto* l = qobject_cast<const QLabel*>(s)) {
        const bool painted = l->autoFillBackground() || l->frameShape() != QFrame::NoFrame ||
                             l->styleSheet().contains(QLatin1String("background"), Qt::CaseInsensitive) ||
                             !l->pixmap().isNull();
        if (!painted) {
            QList<QRect> runs = l->text().isEmpty() ? QList<QRect>() : labelRuns(l);
            for (QRect& r : runs)
                r.translate(l->pos());
            return runs;
        }
    }
    if (auto* t = qobject_cast<const QTabBar*>(s)) {
        // Beside its tabs a tab bar is bare.
        QList<QRect> tabs;
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i))
                tabs << t->tabRect(i).translated(t->pos());
        return tabs;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(s)) {
        // Its title and its frame, whose line runs through the title's
        // middle: above that a group box is bare.
        const QStyleOptionGroupBox o = groupBoxOption(g);
        QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxFrame, g);
        if (g->title().isEmpty())
            return {frame.translated(g->pos())};
        const QRect title = groupBoxTitle(g);
        frame.setTop(std::max(frame.top(), title.center().y()));
        return {frame.translated(g->pos()), title.translated(g->pos())};
    }
    if (s->width() <= 0 || s->height() <= 0)
        return {};
    return {s->geometry()};
}

bool meets(const QList<QRect>& a, const QList<QRect>& b) {
    for (const QRect& x : a)
        for (const QRect& y : b)
            if (x.intersects(y))
                return true;
    return false;
}

// What a text drawn at rects (in w's coordinates) is cut by: an enclosing
// widget that does not hold it whole, or a sibling stacked above it or
// above an enclosing widget that lies over it. Empty when it shows whole.
QString hiddenBy(const QWidget* w, const QList<QRect>& rects, const QWidget* top) {
    if (w == top)
        return {};
    QList<QRect> at;
    QRect all;
    for (const QRect& r : rects)
        if (!r.isEmpty()) {
            at << inTop(w, r, top);
            all |= at.last();
        }
    if (at.isEmpty())
        return {};
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!inTop(p, p->rect(), top).contains(all))
            return QStringLiteral(" (outside %1)").arg(nameOf(p));
        if (p == top)
            break;
    }
    for (const QWidget* a = w; a && a != top; a = a->parentWidget()) {
        const QWidget* p = a->parentWidget();
        const QObjectList& siblings = p->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (!s || s->isWindow() || !s->isVisibleTo(top))
                continue;
            QList<QRect> h = hiding(s);
            for (QRect& r : h)
                r = inTop(p, r, top);
            if (meets(h, at))
                return QStringLiteral(" (under %1)").arg(nameOf(s));
        }
    }
    return {};
}

// The cells of a grid whose texts their cells cut, as the view draws them:
// three pixels of margin at each side, a pixel of grid line, texts wrapped
// at their breaks within the cell's height (on one line in a grid that does
// not wrap). A text that wraps breaks no value across lines (brokenValue).
void gridCuts(platform::Grid* grid, QStringList& cut) {
    QTableWidget* t = grid->table();
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 1;
    for (int r = 0; r < grid->rows(); ++r) {
        if (grid->isRowHidden(r))
            continue;
        for (int c = 0; c < grid->cols(); ++c) {
            if (grid->columnWidth(c) == 0 || t->rowSpan(r, c) == 0 || t->columnSpan(r, c) == 0)
                continue;
            if (r > 0 && c > 0 && grid->cellKind(r, c) == platform::Grid::CellKind::Check)
                continue;
            const QString text = grid->displayText(r, c);
            if (text.isEmpty())
                continue;
            int w = 0, h = 0;
            for (int i = 0; i < t->columnSpan(r, c); ++i)
                w += grid->columnWidth(c + i);
            for (int i = 0; i < t->rowSpan(r, c); ++i)
                h += grid->rowHeight(r + i);
            QFont f = t->item(r, c) ? t->item(r, c)->font() : t->font();
            if (r == 0)
                f.setBold(true);
            const int flags = Qt::AlignLeft | (t->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect need =
                QFontMetrics(f).boundingRect(QRect(0, 0, std::max(1, w - margin), 100000), flags, text);
            const QString cell = QStringLiteral("%1(%2,%3): %4").arg(nameOf(grid)).arg(r).arg(c).arg(text);
            if (need.width() > w - margin || need.height() > h - 1)
                cut << cell;
            else if (const QString broken = t->wordWrap() ? brokenValue(text, f, w - margin) : QString();
                     !broken.isEmpty())
                cut << cell + QStringLiteral(" (across lines: %1)").arg(broken);
        }
    }
}

// The items of a tree that their cells cut (elided), or that lie beyond
// what the tree scrolls to; the items under collapsed ones are not looked at.
void treeCuts(QTreeView* tree, QStringList& cut) {
    const QAbstractItemModel* m = tree->model();
    if (!m)
        return;
    QScrollBar* bar = tree->horizontalScrollBar();
    const int reach = tree->viewport()->width() +
                      (tree->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : bar->maximum());
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            for (int c = 0; c < m->columnCount(parent); ++c) {
                if (tree->isColumnHidden(c))
                    continue;
                const QModelIndex ix = m->index(r, c, parent);
                const QString text = ix.data(Qt::DisplayRole).toString();
                const QRect cell = tree->visualRect(ix);
                if (text.isEmpty() || !cell.isValid())
                    continue;
                const QSize need = tree->sizeHintForIndex(ix);
                const int right = cell.x() + bar->value() + need.width();
                if (need.width() > cell.width() || need.height() > cell.height() || right > reach)
                    cut << QStringLiteral("%1[%2]: %3").arg(nameOf(tree)).arg(r).arg(text);
            }
            const QModelIndex first = m->index(r, 0, parent);
            if (tree->isExpanded(first))
                walk(first);
        }
    };
    walk(tree->rootIndex());
}

// The column titles of a tree's header that their sections cut: the title
// with the style's margins, and the sort mark in the section that shows it.
void headerCuts(QTreeView* tree, QStringList& cut) {
    const QHeaderView* h = tree->header();
    const QAbstractItemModel* m = tree->model();
    if (!m || !h->isVisibleTo(tree))
        return;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || tree->isColumnHidden(c))
            continue;
        const QString text = m->headerData(c, Qt::Horizontal).toString();
        if (text.isEmpty())
            continue;
        QStyleOptionHeader o;
        o.initFrom(h);
        o.section = c;
        o.text = text;
        o.orientation = Qt::Horizontal;
        const QVariant font = m->headerData(c, Qt::Horizontal, Qt::FontRole);
        if (font.canConvert<QFont>())
            o.fontMetrics = QFontMetrics(font.value<QFont>());
        QSize need = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &o, QSize(), h);
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
            need.rwidth() += need.height() + h->style()->pixelMetric(QStyle::PM_HeaderMargin, &o, h);
        if (need.width() > h->sectionSize(c))
            cut << QStringLiteral("%1(title %2): %3").arg(nameOf(tree)).arg(c).arg(text);
    }
}

void tabCuts(QTabBar* tabs, const QWidget* top, QStringList& cut) {
    const QFontMetrics fm(tabs->font());
    const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        const QString text = QString(tabs->tabText(i)).remove(QLatin1Char('&'));
        const QRect box = tabs->tabRect(i);
        const QSize need(fm.horizontalAdvance(text), fm.height());
        QString why;
        if (need.width() + space > box.width() || need.height() > box.height() || !tabs->rect().contains(box))
            why = QStringLiteral(" (cut)");
        else
            why = hiddenBy(tabs, {alignedIn(tabs, Qt::AlignCenter, need, box)}, top);
        if (!why.isEmpty())
            cut << QStringLiteral("%1<%2>: %3%4").arg(nameOf(tabs)).arg(i).arg(text, why);
    }
}

int lineEditFrame(const QLineEdit* e) {
    if (!e->hasFrame())
        return 0;
    QStyleOptionFrame o;
    o.initFrom(e);
    return e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e);
}

// The box a line edit draws its text in: inside its frame and text margins,
// two pixels in from either side.
QRect lineEditTextBox(const QLineEdit* e) {
    const int f = lineEditFrame(e);
    return e->rect().adjusted(f, f, -f, -f).marginsRemoved(e->textMargins()).adjusted(2, 0, -2, 0);
}

// The box a combo box or date edit shows its text in, in its own
// coordinates.
QRect entryTextBox(const QWidget* w) {
    for (const QObject* o : w->children())
        if (auto* e = qobject_cast<const QLineEdit*>(o)) {
            // A spin box sizes its line edit for its text and two pixels of
            // cursor, as Qt's own size hint does.
            if (qobject_cast<const QAbstractSpinBox*>(w))
                return e->rect().marginsRemoved(e->textMargins()).adjusted(0, 0, -2, 0).translated(e->pos());
            return lineEditTextBox(e).translated(e->pos());
        }
    QStyleOptionComboBox o;
    o.initFrom(w);
    o.editable = false;
    o.frame = true;
    o.subControls = QStyle::SC_All;
    return w->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, w).adjusted(2, 0, -2, 0);
}

// A check box's or radio button's text box, right of its indicator.
QRect indicatorTextBox(QAbstractButton* b) {
    return indicatorButtonPart(b, QStyle::SE_CheckBoxContents, QStyle::SE_RadioButtonContents);
}

// A button shows its picture when it has one that draws something at the
// button's icon size and its style puts it on the button.
bool showsPicture(const QAbstractButton* b) {
    auto* tool = qobject_cast<const QToolButton*>(b);
    if (b->icon().isNull() || (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly))
        return false;
    return platform::ui::drawsSomething(b->icon(), b->iconSize());
}

// A tool button of pictures alone leaves out its text unless it has no
// picture.
bool showsText(const QAbstractButton* b) {
    auto* tool = qobject_cast<const QToolButton*>(b);
    if (QString(b->text()).remove(QLatin1Char('&')).isEmpty())
        return false;
    return !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull());
}

}  // namespace

QStringList cutTexts(QWidget* top) {
    QStringList cut;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(top) || insideControl(w, top))
            continue;
        const QFontMetrics fm(w->font());
        const auto report = [&](const QString& text, const QList<QRect>& at, bool fits) {
            const QString why = fits ? hiddenBy(w, at, top) : QString();
            if (!fits || !why.isEmpty())
                cut << nameOf(w) + ": " + text + why;
        };
        // A grid's or tree's texts show inside its frame, a grid's within
        // its rows and columns.
        if (auto* g = qobject_cast<platform::Grid*>(w)) {
            gridCuts(g, cut);
            const QTableWidget* t = g->table();
            int width = t->verticalHeader()->isVisible() ? t->verticalHeader()->width() : 0;
            int height = t->horizontalHeader()->isVisible() ? t->horizontalHeader()->height() : 0;
            for (int c = 0; c < g->cols(); ++c)
                width += g->columnWidth(c);
            for (int r = 0; r < g->rows(); ++r)
                height += g->isRowHidden(r) ? 0 : g->rowHeight(r);
            const QWidget* cells = t->viewport();
            const QRect shown(cells->mapTo(g, QPoint()), cells->size());
            report(QString(), {shown & QRect(shown.topLeft(), QSize(width, height))}, true);
            continue;
        }
        if (auto* t = qobject_cast<QTreeView*>(w)) {
            treeCuts(t, cut);
            headerCuts(t, cut);
            report(QString(), {t->viewport()->geometry()}, true);
            continue;
        }
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            tabCuts(t, top, cut);
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull())
                continue;
            const auto [need, box] = labelNeed(l);
            const bool fits = need.width() <= box.width() && need.height() <= box.height();
            const QString broken =
                fits && l->wordWrap() && !isRich(l) ? brokenValue(shownText(l), l->font(), box.width()) : QString();
            if (!broken.isEmpty())
                cut << nameOf(l) + ": " + l->text() + QStringLiteral(" (across lines: %1)").arg(broken);
            else
                report(l->text(), labelRuns(l), fits);
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString text = QString(b->text()).remove(QLatin1Char('&'));
            auto* tool = qobject_cast<QToolButton*>(b);
            const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) ||
                                   (tool && tool->arrowType() != Qt::NoArrow);
            if (!indicator && !showsPicture(b) && !showsText(b)) {
                cut << nameOf(b) + QStringLiteral(": no picture and no text") +
                           (b->toolTip().isEmpty() ? QString() : QStringLiteral(" (") + b->toolTip() + ")");
                continue;
            }
            if (!showsText(b))
                continue;
            const QSize need(fm.horizontalAdvance(text), fm.height());
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                const QRect box = indicatorTextBox(b);
                report(b->text(), {alignedIn(b, Qt::AlignLeft | Qt::AlignVCenter, need, box)},
                       need.width() <= box.width() && need.height() <= box.height());
            } else {
                // The icon beside the text or above it.
                QSize icon = b->icon().isNull() ? QSize() : b->iconSize();
                if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly)
                    icon = QSize();
                const bool under = tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
                const QSize all = icon.isEmpty() ? need
                                  : under        ? QSize(std::max(need.width(), icon.width()), need.height() + icon.height())
                                                 : QSize(need.width() + icon.width() + 4, std::max(need.height(), icon.height()));
                report(b->text(), {alignedIn(b, Qt::AlignCenter, need, b->rect())},
                       all.width() + 8 <= b->width() && all.height() + 2 <= b->height());
            }
            continue;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QRect title = groupBoxTitle(g);
            if (g->title().isEmpty())
                continue;
            // The title lies inside the box, over its own controls.
            QString under;
            for (const QObject* o : g->children()) {
                auto* c = qobject_cast<const QWidget*>(o);
                if (c && !c->isWindow() && c->isVisibleTo(top))
                    if (meets(hiding(c), {title}))
                        under = QStringLiteral(" (under %1)").arg(nameOf(c));
            }
            if (!under.isEmpty())
                cut << nameOf(g) + ": " + g->title() + under;
            else
                report(g->title(), {title},
                       fm.horizontalAdvance(g->title()) + 16 <= g->width() && g->rect().contains(title));
            continue;
        }
        QString text;
        QRect box;
        QList<QString> entries;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            text = e->text();
            box = lineEditTextBox(e);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            text = c->currentText();
            box = entryTextBox(c);
            // Any entry of a list the user cannot type into is shown in the box once chosen.
            if (!c->isEditable())
                for (int i = 0; i < c->count(); ++i)
                    entries << c->itemText(i);
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
            text = d->text();
            box = entryTextBox(d);
        } else {
            continue;
        }
        bool fits = fm.height() <= box.height() && fm.horizontalAdvance(text) <= box.width();
        for (const QString& entry : entries)
            if (fm.horizontalAdvance(entry) > box.width()) {
                fits = false;
                text = entry;
            }
        report(text, {w->rect()}, fits);
    }
    return cut;
}

void expectRowAlong(const QList<const QWidget*>& row, const QWidget* along, const QString& name) {
    const auto inWindow = [](const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); };
    const QRect edges = inWindow(along);
    int right = edges.left() - 1;
    for (const QWidget* w : row) {
        const QRect r = inWindow(w);
        EXPECT_GT(r.left(), right) << name.toStdString() << ": " << nameOf(w).toStdString();
        EXPECT_LE(r.right(), edges.right()) << name.toStdString() << ": " << nameOf(w).toStdString();
        right = r.right();
    }
    EXPECT_EQ(right, edges.right()) << name.toStdString() << ": the row ends where " << nameOf(along).toStdString()
                                    << " ends";
}

namespace {

QString frameName(const QGroupBox* g) {
    return g->objectName().isEmpty() && !g->title().isEmpty() ? g->title() : nameOf(g);
}

}  // namespace

QStringList overlappingFrames(QWidget* top) {
    QStringList found;
    QList<QWidget*> parents = top->findChildren<QWidget*>();
    parents.prepend(top);
    for (QWidget* w : parents) {
        if (w != top && (w->isWindow() || !w->isVisibleTo(top)))
            continue;
        QList<QGroupBox*> frames;
        for (QObject* o : w->children())
            if (auto* g = qobject_cast<QGroupBox*>(o); g && !g->isWindow() && g->isVisibleTo(top))
                frames << g;
        for (qsizetype i = 0; i < frames.size(); ++i)
            for (qsizetype j = i + 1; j < frames.size(); ++j) {
                const QRect shared = frames[i]->geometry() & frames[j]->geometry();
                if (!shared.isEmpty())
                    found << QStringLiteral("%1 / %2: %3 x %4")
                                 .arg(frameName(frames[i]), frameName(frames[j]))
                                 .arg(shared.width())
                                 .arg(shared.height());
            }
    }
    return found;
}

int lineCount(const QLabel* label) {
    if (label->text().isEmpty())
        return 0;
    if (isRich(label)) {
        const int line = QFontMetrics(label->font()).lineSpacing();
        return std::max(1, (labelNeed(label).first.height() + line / 2) / line);
    }
    const QRect box = labelNeed(label).second;
    const auto layout = laidOut(shownText(label), label->font(),
                                label->wordWrap() ? std::optional<int>(box.width()) : std::nullopt);
    return layout->lineCount();
}

void screenshot(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("VANTO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + "/" + name + ".png");
}

void expectTextsWhole(QWidget* w, const QString& name) {
    if (w->isMaximized())
        w->showNormal();
    w->show();
    QApplication::processEvents();
    screenshot(w, name);
    EXPECT_EQ(cutTexts(w), QStringList()) << name.toStdString();
    EXPECT_EQ(overlappingFrames(w), QStringList()) << name.toStdString();
    EXPECT_EQ(coveredControls(w), QStringList()) << name.toStdString();
}

}  // namespace testsupport
