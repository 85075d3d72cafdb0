/*
 * Handles a watch-list database that cannot be opened at start-up. OfferFreshDatabase turns the
 * StoreFault into a message and, unless another program holds the file, offers to start again from
 * a copy of the template. On yes it picks a free name with AsideName, renames the database and its
 * journal files there with PutAside, copies the template with MakeFreshCopy and opens the copy.
 * Each failure along the way shows a message and returns null; once a file has been put aside,
 * each later message names where it went.
 */
#include "app/database_rescue.h"

#include "platform/app_title.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brivana {

namespace {

// The engine keeps what a write in progress needs in files named after the
// database: they belong to the file they lie beside.
constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

// QFileInfo::exists follows a symlink, so a dangling link reads as absent; isSymLink makes it
// count as taken all the same.
bool Taken(const QString& name) {
    for (const QString& file :
         {name, name + QLatin1String(kJournals[0]), name + QLatin1String(kJournals[1]),
          name + QLatin1String(kJournals[2])}) {
        const QFileInfo info(file);
        if (info.exists() || info.isSymLink())
            return true;
    }
    return false;
}

// What the user can do when the program cannot make a fresh database itself.
QString WhatToDo(const AppPaths& paths, bool missing) {
    // An installed layout copies fresh databases from the template, so with it gone only
    // reinstalling helps.
    if (paths.installed)
        return QCoreApplication::translate(
                   "Startup",
                   "The template %1, which a fresh database is copied from, is missing too: "
                   "install %2 again.")
            .arg(QDir::toNativeSeparators(paths.databaseTemplate()), kAppTitle);
    const QString build = QCoreApplication::translate(
        "Startup",
        "build the program again, which makes a fresh database there, or put a copy of a "
        "working Brivana.mdb in its place.");
    // A missing file needs no step to clear its place before the build or copy.
    if (missing)
        return QCoreApplication::translate("Startup", "To start, %1").arg(build);
    return QCoreApplication::translate(
               "Startup",
               "To start with a fresh database, rename that file or move it elsewhere; then %1 "
               "With a template Brivana.mdb beside the program (%2), %3 would offer to do this "
               "itself.")
        .arg(build, QDir::toNativeSeparators(paths.databaseTemplate()), kAppTitle);
}

// A copy of the template at the database's place, as the first start makes it.
bool MakeFreshCopy(const AppPaths& paths, QString& error) {
    // PrepareUserFiles copies only when no database is there; the file has been put aside (or was
    // missing) before this runs, so the copy is made.
    if (paths.installed)
        return PrepareUserFiles(paths, error);
    const QString target = paths.database();
    QFile from(paths.databaseTemplate());
    // QFile::copy writes a temporary file and renames it into place; it
    // never replaces a file.
    if (!from.copy(target)) {
        error = QCoreApplication::translate(
                    "Startup", "A fresh database could not be copied from %1 to %2: %3")
                    .arg(QDir::toNativeSeparators(from.fileName()),
                         QDir::toNativeSeparators(target), from.errorString());
        return false;
    }
    // Readable and writable by the user, whatever the template's mode.
    QFile::setPermissions(target,
                          QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace

QString DatabaseFaultText(StoreFault fault, const QString& path) {
    // The general text stays for None and Other; QT_TRANSLATE_NOOP only marks each string, and the
    // translate below, in the same "Startup" context, looks it up.
    const char* text = QT_TRANSLATE_NOOP("Startup", "The database %1 cannot be opened.");
    switch (fault) {
    case StoreFault::Missing:
        text = QT_TRANSLATE_NOOP("Startup", "The database %1 is missing.");
        break;
    case StoreFault::NoAccess:
        text = QT_TRANSLATE_NOOP("Startup", "The database %1 cannot be opened: it is no file, "
                                            "or you may not read and write it.");
        break;
    case StoreFault::InUse:
        text = QT_TRANSLATE_NOOP("Startup",
                                 "The database %1 is in use: another program holds it locked.");
        break;
    case StoreFault::Empty:
        text = QT_TRANSLATE_NOOP("Startup",
                                 "The database %1 is empty: the file holds no bytes at all.");
        break;
    case StoreFault::NotADatabase:
        text = QT_TRANSLATE_NOOP("Startup", "The file %1 is not a database: it holds something "
                                            "else, or it is damaged beyond reading.");
        break;
    case StoreFault::Foreign:
        text = QT_TRANSLATE_NOOP("Startup", "The file %1 is a database, but not one of this "
                                            "program: it lacks the tables of a watch list.");
        break;
    case StoreFault::Damaged:
        text = QT_TRANSLATE_NOOP("Startup", "The database %1 is damaged: parts of it cannot be "
                                            "read.");
        break;
    case StoreFault::None:
    case StoreFault::Other:
        break;
    }
    return QCoreApplication::translate("Startup", text).arg(QDir::toNativeSeparators(path));
}

QString AsideName(const QString& path, const QDateTime& when) {
    const QString base =
        path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Example: if the base name or any of its three journal names is taken, base-2 is tried, then
    // base-3, until all four are free.
    for (int n = 2; Taken(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool PutAside(const QString& path, const QString& aside, QString& error) {
    // QFile::rename never replaces a file that is there.
    const auto move = [&](const QString& from, const QString& to) {
        QFile file(from);
        if (file.rename(to))
            return true;
        error = QCoreApplication::translate("Startup", "%1 could not be renamed to %2: %3")
                    .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                         file.errorString());
        return false;
    };
    // The database goes first; if a journal rename then fails, what was moved stays moved and only
    // the error is returned.
    if (!move(path, aside))
        return false;
    // Moving the journals with the database keeps them beside the file put aside, so none lies
    // beside the fresh copy.
    for (const char* journal : kJournals) {
        const QFileInfo info(path + QLatin1String(journal));
        if ((info.exists() || info.isSymLink()) &&
            !move(info.filePath(), aside + QLatin1String(journal)))
            return false;
    }
    return true;
}

std::unique_ptr<Store> OfferFreshDatabase(const AppPaths& paths, StoreFault fault,
                                          const QString& engineText, MessageBox& messages,
                                          const QDateTime& now) {
    const QString path = paths.database();
    const QString wrong = DatabaseFaultText(fault, path);
    const QString said =
        engineText.isEmpty()
            ? QString()
            : QStringLiteral("\n\n") +
                  QCoreApplication::translate("Startup", "(The database engine said: %1)")
                      .arg(engineText);
    // Returns before any question or rename, so the locked file and its journals are left
    // untouched.
    if (fault == StoreFault::InUse) {
        // Another program's work in progress is not put aside.
        messages.show(
            wrong + QLatin1Char(' ') +
            QCoreApplication::translate("Startup", "Close that program, then start %1 again.")
                .arg(kAppTitle) +
            said);
        return nullptr;
    }
    const bool missing = fault == StoreFault::Missing;
    // Checked before asking, so the user is never offered a fresh copy that cannot be made.
    if (!QFileInfo(paths.databaseTemplate()).isFile()) {
        messages.show(wrong + QStringLiteral("\n\n") + WhatToDo(paths, missing) + said);
        return nullptr;
    }

    // A missing database leaves nothing to put aside, so no name is chosen and the question only
    // offers the copy.
    const QString aside = missing ? QString() : AsideName(path, now);
    const QString question =
        missing ? QCoreApplication::translate(
                      "Startup", "Start with a fresh database, copied from %1? No ends %2.")
                      .arg(QDir::toNativeSeparators(paths.databaseTemplate()), kAppTitle)
                : QCoreApplication::translate(
                      "Startup",
                      "Put it aside as %1 and start with a fresh database? The file put aside "
                      "stays as it is, beside the fresh one. No ends %2 and leaves the file "
                      "alone.")
                      .arg(QFileInfo(aside).fileName(), kAppTitle);
    // A no leaves the database and its journals exactly as they were.
    if (!messages.ask(wrong + QStringLiteral("\n\n") + question + said))
        return nullptr;

    QString error;
    if (!missing && !PutAside(path, aside, error)) {
        messages.show(error);
        return nullptr;
    }
    // Appended to every later failure, so the user still learns where the old file went.
    const QString kept =
        missing ? QString()
                : QStringLiteral("\n\n") +
                      QCoreApplication::translate("Startup", "The file put aside is %1.")
                          .arg(QDir::toNativeSeparators(aside));
    if (!MakeFreshCopy(paths, error)) {
        messages.show(error + kept);
        return nullptr;
    }
    // `error` is reused; the open's own text replaces whatever it held.
    auto store = Store::Open(path, error);
    if (!store)
        messages.show(QCoreApplication::translate(
                          "Startup", "The fresh database %1 cannot be opened either: %2")
                          .arg(QDir::toNativeSeparators(path), error) +
                      kept);
    // Null when even the fresh copy cannot be opened; the message has already been shown.
    return store;
}

} // namespace brivana
