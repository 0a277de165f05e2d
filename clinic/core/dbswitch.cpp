#include "clinic/core/dbswitch.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/connect.h"
#include "common/errors.h"
#include "common/frmErr.h"
#include "common/schema.h"
#include "common/values.h"
#include "platform/archive/archive.h"
#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"
#include "platform/settings/appfolder.h"
#include "platform/shell/shell.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMdiSubWindow>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLockFile>

#include <optional>

#include <cerrno>

namespace clinic {

using platform::AppError;

namespace {

const QString kBackupFilter = QStringLiteral("幼儿园管理系统数据库文件(*.vto)|*.vto");

frmWEB* currentWindow() { return state().webForms.value(state().currentWebIndex); }

QString askFile(const QString& defaultName) {
    frmWEB* w = currentWindow();
    if (!w)
        return QString();
    return w->selectFile(defaultName, kBackupFilter);
}

// The connected database's folder on the server.
QString connectedDatabaseFolder() {
    const QString name = state().serverDbName.isEmpty() ? state().currentDbName : state().serverDbName;
    return mysqlDataFolder() + QLatin1Char('/') + name.toLower();
}

}  // namespace

bool isSafeDatabaseName(const QString& code) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!ok.match(code).hasMatch())
        return false;
    // A kindergarten that switched to one of these would read and overwrite
    // what is not its own.
    return !isReservedDatabaseName(code);
}

