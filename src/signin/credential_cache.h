#pragma once
// The remembered sign-in: the name in the login row of the database, the
// password in the desktop keyring under "login:" followed by that name. The
// row's password column stays empty; a password that an older version left
// there is still offered, and moves to the keyring at the next remembered
// sign-in.
#include "platform/keyring.h"

#include <QCoreApplication>
#include <QString>
#include <functional>

namespace brivana {

class MessageBox;
class Store;

struct Credentials {
    QString name;
    QString password;
};

class CredentialCache {
    Q_DECLARE_TR_FUNCTIONS(CredentialCache)

  public:
    // What the user is told when the password could not go to the keyring,
    // worded by the cause (at most once per run).
    static QString PasswordNotRemembered(Keyring::Status cause);

    CredentialCache(Store* store, Keyring& keyring, MessageBox& messages);

    // The keyring entry that holds the password remembered with `name`.
    static QString KeyFor(const QString& name);

    // The remembered name (and a password an older version left in the
    // row) at once; empty texts for what is not there. When a name is
    // remembered, the keyring is asked for its password, which reaches
    // `passwordFound` when the keyring answers with one; that may be later,
    // once the user has unlocked the keyring, or never.
    Credentials Load(std::function<void(const QString& password)> passwordFound = {});

    // Remembers both exactly as given (not trimmed), or neither: the password
    // goes to the keyring first, the name follows when the keyring has kept
    // it. Without a usable keyring (told once per run, by its cause), or when
    // the name cannot be stored (told), what was remembered before stays as
    // it was. Without a login row nothing changes.
    void Save(const QString& name, const QString& password);

  private:
    // What the user is told when the store could not keep the name.
    static QString NotRemembered(const QString& error);

    Store* store_;
    Keyring& keyring_;
    MessageBox& messages_;
};

} // namespace brivana
