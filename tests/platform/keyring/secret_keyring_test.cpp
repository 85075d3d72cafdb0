// The desktop keyring for real: gnome-keyring on a private session bus
// (run under with-keyring), and the same program with no bus at all.
#include "platform/keyring/secret_keyring.h"
#include "platform/message_box.h"
#include "signin/credential_cache.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

using namespace brivana;
using namespace std::chrono_literals;
using Status = Keyring::Status;

namespace {

struct Messages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString&) override { shown << text; }
};

// Every byte of the database directory (file, journal, write-ahead log).
QByteArray DatabaseBytes(const QString& dataDir) {
    QByteArray all;
    for (const QFileInfo& f : QDir(dataDir).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

TEST(KeyringSession, StoresReadsAndRemovesSecrets) {
    SecretKeyring keyring;
    const QString key = QStringLiteral("login:test \u00e9");
    QString secret;
    EXPECT_EQ(keyring.read(key, secret), Status::NotFound);
    ASSERT_EQ(keyring.write(key, QStringLiteral("p\u00e4ss & 'word'")), Status::Ok);
    ASSERT_EQ(keyring.read(key, secret), Status::Ok);
    EXPECT_EQ(secret, QStringLiteral("p\u00e4ss & 'word'"));
    ASSERT_EQ(keyring.write(key, QStringLiteral("second")), Status::Ok);
    ASSERT_EQ(keyring.read(key, secret), Status::Ok);
    EXPECT_EQ(secret, QStringLiteral("second"));
    EXPECT_EQ(keyring.remove(key), Status::Ok);
    EXPECT_EQ(keyring.read(key, secret), Status::NotFound);
}

TEST(KeyringSession, RememberedPasswordComesBackAndNeverReachesTheDatabase) {
    TestDatabase db;
    const QString password = QStringLiteral("Zq7-unique-secret-0451");
    {
        auto store = db.open();
        SecretKeyring keyring;
        Messages messages;
        CredentialCache(store.get(), keyring, messages)
            .Save(QStringLiteral(" demo@brivana.test"), password);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    }
    EXPECT_FALSE(DatabaseBytes(QFileInfo(db.path).path()).contains(password.toUtf8()));

    // The next start: a new connection and a new keyring object.
    auto store = db.open();
    SecretKeyring keyring;
    Messages messages;
    const Credentials c = CredentialCache(store.get(), keyring, messages).Load();
    EXPECT_EQ(c.name, QStringLiteral(" demo@brivana.test"));
    EXPECT_EQ(c.password, password);
}

// A keyring service that holds the bus name but does not answer (its process
// is stopped) counts as unavailable once the time-out has passed.
TEST(KeyringSession, SilentServiceTimesOut) {
    const pid_t daemon = qEnvironmentVariableIntValue("KEYRING_DAEMON_PID");
    ASSERT_GT(daemon, 0) << "run under with-keyring";
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    SecretKeyring keyring(500ms);
    QString secret;
    const Status status = keyring.read(QStringLiteral("login:demo"), secret);
    ::kill(daemon, SIGCONT);
    EXPECT_EQ(status, Status::Unavailable);

    // Once the service answers again, so does the keyring.
    SecretKeyring patient;
    EXPECT_EQ(patient.write(QStringLiteral("login:after"), QStringLiteral("x")), Status::Ok);
}

TEST(NoKeyring, NothingIsRememberedTheUserToldAndNothingHangs) {
    TestDatabase db;
    auto store = db.open();
    SecretKeyring keyring;
    Messages messages;
    QElapsedTimer clock;
    clock.start();
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral("demo"), QStringLiteral("demo123"));
    const Credentials c = CredentialCache(store.get(), keyring, messages).Load();
    std::cout << "save and load without a keyring: " << clock.elapsed() << " ms\n";

    EXPECT_EQ(messages.shown, QStringList{CredentialCache::kNotRemembered});
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.password, QString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