bool isReservedDatabaseName(const QString& code) {
    for (const char* reserved : {"vanto", "mysql", "sys", "information_schema", "performance_schema", "test"})
        if (code.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString mysqlDataFolder() {
    return platform::programSetting(QStringLiteral("server/dataDir"),
                                    platform::appFolder() + QStringLiteral("/server/vanto-data/data"));
}

QString databaseTemplatePath() {
    return platform::programSetting(QStringLiteral("server/template"),
                                    mysqlDataFolder() + QStringLiteral("/vanto-template.zip"));
}

namespace {

QString serverProcessName() {
    return platform::programSetting(QStringLiteral("server/processNames"), QStringLiteral("mariadbd"))
        .split(QLatin1Char(','))
        .value(0)
        .trimmed();
}

// The process that the server's pid file names, when it runs under the
// server's name; 0 otherwise.
qint64 serverOfPidFile() {
    const QString pidFile = platform::programSetting(QStringLiteral("server/pidFile"));
    const qint64 pid = pidFile.isEmpty() ? 0 : platform::shell::pidFromFile(pidFile);
    return pid && platform::shell::processName(pid).compare(serverProcessName(), Qt::CaseInsensitive) == 0 ? pid : 0;
}

QString serverSocket() { return platform::programSetting(QStringLiteral("database/socket")); }
QString serverHost() {
    const QString host = platform::programSetting(QStringLiteral("database/host"));
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}
int serverPort() {
    const int port = platform::programSetting(QStringLiteral("database/port")).toInt();
    return port > 0 ? port : 3306;  // the driver's own default
}

bool serverAnswers() {
    return (!serverSocket().isEmpty() && platform::shell::answersOnSocket(serverSocket()))
        || platform::shell::answersOnPort(serverHost(), serverPort());
}

// Where a database is unpacked before it is moved into the data folder
// whole: beside the data folder, so on its file system, and outside it, so
// that the server never takes it for a database.
QString workFolder() { return QFileInfo(QDir::cleanPath(mysqlDataFolder())).absolutePath(); }

// Connects the program to dbName again: nothing when it is connected, else
// what failed, for the user to read.
QString reconnect(const QString& dbName) {
    if (const auto failure = common::connectDatabase(dbName))
        return QStringLiteral("重新连接数据库“%1”没有成功：%2").arg(dbName, failure->description());
    return QString();
}

// Starts the server again and connects the program to its database: nothing
// when both were done, else what failed, for the user to read. Every way out
// of a backup or restore that stopped the server passes here before it tells
// its outcome.
QString bringServerUp() {
    if (!startMysqlServer()) {
        common::closeDatabase();
        return QStringLiteral("数据库服务器没有重新启动起来，请启动数据库服务器后重新启动本程序");
    }
    return reconnect(state().currentDbName);
}

// Closes the connection and stops this install's server. True when it is
// down as whyServerIsNotDown sees it. Otherwise why says what is still
// there and nothing has changed: a server that its pid file does not name
// is never touched and the connection stays open; a server this stop ended
// is started again (unless another still answers) and the program reconnects.
bool takeServerDown(QString* why) {
    if (!serverOfPidFile()) {
        *why = whyServerIsNotDown();
        if (!why->isEmpty())
            return false;
    }
    common::closeDatabase();
    if (stopMysqlServer())
        return true;
    *why = whyServerIsNotDown();
    if (why->isEmpty())
        *why = QStringLiteral("数据库服务器停不下来");
    const QString notUp = serverAnswers() ? reconnect(state().currentDbName) : bringServerUp();
    if (!notUp.isEmpty())
        *why += QStringLiteral("；") + notUp;
    return false;
}

QString notDownText(const QString& why, const QString& notDone) {
    return QStringLiteral("无法确认数据库服务器已经停止：") + why + QStringLiteral("。") + notDone;
}

// A failed operation's reason, then the operation's own word for failing.
void tellFailure(const QString& reason, const QString& failed) {
    if (!reason.isEmpty())
        platform::ui::message(reason, platform::ui::Buttons::Ok, QString(), platform::ui::Icon::Warning);
    platform::ui::message(failed);
}

// A step of a backup or restore that has stopped the server, for the tests
// that end the program there.
void step(const char* name) {
    if (state().databaseCopyHook)
        state().databaseCopyHook(QString::fromLatin1(name));
}

// What a backup or restore leaves beside the data folder from the moment it
// stops the server until it has told its outcome, so that a program killed
// or cut short meanwhile leaves the next start what to do: start the server
// it stopped, and put back the database that a restore had put aside. A
// marker of a program that told its outcome with the server still down
// (told) only asks for the server.
struct StopMarker {
    qint64 owner = 0;
    QString ownerName;  // the owner's process name, so that a reused id is not taken for it
    QString operation;  // "export" or "import"
    QString file;       // the backup's file
    QString database;   // the database's folder
    QString before;     // where a restore has put (or is about to put) the database aside
    bool done = false;  // the backup written whole; the restore taken
    bool told = false;
};

QString markerPath() { return workFolder() + QStringLiteral("/.server-stopped"); }

QString ownProcessName() { return platform::shell::processName(QCoreApplication::applicationPid()); }

bool writeMarker(const StopMarker& m, QString* error) {
    QStringList lines;
    lines << QStringLiteral("owner=%1").arg(m.owner) << QStringLiteral("ownerName=") + m.ownerName
          << QStringLiteral("operation=") + m.operation << QStringLiteral("file=") + m.file
          << QStringLiteral("database=") + m.database << QStringLiteral("before=") + m.before
          << QStringLiteral("done=%1").arg(int(m.done)) << QStringLiteral("told=%1").arg(int(m.told));
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    QSaveFile f(markerPath());
    errno = 0;
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit())
        return true;
    *error = QStringLiteral("无法写入文件“%1”").arg(markerPath()) +
             (errno == ENOSPC || errno == EDQUOT ? QStringLiteral("：磁盘空间不足") : QString());
    return false;
}

std::optional<StopMarker> readMarker() {
    QFile f(markerPath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    StopMarker m;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("owner"))
            m.owner = value.toLongLong();
        else if (key == QLatin1String("ownerName"))
            m.ownerName = value;
        else if (key == QLatin1String("operation"))
            m.operation = value;
        else if (key == QLatin1String("file"))
            m.file = value;
        else if (key == QLatin1String("database"))
            m.database = value;
        else if (key == QLatin1String("before"))
            m.before = value;
        else if (key == QLatin1String("done"))
            m.done = value == QLatin1String("1");
        else if (key == QLatin1String("told"))
            m.told = value == QLatin1String("1");
    }
    return m;
}

// Whether the program that left the marker still works on it.
bool ownerRuns(const StopMarker& m) {
    return !m.told && m.owner > 0 && m.owner != QCoreApplication::applicationPid() &&
           platform::shell::isRunning(m.owner) && platform::shell::processName(m.owner) == m.ownerName;
}

// The marker of this program's backup or restore, written before the server
// is stopped; false, with why, when it cannot be.
bool beginStop(StopMarker* m, const QString& operation, const QString& file, QString* error) {
    m->owner = QCoreApplication::applicationPid();
    m->ownerName = ownProcessName();
    m->operation = operation;
    m->file = file;
    m->database = connectedDatabaseFolder();
    return writeMarker(*m, error);
}

// Once the outcome is about to be told: the marker goes when the server runs;
// otherwise it stays for the next start, which starts the server.
void endStop(StopMarker& m) {
    if (serverAnswers()) {
        QFile::remove(markerPath());
        return;
    }
    m.told = true;
    m.before.clear();
    QString ignored;
    writeMarker(m, &ignored);
}

// Copies what from's subfolders (the photos) and its db.opt hold and to
// lacks into to; a name that to holds already is left as it is. The files
// of from's tables are never taken: a table the backup lacks would be
// today's beside the backup's others.
bool copyMissing(const QString& from, const QString& to, QString* error) {
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString relative = QDir(from).relativeFilePath(source.filePath());
        if (!relative.contains(QLatin1Char('/')) && !source.isDir() && relative != QLatin1String("db.opt"))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        const QFileInfo there(target);
        if (there.exists() || there.isSymLink())
            continue;
        bool copied = false;
        errno = 0;
        if (source.isSymLink())
            copied = QFile::link(source.symLinkTarget(), target);
        else if (source.isDir())
            copied = QDir().mkpath(target);
        else
            copied = QDir().mkpath(there.absolutePath()) && QFile::copy(source.filePath(), target);
        if (!copied) {
            *error = QStringLiteral("无法把“%1”复制到“%2”").arg(source.filePath(), target) +
                     (errno == ENOSPC || errno == EDQUOT ? QStringLiteral("：磁盘空间不足") : QString());
            return false;
        }
    }
    return true;
}

