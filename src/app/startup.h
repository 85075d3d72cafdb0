#pragma once
// The start-up sequence up to the sign-in window: one copy only, the
// database opened (never created), the site configuration loaded.
#include "app/app_state.h"
#include <memory>

namespace brivana {

class MessageBox;
class SingleInstance;
class Store;

enum class StartupOutcome {
    Ready,          // show the sign-in window
    AlreadyRunning, // end at once, silently, with status 0
    DatabaseFailed, // the engine's error was shown; end with a non-zero status
    LockFailed,     // the lock file could not be created: told, non-zero status
};

// Fills `state` (application directory, database, configuration). The opened
// store is handed to `store`, which the caller keeps for the whole run. A
// configuration file that is there but could not be read is reported in a
// message; start-up goes on with its fields empty.
StartupOutcome Startup(AppState& state, const QString& appDir, SingleInstance& instance,
                       MessageBox& messages, std::unique_ptr<Store>& store);

int ExitStatus(StartupOutcome outcome);

} // namespace brivana
