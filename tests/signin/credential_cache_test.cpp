// The remembered sign-in over a real database file and a recording keyring.
#include "fakes.h"
#include "platform/sqlite/sqlite_database.h"
#include "signin/credential_cache.h"
#include "support/test_database.h"
#include "web/qstring_print.h"

#include <gtest/gtest.h>

using namespace brivana;
using namespace brivana::test;

namespace {

class CredentialCacheTest : public ::testing::Test {
  protected:
    CredentialCacheTest() : store(db.open()) {}

    CredentialCache cache() { return CredentialCache(store.get(), keyring, messages); }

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

TEST_F(CredentialCacheTest, NothingRememberedGivesEmptyBoxesWithoutAskingTheKeyring) {
    const Credentials c = cache().Load();
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.password, QString());
    EXPECT_EQ(keyring.calls, 0);
}

TEST_F(CredentialCacheTest, NameGoesToTheRowAsTypedAndPasswordToTheKeyring) {
    const QString name = QStringLiteral("  o'brien@example.test ");
    const QString password = QStringLiteral(" it's & secret ");
    cache().Save(name, password);

    EXPECT_EQ(ValueText(row().Data1), name);
    EXPECT_EQ(ValueText(row().Data2), QString());
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor(name)), password);
    EXPECT_TRUE(messages.shown.isEmpty());

    const Credentials c = cache().Load();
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
        TestDatabase fresh;
        auto freshStore = fresh.open();
        FakeKeyring ring;
        FakeMessages told;
        CredentialCache(freshStore.get(), ring, told).Save(name, QStringLiteral("kept"));
        ASSERT_TRUE(told.shown.isEmpty());

        ring.available = c.keyringWorks;
        if (c.keyringWorks) {
            QString error;
            auto refuser = SqliteDatabase::Open(fresh.path, error);
            ASSERT_TRUE(refuser) << error.toStdString();
            ASSERT_EQ(refuser->Execute("CREATE TRIGGER refuse BEFORE UPDATE ON tblSystemInfo "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                      "");
        }
        CredentialCache(freshStore.get(), ring, told).Save(c.name, QStringLiteral("new"));

        ASSERT_EQ(told.shown.size(), 1);
        if (!c.keyringWorks)
            EXPECT_EQ(told.shown[0], CredentialCache::kNotRemembered);
        else
            EXPECT_TRUE(told.shown[0].contains("disk full"));
        ring.available = true;
        EXPECT_EQ(ring.entries.keys(), QStringList{CredentialCache::KeyFor(name)});
        const Credentials after = CredentialCache(freshStore.get(), ring, told).Load();
        EXPECT_EQ(after.name, name);
        EXPECT_EQ(after.password, QStringLiteral("kept"));
    }
}

TEST_F(CredentialCacheTest, PasswordLeftInTheRowMovesToTheKeyringAtTheNextSave) {
    ASSERT_TRUE(store->SaveLogin(QStringLiteral("demo"), QStringLiteral("old secret")).ok());

    Credentials c = cache().Load();
    EXPECT_EQ(c.name, QStringLiteral("demo"));
    EXPECT_EQ(c.password, QStringLiteral("old secret"));

    cache().Save(c.name, c.password);
    EXPECT_EQ(ValueText(row().Data2), QString());
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor(QStringLiteral("demo"))),
              QStringLiteral("old secret"));
    c = cache().Load();
    EXPECT_EQ(c.password, QStringLiteral("old secret"));
}

TEST_F(CredentialCacheTest, AnotherNameReplacesTheRememberedPassword) {
    cache().Save(QStringLiteral("first"), QStringLiteral("1"));
    cache().Save(QStringLiteral("second"), QStringLiteral("2"));
    EXPECT_EQ(keyring.entries.keys(),
              QStringList{CredentialCache::KeyFor(QStringLiteral("second"))});
    EXPECT_EQ(cache().Load().password, QStringLiteral("2"));
}

} // namespace
