#include "signin/credential_cache.h"

#include "platform/keyring.h"
#include "platform/message_box.h"
#include "store/store.h"

namespace brivana {

const QString CredentialCache::kNotRemembered =
    QStringLiteral("Your sign-in name and password were not remembered: the desktop keyring "
                   "could not be reached. Please type them at the next sign-in.");

CredentialCache::CredentialCache(Store* store, Keyring& keyring, MessageBox& messages)
    : store_(store), keyring_(keyring), messages_(messages) {}

QString CredentialCache::KeyFor(const QString& name) {
    return QStringLiteral("login:") + name;
}

Credentials CredentialCache::Load() {
    Credentials result;
    if (!store_)
        return result;
    const auto row = store_->LoginSetting();
    if (!row.ok() || !row.value)
        return result;
    result.name = ValueText(NullToDefault(row.value->Data1));
    // A password in the row comes from an older version: offer it until it
    // has moved to the keyring.
    result.password = ValueText(NullToDefault(row.value->Data2));
    if (result.password.isEmpty() && !result.name.isEmpty()) {
        QString secret;
        if (keyring_.read(KeyFor(result.name), secret) == Keyring::Status::Ok)
            result.password = secret;
    }
    return result;
}

void CredentialCache::Save(const QString& name, const QString& password) {
    if (!store_)
        return;
    const auto row = store_->LoginSetting();
    if (!row.ok()) {
        messages_.show(QStringLiteral("Your sign-in name and password could not be remembered: ") +
                       row.error);
        return;
    }
    if (!row.value)
        return; // no login row: nothing is remembered
    const QString previousName = ValueText(NullToDefault(row.value->Data1));
    const QString key = KeyFor(name);

    // Name and password are remembered together or not at all. The password
    // goes first; when the name cannot follow it, the keyring is put back as
    // it was, so no entry is left that nothing offers or removes.
    QString previousSecret;
    const bool hadSecret =
        previousName == name && keyring_.read(key, previousSecret) == Keyring::Status::Ok;
    if (keyring_.write(key, password) != Keyring::Status::Ok) {
        messages_.show(kNotRemembered);
        return;
    }
    // The row never keeps a password, so an old one left there goes as well.
    if (const StoreStatus saved = store_->SaveLogin(name, QString()); !saved.ok()) {
        if (hadSecret)
            keyring_.write(key, previousSecret);
        else
            keyring_.remove(key);
        messages_.show(QStringLiteral("Your sign-in name and password could not be remembered: ") +
                       saved.error);
        return;
    }
    // One remembered password at a time: drop the one kept for another name.
    if (previousName != name)
        keyring_.remove(KeyFor(previousName));
}

} // namespace brivana
