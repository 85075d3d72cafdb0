#include "platform/keyring/secret_keyring.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace brivana {

namespace {

// Runs `job` until it finishes or `timeout` passes. A job that finished is
// handed back for its result and deleted by the caller's scope; a job that is
// still running is left to delete itself whenever the store answers, since a
// pending D-Bus call must not lose its receiver.
template <class JobType> struct JobRun {
    JobType* job;
    bool finished = false;

    JobRun(JobType* j, std::chrono::milliseconds timeout) : job(j) {
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        QEventLoop loop;
        const QMetaObject::Connection done =
            QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
                finished = true;
                loop.quit();
            });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeout);
        job->start();
        // The job may report synchronously (no backend at all).
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!finished) {
            // Only our own connection: the keychain's job queue still waits
            // for this job's end before it starts the next one.
            QObject::disconnect(done);
            job->setAutoDelete(true);
            job = nullptr;
        }
    }
    ~JobRun() { delete job; }
    JobRun(const JobRun&) = delete;
    JobRun& operator=(const JobRun&) = delete;

    Keyring::Status status() const {
        if (!finished)
            return Keyring::Status::Unavailable;
        switch (job->error()) {
        case QKeychain::NoError:
            return Keyring::Status::Ok;
        case QKeychain::EntryNotFound:
            return Keyring::Status::NotFound;
        default:
            return Keyring::Status::Unavailable;
        }
    }
};

} // namespace

SecretKeyring::SecretKeyring(std::chrono::milliseconds timeout) : timeout_(timeout) {}

Keyring::Status SecretKeyring::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
    job->setKey(key);
    job->setTextData(secret);
    JobRun run(job, timeout_);
    return run.status();
}

Keyring::Status SecretKeyring::read(const QString& key, QString& secret) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
    job->setKey(key);
    JobRun run(job, timeout_);
    const Status status = run.status();
    if (status == Status::Ok)
        secret = run.job->textData();
    return status;
}

Keyring::Status SecretKeyring::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
    job->setKey(key);
    JobRun run(job, timeout_);
    return run.status();
}

} // namespace brivana
