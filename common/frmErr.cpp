#include "common/frmErr.h"

#include "common/errors.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/escapekey.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace common {

namespace {
// Window places are given in twips; 15 twips make a pixel at 96 dpi.
int px(int twips) { return twips / 15; }
}  // namespace

frmErr::frmErr(QWidget* parent, Repair repair) : QDialog(parent) {
    const bool offered = repair == Repair::Offered;
    setObjectName(QStringLiteral("frmErr"));
    setWindowTitle(QStringLiteral("错误报告"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    designedHeight_ = offered ? px(4635) : px(4695);
    setFixedSize(offered ? px(6030) : px(6810), designedHeight_);
    move(px(2340), px(1935));

    const QString mail = platform::programSetting(QStringLiteral("support/email"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // The note's lines start at its top, so that the repair button can
    // stand in the first one.
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (offered) {
        Label1->setGeometry(px(120), px(120), px(5775), px(855));
        cmdDBR = new QPushButton(QStringLiteral("点击修复数据库"), this);
        cmdDBR->setObjectName(QStringLiteral("cmdDBR"));
        // 255 twips are a pixel or two short of a line of the forms' font.
        cmdDBR->setGeometry(px(1920), px(0), px(1575), px(300));
        connect(cmdDBR, &QPushButton::clicked, this, [this] { cmdDBR_Click(); });
        // The button stands in the gap of 18 blanks after "请先". A blank of
        // the forms' font is narrower than the design's, so the blanks are
        // spaced out until the gap takes the button: the note keeps its 18
        // blanks (what a user reads out or copies), only they are drawn wider.
        const QString lead = QStringLiteral("发生一个小错误，请先");
        const int blanks = 18;
        const QFontMetricsF fm(Label1->font());
        const qreal blank = fm.horizontalAdvance(QLatin1Char(' '));
        const qreal spacing = std::max<qreal>(0, std::ceil((cmdDBR->width() + 4 - blanks * blank) / blanks));
        Label1->setTextFormat(Qt::RichText);
        Label1->setText(lead.toHtmlEscaped() +
                        QStringLiteral("<span style=\"white-space:pre; letter-spacing:%1px\">").arg(spacing) +
                        QString(blanks, QLatin1Char(' ')) + QStringLiteral("</span>") +
                        (QStringLiteral("，如果还是出现同样问题，请把下面的错误信息以及数据库（在服务器端--数据库设置，点第二个导出的文件）发给我们，我们将帮您排除，我们的电子邮件：") +
                         mail)
                            .toHtmlEscaped());
        const qreal gap = blanks * (blank + spacing);
        cmdDBR->move(Label1->x() + qRound(fm.horizontalAdvance(lead) + (gap - cmdDBR->width()) / 2), cmdDBR->y());
    } else {
        Label1->setGeometry(px(120), px(120), px(5775), px(735));
        Label1->setText(
            QStringLiteral("发生一个小错误，请把下面的错误信息以及数据库发给我们，我们将帮您排除，我们的电子邮件：") + mail);
    }

    txtErr = new QPlainTextEdit(this);
    txtErr->setObjectName(QStringLiteral("txtErr"));
    if (offered)
        txtErr->setGeometry(px(120), px(840), px(5655), px(3255));
    else
        txtErr->setGeometry(px(120), px(840), px(6375), px(3135));
    txtErr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(offered ? px(4320) : px(5160), px(4200), px(1500), px(345));
    // The default button (Enter) and the cancel button (Escape).
    cmdOK->setDefault(true);
    platform::ui::setCancelButton(this, cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    layOutNote();
}

void frmErr::layOutNote() {
    // At the forms' font the note may take more lines than its place was
    // laid out for: the text box and the button move down below it and the
    // window grows by as much.
    const int noteHeight = Label1->heightForWidth(Label1->width());
    Label1->resize(Label1->width(), noteHeight);
    const int grow = std::max(0, Label1->y() + noteHeight + 2 - px(840));
    txtErr->move(txtErr->x(), px(840) + grow);
    cmdOK->move(cmdOK->x(), px(4200) + grow);
    setFixedSize(width(), designedHeight_ + grow);
}

void frmErr::setReport(const QString& text) {
    reportText = text;
    txtErr->setPlainText(text);
}

void frmErr::setNote(const QString& text) {
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(text);
    layOutNote();
}

void frmErr::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Above every other window (the flag keeps it there), without moving it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
}

void frmErr::cmdDBR_Click() {
    if (repairDatabase())
        accept();
}

frmWait::frmWait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWait"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(px(3135), px(750));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(pal);
    labWait = new QLabel(this);
    labWait->setObjectName(QStringLiteral("labWait"));
    labWait->setGeometry(px(120), px(120), px(2895), px(615));
    labWait->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("宋体"), 12);
    f.setBold(true);
    labWait->setFont(f);
    labWait->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    labWait->setText(QStringLiteral("载入数据中..."));
}

void frmWait::setText(const QString& text) {
    labWait->setText(text);
    QApplication::processEvents();
}

}  // namespace common
