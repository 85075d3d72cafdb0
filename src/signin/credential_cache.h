#pragma once
// The remembered sign-in: the name in the login row of the database, the
// password in the desktop keyring under "login:" followed by that name. The
// row's password column stays empty; a password that an older version left
// there is still offered, and moves to the keyring at the next remembered
// sign-in.
#include <QString>

namespace brivana {

class Keyring;
class MessageBox;
class Store;

struct Credentials {
    QString name;
    QString password;
};

class CredentialCache {
  public:
    // Told once per save when the password could not go to the keyring.
    static const QString kNotRemembered;

    CredentialCache(Store* store, Keyring& keyring, MessageBox& messages);

    // The keyring entry that holds the password remembered with `name`.
    static QString KeyFor(const QString& name);

    // The remembered name and password; empty texts for what is not there.
    // The keyring is asked only when a name is remembered.
    Credentials Load();

    // Remembers both exactly as given (not trimmed), or neither: without a
    // usable keyring, or when the name cannot be stored, what was remembered
    // before stays as it was and the user is told. Without a login row
    // nothing changes.
    void Save(const QString& name, const QString& password);

  private:
    Store* store_;
    Keyring& keyring_;
    MessageBox& messages_;
};

} // namespace brivana
