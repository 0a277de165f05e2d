/*
 * Serves the child windows with new card numbers, photo file names, filled value list combos and
 * captured photos. The database reads go through the one recordset in dbState() and close it
 * afterwards, so a caller must not be reading that recordset itself when it calls in. Combos are
 * reached by number through the host, and valueListOfCombo() says which list each one shows. A
 * camera request waits in childEditorRequest() until showCamForChildWindow() takes it.
 */
#include "common/childregister.h"

#include "common/dbstate.h"
#include "common/frmCam.h"
#include "common/frmUser.h"
#include "common/values.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace common {

QString nextCardNo() { return nextCardNo(QDate::currentDate()); }

// The number is year, month and a four-digit counter. In July 2024 the search runs between
// 2024070000 and 2024079999; a greatest number of 2024070012 gives 2024070013, and an empty month
// starts at 2024070001. Nothing is reserved: two calls before a child is stored return the same
// number.
QString nextCardNo(const QDate& today) {
    const QString prefix = QString::number(today.year()) + padString(today.month(), 2, "0", true);
    auto& st = dbState();
    // The value of the card number as a number decides which belong to the
    // month; both ends are excluded.
    st.lastSql = QStringLiteral(
        "SELECT sNo FROM childsjtab WHERE (sNo + 0) > ? AND (sNo + 0) < ? ORDER BY sNo DESC LIMIT 1");
    const double low = (prefix + "0000").toDouble();
    const double high = (prefix + "9999").toDouble();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {low, high});
    QString result;
    if (st.dbRecordset.eof()) {
        result = prefix + "0001";
    } else {
        // Ten digits do not fit a 32-bit whole number.
        const double v = toDouble(st.dbRecordset.field("sNo"));
        result = QString::number(static_cast<qint64>(std::nearbyint(v)) + 1);
    }
    st.dbRecordset.close();
    return result;
}

QString photoFolder() { return platform::appFolder() + QStringLiteral("/server/vanto-data/data/vanto/files/"); }

// Returns the part after the last dot, without the dot: "a.b.JPG" gives "JPG". It is empty when
// there is no dot, nothing after it, or a character other than an ASCII letter or digit.
QString safeExtension(const QString& sourcePath) {
    const QString name = QFileInfo(sourcePath).fileName();
    const int dot = name.lastIndexOf('.');
    if (dot < 0)
        return {};
    const QString ext = name.mid(dot + 1);
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]+$"));
    return ok.match(ext).hasMatch() ? ext : QString();
}

QString newPhotoFileName(const QString& sourcePath) {
    return newPhotoFileName(sourcePath, QDateTime::currentDateTime());
}

QString newPhotoFileName(const QString& sourcePath, const QDateTime& now) {
    const QString ext = safeExtension(sourcePath);
    const QString suffix = ext.isEmpty() ? QString() : QStringLiteral(".") + ext;
    // Seventeen digits of time down to the millisecond, then a random number from 1 to 100, as
    // bounded() excludes its upper end.
    const QString stem = now.toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                         padString(QRandomGenerator::global()->bounded(1, 101), 3, "0", true);
    const QDir folder(photoFolder());
    QString name = stem + suffix;
    // A name already taken gets _1, _2 and so on before the extension. The file is not created
    // here, so the name stays free only until someone writes it.
    for (int n = 1; QFileInfo::exists(folder.filePath(name)); ++n)
        name = stem + QStringLiteral("_") + QString::number(n) + suffix;
    return name;
}

// Several combos can share one list: 5 shows list 3, 6 shows list 4, and 14 to 16 show list 13.
// Other numbers are their own list.
int valueListOfCombo(int n) {
    if (n == 5)
        return 3;
    if (n == 6)
        return 4;
    if (n >= 14 && n <= 16)
        return 13;
    return n;
}

// The key follows the list, not the combo, so combos 13 to 16 all use "indexkey13" and share one
// default.
QString valueListDefaultKey(int n) { return QStringLiteral("indexkey") + QString::number(valueListOfCombo(n)); }

QString valueListDefault(int n) {
    return platform::settings::get(QStringLiteral("tolvan"), QStringLiteral("mcv"), valueListDefaultKey(n));
}

