/*
 * Starts the program in one of two ways: unattended, to bring the database up to date or load demo
 * data and end, or with the main window and its event loop. Both share the choice of Qt platform,
 * the parsing of options and the preparation of the data folder. The exit code is 2 for a command
 * line that cannot be understood and 1 for a missing display, a failed connection or an exception
 * caught here.
 */
#include <AppPaths.h>
#include <Application.h>
#include <ConnectDatabase.h>
#include <ConnectionFile.h>
#include <DemoData.h>
#include <FirstRun.h>
#include <MessageBoxes.h>
#include <ModuleWindows.h>
#include <Prompt.h>
#include <SessionState.h>
#include <StartupOptions.h>
#include <TMainForm.h>

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

using namespace zz;

namespace {

void applyLookAndLanguage(Application& app)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Noto Sans Arabic UI"), 10);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    // The application is the translator's parent and keeps it alive while Qt uses it. When no
    // Persian file is found, Qt's own texts simply stay untranslated.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
}

// Needs an open connection, so main calls it only after ConnectDatabase has succeeded. A register
// that already holds persons is no failure: a second run adds nothing and still returns 0.
// Exceptions pass through to main, which turns them into exit code 1.
int prepareDemoData(const StartupOptions& options)
{
    QTextStream out(stdout);
    QSqlDatabase db = Db::adoc();
    if (!DemoData::registerIsEmpty(db)) {
        out << "The register already holds persons; no demo data was added.\n";
        return 0;
    }
    // Each step is flushed at once, so progress shows during long scripts even when the output
    // goes to a pipe or a file.
    DemoData::generate(db, {options.demoPersons, options.demoClaimRows}, [&out](const QString& step) {
        out << step << '\n' << Qt::flush;
    });
    return 0;
}

// Without a display Qt can only say that its platform plugin failed to load;
// tell the user how to run the program without a screen instead.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString noDisplayHelp()
{
    return QStringLiteral("No display: the program needs a graphical session (X11 or Wayland).\n"
                          "On a machine without a screen, start it on a virtual display:\n"
                          "  bash scripts/run.sh --headless        (from the source folder)\n"
                          "  xvfb-run -a zuzuduzar                 (package xvfb)\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt loads its platform plugin while Application is constructed, so the choice has to be made
    // before that, from the raw argv. With no screen, --demo-data goes on with "offscreen", while
    // a plain start prints the help text and ends. A platform already set in the environment is
    // kept and skips the display check.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Preparing the database and printing the help need no display.
        bool needsDisplay = true;
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--demo-data") == 0 || qstrcmp(argv[i], "--migrate") == 0 ||
                qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0)
                needsDisplay = false;
        if (!needsDisplay)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        else if (!hasDisplay()) {
            QTextStream(stderr) << noDisplayHelp();
            return 1;
        }
    }
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuzuduzar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zuzuduzar"));
    QApplication::setApplicationVersion(QStringLiteral(ZZ_VERSION));

    const StartupOptions options = StartupOptions::parse(QApplication::arguments());
    if (options.help || !options.error.isEmpty()) {
        // Help wins over a mistake: "--help --foo" prints the error and the usage to standard
        // output and returns 0.
        QTextStream(options.help ? stdout : stderr) << options.error << '\n' << StartupOptions::usage();
        return options.help ? 0 : 2;
    }

    applyLookAndLanguage(app);
    InstallMessageBoxes();
    const bool endsAfterConnecting = options.loadDemoData || options.migrateOnly;
    // Nobody is there to answer in an unattended run, so each prompt is written to standard error
    // and answered with false. The handler is set before the first-run and connection steps so
    // that it covers them.
    if (endsAfterConnecting)
        Prompt::setHandler([](PromptKind, const QString& text) {
            QTextStream(stderr) << text << '\n';
            return false;
        });

    session().AppFolder = AppPaths::dataFolder();
    FirstRun::prepare(session().AppFolder);

    if (endsAfterConnecting) {
        try {
            if (!ReadConnectionFile())
                return 1;
            // The settings are taken from the session only after ReadConnectionFile has succeeded.
            const SessionState& s = session();
            if (!ConnectDatabase(s.ServerName, s.WindowsLogon, s.SqlUserName, s.DatabaseName, s.SqlPassword))
                return 1;
            // No separate migration step follows; a successful ConnectDatabase is all this mode
            // waits for.
            if (options.migrateOnly) {
                QTextStream(stdout) << "The schema of " << s.DatabaseName << " is up to date.\n";
                return 0;
            }
            return prepareDemoData(options);
        } catch (const std::exception& error) {
            Application::showUncaught(error);
            return 1;
        }
    }

    // Each module offers its windows to the main window.
    RegisterModuleWindows();

    // Declared after app, so the window is destroyed before the application object it depends on.
    TMainForm mainForm;
    try {
        // The connection file, the login and the shared lookups; the program
        // ends when there is no connection file or nobody logs in.
        if (!mainForm.FormShow())
            return 0;
    } catch (const std::exception& error) {
        Application::showUncaught(error);
        return 1;
    }
    mainForm.show();
    // The try block above covers only the start-up; exceptions raised later in the event loop do
    // not reach it.
    return QApplication::exec();
}
