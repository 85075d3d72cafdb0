// The remembered sign-in over a real database file and a recording keyring.
#include "support/fake_services.h"
#include "platform/sqlite/sqlite_database.h"
#include "signin/credential_cache.h"
#include "support/test_database.h"
#include "web/qstring_print.h"

#include <gtest/gtest.h>

using namespace brivana;
using namespace brivana::test;

namespace {

// Each test gets its own database file, keyring and message box, so nothing remembered by one test
// reaches another.
class CredentialCacheTest : public ::testing::Test {
  protected:
    // The store is opened from db in the initializer, which works only because db is declared
    // before store; members are built in declaration order.
    CredentialCacheTest() : store(db.open()) {}

    // A new cache is built on every call. So whatever a test sees carry over between calls, such
    // as the once-per-run notice, must live in the store, keyring or messages, not in one cache
    // object.
    CredentialCache cache() { return CredentialCache(store.get(), keyring, messages); }
    // The name at once, the password as the keyring answers (at once here).
    Credentials load() {
        Credentials c = cache().Load([&c](const QString& password) { c.password = password; });
        return c;
    }

    // A missing or unreadable login row records a failure and gives an empty row, so the caller's
    // checks fail instead of reading a missing value.
    SettingRow row() {
        auto r = store->LoginSetting();
        EXPECT_TRUE(r.ok() && r.value);
        return r.value.value_or(SettingRow{});
    }

    TestDatabase db;
    std::unique_ptr<Store> store;
    FakeKeyring keyring;
    FakeMessages messages;
};

// calls counts every keyring operation, so zero means no read was even tried for an empty name.
TEST_F(CredentialCacheTest, NothingRememberedGivesEmptyBoxesWithoutAskingTheKeyring) {
    const Credentials c = load();
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.password, QString());
    EXPECT_EQ(keyring.calls, 0);
}

TEST_F(CredentialCacheTest, NameGoesToTheRowAsTypedAndPasswordToTheKeyring) {
    // Spaces at both ends, apostrophes and an ampersand check that both values are kept exactly as
    // typed, neither trimmed nor escaped.
    const QString name = QStringLiteral("  o'brien@example.test ");
    const QString password = QStringLiteral(" it's & secret ");
    cache().Save(name, password);

    EXPECT_EQ(ValueText(row().Data1), name);
    // The row holds the name only; Data2, which could hold a password, stays empty.
    EXPECT_EQ(ValueText(row().Data2), QString());
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor(name)), password);
    EXPECT_TRUE(messages.shown.isEmpty());

    const Credentials c = load();
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(c.password, password);
}

// Name and password are remembered together or not at all: when either
// store refuses, what was remembered before stays exactly as it was.
TEST_F(CredentialCacheTest, RememberingIsAllOrNothing) {
    const QString name = QStringLiteral("demo"), other = QStringLiteral("other");
    struct Case {
        const char* what;
        QString name;
        bool keyringWorks;
    };
    const std::vector<Case> cases = {
        {"keyring unreachable, same name", name, false},
        {"keyring unreachable, another name", other, false},
        {"name refused, same name", name, true},
        {"name refused, another name", other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh file, keyring and message box, and first remembers name
        // with "kept".
        TestDatabase fresh;
        auto freshStore = fresh.open();
        FakeKeyring ring;
        FakeMessages told;
        CredentialCache(freshStore.get(), ring, told).Save(name, QStringLiteral("kept"));
        ASSERT_TRUE(told.shown.isEmpty());

        // The second save then fails in one of two ways: the keyring is switched off, or a trigger
        // makes every update of tblSystemInfo abort with 'disk full'.
        ring.setAvailable(c.keyringWorks);
        if (c.keyringWorks) {
            QString error;
            // A second connection adds the trigger; it is stored in the database file, so the
            // store's own connection runs into it too.
            auto refuser = SqliteDatabase::Open(fresh.path, error);
            ASSERT_TRUE(refuser) << error.toStdString();
            ASSERT_EQ(refuser->Execute("CREATE TRIGGER refuse BEFORE UPDATE ON tblSystemInfo "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                      "");
        }
        CredentialCache(freshStore.get(), ring, told).Save(c.name, QStringLiteral("new"));

        // A failed save tells the user exactly once, whichever store refused.
        ASSERT_EQ(told.shown.size(), 1);
        if (!c.keyringWorks)
            EXPECT_EQ(told.shown[0],
                      CredentialCache::PasswordNotRemembered(Keyring::Status::Unavailable));
        else
            EXPECT_TRUE(told.shown[0].contains("disk full"));
        // The keyring is switched back on so the checks below read what it actually holds.
        ring.setAvailable(true);
        // Only the first name's key is left: the failed save neither added a key for another name
        // nor removed the old one.
        EXPECT_EQ(ring.entries.keys(), QStringList{CredentialCache::KeyFor(name)});
        Credentials after =
            CredentialCache(freshStore.get(), ring, told).Load([&after](const QString& p) {
                after.password = p;
            });
        EXPECT_EQ(after.name, name);
        EXPECT_EQ(after.password, QStringLiteral("kept"));
    }
}

TEST_F(CredentialCacheTest, WithoutKeyringTheUserIsToldOncePerRun) {
    keyring.setAvailable(false);
    cache().Save(QStringLiteral("demo"), QStringLiteral("pw"));
    cache().Save(QStringLiteral("demo"), QStringLiteral("pw"));
    EXPECT_EQ(messages.shown,
              QStringList{CredentialCache::PasswordNotRemembered(Keyring::Status::Unavailable)});
    // The name was not remembered either, since the password could not be.
    EXPECT_EQ(load().name, QString());
}

TEST_F(CredentialCacheTest, PasswordLeftInTheRowMovesToTheKeyringAtTheNextSave) {
    // SaveLogin puts the password into the row itself; Load still reads it from there.
    ASSERT_TRUE(store->SaveLogin(QStringLiteral("demo"), QStringLiteral("old secret")).ok());

    Credentials c = load();
    EXPECT_EQ(c.name, QStringLiteral("demo"));
    EXPECT_EQ(c.password, QStringLiteral("old secret"));

    // The next Save empties Data2 and hands the same password to the keyring.
    cache().Save(c.name, c.password);
    EXPECT_EQ(ValueText(row().Data2), QString());
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor(QStringLiteral("demo"))),
              QStringLiteral("old secret"));
    c = load();
    EXPECT_EQ(c.password, QStringLiteral("old secret"));
}

