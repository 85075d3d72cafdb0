// The desktop keyring for real: gnome-keyring on a private session bus
// (run under with-keyring), and the same program with no bus at all.
#include "platform/keyring/secret_keyring.h"
#include "platform/message_box.h"
#include "signin/credential_cache.h"
#include "support/test_database.h"
#include "web/qstring_print.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>

using namespace brivana;
using namespace std::chrono_literals;
using Status = Keyring::Status;

namespace {

// Records each text instead of showing it, so a test can check that no message, or exactly one,
// reached the user; the title is dropped.
struct Messages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString&) override { shown << text; }
};

// Every byte of the database directory (file, journal, write-ahead log).
QByteArray DatabaseBytes(const QString& dataDir) {
    // Joins every regular file of the directory, skipping any that will not open, so a plain-text
    // secret in the main file, journal or log can be searched for in one place.
    QByteArray all;
    for (const QFileInfo& f : QDir(dataDir).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// Waits on the event loop for a keyring call's answer.
Status Wait(const std::function<void(Keyring::Done)>& call) {
    // Stays empty until the callback fires; answers arrive through the event loop, so the loop is
    // pumped for up to 60 s, and a call that never answers counts as Failed.
    std::optional<Status> status;
    call([&status](Status s) { status = s; });
    QElapsedTimer clock;
    clock.start();
    while (!status && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return status.value_or(Status::Failed);
}
// These wrappers turn each asynchronous keyring call into a status the test can compare directly.
Status Write(Keyring& k, const QString& key, const QString& secret) {
    return Wait([&](Keyring::Done done) { k.write(key, secret, std::move(done)); });
}
Status Remove(Keyring& k, const QString& key) {
    return Wait([&](Keyring::Done done) { k.remove(key, std::move(done)); });
}
Status Read(Keyring& k, const QString& key, QString& secret) {
    return Wait([&](Keyring::Done done) {
        // `done` is captured by value because the outer lambda returns as soon as read() is
        // issued, long before the answer; the text is stored before done() so it is set when Wait
        // returns.
        k.read(key, [&secret, done](Status s, const QString& text) {
            secret = text;
            done(s);
        });
    });
}

// The non-ASCII key and the secret with &, quotes and an umlaut check that both round-trip
// unchanged.
TEST(KeyringSession, StoresReadsAndRemovesSecrets) {
    SecretKeyring keyring;
    const QString key = QStringLiteral("login:test \u00e9");
    QString secret;
    // On the fresh session bus nothing is stored yet, so the first read must find nothing rather
    // than fail.
    EXPECT_EQ(Read(keyring, key, secret), Status::NotFound);
    ASSERT_EQ(Write(keyring, key, QStringLiteral("p\u00e4ss & 'word'")), Status::Ok);
    ASSERT_EQ(Read(keyring, key, secret), Status::Ok);
    EXPECT_EQ(secret, QStringLiteral("p\u00e4ss & 'word'"));
    // A second write under the same key replaces the secret, as the following read returns
    // "second".
    ASSERT_EQ(Write(keyring, key, QStringLiteral("second")), Status::Ok);
    ASSERT_EQ(Read(keyring, key, secret), Status::Ok);
    EXPECT_EQ(secret, QStringLiteral("second"));
    EXPECT_EQ(Remove(keyring, key), Status::Ok);
    EXPECT_EQ(Read(keyring, key, secret), Status::NotFound);
}

// The name's leading space is kept as-is and must come back with it, which shows the name is
// stored without trimming.
TEST(KeyringSession, RememberedPasswordComesBackAndNeverReachesTheDatabase) {
    TestDatabase db;
    const QString password = QStringLiteral("Zq7-unique-secret-0451");
    {
        auto store = db.open();
        SecretKeyring keyring;
        Messages messages;
        CredentialCache(store.get(), keyring, messages)
            .Save(QStringLiteral(" demo@brivana.test"), password);
        // The keyring takes it in the background.
        QString stored;
        ASSERT_EQ(
            Read(keyring, CredentialCache::KeyFor(QStringLiteral(" demo@brivana.test")), stored),
            Status::Ok);
        EXPECT_EQ(stored, password);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    }
    // The block above has closed the store and the keyring; the password's UTF-8 bytes must not
    // appear in any file of the database directory.
    EXPECT_FALSE(DatabaseBytes(QFileInfo(db.path).path()).contains(password.toUtf8()));

    // The next start: a new connection and a new keyring object.
    auto store = db.open();
    SecretKeyring keyring;
    Messages messages;
    std::optional<QString> found;
    // Load hands back the name at once; the password arrives later through the callback, so the
    // loop below waits for it.
    const Credentials c =
        CredentialCache(store.get(), keyring, messages).Load([&found](const QString& p) {
            found = p;
        });
    EXPECT_EQ(c.name, QStringLiteral(" demo@brivana.test"));
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(found.value_or(QString()), password);
}

// A keyring that does not answer (its process is stopped, as while it waits
// for the user to unlock it) is waited for, without blocking anything, and
// its late answer still counts.
TEST(KeyringSession, ASilentServiceIsWaitedForWithoutBlocking) {
    // The daemon's process id comes from the environment; without it the stop and resume below
    // have nothing to act on.
    const pid_t daemon = qEnvironmentVariableIntValue("KEYRING_DAEMON_PID");
    ASSERT_GT(daemon, 0) << "run under with-keyring";
    SecretKeyring keyring;
    ASSERT_EQ(Write(keyring, QStringLiteral("login:late"), QStringLiteral("x")), Status::Ok);
    // SIGSTOP freezes the daemon, so every call to it stays unanswered until SIGCONT.
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    std::optional<Status> status;
    QString secret;
    keyring.read(QStringLiteral("login:late"), [&](Status s, const QString& text) {
        status = s;
        secret = text;
    });
    std::cout << "keyring read returned after " << clock.elapsed() << " ms\n";
    // The read must return within a second even though no answer can come.
    EXPECT_LT(clock.elapsed(), 1000);
    // Well past any time-out a blocking call would have had.
    while (clock.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // While the daemon is stopped, no answer and no time-out may have reached the callback.
    EXPECT_FALSE(status.has_value());
    ::kill(daemon, SIGCONT);
    while (!status && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Once resumed, the answer that was waiting still arrives and counts as a success with the
    // stored secret.
    EXPECT_EQ(status, Status::Ok);
    EXPECT_EQ(secret, QStringLiteral("x"));
}

// The login collection locked, as after the user's session was locked: the
// sign-in's start reads the name at once and asks the keyring in the
// background, which waits for an unlock prompt nobody answers here.
TEST(KeyringSession, ALockedCollectionNeverHoldsUpTheStart) {
    TestDatabase db;
    auto store = db.open();
    SecretKeyring keyring;
    Messages messages;
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral("demo"), QStringLiteral("pw"));
    QString stored;
    ASSERT_EQ(Read(keyring, CredentialCache::KeyFor(QStringLiteral("demo")), stored), Status::Ok);

    // Locking the default collection through the Secret Service makes any later read wait for an
    // unlock prompt.
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusMessage locked = service.call(
        QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(
                                    QStringLiteral("/org/freedesktop/secrets/aliases/default"))}));
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << locked.errorMessage().toStdString();

    QElapsedTimer clock;
    clock.start();
    std::optional<QString> filled;
    const Credentials c =
        CredentialCache(store.get(), keyring, messages).Load([&filled](const QString& p) {
            filled = p;
        });
    const qint64 returned = clock.elapsed();
    EXPECT_EQ(c.name, QStringLiteral("demo"));
    // The name is already back while the password is not; the start does not wait for the keyring.
    EXPECT_FALSE(filled.has_value()) << "the locked keyring cannot have answered yet";
    while (clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::cout << "start with a locked keyring: name after " << returned << " ms; password "
              << (filled ? "filled" : "still awaited") << " after 2 s\n";
    EXPECT_FALSE(filled.has_value());
    // A locked keyring is not reported to the user as a failure.
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Run without any bus: two saves give exactly one message, and Load returns no name and never
// calls back.
TEST(NoKeyring, NothingIsRememberedTheUserToldOnceAndNothingHangs) {
    TestDatabase db;
    auto store = db.open();
    SecretKeyring keyring;
    Messages messages;
    QElapsedTimer clock;
    clock.start();
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral("demo"), QStringLiteral("demo123"));
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral("demo"), QStringLiteral("demo123"));
    bool filled = false;
    const Credentials c =
        CredentialCache(store.get(), keyring, messages).Load([&filled](const QString&) {
            filled = true;
        });
    // Waits until the first message arrives or 10 s pass.
    while (messages.shown.isEmpty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One more pass lets a second message show up before the list is compared.
    QCoreApplication::processEvents();
    std::cout << "save and load without a keyring: " << clock.elapsed() << " ms\n";

    EXPECT_EQ(messages.shown,
              QStringList{CredentialCache::PasswordNotRemembered(Status::Unavailable)});
    EXPECT_EQ(c.name, QString());
    EXPECT_FALSE(filled);
}

} // namespace

int main(int argc, char** argv) {
    // The application object must exist before any test, since the keyring's answers come through
    // its event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
