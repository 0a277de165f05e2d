// Time from process start to the first page's document complete: pelmora
// (hand-off, connection, rights, table upgrade, catalogue, main window, first
// page window) and nutrane (hand-off, connection, parameters, rights, local
// file, main window with its help page; its column upgrades come after the
// page) against a bare Qt WebEngine program loading one page. Target: each
// within 1.5 times. Needs a database server (scripts/bench starts one).
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& home() {
    static QTemporaryDir d;
    return d;
}

void prepare() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto& c = bench::database();
    QFile schema(QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    QString stmt;
    for (const QString& line : QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n'))) {
        if (stmt.isEmpty() && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        stmt += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            c.execute(stmt);
            stmt.clear();
        }
    }
    c.execute(QStringLiteral("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('adm','')"));
    const QString app = home().path() + QStringLiteral("/app");
    QDir().mkpath(app + QStringLiteral("/config"));
    QDir().mkpath(home().path() + QStringLiteral("/config/vanto"));
    QFile::copy(bench::settingsPath(), app + QStringLiteral("/config/program.ini"));
    QSettings ini(app + QStringLiteral("/config/program.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/name"), bench::databaseName());
    QSettings user(home().path() + QStringLiteral("/config/vanto/tolvan.ini"), QSettings::IniFormat);
    user.setValue(QStringLiteral("mcv/nowlogon"), QStringLiteral("adm"));
    // nutrane's local file, as the run command puts it in place.
    QDir().mkpath(app + QStringLiteral("/vanto-data/data"));
    QFile::copy(QStringLiteral(VANTO_NUTRANE_LOCAL_FILE), app + QStringLiteral("/vanto-data/data/Tessel20040729.wdx"));
    QFile page(home().path() + QStringLiteral("/page.htm"));
    page.open(QIODevice::WriteOnly);
    page.write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>x</body></html>\r\n");
}

void runProcess(benchmark::State& state, const QString& program, const QStringList& args) {
    prepare();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTO_APP_FOLDER"), home().path() + QStringLiteral("/app"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home().path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("VANTO_QUIT_AFTER_FIRST_PAGE"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        // A program that hangs is a failure, not a figure.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            state.SkipWithError("the program did not reach its first page");
    }
}

void BM_PelmoraToFirstPage(benchmark::State& state) {
    runProcess(state, QStringLiteral(VANTO_PELMORA), {});
}

void BM_NutraneToHelpPage(benchmark::State& state) {
    runProcess(state, QStringLiteral(VANTO_NUTRANE), {});
}

void BM_BareWebEngineToFirstPage(benchmark::State& state) {
    runProcess(state, QStringLiteral(VANTO_BARE), {home().path() + QStringLiteral("/page.htm")});
}

// Each run averages three start-ups: one start-up moves with the machine more
// than the few tenths that the target leaves.
BENCHMARK(BM_PelmoraToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NutraneToHelpPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareWebEngineToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runAndReport(
        argc, argv,
        {{"pelmora start-up to its first page / bare Qt WebEngine", "BM_PelmoraToFirstPage", "BM_BareWebEngineToFirstPage",
          1.5},
         {"nutrane start-up to its help page / bare Qt WebEngine", "BM_NutraneToHelpPage", "BM_BareWebEngineToFirstPage",
          1.5}});
}