TEST_F(CredentialCacheTest, AnotherNameReplacesTheRememberedPassword) {
    cache().Save(QStringLiteral("first"), QStringLiteral("1"));
    cache().Save(QStringLiteral("second"), QStringLiteral("2"));
    // Saving under another name removes the old name's key, leaving one entry.
    EXPECT_EQ(keyring.entries.keys(),
              QStringList{CredentialCache::KeyFor(QStringLiteral("second"))});
    EXPECT_EQ(load().password, QStringLiteral("2"));
}

TEST_F(CredentialCacheTest, TheMessageNamesTheCauseOfTheFailure) {
    const QString none = CredentialCache::PasswordNotRemembered(Keyring::Status::Unavailable);
    const QString refused = CredentialCache::PasswordNotRemembered(Keyring::Status::Refused);
    const QString failed = CredentialCache::PasswordNotRemembered(Keyring::Status::Failed);
    EXPECT_TRUE(none.contains("no keyring"));
    EXPECT_TRUE(refused.contains("locked"));
    EXPECT_TRUE(failed.contains("error"));
    // The text for a missing keyring must not read as if a present one had been out of reach.
    EXPECT_FALSE(none.contains("could not be reached"));

    // A keyring that refuses the write, as a locked one would, is reported with the refused text
    // and no other.
    keyring.failure = Keyring::Status::Refused;
    cache().Save(QStringLiteral("demo"), QStringLiteral("pw"));
    EXPECT_EQ(messages.shown, QStringList{refused});
}

TEST_F(CredentialCacheTest, AKeyringThatAnswersLateIsWaitedForNotGivenUp) {
    // The keyring waits for the user (a locked collection, a new password
    // to choose): nothing is reported meanwhile, and its answer still counts.
    cache().Save(QStringLiteral("demo"), QStringLiteral("pw"));
    // With hold set, keyring calls wait until answer() is called.
    keyring.hold = true;
    QString filled = QStringLiteral("(nothing yet)");
    const Credentials c = cache().Load([&filled](const QString& password) { filled = password; });
    EXPECT_EQ(c.name, QStringLiteral("demo"));
    // Load returns the name at once while the password read is still waiting, and the callback has
    // not run yet.
    EXPECT_EQ(c.password, QString());
    EXPECT_EQ(filled, QStringLiteral("(nothing yet)"));

    cache().Save(QStringLiteral("demo"), QStringLiteral("new"));
    // The save is also waiting, so the keyring still holds the old password.
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor("demo")), QStringLiteral("pw"));
    keyring.answer(); // the load's read, and the save's read of what it may have to put back
    EXPECT_EQ(filled, QStringLiteral("pw"));
    keyring.answer(); // the save's write
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor("demo")), QStringLiteral("new"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
