#pragma once
// The start-up sequence up to the sign-in window: one copy only, the
// database opened (never created: an installed program copies the shipped
// one into the user's home at first start), the site configuration loaded.
// A database file the program cannot use is named to the user with what is
// wrong with it; where a fresh copy of the template can be made, the user
// may put the file aside and start with one (database_rescue.h).
#include "app/app_state.h"
#include <QLocale>
#include <memory>

class QCoreApplication;

namespace brivana {

class MessageBox;
class SingleInstance;
class Store;

enum class StartupOutcome {
    Ready,          // show the sign-in window
    AlreadyRunning, // hand over to the running copy (main decides the status)
    DatabaseFailed, // what is wrong with the database (or why the user's copy
                    // could not be made) was shown, and the user did not
                    // take, or was not offered, a fresh one; end with a
                    // non-zero status
    LockFailed,     // the lock file could not be created: told, non-zero status
};

// Fills `state` (paths, database, configuration); the user's files of an
// installed layout are made first. The opened store is handed to `store`,
// which the caller keeps for the whole run. A configuration file that is
// there but could not be read is reported in a message; start-up goes on
// with its fields empty.
StartupOutcome Startup(AppState& state, const AppPaths& paths, SingleInstance& instance,
                       MessageBox& messages, std::unique_ptr<Store>& store);

int ExitStatus(StartupOutcome outcome);

// Shows the program in the language of `locale` (the desktop's): its own
// texts from the translations built into it, Qt's own (the buttons of a
// message box, for instance) from Qt's translations where the system has
// them. A language without a translation keeps the English texts. The
// translators belong to `app`; call once the application object exists,
// before any window is made.
void InstallTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

} // namespace brivana
