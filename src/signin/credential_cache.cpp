#include "signin/credential_cache.h"

#include "platform/keyring.h"
#include "platform/message_box.h"
#include "store/store.h"

namespace brivana {

QString CredentialCache::PasswordNotRemembered(Keyring::Status cause) {
    QString why;
    switch (cause) {
    case Keyring::Status::Unavailable:
        why = QStringLiteral("this desktop has no keyring to keep it in");
        break;
    case Keyring::Status::Refused:
        why = QStringLiteral("the desktop keyring stayed locked or the request was declined");
        break;
    default:
        why = QStringLiteral("the desktop keyring reported an error");
        break;
    }
    return QStringLiteral("Your sign-in name was remembered, but your password was not: ") + why +
           QStringLiteral(". Please type your password at the next sign-in.");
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
    result.name = ValueText(NullToDefault(row.value->Data1));
    // A password in the row comes from an older version: offer it until it
    // has moved to the keyring.
    result.password = ValueText(NullToDefault(row.value->Data2));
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
        messages_.show(QStringLiteral("Your sign-in name could not be remembered: ") + row.error);
        return;
    }
    if (!row.value)
        return; // no login row: nothing is remembered
    const QString previousName = ValueText(NullToDefault(row.value->Data1));

    // The row never keeps a password, so an old one left there goes as well.
    if (const StoreStatus saved = store_->SaveLogin(name, QString()); !saved.ok()) {
        messages_.show(QStringLiteral("Your sign-in name could not be remembered: ") + saved.error);
        return;
    }
    // The keyring and the user's messages outlive the sign-in window.
    Keyring* keyring = &keyring_;
    MessageBox* messages = &messages_;
    keyring_.write(KeyFor(name), password,
                   [keyring, messages, name, previousName](Keyring::Status stored) {
                       if (stored != Keyring::Status::Ok) {
                           if (!keyring->problemReported) {
                               keyring->problemReported = true;
                               messages->show(PasswordNotRemembered(stored));
                           }
                           return;
                       }
                       // One remembered password at a time: drop the one kept
                       // for another name.
                       if (previousName != name)
                           keyring->remove(KeyFor(previousName), {});
                   });
}

} // namespace brivana
