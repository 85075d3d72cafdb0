#include "platform/keyring/secret_keyring.h"

#include <QDBusConnection>
#include <qt6keychain/keychain.h>

namespace brivana {

namespace {

Keyring::Status StatusOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return Keyring::Status::Ok;
    case QKeychain::EntryNotFound:
        return Keyring::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Keyring::Status::Unavailable;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Keyring::Status::Refused;
    default:
        // Without a session bus there is no keyring to reach at all.
        return QDBusConnection::sessionBus().isConnected() ? Keyring::Status::Failed
                                                           : Keyring::Status::Unavailable;
    }
}

// Starts `job`; `finished` runs once, when the store has answered, and the
// job deletes itself afterwards. A job waits as long as the store does (a
// prompt the user is answering is never given up).
template <class JobType, class Finished> void Start(JobType* job, Finished finished) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, finished = std::move(finished)] { finished(*job); });
    job->start();
}

} // namespace

void SecretKeyring::write(const QString& key, const QString& secret, Done done) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
    job->setKey(key);
    job->setTextData(secret);
    Start(job, [done = std::move(done)](const QKeychain::Job& j) {
        if (done)
            done(StatusOf(j));
    });
}

void SecretKeyring::read(const QString& key, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
    job->setKey(key);
    Start(job, [job, done = std::move(done)](const QKeychain::Job& j) {
        const Status status = StatusOf(j);
        if (done)
            done(status, status == Status::Ok ? job->textData() : QString());
    });
}

void SecretKeyring::remove(const QString& key, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
    job->setKey(key);
    Start(job, [done = std::move(done)](const QKeychain::Job& j) {
        if (done)
            done(StatusOf(j));
    });
}

} // namespace brivana
