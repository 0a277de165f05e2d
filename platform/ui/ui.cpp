#include "platform/ui/ui.h"

#include "platform/ui/escapekey.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/windowguard.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QFont>
#include <QInputDialog>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform::ui {

namespace {
Responder* g_responder = nullptr;
int g_modalDepth = 0;

std::function<QString()>& windowGuard() {
    static std::function<QString()> guard;
    return guard;
}
HeldAtWindow& heldAtWindowListener() {
    static HeldAtWindow listener;
    return listener;
}

// Before a window opens: nothing that keeps other programs out stays held
// while it waits.
void letGoBeforeWindow(const QString& window) {
    if (!windowGuard())
        return;
    const QString held = windowGuard()();
    if (!held.isEmpty() && heldAtWindowListener())
        heldAtWindowListener()(held, window);
}

// Every window of the seam: counted as modal while it is open, opened with
// nothing held.
struct ModalScope {
    explicit ModalScope(const QString& window) {
        letGoBeforeWindow(window);
        ++g_modalDepth;
    }
    ~ModalScope() { --g_modalDepth; }
};

// When a modal window closes, the window it was opened over takes the
// keyboard again. A window manager does that; without one nothing does, and
// typing would go nowhere until the user clicks a window.
class ReturnFocus {
public:
    explicit ReturnFocus(QWidget* opener = nullptr)
        : window_(QApplication::activeWindow() ? QApplication::activeWindow() : opener ? opener->window() : nullptr) {}
    ~ReturnFocus() {
        if (window_ && window_->isVisible() && QApplication::activeWindow() != window_)
            window_->activateWindow();
    }
    ReturnFocus(const ReturnFocus&) = delete;
    ReturnFocus& operator=(const ReturnFocus&) = delete;

private:
    QPointer<QWidget> window_;
};

// The program's title, as setProgramTitle was given it.
QString& programTitle() {
    static QString title;
    return title;
}

// A box without a title of its own carries the program's title (its main
// window's caption), as the programs set it at start, not the file's name.
QString defaultTitle() { return programTitle(); }

// Words Qt's own Chinese catalogue lacks: the file list names a folder's
// type with them. Installed under the catalogue, it answers only what the
// catalogue leaves untranslated.
class MissingQtWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        if (qstrcmp(source, "Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("驱动器");
        return QString();
    }
};

const char* const kFittedProperty = "vantoFileDialogFitted";
const char* const kPrintFileProperty = "vantoPrintFilePlaced";

// The last section of the header that is shown.
int lastShownSection(const QHeaderView* h) {
    for (int v = h->count() - 1; v >= 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            return h->logicalIndex(v);
    return -1;
}

// Widens the columns of a file dialog's list to their titles and texts, its
// side bar to its names and the dialog to both, as far as its screen
// allows; it never narrows them. A dialog not yet placed (it is being shown
// and Qt centres it over its window next) only grows: a place given now
// would keep it where Qt made it, in the screen's corner.
void fitFileDialog(QFileDialog* d, bool placed = true) {
    auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->isVisibleTo(d))
        return;
    QHeaderView* h = view->header();
    // sizeHintForColumn is public where the view declares it first.
    const QAbstractItemView* items = view;
    const int last = lastShownSection(h);
    int need = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        int want = std::max(items->sizeHintForColumn(c), h->sectionSizeHint(c));
        // The last column stretches over what is left: its own width says
        // nothing of what it needs.
        if (c != last || !h->stretchLastSection()) {
            if (want > h->sectionSize(c))
                h->resizeSection(c, want);
            want = h->sectionSize(c);
        }
        need += want;
    }
    // The side bar (the computer, the home folder) sits left of the list in
    // the dialog's splitter.
    auto* side = d->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = d->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!side || !splitter || !side->isVisibleTo(d) || splitter->count() != 2 || splitter->widget(0) != side)
        side = nullptr;
    const int sideNeed = side ? side->sizeHintForColumn(0) : 0;
    const QScreen* screen = d->screen() ? d->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Part of a wider dialog may go to the other pane: measured again.
    for (int round = 0; round < 3; ++round) {
        const int listExtra = std::max(0, need - view->viewport()->width());
        const int sideExtra = side ? std::max(0, sideNeed - side->viewport()->width()) : 0;
        if (listExtra + sideExtra == 0)
            return;
        const int before = d->width();
        const int width = std::min(before + listExtra + sideExtra, area.width());
        if (width > before) {
            if (placed) {
                const int left =
                    std::clamp(d->geometry().center().x() - width / 2, area.left(), area.right() + 1 - width);
                d->setGeometry(left, d->y(), width, d->height());
            } else {
                d->resize(width, d->height());
            }
            if (QLayout* l = d->layout())
                l->activate();
        }
        if (sideExtra > 0) {
            // The side bar's part comes out of the list's pane.
            QList<int> sizes = splitter->sizes();
            sizes[0] += sideExtra;
            sizes[1] -= sideExtra;
            splitter->setSizes(sizes);
        } else if (d->width() == before) {
            return;  // as wide as the screen allows
        }
    }
}

