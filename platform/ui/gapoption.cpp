#include "platform/ui/gapoption.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace platform::ui {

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

}  // namespace platform::ui