// The MyISAM checker: the program setting, else the server's own on the
// search path.
QString tableChecker() {
    const QString set = platform::programSetting(QStringLiteral("server/tableChecker"));
    return set.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("myisamchk")) : set;
}

// A view's definition file is text; a table's is binary.
bool isViewDefinition(const QString& frm) {
    QFile f(frm);
    return f.open(QIODevice::ReadOnly) && f.read(9) == QByteArrayLiteral("TYPE=VIEW");
}

// The checker's first word of what is wrong with a table: its first error,
// else its last line.
QString checkerWords(const QByteArray& output, int exitCode) {
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(QLatin1String("error: "));
        if (at >= 0)
            return line.mid(at + 7).simplified();
    }
    if (!lines.isEmpty())
        return lines.last().simplified();
    return exitCode < 0 ? QStringLiteral("检查程序没有正常结束") : QStringLiteral("检查程序的退出码为%1").arg(exitCode);
}

// Every table of a database's folder that no server has open, checked as the
// server's CHECK TABLE checks it (a view has nothing to check). Empty when
// each is sound; else what names each one that is not, with the checker's
// words, or why the tables could not be checked; what is the database, as
// the user knows it.
QString damagedTables(const QString& folder, const QString& what) {
    const QString checker = tableChecker();
    if (checker.isEmpty() || !QFileInfo(checker).isExecutable())
        return QStringLiteral("找不到检查数据表的程序“%1”，无法确认%2的数据表完好")
            .arg(checker.isEmpty() ? QStringLiteral("myisamchk") : checker, what);
    QStringList damaged;
    for (const QFileInfo& frm : QDir(folder).entryInfoList({QStringLiteral("*.frm")}, QDir::Files, QDir::Name)) {
        if (isViewDefinition(frm.filePath()))
            continue;
        const QString table = frm.completeBaseName();
        const QString index = table + QStringLiteral(".MYI");
        if (!QFileInfo::exists(folder + QLatin1Char('/') + index)) {
            damaged << QStringLiteral("“%1”（缺少文件%2）").arg(table, index);
            continue;
        }
        // Read only: the check marks nothing in the files. No option file:
        // the machine's settings of the checker change nothing here.
        const auto outcome = platform::shell::runCapturing(
            checker,
            {QStringLiteral("--no-defaults"), QStringLiteral("--medium-check"), QStringLiteral("--read-only"),
             QStringLiteral("--silent"), QStringLiteral("./") + index},
            600000, folder);
        if (outcome.exitCode != 0)
            damaged << QStringLiteral("“%1”（%2）").arg(table, checkerWords(outcome.output, outcome.exitCode));
    }
    if (damaged.isEmpty())
        return QString();
    return what + QStringLiteral("中有损坏的数据表：") + damaged.join(QStringLiteral("、"));
}

// Every table of the layout the program knows (its schema, whose tables the
// upgrade also creates), with each of its files, in the folder unpacked from
// a backup; a table that a database of an earlier release lacks (the upgrade
// creates it) may be missing whole. What the database holds today is no
// measure: a table that a restore once brought in beside the layout (one made
// by hand) would otherwise be asked of every backup after it, and a table of
// the layout that today's database lacks would come back empty. Empty when
// the backup holds them all; else what names each table missing and each one
// missing a file.
QString missingTables(const QString& unpacked, const QString& what) {
    QStringList tables;
    for (const common::SchemaTable& t : common::vantoSchema())
        tables << t.name.toLower();  // the server keeps table files in lower case
    tables.sort();
    QStringList missing, incomplete;
    for (const QString& table : std::as_const(tables)) {
        QStringList lacks;
        // Every table of the layout is a MyISAM table: a definition, its
        // data and its index.
        for (const char* ext : {".frm", ".MYD", ".MYI"})
            if (!QFileInfo::exists(unpacked + QLatin1Char('/') + table + QLatin1String(ext)))
                lacks << table + QLatin1String(ext);
        if (lacks.isEmpty())
            continue;
        const bool none = QDir(unpacked).entryList({table + QStringLiteral(".*")}, QDir::Files).isEmpty();
        if (none && common::isLaterAddition(table))
            continue;
        if (none)
            missing << QStringLiteral("“%1”").arg(table);
        else
            incomplete << QStringLiteral("“%1”（缺少文件%2）").arg(table, lacks.join(QStringLiteral("、")));
    }
    QStringList why;
    if (!missing.isEmpty())
        why << what + QStringLiteral("中缺少数据表：") + missing.join(QStringLiteral("、"));
    if (!incomplete.isEmpty())
        why << what + QStringLiteral("中有损坏的数据表：") + incomplete.join(QStringLiteral("、"));
    return why.join(QStringLiteral("；"));
}