// Qt's file dialogs, ours and the ones Qt's print dialog opens, are made for
// English texts: their columns cut Chinese dates, sizes and types
// ("2026/1… 11:06"), their side bar a longer name. Each is fitted when it is
// shown, and again at once whenever rows or names come or change, before
// they are painted: its folder is read in the background, and the rows of
// its first paint are often there before it.
class FileDialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* d = qobject_cast<QFileDialog*>(watched)) {
                if (!d->property(kFittedProperty).toBool()) {
                    d->setProperty(kFittedProperty, true);
                    clearSizeGrip(d);
                    // The list's rows and the side bar's names.
                    for (const char* name : {"treeView", "sidebar"})
                        if (auto* view = d->findChild<QAbstractItemView*>(QString::fromLatin1(name)))
                            if (view->model())
                                watch(d, view->model());
                }
                // The dialog's own show, after this, centres it.
                fitFileDialog(d, false);
            } else if (auto* p = qobject_cast<QPrintDialog*>(watched)) {
                placePrintFile(p);
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // The size grip in the dialog's corner lies over the buttons' corner at
    // Qt's margins and takes the clicks there: the margins at its side are
    // made as wide as the grip.
    static void clearSizeGrip(QFileDialog* d) {
        auto* grip = d->findChild<QSizeGrip*>();
        QLayout* l = d->layout();
        if (!grip || !l || !d->isSizeGripEnabled())
            return;
        QMargins m = l->contentsMargins();
        const QSize size = grip->sizeHint();
        m.setRight(std::max(m.right(), size.width()));
        m.setBottom(std::max(m.bottom(), size.height()));
        l->setContentsMargins(m);
    }
    static void watch(QFileDialog* d, const QAbstractItemModel* m) {
        const auto fit = [d] { fitFileDialog(d); };
        connect(m, &QAbstractItemModel::rowsInserted, d, fit);
        connect(m, &QAbstractItemModel::dataChanged, d, fit);
        connect(m, &QAbstractItemModel::layoutChanged, d, fit);
        connect(m, &QAbstractItemModel::modelReset, d, fit);
    }

    // Qt names the file of "打印到文件" in the folder the program was started
    // from (when that lies in the home folder): the file dialogs' rule puts it
    // where the user keeps files, before the user sees it. A name the
    // program gave the printer stays.
    static void placePrintFile(QPrintDialog* p) {
        if (p->property(kPrintFileProperty).toBool())
            return;
        p->setProperty(kPrintFileProperty, true);
        auto* name = p->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!name || !p->printer() || !p->printer()->outputFileName().isEmpty())
            return;
        const QFileInfo qts(name->text());
        if (!qts.isAbsolute() || qts.absolutePath() != QDir::currentPath())
            return;
        // Where Qt has no name of its own, its text is the folder and a "/".
        const QString placed = startingPath(qts.fileName());
        const bool folderOnly = qts.fileName().isEmpty() && !placed.endsWith(QLatin1Char('/'));
        name->setText(folderOnly ? placed + QLatin1Char('/') : placed);
    }
};
}  // namespace

