/*
 * Keeps the classes and their children in memory and works out names, grades and ages for a given
 * day. loadClasses reads classTab, names each row through classAtDate, sorts, lets loadStudents
 * attach the children and then replaces state().classCache; the lookups scan that cache and return
 * positions in it. Position 0 holds a placeholder in the class list and in every loaded child
 * list, so real entries start at 1. A position is good only until the next load, which may order
 * the classes differently.
 */
#include "vision/core/classcache.h"

#include "common/storednumbers.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <iterator>
#include <utility>

namespace vision {

using platform::AppError;

namespace {

// Each field of a load is read on its own: one that cannot be read leaves
// its zero or empty value and the load goes on.
template <typename F>
void step(F&& f) {
    // Only AppError is swallowed. A failing read throws before its assignment, so the field keeps
    // the value it had.
    try {
        f();
    } catch (const AppError&) {
    }
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The marker is compared as a plain day, so 1900-01-01 itself can never be the day looked at.
QDate today(const QDate& d) { return d == todayDate ? QDate::currentDate() : d; }

// The date part of a stored value, invalid when it is no date.
QDate datePart(const platform::Value& v) { return common::parseDateText(v.toString()); }

QString yearRange(const QDate& from, const QDate& to, int iSequence) {
    return QString::number(from.year()) + QStringLiteral(" ~ ") + QString::number(to.year()) +
           digitToChinese(iSequence);
}

// Step 2 of a class's naming at viewDate, entryTestDate telling whether it
// has entered yet.
QString nameAt(const QDate& dCreateTime, const QDate& dLeaveTime, int iSequence, int iStartClass,
               const QDate& viewDate, const QDate& entryTestDate, int* state) {
    // Days compare as their "yyyy-MM-dd" texts.
    if (dayText(viewDate) > dayText(dLeaveTime)) {
        *state = 0;
        // On the leave day itself the texts are equal and the class is still there. An unreadable
        // leave date has an empty text, which sorts before every day, so such a class ends here as
        // well.
        return yearRange(dCreateTime, dLeaveTime, iSequence) + QStringLiteral("班:已离园");
    }
    // An unreadable entry date has an empty text that nothing sorts before, so the class counts as
    // entered; gradeName then finds 0 days passed and gives the start grade.
    if (dayText(entryTestDate) < dayText(dCreateTime)) {
        *state = -1;
        return yearRange(dCreateTime, dLeaveTime, iSequence) + QStringLiteral("班:还未入学");
    }
    *state = 1;
    return gradeName(dCreateTime, iStartClass, viewDate) + digitToChinese(iSequence) + QStringLiteral("班");
}

// The position of a column, -1 when the set lacks it (reading that position
// then fails that step alone). Looked up once per set: a lookup by name for
// every field of every row costs more than the rest of a load.
int columnOf(const platform::Recordset& rs, const char* name) {
    int c = -1;
    step([&] { c = rs.fieldIndex(QLatin1String(name)); });
    return c;
}

// The text columns of a child, read alike.
struct TextColumn {
    const char* name;
    QString childEntry::*member;
};
// A further text column needs only a row here: loadStudents sizes its position array from this
// table and matches the two by index.
const TextColumn childTexts[] = {
    {"iSex", &childEntry::iSex},
    {"sStudentID", &childEntry::sStudentID},
    {"sName", &childEntry::sName},
    {"sPic", &childEntry::sPic},
    {"sHomeAddr", &childEntry::sHomeAddr},
    {"sHomeTel", &childEntry::sHomeTel},
    {"sFather", &childEntry::sFather},
    {"sFatherPhone", &childEntry::sFatherPhone},
    {"sFatherCompany", &childEntry::sFatherCompany},
    {"sMonth", &childEntry::sMonth},
    {"sMotherPhone", &childEntry::sMotherPhone},
    {"sMontherCompany", &childEntry::sMontherCompany},
    {"sInfo", &childEntry::sInfo},
    {"sCardNo", &childEntry::sCardNo},
    {"sMZ", &childEntry::sMZ},
    {"sHJAddr", &childEntry::sHJAddr},
    {"sPCS", &childEntry::sPCS},
    {"sBirthAddr", &childEntry::sBirthAddr},
};

// Wide enough for any stored start grade.
qint64 gradeKey(const classEntry& e, int thisYear) {
    // Counts calendar years, not days: in 2024 a class that entered in 2022 at grade 1 has key 3,
    // the same as one that entered in 2021 at grade 0. An invalid entry date has year 0, and its
    // huge key normally puts the class at the end.
    return qint64(thisYear) - e.dCreateTime.year() + e.iStartClass;
}

}  // namespace

classEntry deletedClassEntry() {
    classEntry e;
    e.displayName = QStringLiteral("已删除班级");
    e.children = {deletedChildEntry()};
    return e;
}

childEntry deletedChildEntry() {
    childEntry c;
    c.sName = QStringLiteral("已删除儿童");
    c.dBirthday = QDate(1900, 1, 1);
    c.age = common::ageYearsMonths(QStringLiteral("1900-01-01"), todayDate);
    return c;
}

// The rows go into a local list that is moved into classCache at the end, so the former cache
// stays in place while the queries run.
void loadClasses() {
    VisionState& st = state();
    st.lastSql = QStringLiteral(
        "select id,sClassID,dCreateTime,dLeaveTime,iSequence,iStartClass,sTeacher,iXN from classTab where iXN=0 "
        "order by dCreateTime desc,iSequence asc");
    platform::Recordset rs;
    step([&] { rs.open(st.lastSql, st.localConnection); });
    // A set that did not open counts as no rows, so a failed query ends the same way as an empty
    // table.
    const int count = rs.isOpen() ? rs.size() : 0;
    if (count < 1) {
        st.classCache = {deletedClassEntry()};
        st.hasClasses = 0;
        rs.close();
        return;
    }
    st.hasClasses = -1;
    CheckedList<classEntry> cache;
    cache.resize(count + 1);
    for (int k = 1; k <= count && !rs.eof(); ++k) {
        classEntry& e = cache[k];
        // Read before iStartClass, because the message about an unusable start grade names the row
        // by e.id.
        step([&] { e.id = common::toInt(rs.field(QStringLiteral("id"))); });
        step([&] { e.sClassID = rs.field(QStringLiteral("sClassID")).toString(); });
        step([&] { e.dCreateTime = datePart(rs.field(QStringLiteral("dCreateTime"))); });
        step([&] { e.dLeaveTime = datePart(rs.field(QStringLiteral("dLeaveTime"))); });
        step([&] { e.iSequence = common::toInt(rs.field(QStringLiteral("iSequence"))); });
        step([&] {
            const platform::Value start = rs.field(QStringLiteral("iStartClass"));
            // A start grade that is none of 托小中大 names the class as left;
            // the window says why.
            common::usableWholeNumber(start, 0, 3, QStringLiteral("classTab"),
                                      QStringLiteral("id为") + QString::number(e.id), QStringLiteral("iStartClass"));
            e.iStartClass = common::toInt(start);
        });
        step([&] { e.sTeacher = rs.field(QStringLiteral("sTeacher")).toString(); });
        step([&] { e.iXN = common::toInt(rs.field(QStringLiteral("iXN"))); });
        e = classAtDate(e, todayDate, todayDate);
        rs.moveNext();
    }
    cache[0] = deletedClassEntry();
    rs.close();

    // Two exchange passes, as the order of equal classes depends on them:
    // first by grade key, then by number among equal keys.
    const int thisYear = QDate::currentDate().year();
    const int n = count;
    // Exchanging is not stable, and a library sort could order ties differently: classes A, B, C
    // with keys 3, 3, 2 come out as C, B, A, since swapping A with C also turns the equal pair
    // round. Starting at 1 keeps the placeholder in front.
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            if (gradeKey(cache[j], thisYear) < gradeKey(cache[i], thisYear))
                std::swap(cache[i], cache[j]);
    // Swaps happen only between equal keys, so the grade order of the first pass survives.
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            if (gradeKey(cache[j], thisYear) == gradeKey(cache[i], thisYear) &&
                cache[j].iSequence < cache[i].iSequence)
                std::swap(cache[i], cache[j]);

    // Done after sorting, so the exchanges above do not have to move child lists. Starting at 0
    // also gives the placeholder class the children stored under its id.
    for (int i = 0; i <= n; ++i)
        cache[i] = loadStudents(cache[i]);
    st.classCache = std::move(cache);
    common::reportUnusableValues(QStringLiteral("loadClasses()"), QStringLiteral("modMain"));
}

// When the query fails or finds nothing, the children that entry brought along are replaced by the
// placeholder alone, so storing the copy back drops them from the cache.
classEntry loadStudents(const classEntry& entry) {
    VisionState& st = state();
    classEntry e = entry;
    st.lastSql = QStringLiteral("select * from studentTab where   iC_ID=") + QString::number(entry.id) +
                 QStringLiteral(" order by sStudentID asc");
    platform::Recordset rs;
    step([&] { rs.open(st.lastSql, st.localConnection); });
    const int count = rs.isOpen() ? rs.size() : 0;
    if (count < 1) {
        e.childCount = 0;
        e.children = {deletedChildEntry()};
        rs.close();
        return e;
    }
    CheckedList<childEntry> children;
    children.resize(count + 1);
    const int cId = columnOf(rs, "id"), cStatus = columnOf(rs, "iStatus"), cBirthday = columnOf(rs, "dBirthday"),
              cLeave = columnOf(rs, "dLeaveDate"), cInsert = columnOf(rs, "dInsertDate");
    int cText[std::size(childTexts)];
    for (size_t t = 0; t < std::size(childTexts); ++t)
        cText[t] = columnOf(rs, childTexts[t].name);
    // Today read once: the clock is asked for it through the time zone files.
    const QDate today = QDate::currentDate();
    for (int k = 1; k <= count && !rs.eof(); ++k) {
        childEntry& c = children[k];
        step([&] { c.id = common::toInt(rs.field(cId)); });
        step([&] { c.iStatus = common::toInt(rs.field(cStatus)); });
        step([&] {
            // The stored text read once: its day, and the age from it.
            c.dBirthday = common::parseDateText(rs.field(cBirthday).toString());
            c.age = common::ageYearsMonths(c.dBirthday, today);
        });
        for (size_t t = 0; t < std::size(childTexts); ++t)
            step([&] { c.*childTexts[t].member = rs.field(cText[t]).toString(); });
        step([&] {
            const QString v = rs.field(cLeave).toString();
            // Only an empty text gets the far day 2100-01-01; a failed read leaves the field's
            // initial value, and a text that is no date gives an invalid day.
            c.dLeaveDate = v.isEmpty() ? QDate(2100, 1, 1) : common::parseDateText(v);
        });
        step([&] {
            const QString v = rs.field(cInsert).toString();
            c.dInsertDate = v.isEmpty() ? QDate(1970, 1, 1) : common::parseDateText(v);
        });
        rs.moveNext();
    }
    children[0] = deletedChildEntry();
    rs.close();
    e.children = std::move(children);
    // The placeholder is not counted: 25 rows give childCount 25, a list of 26 entries and a last
    // index of 25.
    e.childCount = count;
    return e;
}

int findClassIndex(int classId) {
    const auto& cache = state().classCache;
    for (qsizetype i = 0; i < cache.size(); ++i)
        if (cache[i].id == classId)
            return int(i);
    // The same answer as a match on the placeholder class, so a caller cannot tell a miss from it.
    return 0;
}

int findSessionIndex(int sessionId) {
    const auto& sessions = state().checkSessions;
    for (qsizetype i = 0; i < sessions.size(); ++i)
        if (sessions[i].id == sessionId)
            return int(i);
    // Index 0 is an ordinary result here, so a miss needs a value of its own, and callers must
    // test for it before indexing.
    return -1;
}

namespace {
// The class and child index of the first cached child with that id.
std::pair<int, int> findStudent(int childId) {
    const auto& cache = state().classCache;
    for (qsizetype i = 0; i < cache.size(); ++i) {
        const classEntry& e = cache[i];
        if (e.childCount <= 0)
            continue;
        // The second bound keeps the scan inside the list should childCount and the list disagree.
        for (int k = 0; k <= e.childCount && k < e.children.size(); ++k)
            if (e.children[k].id == childId)
                return {int(i), k};
    }
    return {0, 0};
}
}  // namespace

// Belongs with findClassOfStudent: both run the same scan, so the two indexes fit together as long
// as the cache does not change between the calls.
int findStudentInClass(int childId) { return findStudent(childId).second; }

int findClassOfStudent(int childId) { return findStudent(childId).first; }

classEntry classAtDate(const classEntry& entry, QDate viewDate, QDate entryTestDate) {
    viewDate = today(viewDate);
    // viewDate is already a real day here, so the marker follows the day looked at and not the
    // clock: for a view at 2022-05-01 the entry test also uses 2022-05-01.
    if (entryTestDate == todayDate)
        entryTestDate = viewDate;
    classEntry e = entry;
    e.displayName = nameAt(e.dCreateTime, e.dLeaveTime, e.iSequence, e.iStartClass, viewDate, entryTestDate,
                           &e.state);
    // The name was built afresh just above, so bringing an entry to another day does not add the
    // code twice.
    if (state().showClassNo == 1 && !e.sClassID.isEmpty())
        e.displayName += QLatin1Char('(') + e.sClassID + QLatin1Char(')');
    if (e.childCount > 0)
        for (int k = 0; k <= e.childCount && k < e.children.size(); ++k)
            e.children[k].age = common::ageYearsMonths(e.children[k].dBirthday, viewDate);
    return e;
}

QString classShortName(const QDate& dCreateTime, const QDate& dLeaveTime, int iSequence, int iStartClass,
                       QDate viewDate) {
    viewDate = today(viewDate);
    int ignored = 0;
    return nameAt(dCreateTime, dLeaveTime, iSequence, iStartClass, viewDate, viewDate, &ignored);
}

QString gradeName(const QDate& startDate, int iStartClass, QDate viewDate) {
    viewDate = today(viewDate);
    const qint64 d = startDate.daysTo(viewDate);
    const QString date = dayText(startDate);
    // Must come before the division, which rounds toward zero: 100 days before entry would give 0
    // years and pass as the start grade.
    if (d < 0)
        return date + QStringLiteral("级(还未进园)");
    // A year is 365 days, leap days ignored. Entry on 2021-09-01 at grade 1 gives 730 days on
    // 2023-09-01, so 1 + 2 = 3, 大; from 1095 days on the result is 4 and the class has left.
    const qint64 grade = iStartClass + d / 365;
    // The start grade is checked by itself because -1 would reach a valid grade after a year. Past
    // this line grade lies in 0 to 3, the positions of names.
    if (iStartClass < 0 || iStartClass > 3 || grade > 3)
        return date + QStringLiteral("级(已离园)");
    static const QString names = QStringLiteral("托小中大");
    return names.mid(int(grade), 1);
}

QString digitToChinese(int n) {
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    QString out;
    // Digits are replaced one by one without place words, so 10 gives 一零; a minus sign is kept as
    // it is.
    for (QChar ch : QString::number(n))
        out += ch.isDigit() ? digits.at(ch.digitValue()) : ch;
    return out;
}

// Takes the codes that nameAt stores in a class's state.
QString classStatusText(int state) {
    switch (state) {
    case 1:
        return QStringLiteral("在园");
    case 0:
        return QStringLiteral("离园");
    case -1:
        return QStringLiteral("还未进园");
    default:
        return QString();
    }
}

QString studentStatusText(int iStatus) {
    static const char* const texts[] = {"在校", "病假", "事假", "已转校", "毕业离园", "其他原因不在园"};
    // Stored codes start at 1, so 1 reads texts[0] and 6 the last one; 0 or an unknown code gives
    // an empty text.
    if (iStatus < 1 || iStatus > 6)
        return QString();
    return QString::fromUtf8(texts[iStatus - 1]);
}

}  // namespace vision