// The tables of the connected database whose columns are neither the
// schema's nor those of an earlier release that the upgrade brings up to
// date (which lacks only columns added since): another table's files under
// a table's name would be given the table's columns by the upgrade, and
// whatever it held would be lost. Empty when every table is sound; else
// what names each one with the columns it lacks and those it has besides.
QString tablesOfAnotherLayout(const QString& what) {
    AppState& st = state();
    QHash<QString, QSet<QString>> columns;  // table -> its columns, in lower case
    st.lastSql = QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection);
    for (; !rs.eof(); rs.moveNext())
        columns[rs.field(0).toString().toLower()].insert(rs.field(1).toString().toLower());
    rs.close();
    QStringList wrong;
    for (const common::SchemaTable& t : common::vantoSchema()) {
        const auto found = columns.constFind(t.name.toLower());
        if (found == columns.constEnd())
            continue;
        QSet<QString> extra = *found;
        QStringList lacks;
        for (const common::SchemaColumn& c : t.columns) {
            if (!extra.remove(c.name.toLower()) && !common::isLaterAddition(t.name, c.name))
                lacks << c.name;
        }
        if (lacks.isEmpty() && extra.isEmpty())
            continue;
        QStringList besides = extra.values();
        besides.sort();
        QStringList words;
        if (!lacks.isEmpty())
            words << QStringLiteral("缺少列%1").arg(lacks.join(QStringLiteral("、")));
        if (!besides.isEmpty())
            words << QStringLiteral("多出列%1").arg(besides.join(QStringLiteral("、")));
        wrong << QStringLiteral("“%1”（%2）").arg(t.name, words.join(QStringLiteral("，")));
    }
    if (wrong.isEmpty())
        return {};
    return what + QStringLiteral("中有表结构不对的数据表：") + wrong.join(QStringLiteral("、"));
}