QString startingPath(const QString& initial) {
    const QDir home(QDir::homePath());
    if (initial.isEmpty())
        return home.path();
    // A relative name is taken in the home folder; a folder that is not
    // there (Qt would fall back to the working folder) gives the home folder
    // with the name.
    const QFileInfo given(home, initial);
    if (given.isDir() || given.dir().exists())
        return given.absoluteFilePath();
    return home.filePath(given.fileName());
}

QFont formFont() {
    // The forms were laid out for a 9-point CJK font; Noto Sans CJK SC is the
    // one the install brings (fonts-noto-cjk).
    QFont f(QStringLiteral("Noto Sans CJK SC"), 9);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void fixDesignedSize(QWidget* window, int width, int height) {
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const QPoint centre = window->geometry().center();
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QLayout* l = window->layout())
        l->activate();
    window->setFixedSize(QSize(width, height).expandedTo(window->minimumSizeHint()));
    // A window placed (centred) before keeps its centre.
    if (placed)
        window->move(centre - window->rect().center());
}

void fitEntryHeights(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        // The line edit of a combo box or date edit is its owner's to place.
        if (!parent || qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QAbstractScrollArea*>(parent) || (parent->layout() && parent->layout()->indexOf(w) >= 0))
            continue;
        const int line = w->fontMetrics().height();
        int need = 0;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QStyleOptionFrame o;
            o.initFrom(e);
            const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
            need = line + 2 * frame + e->textMargins().top() + e->textMargins().bottom();
        } else if (qobject_cast<QComboBox*>(w) || (qobject_cast<QDateTimeEdit*>(w) &&
                                                    static_cast<QDateTimeEdit*>(w)->calendarPopup())) {
            // What the style keeps around the field the text is shown in; a
            // date edit with a calendar is laid out as a combo box.
            auto* c = qobject_cast<QComboBox*>(w);
            QStyleOptionComboBox o;
            o.initFrom(w);
            o.editable = !c || c->isEditable();
            o.frame = !c || c->hasFrame();
            o.rect = QRect(0, 0, w->width(), 100);
            need = line + 100 - w->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, w).height();
        } else if (auto* b = qobject_cast<QAbstractSpinBox*>(w)) {
            QStyleOptionSpinBox o;
            o.initFrom(b);
            o.frame = b->hasFrame();
            o.buttonSymbols = b->buttonSymbols();
            o.rect = QRect(0, 0, b->width(), 100);
            need = line + 100 - b->style()->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxEditField, b).height();
        }
        if (w->height() < need)
            w->resize(w->width(), need);
    }
}

int clearGroupBoxTitle(QGroupBox* box) {
    if (box->title().isEmpty())
        return 0;
    QStyleOptionGroupBox o;
    o.initFrom(box);
    o.text = box->title();
    o.lineWidth = 1;
    o.textAlignment = box->alignment();
    o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, box);
    int shift = 0;
    const QList<QWidget*> children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* c : children)
        if (!c->isWindow() && c->x() <= title.right() && c->geometry().right() >= title.left())
            shift = std::max(shift, title.bottom() + 1 - c->y());
    if (shift > 0)
        for (QWidget* c : children)
            if (!c->isWindow())
                c->move(c->x(), c->y() + shift);
    return shift;
}

void prepareApplication() {
#ifdef __GLIBC__
    // A list of a clinic's years (100,000 check-ups) takes some hundred
    // megabytes that its window frees when it closes. Given back to the
    // system at once, they are faulted in again page by page at the next
    // search, which made a large list cost more than its rows; kept, the
    // next search reuses them.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QCoreApplication::installTranslator(new MissingQtWords(QCoreApplication::instance()));
    for (const char* catalogue : {"qtbase", "qtmultimedia", "qtwebengine"}) {
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(t);
        else
            delete t;
    }
    QApplication::setFont(formFont());
    // Qt's own dialogs everywhere, also where Qt opens one (the print
    // dialog's file chooser): they speak the program's Chinese.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::instance()->installEventFilter(new FileDialogFitter(QCoreApplication::instance()));
    installEscapeRule();
    installFormKeyRules();
}

