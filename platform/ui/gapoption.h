#pragma once
#include <QRadioButton>
#include <QString>

namespace platform::ui {

// An option whose caption holds a gap of blanks ("从              到") in which
// a box sits, as a child of the option: the caption is drawn with the gap
// as wide as the box, so the line reads 从 [box] 到. Its text stays the
// caption as it stands.
class GapOption : public QRadioButton {
public:
    GapOption(const QString& caption, QWidget* parent);
    // The box to hold in the gap; it becomes the option's child.
    void setGapWidget(QWidget* box);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A click on either part of the caption marks the option.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    // Where the caption's part before the gap ends and the part after it
    // begins.
    int gapStart() const;
    int gapEnd() const;
    QString before_, after_;
    QWidget* box_ = nullptr;
};

}  // namespace platform::ui
