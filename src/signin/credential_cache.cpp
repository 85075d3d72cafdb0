#include "signin/credential_cache.h"

#include "platform/keyring.h"
#include "platform/message_box.h"
#include "store/store.h"

namespace brivana {

QString CredentialCache::PasswordNotRemembered(Keyring::Status cause) {
    QString why;
    switch (cause) {
    case Keyring::Status::Unavailable:
        why = tr("this desktop has no keyring to keep it in");
        break;
    case Keyring::Status::Refused:
        why = tr("the desktop keyring stayed locked or the request was declined");
        break;
    default:
        why = tr("the desktop keyring reported an error");
        break;
    }
    return tr("Your sign-in name and password were not remembered: %1. Please type them at the "
              "next sign-in.")
        .arg(why);
}

QString CredentialCache::NotRemembered(const QString& error) {
    return tr("Your sign-in name and password could not be remembered: %1").arg(error);
}

CredentialCache::CredentialCache(Store* store, Keyring& keyring, MessageBox& messages)
    : store_(store), keyring_(keyring), messages_(messages) {}

QString CredentialCache::KeyFor(const QString& name) {
    return QStringLiteral("login:") + name;
}

Credentials CredentialCache::Load(std::function<void(const QString& password)> passwordFound) {
    Credentials result;
    if (!store_)
        return result;
    const auto row = store_->LoginSetting();
    if (!row.ok() || !row.value)
        return result;
    result.name = ValueText(row.value->Data1);
    // A password in the row comes from an older version: offer it until it
    // has moved to the keyring.
    result.password = ValueText(row.value->Data2);
    if (result.password.isEmpty() && !result.name.isEmpty()) {
        keyring_.read(KeyFor(result.name), [passwordFound = std::move(passwordFound)](
                                               Keyring::Status status, const QString& secret) {
            if (status == Keyring::Status::Ok && passwordFound)
                passwordFound(secret);
        });
    }
    return result;
}

void CredentialCache::Save(const QString& name, const QString& password) {
    if (!store_)
        return;
    const auto row = store_->LoginSetting();
    if (!row.ok()) {
        messages_.show(NotRemembered(row.error));
        return;
    }
    if (!row.value)
        return; // no login row: nothing is remembered
    const QString previousName = ValueText(row.value->Data1);
    const QString key = KeyFor(name);

    // Name and password are remembered together or not at all. The password
    // goes first (the keyring may ask the user and answer late); the name
    // follows once the keyring has kept it. When the name cannot be stored,
    // the keyring is put back as it was, so no entry is left that nothing
    // offers or removes. The keyring, the store and the user's messages
    // outlive the sign-in window.
    Keyring* keyring = &keyring_;
    MessageBox* messages = &messages_;
    Store* store = store_;
    auto remember = [keyring, messages, store, name, password, previousName,
                     key](bool hadSecret, const QString& previousSecret) {
        keyring->write(key, password, [=](Keyring::Status stored) {
            if (stored != Keyring::Status::Ok) {
                if (!keyring->problemReported) {
                    keyring->problemReported = true;
                    messages->show(PasswordNotRemembered(stored));
                }
                return;
            }
            // The row never keeps a password, so an old one left there goes as well.
            if (const StoreStatus saved = store->SaveLogin(name, QString()); !saved.ok()) {
                if (hadSecret)
                    keyring->write(key, previousSecret, {});
                else
                    keyring->remove(key, {});
                messages->show(NotRemembered(saved.error));
                return;
            }
            // One remembered password at a time: drop the one kept for another name.
            if (previousName != name)
                keyring->remove(KeyFor(previousName), {});
        });
    };
    if (previousName == name)
        keyring_.read(key, [remember](Keyring::Status found, const QString& secret) {
            remember(found == Keyring::Status::Ok, secret);
        });
    else
        remember(false, QString());
}

} // namespace brivana