// A restore made beside the database's folder and swapped in whole. The
// folder it replaces stays beside it until the restored data has been
// brought up to date, so that a failure can put the database back as it was.
class Restore {
public:
    explicit Restore(QString live) : live_(std::move(live)) {}
    // A restore cut short by a crash, whose database's folder of before is
    // aside: to be put back.
    Restore(QString live, QString aside) : live_(std::move(live)), aside_(std::move(aside)) {}
    ~Restore() {
        // Never the folder of before: after a failed putting back it is the
        // only copy of the database as it was.
        if (!staging_.isEmpty())
            QDir(staging_).removeRecursively();
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

    const QString& before() const { return aside_; }

    // The archive unpacked into a folder of its own, with the photos of the
    // database's folder that it lacks; every table of the layout must come
    // from the backup, and a table beyond it that the backup holds (one made
    // by hand) comes with it: the database is then the backup's, as whole as
    // it was kept.
    bool prepare(const QString& archive, QString* error) {
        const QFileInfo live(live_);
        if (!live.isDir()) {
            *error = QStringLiteral("数据库文件夹“%1”不存在").arg(live_);
            return false;
        }
        QTemporaryDir staging(platform::archive::workingFolderPattern(workFolder(), QStringLiteral("restore")));
        if (!staging.isValid()) {
            *error = QStringLiteral("无法在“%1”中创建文件夹：%2").arg(workFolder(), staging.errorString());
            return false;
        }
        staging.setAutoRemove(false);
        staging_ = staging.path();
        aside_ = staging_ + QStringLiteral("-before");
        if (!platform::archive::unpackInto(archive, staging_, error))
            return false;
        *error = missingTables(staging_, QStringLiteral("要导入的数据库"));
        if (!error->isEmpty() || !copyMissing(live_, staging_, error) ||
            !QFile::setPermissions(staging_, live.permissions()))
            return false;
        // Only sound tables are taken: a table cut short or overwritten in
        // the backup would replace the sound one and stay damaged.
        *error = damagedTables(staging_, QStringLiteral("要导入的数据库"));
        return error->isEmpty();
    }

    // The prepared folder in the database's place; the database's folder aside.
    bool swapIn(QString* error) {
        if (!move(live_, aside_, error))
            return false;
        step("put aside");
        if (!move(staging_, live_, error)) {
            QString ignored;
            if (!move(aside_, live_, &ignored))
                *error += QStringLiteral("；导入前的数据库文件保存在“%1”").arg(aside_);
            return false;
        }
        staging_.clear();
        return true;
    }

    // The database's folder as it was back in its place; the restored one
    // removed. Only with the server down. A restore cut short between its
    // two moves left no folder in the database's place.
    bool putBack(QString* error) {
        const QString restored = aside_.chopped(int(qstrlen("-before"))) + QStringLiteral("-failed");
        const bool inPlace = QFileInfo::exists(live_);
        if (inPlace && !move(live_, restored, error))
            return false;
        step("putting back");
        if (!move(aside_, live_, error)) {
            QString ignored;
            if (inPlace)
                move(restored, live_, &ignored);
            return false;
        }
        QDir(restored).removeRecursively();
        aside_.clear();
        return true;
    }

    // The folder of before goes: first out of its name, so that no part of
    // it is ever taken for the database as it was.
    void finish() {
        const QString gone = aside_.chopped(int(qstrlen("-before"))) + QStringLiteral("-replaced");
        QDir(QDir().rename(aside_, gone) ? gone : aside_).removeRecursively();
        aside_.clear();
    }

private:
    static bool move(const QString& from, const QString& to, QString* error) {
        if (QFileInfo::exists(to) || !QDir().rename(from, to)) {
            *error = QStringLiteral("无法把“%1”移到“%2”").arg(from, to);
            return false;
        }
        return true;
    }

    QString live_, staging_, aside_;
};

// What a restore or a first switch cut short by a crash left beside the data
// folder is removed, but a database's folder of before a restore: the crash
// may have come between putting it aside and putting the restored one in its
// place, and then it is the only copy of the database as it was. Those are
// named, for the user to look at. The folders of a program that still runs
// (this one's among them) are its own.
void clearLeftovers() {
    QStringList kept;
    const QFileInfoList found = QDir(workFolder()).entryInfoList(
        {QStringLiteral(".restore-*"), QStringLiteral(".unpack-*")},
        QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : found) {
        const qint64 owner = platform::archive::workingFolderOwner(fi.fileName());
        if (owner && platform::shell::isRunning(owner))
            continue;
        if (fi.fileName().endsWith(QLatin1String("-before")))
            kept << fi.filePath();
        else
            QDir(fi.filePath()).removeRecursively();
    }
    if (!kept.isEmpty())
        platform::ui::message(
            QStringLiteral("上次导入数据库时程序中途停止了，导入前的数据库文件还保存在“%1”。请确认现在的数据库无误后再删除它。")
                .arg(kept.join(QStringLiteral("”、“"))),
            platform::ui::Buttons::Ok, QString(), platform::ui::Icon::Warning);
}

// After a restore that failed once in place: the database as it was back,
// the server up on it and the program's parameters read from it again when
// they had been read from the restored data. False, with why, when that
// could not be done.
bool putBack(Restore& restore, bool reloadParameters, QString* why) {
    common::closeDatabase();
    if (!stopMysqlServer()) {
        *why = QStringLiteral("数据库服务器没有停下来：") + whyServerIsNotDown();
        if (const QString notBack = reconnect(state().currentDbName); !notBack.isEmpty())
            *why += QStringLiteral("；") + notBack;
        return false;
    }
    QString error;
    const bool back = restore.putBack(&error);
    const QString notUp = bringServerUp();
    if (!back) {
        *why = notUp.isEmpty() ? error : error + QStringLiteral("；") + notUp;
        return false;
    }
    if (!notUp.isEmpty()) {
        *why = notUp;
        return false;
    }
    if (reloadParameters)
        mainSub();
    return true;
}

// The working folders beside the data folder of a program that is gone.
void removeWorkingFoldersOf(qint64 owner) {
    const QFileInfoList found = QDir(workFolder()).entryInfoList(
        {QStringLiteral(".restore-*"), QStringLiteral(".unpack-*")},
        QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : found)
        if (owner > 0 && platform::archive::workingFolderOwner(fi.fileName()) == owner)
            QDir(fi.filePath()).removeRecursively();
}

// What the next start says of a backup or restore whose program stopped in
// its middle.
QString cutShortNote(const StopMarker& m) {
    if (m.told)
        return QString();
    if (m.operation == QLatin1String("export"))
        return m.done ? QStringLiteral("上次导出数据库时程序中途停止了，但已经导出到了“%1”。").arg(m.file)
                      : QStringLiteral("上次导出数据库时程序中途停止了，没有导出到“%1”。请重新导出。").arg(m.file);
    return m.done ? QStringLiteral("上次导入数据库时程序中途停止了，但导入已经完成。")
                  : QStringLiteral("上次导入数据库时程序中途停止了，没有导入，数据库还是导入前的样子。");
}

// What a backup or restore that stopped the server and was cut short (its
// program killed, its machine's power gone) left: a restore not taken has
// the database of before put back in its place (after the server, when it
// runs on the restored data, is stopped through its pid file), the
// program's working folders go, and the server is started again; said is
// then what became of the backup or restore. While the program that
// stopped the server still runs, nothing is touched. False when the
// program cannot go on: said is what to do (ending with thenWhat, the words
// of when: "再启动本程序" or "再试").
bool settleMarker(const QString& thenWhat, QString* said) {
    const std::optional<StopMarker> found = readMarker();
    if (!found)
        return true;
    const StopMarker m = *found;
    if (ownerRuns(m)) {
        if (serverAnswers())
            return true;
        *said = QStringLiteral("另一个程序（进程%1）正在导出或导入数据库，数据库服务器暂时停止了。请等它结束后").arg(m.owner) +
                thenWhat + QStringLiteral("。");
        return false;
    }
    const QString note = cutShortNote(m);
    const bool wasConnected = state().dbConnection.isOpen();
    if (!m.done && !m.before.isEmpty() && QFileInfo(m.before).isDir()) {
        const QString kept = QStringLiteral("导入前的数据库文件还在“%1”，").arg(m.before);
        common::closeDatabase();
        if (!stopMysqlServer()) {
            *said = note + kept + QStringLiteral("但数据库服务器停不下来：") + whyServerIsNotDown() +
                    QStringLiteral("。请停止数据库服务器后") + thenWhat + QStringLiteral("。");
            return false;
        }
        Restore restore(m.database, m.before);
        QString error;
        if (!restore.putBack(&error)) {
            *said = note + kept + QStringLiteral("没能放回原处：") + error +
                    QStringLiteral("。请把它移回“%1”后").arg(m.database) + thenWhat + QStringLiteral("。");
            return false;
        }
    }
    removeWorkingFoldersOf(m.owner);
    if (!serverAnswers() && !startMysqlServer()) {
        StopMarker left = m;
        left.told = true;
        left.before.clear();
        QString ignored;
        writeMarker(left, &ignored);
        *said = note + QStringLiteral("数据库服务器没有启动起来，请启动数据库服务器后") + thenWhat + QStringLiteral("。");
        return false;
    }
    QFile::remove(markerPath());
    if (wasConnected)
        reconnect(state().currentDbName);
    *said = note;
    return true;
}

// settleMarker under a lock beside the marker, then its words shown.
bool settleStoppedServer(const QString& thenWhat) {
    if (!QFileInfo::exists(markerPath()))
        return true;
    bool goOn = false;
    QString said;  // shown once the marker is let go
    {
        // Two programs that start at once settle it one after the other.
        QLockFile lock(markerPath() + QStringLiteral(".lock"));
        lock.tryLock(180000);
        goOn = settleMarker(thenWhat, &said);
    }
    if (!said.isEmpty())
        platform::ui::message(said, platform::ui::Buttons::Ok, QString(),
                              goOn ? platform::ui::Icon::Information : platform::ui::Icon::Warning);
    return goOn;
}

}  // namespace

