#include "nutrition/guidance/guidance.h"
#include "common/typednumber.h"

#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "nutrition/guidance/report.h"
#include "platform/grid/grid.h"

#include <QEvent>
#include <QLineEdit>

#include <optional>

namespace nutrition {

namespace {

// Runs its action when the watched widget loses the focus.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            action_();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> action_;
};

void halfWidth(QLineEdit* box) {
    const QString text = toHalfWidth(box->text());
    if (text != box->text())
        box->setText(text);
}

// A cell of the element grid as the number it holds: the cells take only
// numbers, so a text that is none (or empty) is no value, never 0. A number
// of more digits than a double holds is above every limit.
std::optional<double> cellNumber(const platform::Grid& g, int r, int c) {
    const common::TypedNumber n = common::readTypedNumber(g.cellText(r, c));
    if (!n.taken() || n.isEmpty())
        return std::nullopt;
    return n.value();
}

}  // namespace

void markElementOutOfRange(frmSJ& w, int row, int column) {
    if (column != 4 || row <= 0)
        return;
    platform::Grid& g = *w.GridTJ;
    const std::optional<double> lower = cellNumber(g, row, 2);
    const std::optional<double> upper = cellNumber(g, row, 3);
    const std::optional<double> value = cellNumber(g, row, 4);
    // A corrected value must not keep the mark of the value it replaced.
    g.setCellText(row, 6, QString());
    // An emptied value was not measured: it is neither high nor low.
    if (!value)
        return;
    if (upper && *upper > 0 && *value > *upper)
        g.setCellText(row, 6, QStringLiteral("↑"));
    if (lower && *lower >= 0 && *value < *lower)
        g.setCellText(row, 6, QStringLiteral("↓"));
}

void txtHeight_LostFocus(frmSJ& w) { halfWidth(w.txtHeight); }
void txtWeight_LostFocus(frmSJ& w) { halfWidth(w.txtWeight); }

void registerGuidance() {
    AppState& st = state();
    st.guidanceReport = [](frmSJ& w) { return tj_report(w); };
    static bool attached = false;
    if (attached)
        return;
    attached = true;
    st.mainWindowAttachments.append([](frmSJ& w) {
        QObject::connect(w.GridTJ, &platform::Grid::cellChanged, &w,
                         [&w](int row, int col) { markElementOutOfRange(w, row, col); });
        w.txtHeight->installEventFilter(new FocusOutFilter(&w, [&w] { txtHeight_LostFocus(w); }));
        w.txtWeight->installEventFilter(new FocusOutFilter(&w, [&w] { txtWeight_LostFocus(w); }));
    });
}

}  // namespace nutrition