// Not Qt's display name of the application: the window system would add it
// to every window's title, so that a window reads "体检历史 — 儿童保健管理系统"
// and the main window, whose caption is the name already, names it twice.
void setProgramTitle(const QString& title) { programTitle() = title; }

void setResponder(Responder* r) { g_responder = r; }
void setWindowGuard(std::function<QString()> guard) { windowGuard() = std::move(guard); }
HeldAtWindow setHeldAtWindowListener(HeldAtWindow listener) {
    return std::exchange(heldAtWindowListener(), std::move(listener));
}
Responder* responder() { return g_responder; }
bool insideModal() { return g_modalDepth > 0; }
BusyScope::BusyScope() { ++g_modalDepth; }
BusyScope::~BusyScope() { --g_modalDepth; }

static QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Answer message(const QString& text, Buttons buttons, const QString& title, Icon icon) {
    ModalScope scope(text);
    const QString t = title.isEmpty() ? defaultTitle() : title;
    if (g_responder)
        return g_responder->message({text, t, buttons, icon});
    ReturnFocus back;
    QMessageBox box(boxIcon(icon), t, text);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
    }
    return Answer::Ok;
}

QString inputBox(const QString& prompt, const QString& title, const QString& value) {
    ModalScope scope(prompt);
    const QString t = title.isEmpty() ? defaultTitle() : title;
    if (g_responder)
        return g_responder->input(prompt, t, value);
    ReturnFocus back;
    bool ok = false;
    QString r = QInputDialog::getText(nullptr, t, prompt, QLineEdit::Normal, value, &ok);
    return ok ? r : QString();
}

static QString selectedOf(const QString& filter, int index) {
    const QStringList all = filter.split(QStringLiteral(";;"));
    return index >= 0 && index < all.size() ? all[index] : QString();
}

QString fileName(QWidget* parent, FileKind kind, const QString& caption, const QString& filter,
                 const QString& initial, int selectedFilter) {
    ModalScope scope(caption);
    if (g_responder)
        return g_responder->fileName({kind, caption, filter, initial});
    ReturnFocus back(parent);
    // Qt's own dialog, never the desktop's: it speaks the program's Chinese
    // whatever the desktop's language.
    QFileDialog dialog(parent, caption, startingPath(initial), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    switch (kind) {
    case FileKind::Existing:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileKind::AnyName:
        // An open dialog that takes a typed name of a file that is not there yet.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    const QString sel = selectedOf(filter, selectedFilter);
    if (!sel.isEmpty())
        dialog.selectNameFilter(sel);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& initial, int selectedFilter) {
    return fileName(parent, FileKind::Existing, caption, filter, initial, selectedFilter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& initial, int selectedFilter) {
    return fileName(parent, FileKind::Save, caption, filter, initial, selectedFilter);
}

QString filterFromPairs(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts[i];
        const int paren = desc.indexOf(QLatin1Char('('));
        if (paren > 0)
            desc = desc.left(paren);
        out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

int execDialog(QDialog& dialog) {
    ModalScope scope(QLatin1Char('[') + dialog.windowTitle() + QLatin1Char(']'));
    ReturnFocus back(dialog.parentWidget());
    if (g_responder) {
        QPointer<QDialog> d(&dialog);
        Responder* r = g_responder;
        QTimer::singleShot(0, &dialog, [d, r] {
            if (d)
                r->dialogShown(d);
        });
    }
    return dialog.exec();
}

int execPrintPreview(QPrintPreviewDialog& dialog) {
    if (const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        QRect r(QPoint(0, 0), avail.size() * 9 / 10);
        r.moveCenter(avail.center());
        dialog.setGeometry(r);
    }
    if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
        preview->fitToWidth();
    return execDialog(dialog);
}

void endProgram() {
    if (g_responder) {
        g_responder->endProgram();
        throw ProgramEnded();  // a responder that returned still must not go on
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

bool drawsSomething(const QIcon& icon, const QSize& size) {
    const QImage image = icon.pixmap(size).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

}  // namespace platform::ui
