/*
 * Runs start-up in a fixed order: take the single-instance lock, make the user's files, open the
 * database (offering a fresh one when it cannot be opened), then load the chosen quote source's
 * configuration into `state`. Each failure before the configuration step ends with its own
 * StartupOutcome. A configuration problem is only shown, and start-up goes on. ExitStatus turns an
 * outcome into the process status.
 */
#include "app/startup.h"

#include "app/database_rescue.h"
#include "app/source_catalog.h"

#include "app/single_instance.h"
#include "platform/message_box.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace brivana {

StartupOutcome Startup(AppState& state, const AppPaths& paths, SingleInstance& instance,
                       MessageBox& messages, std::unique_ptr<Store>& store) {
    // A failed acquire has two cases: another copy holds the lock, which returns AlreadyRunning
    // with no message, or the lock file could not be created, which the user is told along with
    // the folder.
    if (!instance.acquire()) {
        if (!instance.cannotCreate())
            return StartupOutcome::AlreadyRunning;
        messages.show(QCoreApplication::translate(
                          "Startup", "%1 cannot start: it could not create its lock file in the "
                                     "folder %2. Check that this folder exists and that you may "
                                     "write to it.")
                          .arg(kAppTitle, instance.directory()));
        return StartupOutcome::LockFailed;
    }

    state.paths = paths;
    QString error;
    if (!PrepareUserFiles(paths, error)) {
        messages.show(error);
        return StartupOutcome::DatabaseFailed;
    }
    StoreFault fault = StoreFault::None;
    // `fault` starts at None; the open fills it along with `error`, and both go on to
    // OfferFreshDatabase.
    store = Store::Open(paths.database(), error, &fault);
    // A file the program cannot use: the user hears what is wrong with it,
    // and may put it aside for a fresh one.
    if (!store)
        store = OfferFreshDatabase(paths, fault, error, messages, QDateTime::currentDateTime());
    if (!store)
        return StartupOutcome::DatabaseFailed;
    // `state` keeps only a raw pointer while `store` owns the database, so `store` has to outlive
    // every use of `state`.
    state.StockDatabase = store.get();
    QString configProblem;
    // The source the user chose in the control panel, else their own file.
    const auto choice = store->QuoteSourceChoice();
    state.siteConfig = LoadChosenSource(paths, choice.value, &configProblem);
    if (!configProblem.isEmpty())
        messages.show(configProblem); // start-up goes on, disconnected

    return StartupOutcome::Ready;
}

int ExitStatus(StartupOutcome outcome) {
    // Ready and AlreadyRunning give 0; DatabaseFailed and LockFailed give 1.
    return outcome == StartupOutcome::DatabaseFailed || outcome == StartupOutcome::LockFailed ? 1
                                                                                              : 0;
}

void InstallTranslations(QCoreApplication& app, const QLocale& locale) {
    const auto install = [&app, &locale](const QString& name, const QString& folder) {
        // Parented to `app` so that a loaded translator lives as long as the application; one that
        // fails to load is deleted at once.
        auto* translator = new QTranslator(&app);
        // Qt tries file names built from the locale's UI languages, such as "brivana_de_DE" and
        // then "brivana_de", in the folder given.
        if (translator->load(locale, name, QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    };
    install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed after qtbase; Qt consults the most recently installed translator first, so the
    // program's own translations take precedence.
    install(QStringLiteral("brivana"), QStringLiteral(":/i18n"));
}

} // namespace brivana
