#include "app/startup.h"

#include "app/single_instance.h"
#include "platform/message_box.h"
#include "store/store.h"

namespace brivana {

StartupOutcome Startup(AppState& state, const AppPaths& paths, SingleInstance& instance,
                       MessageBox& messages, std::unique_ptr<Store>& store) {
    if (!instance.acquire())
        return StartupOutcome::AlreadyRunning;

    state.paths = paths;
    QString error;
    if (PrepareUserFiles(paths, error))
        store = Store::Open(paths.database(), error);
    if (!store) {
        messages.show(error);
        return StartupOutcome::DatabaseFailed;
    }
    state.StockDatabase = store.get();
    QString configProblem;
    state.siteConfig = LoadSiteConfig(paths.siteConfig(), &configProblem);
    if (!configProblem.isEmpty())
        messages.show(configProblem); // start-up goes on, disconnected

    return StartupOutcome::Ready;
}

int ExitStatus(StartupOutcome outcome) {
    return outcome == StartupOutcome::DatabaseFailed ? 1 : 0;
}

} // namespace brivana