namespace {

void addEntry(QComboBox* c, const QString& text, int id) {
    if (c)
        c->addItem(text, id);
}

// Combos that show list `list` (2: the kindergartens).
QList<int> combosOfList(int list) {
    // The reverse of valueListOfCombo(): list 13 gives combos 13, 14, 15 and 16, while list 5
    // gives none because combo 5 shows list 3.
    QList<int> out;
    for (int n = 1; n <= 16; ++n)
        if (valueListOfCombo(n) == list)
            out << n;
    return out;
}

// onlyList 0 loads everything, 2 only the kindergartens from schooltab, and another number only
// that list's rows of datatab. Entries are appended, so the callers clear the combos first.
void fillList(ValueListComboHost& host, int onlyList) {
    auto& st = dbState();
    if (onlyList != 2) {
        if (onlyList == 0) {
            st.lastSql = QStringLiteral("SELECT id, indexkey, sParamVaue FROM datatab ORDER BY indexkey, id");
            st.dbRecordset.open(st.lastSql, st.dbConnection);
        } else {
            st.lastSql = QStringLiteral("SELECT id, indexkey, sParamVaue FROM datatab WHERE indexkey = ? ORDER BY id");
            st.dbRecordset.open(st.lastSql, st.dbConnection, {onlyList});
        }
        for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext()) {
            const int list = toInt(st.dbRecordset.field("indexkey"));
            // A list number outside 1..16 names no combo; a shared list also
            // fills the combos that show it (5, 6, 14..16).
            if (list < 1 || list > 16)
                continue;
            const QString text = st.dbRecordset.field("sParamVaue").toString();
            const int id = toInt(st.dbRecordset.field("id"));
            for (int n : combosOfList(list))
                addEntry(host.cmb(n), text, id);
        }
        st.dbRecordset.close();
    }
    if (onlyList == 0 || onlyList == 2) {
        st.lastSql = QStringLiteral("SELECT id, sName FROM schooltab ORDER BY sName");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext())
            addEntry(host.cmb(2), st.dbRecordset.field("sName").toString(), toInt(st.dbRecordset.field("id")));
        st.dbRecordset.close();
    }
}

}  // namespace

void fillValueListCombos(ValueListComboHost& host) {
    for (int n = 1; n <= 16; ++n)
        if (auto* c = host.cmb(n))
            c->clear();
    fillList(host, 0);
}

// The list must be a real list number. With 0 no combo would be cleared, yet fillList() would
// append every list again.
void refillValueListCombos(ValueListComboHost& host, int list) {
    const QList<int> combos = combosOfList(list);
    QStringList kept;
    for (int n : combos) {
        auto* c = host.cmb(n);
        // A missing combo still adds an empty text, which keeps the positions in kept and combos
        // in step for the loop below.
        kept << (c ? c->currentText() : QString());
        if (c)
            c->clear();
    }
    fillList(host, list);
    // Clearing loses the text, and the first item added to an empty combo becomes current. The
    // earlier text is therefore put back last, even if the list no longer holds it.
    for (qsizetype i = 0; i < combos.size(); ++i)
        if (auto* c = host.cmb(combos[i]))
            c->setEditText(kept[i]);
}

ChildEditorRequest& childEditorRequest() {
    static ChildEditorRequest r;
    return r;
}

void showCamForChildWindow() {
    // Taken and cleared: the opener may be gone by the next opening.
    ValueListComboHost* host = std::exchange(childEditorRequest().host, nullptr);
    const QString comeFrom = std::exchange(childEditorRequest().camComeFrom, QString());
    const QString path = frmCam::capture(dynamic_cast<QWidget*>(host));
    // A null host, or one that is not a frmUser, gives null here, and the captured path is then
    // dropped.
    auto* child = dynamic_cast<frmUser*>(host);
    if (!child || path.isEmpty())
        return;
    // The photo goes only to the window that asked: a request from "frmUserEdit" is not delivered
    // to a window whose formName() is "frmUser".
    if ((comeFrom == u"frmUser" || comeFrom == u"frmUserEdit") && child->formName() == comeFrom)
        child->setCapturedPhoto(path);
}

}  // namespace common
