#include "clinic/checkuplists/listsupport.h"

#include "common/values.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>

#include <algorithm>

namespace clinic::lists {

QPushButton* button(const QString& text, QWidget* parent, const QString& toolTip) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    return b;
}

QDateEdit* dateEdit(QWidget* parent) {
    return new platform::ui::DatePicker(parent);
}

namespace {
// Room between the caption's parts and the box in the gap.
constexpr int kGapMargin = 3;
}  // namespace

GapOption::GapOption(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
    const QString t = caption.trimmed();
    const qsizetype first = t.indexOf(QLatin1Char(' '));
    const qsizetype last = t.lastIndexOf(QLatin1Char(' '));
    before_ = first < 0 ? t : t.left(first);
    after_ = first < 0 ? QString() : t.mid(last + 1);
}

void GapOption::setGapWidget(QWidget* box) {
    box_ = box;
    box->setParent(this);
    updateGeometry();
}

int GapOption::gapStart() const {
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this);
    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
    return indicator + spacing + fontMetrics().horizontalAdvance(before_) + kGapMargin;
}

int GapOption::gapEnd() const { return gapStart() + (box_ ? box_->sizeHint().width() : 0) + kGapMargin; }

QSize GapOption::sizeHint() const {
    const QSize plain = QRadioButton::sizeHint();
    const int height = std::max(plain.height(), box_ ? box_->sizeHint().height() : 0);
    // The focus frame drawn around the text needs a pixel on either side.
    return {gapEnd() + fontMetrics().horizontalAdvance(after_) + 2, height};
}

void GapOption::resizeEvent(QResizeEvent* event) {
    QRadioButton::resizeEvent(event);
    if (box_) {
        const QSize s = box_->sizeHint();
        box_->setGeometry(gapStart(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void GapOption::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The indicator with the part before the gap, drawn as the style draws
    // an option; then the part after it.
    opt.text = before_;
    opt.rect.setWidth(gapStart());
    p.drawControl(QStyle::CE_RadioButton, opt);
    const QRect after(gapEnd(), 0, width() - gapEnd(), height());
    p.drawItemText(after, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), after_, QPalette::WindowText);
}

void layOutListWindow(QWidget* window, QWidget* searchFrame, const QList<QPushButton*>& buttons, platform::Grid* grid,
                      const QMargins& margins) {
    auto* top = new QHBoxLayout;
    top->addWidget(searchFrame);
    for (QPushButton* b : buttons)
        top->addWidget(b, 0, Qt::AlignBottom);
    auto* main = new QVBoxLayout(window);
    main->setContentsMargins(margins);
    main->addLayout(top);
    main->addWidget(grid);
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

QString sexTextOf(const platform::Value& value) {
    return common::sexText(QString::number(common::toInt(value)));
}

}  // namespace clinic::lists