bool resumeStoppedServer() {
    return settleStoppedServer(QStringLiteral("再启动本程序"));
}

QString whyServerIsNotDown() {
    QStringList why;
    if (const qint64 pid = serverOfPidFile())
        why << QStringLiteral("数据库服务器（进程%1）还在运行").arg(pid);
    if (!serverSocket().isEmpty() && platform::shell::answersOnSocket(serverSocket()))
        why << QStringLiteral("有数据库服务器在“%1”上应答").arg(serverSocket());
    if (platform::shell::answersOnPort(serverHost(), serverPort()))
        why << QStringLiteral("有数据库服务器在%1的端口%2上应答").arg(serverHost()).arg(serverPort());
    const QString data = mysqlDataFolder();
    for (const qint64 pid : platform::shell::processesUsingFolder(data))
        why << QStringLiteral("进程%1（%2）正在使用数据库文件夹“%3”").arg(pid).arg(platform::shell::processName(pid), data);
    return why.join(QStringLiteral("；"));
}

bool stopMysqlServer() {
    const QString pidFile = platform::programSetting(QStringLiteral("server/pidFile"));
    // A pid file that is missing, stale or names another process ends
    // nothing; the server counts as stopped only when nothing is left of it.
    const bool ended = pidFile.isEmpty() || platform::shell::endProcessOfPidFile(pidFile, serverProcessName(), 60000);
    return ended && whyServerIsNotDown().isEmpty();
}

bool startMysqlServer() {
    QStringList cmd = platform::programCommand(QStringLiteral("server/startCommand"));
    if (cmd.isEmpty())
        return false;
    QApplication::processEvents();
    const QString program = cmd.takeFirst();
    return platform::shell::run(program, cmd, 120000) == 0;
}

namespace {

// snowdb.txt, which the launcher reads: whole or not at all.
void writeLauncherHandOff(const QString& dbName) {
    const QString path = platform::appFolder() + QStringLiteral("/snowdb.txt");
    QSaveFile file(path);
    const QByteArray text = platform::toAnsi(dbName) + QByteArrayLiteral("\r\n");
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw AppError(platform::errFileAccess, QStringLiteral("enterYeyData"),
                       QStringLiteral("路径/文件访问错误：") + path);
}

}  // namespace

namespace {

// A first switch that failed before it wrote the kindergarten's name: its
// database goes again, so that the next switch is a first one and names it.
// Through the server when the program is connected to it (the server forgets
// the tables it opened); otherwise the server never opened them for us, and
// the folder is taken out of the data folder whole, then removed.
void takeAwayNewDatabase(const QString& yeyCode, const QString& folder) {
    AppState& st = state();
    if (st.dbConnection.isOpen() && st.currentDbName == yeyCode) {
        try {
            st.lastSql = QStringLiteral("DROP DATABASE `") + yeyCode.toLower() + QLatin1Char('`');
            st.dbConnection.execute(st.lastSql);
        } catch (const AppError&) {
            // Left to the disk below.
        }
    }
    common::closeDatabase();
    if (!QFileInfo::exists(folder))
        return;
    QTemporaryDir gone(platform::archive::workingFolderPattern(workFolder(), QStringLiteral("unpack")));
    if (gone.isValid())
        QDir().rename(folder, gone.path() + QStringLiteral("/database"));
}

// What a failed switch tells: the kindergarten, the database, the failure,
// and the database the program is back on (or that it could not go back).
QString switchFailedText(const QString& yeyName, const QString& yeyCode, const QString& failure,
                         const QString& notBack) {
    QString text = QStringLiteral("无法连接幼儿园“%1”的数据库“%2”：%3。没有切换到这个幼儿园。").arg(yeyName, yeyCode, failure);
    if (!notBack.isEmpty())
        text += notBack + QStringLiteral("。");
    return text;
}

}  // namespace

QString enterYeyData(const QString& yeyCode, const QString& yeyName) {
    // The code becomes a folder and a database name: anything else is refused
    // before anything is touched.
    if (!isSafeDatabaseName(yeyCode))
        return QString();
    AppState& st = state();
    for (int i = 1; i < st.webForms.size(); ++i) {
        QApplication::processEvents();
        if (frmWEB* w = st.webForms[i]) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->hide();
            else
                w->hide();
        }
    }
    common::frmWait wait;
    wait.show();
    wait.setText(QStringLiteral("请稍等...，此时勿进行其他操作"));
    const QString data = mysqlDataFolder();
    bool exists = false;
    for (const QFileInfo& fi : QDir(data).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QApplication::processEvents();
        if (fi.isDir() && fi.fileName().compare(yeyCode, Qt::CaseInsensitive) == 0)
            exists = true;
    }
    // The server keeps database folders in lower case.
    const QString folder = data + QLatin1Char('/') + yeyCode.toLower();
    if (!exists) {
        wait.setText(QStringLiteral("此幼儿园第一次加入，初始化数据库..."));
        // The server reads the folder as a database as soon as it is there:
        // it arrives whole, and only with sound tables.
        QString error;
        if (!platform::archive::unpackAsNewFolder(databaseTemplatePath(), folder, workFolder(), &error,
                                                  [](const QString& unpacked) {
                                                      return damagedTables(unpacked, QStringLiteral("空白数据库"));
                                                  }))
            throw AppError(platform::errFileAccess, QStringLiteral("enterYeyData"), error);
    }
    wait.setText(QStringLiteral("启动和链接幼儿园数据..."));
    // A switch that stops leaves the program on the database it was on,
    // connected again before the failure is told.
    const QString before = st.currentDbName;
    common::closeDatabase();
    if (const auto failure = common::connectDatabase(yeyCode)) {
        if (!exists)
            takeAwayNewDatabase(yeyCode, folder);
        wait.close();
        const QString notBack = reconnect(before);
        platform::ui::message(switchFailedText(yeyName, yeyCode, failure->description(), notBack),
                              platform::ui::Buttons::Ok, QString(), platform::ui::Icon::Warning);
        return QString();
    }
    try {
        if (!exists) {
            st.lastSql = QStringLiteral("update appParamTab set sParamValue=? where sParamName='sSchoolName'");
            try {
                st.dbConnection.execute(st.lastSql, {yeyName});
            } catch (const AppError&) {
                takeAwayNewDatabase(yeyCode, folder);
                throw;
            }
        }
        // A database that could not be brought up to date is not handed to
        // the launcher; the error window has told why.
        if (!upgradeDatabase()) {
            reconnect(before);
            return QString();
        }
        writeLauncherHandOff(st.currentDbName);
    } catch (const AppError&) {
        reconnect(before);
        throw;
    }
    wait.setText(QStringLiteral("结束！"));
    wait.close();
    QStringList launcher = platform::programCommand(QStringLiteral("commands/launcher"));
    if (!launcher.isEmpty()) {
        const QString program = launcher.takeFirst();
        platform::shell::start(program, launcher, platform::shell::Show::Hidden);
    }
    return QString();
}

void exportDatabase() {
    const QString file =
        askFile(QStringLiteral("vantodb") + QDate::currentDate().toString(QStringLiteral("yyyy-M-d")) + QStringLiteral(".vto"));
    if (file.isEmpty())
        return;
    if (!settleStoppedServer(QStringLiteral("再试"))) {
        platform::ui::message(QStringLiteral("导出失败"));
        return;
    }
    clearLeftovers();
    common::frmWait wait;
    wait.show();
    wait.setText(QStringLiteral("导出中..."));
    const QString folder = connectedDatabaseFolder();
    StopMarker marker;
    QString why;
    if (!beginStop(&marker, QStringLiteral("export"), file, &why)) {
        wait.close();
        tellFailure(why + QStringLiteral("，所以没有导出。"), QStringLiteral("导出失败"));
        return;
    }
    if (!takeServerDown(&why)) {
        endStop(marker);
        wait.close();
        tellFailure(notDownText(why, QStringLiteral("数据库服务器运行时不能打包它的文件，所以没有导出。")),
                    QStringLiteral("导出失败"));
        return;
    }
    step("server stopped");
    QString error;
    const bool packed = platform::archive::packFolder(folder, file, &error);
    if (packed) {
        marker.done = true;
        QString ignored;  // the backup is whole either way; the next start would only say less of it
        writeMarker(marker, &ignored);
    }
    step("packed");
    const QString notUp = bringServerUp();
    endStop(marker);
    wait.close();
    if (!packed)
        tellFailure(notUp.isEmpty() ? error : error + QStringLiteral("。") + notUp + QStringLiteral("。"),
                    QStringLiteral("导出失败"));
    else if (!notUp.isEmpty())
        tellFailure(QStringLiteral("已经导出到了“%1”，但是").arg(file) + notUp + QStringLiteral("。"),
                    QStringLiteral("导出失败"));
    else
        platform::ui::message(QStringLiteral("导出结束。导出到了\"") + file + QLatin1Char('"'));
}

namespace {

// What tablesOfAnotherLayout says of the restored database, into layout;
// false when it could not be read (the error window has told why).
bool readLayout(QString* layout) {
    try {
        *layout = tablesOfAnotherLayout(QStringLiteral("要导入的数据库"));
        return true;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("importDatabase()"), QStringLiteral("modMain"));
        return false;
    }
}

}  // namespace

void importDatabase() {
    if (platform::ui::message(
            QStringLiteral("导入的数据库将覆盖现有的本幼儿园的数据库。建议在导入之前先将当前数据导出备份。您真的要导入吗？"),
            platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    const QString file = askFile(QStringLiteral("vantodb.vto"));
    if (file.isEmpty())
        return;
    if (!settleStoppedServer(QStringLiteral("再试"))) {
        platform::ui::message(QStringLiteral("导入失败"));
        return;
    }
    clearLeftovers();
    common::frmWait wait;
    wait.show();
    wait.setText(QStringLiteral("导入中..."));
    const QString unchanged = QStringLiteral("数据库没有任何改动。");
    StopMarker marker;
    QString why;
    if (!beginStop(&marker, QStringLiteral("import"), file, &why)) {
        wait.close();
        tellFailure(why + QStringLiteral("，所以没有导入，") + unchanged, QStringLiteral("导入失败"));
        return;
    }
    if (!takeServerDown(&why)) {
        endStop(marker);
        wait.close();
        tellFailure(notDownText(why, QStringLiteral("数据库服务器运行时不能覆盖它的文件，所以没有导入，") + unchanged),
                    QStringLiteral("导入失败"));
        return;
    }
    step("server stopped");
    Restore restore(connectedDatabaseFolder());
    QString error;
    bool prepared = restore.prepare(file, &error);
    if (prepared) {
        step("unpacked");
        // Where the database goes aside is known before it goes there: a
        // program cut short from then on leaves the next start the folder to
        // put back.
        marker.before = restore.before();
        prepared = writeMarker(marker, &error);
    }
    if (!prepared || !restore.swapIn(&error)) {
        const QString notUp = bringServerUp();
        endStop(marker);
        wait.close();
        tellFailure(error + QStringLiteral("。") + unchanged +
                        (notUp.isEmpty() ? QString() : QStringLiteral("但是") + notUp + QStringLiteral("。")),
                    QStringLiteral("导入失败"));
        return;
    }
    step("swapped in");
    // The restored data is taken only when the server runs on it, its
    // tables are brought up to date and the program's parameters and
    // catalogue are read from it; a step that fails has told why (the error
    // window names the statement), and the database goes back as it was.
    QString failure;
    bool parametersRead = false;
    QString layout;
    const QString notUp = bringServerUp();
    if (notUp.isEmpty())
        step("server up");
    if (!notUp.isEmpty()) {
        failure = QStringLiteral("导入后") + notUp + QStringLiteral("。");
    } else if (!readLayout(&layout)) {
        failure = QStringLiteral("没能读出导入的数据库的表结构（原因见错误报告）。");
    } else if (!layout.isEmpty()) {
        failure = layout + QStringLiteral("。");
    } else if (!upgradeDatabase()) {
        failure = QStringLiteral("导入的数据库没能更新为本程序的表结构（原因见错误报告）。");
    } else {
        step("upgraded");
        const int reported = common::reportedErrorCount();
        mainSub();
        parametersRead = true;
        if (common::reportedErrorCount() == reported) {
            step("read");
            // Taken: from here a program cut short leaves the restored
            // database, and the folder of before is only to be removed.
            marker.done = true;
            if (writeMarker(marker, &error)) {
                restore.finish();
                step("finished");
                endStop(marker);
                wait.setText(QStringLiteral("导入结束！"));
                platform::ui::message(QStringLiteral("导入成功！"));
                wait.close();
                return;
            }
            marker.done = false;
            failure = error + QStringLiteral("。");
        } else {
            failure = QStringLiteral("没能从导入的数据库读出程序参数和体检项目（原因见错误报告）。");
        }
    }
    if (putBack(restore, parametersRead, &why)) {
        failure += QStringLiteral("已恢复为导入前的数据库。");
    } else {
        failure += QStringLiteral("恢复导入前的数据库时出错：%1。导入前的数据库文件保存在“%2”。").arg(why, restore.before());
        // Told where it is: the next start leaves it there.
        marker.before.clear();
    }
    endStop(marker);
    wait.close();
    tellFailure(failure, QStringLiteral("导入失败"));
}

void registerDatabaseSwitch() {
    AppState& st = state();
    st.pageProcedures.add(QStringLiteral("enterYeyData"), [](const QVariantList& a) {
        return enterYeyData(a.value(0).toString(), a.value(1).toString());
    });
    st.pageProcedures.add(QStringLiteral("exportDatabase"), [](const QVariantList&) {
        exportDatabase();
        return QString();
    });
    st.pageProcedures.add(QStringLiteral("importDatabase"), [](const QVariantList&) {
        importDatabase();
        return QString();
    });
}

}  // namespace clinic
