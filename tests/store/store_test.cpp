// The store on real SQLite files made from the shipped schema and rows.
#include "platform/sqlite/sqlite_database.h"
#include "store/store.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using namespace brivana;

namespace {

// Every test gets its own freshly built file and a Store opened on it. `file` is declared first,
// so it is built before `store` opens it.
class StoreTest : public ::testing::Test {
  protected:
    TestDatabase file;
    std::unique_ptr<Store> store = file.open();

    // A second connection, as another process would have.
    std::unique_ptr<SqliteDatabase> other() {
        QString error;
        // When the open fails, the failure is recorded but not fatal, and a null pointer is
        // returned.
        auto db = SqliteDatabase::Open(file.path, error);
        EXPECT_TRUE(db) << error.toStdString();
        return db;
    }
};

TEST_F(StoreTest, ReadsShippedMarketsAndSettings) {
    auto countries = store->Countries();
    ASSERT_TRUE(countries.ok());
    ASSERT_GE(countries.value.size(), 10);
    EXPECT_EQ(countries.value.front(), "United States");
    EXPECT_EQ(countries.value.count("Germany"), 1);

    auto exchanges = store->Exchanges("Canada");
    EXPECT_EQ(exchanges.value, QStringList({"Toronto Stock Exchange", "TSX Venture Exchange"}));
    // ExchangeSuffix has three outcomes: a suffix, an empty string for an exchange without one
    // (NYSE), and an empty optional for an unknown exchange.
    EXPECT_EQ(store->ExchangeSuffix("Toronto Stock Exchange").value, QString(".TO"));
    EXPECT_EQ(store->ExchangeSuffix("NYSE").value, QString(""));
    EXPECT_FALSE(store->ExchangeSuffix("Nowhere").value.has_value());

    // The row is committed by the second connection with a NULL suffix. The store sees that write,
    // and it reads the NULL as "", the same as NYSE's empty suffix.
    other()->Execute("INSERT INTO tblStockMarket VALUES (99, 'Testland', 'Null Board', NULL)");
    EXPECT_EQ(store->ExchangeSuffix("Null Board").value, QString(""));

    // Settings rows hold DbValue columns, so they are read through ValueText.
    auto sound = store->SoundSetting().value;
    ASSERT_TRUE(sound);
    EXPECT_EQ(ValueText(sound->Data1), "true");
    EXPECT_EQ(ValueText(sound->Data2), "1.WAV");
}

// A symbol added anew has no thresholds: nulls, which raise no alert (a 0
// would count every price as above it).
TEST_F(StoreTest, ReplaceStockReplacesRowWithoutThresholds) {
    ASSERT_TRUE(store->ReplaceStock("ACME", "Acme Old", "NYSE").ok());
    ASSERT_TRUE(store->SaveThresholds("10.5", "20", "ACME").ok());
    // Replacing an existing symbol drops its saved thresholds (10.5 and 20) instead of keeping
    // them. The count stays at two rows.
    ASSERT_TRUE(store->ReplaceStock("ACME", "Acme New", "NASDAQ").ok());
    ASSERT_TRUE(store->ReplaceStock("ABC.TO", "Abc", "TOR").ok());

    // "ABC.TO" sorts before "ACME" because 'B' < 'C' at the second character.
    auto rows = store->Stocks().value;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].StockID, "ABC.TO"); // ascending StockID
    EXPECT_EQ(rows[1].StockID, "ACME");
    EXPECT_EQ(ValueText(rows[1].StockName), "Acme New");
    EXPECT_TRUE(IsNull(rows[1].LQAlrtBottom));
    EXPECT_TRUE(IsNull(rows[1].LQAlrtTop));
    EXPECT_TRUE(IsNull(rows[0].LQAlrtTop));
    EXPECT_EQ(store->CountStocks().value, 2);

    ASSERT_TRUE(store->DeleteStock("ACME").ok());
    // A missing symbol is a successful read with an empty optional, not an error.
    EXPECT_FALSE(store->Stock("ACME").value.has_value());
    EXPECT_EQ(store->CountStocks().value, 1);
}

TEST_F(StoreTest, ValuesAreStoredExactlyAndCannotChangeStatements) {
    // The symbol, name, market and login contain quotes, a semicolon and a comment marker. All of
    // them come back exactly as given.
    const QString symbol = "X'); DROP TABLE tblStockData;--";
    ASSERT_TRUE(store->ReplaceStock(symbol, "O'Brien's \"Best\"", "Mkt'").ok());
    auto row = store->Stock(symbol).value;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->StockID, symbol);
    EXPECT_EQ(ValueText(row->StockName), "O'Brien's \"Best\"");
    EXPECT_EQ(ValueText(row->StockMarket), "Mkt'");
    ASSERT_TRUE(store->SaveThresholds("1", "2", symbol).ok());
    EXPECT_EQ(ValueText(store->Stock(symbol).value->LQAlrtTop), "2");
    EXPECT_EQ(store->CountStocks().value, 1); // the table is still there

    ASSERT_TRUE(store->SaveLogin("it's me' --", "pa'ss").ok());
    auto login = store->LoginSetting().value;
    EXPECT_EQ(ValueText(login->Data1), "it's me' --");
    EXPECT_EQ(ValueText(login->Data2), "pa'ss");
}

// Accepted texts are stored in a normalized form. The plus sign and leading zeros are dropped, and
// exponents are written out. For example, "2.50E-1" is 0.25 and is stored as "0.25".
TEST_F(StoreTest, ThresholdsMustBePlainDecimals) {
    ASSERT_TRUE(store->ReplaceStock("ACME", "Acme", "NYSE").ok());
    const std::vector<std::pair<QString, QString>> accepted = {
        {"00000", "0"},  {"12.5", "12.5"}, {"-3", "-3"}, {"+4", "4"},
        {"1e3", "1000"}, {".5", "0.5"},    {"7.", "7"},  {"2.50E-1", "0.25"}};
    for (const auto& [text, stored] : accepted) {
        // Both thresholds get the same text, but only the bottom one is checked here.
        EXPECT_TRUE(store->SaveThresholds(text, text, "ACME").ok()) << text.toStdString();
        EXPECT_EQ(ValueText(store->Stock("ACME").value->LQAlrtBottom), stored)
            << text.toStdString();
    }
    // Refused texts include any whitespace, a comma, trailing characters, a lone exponent or
    // point, hex, "inf", and "1e999", which overflows a double.
    const QStringList refused = {" ",     "1,5", "1e3x", "12;DROP", " 1",  "1 000", "$5",
                                 "1.2.3", "e5",  ".",    "0x10",    "inf", "1e999", "１"};
    for (const QString& text : refused) {
        EXPECT_FALSE(store->SaveThresholds(text, "1", "ACME").ok()) << text.toStdString();
        EXPECT_FALSE(store->SaveThresholds("1", text, "ACME").ok()) << text.toStdString();
    }
    // The top threshold still holds the last accepted value. So a call with one refused argument
    // writes neither threshold.
    EXPECT_EQ(ValueText(store->Stock("ACME").value->LQAlrtTop), "0.25");

    // Empty text: no threshold.
    ASSERT_TRUE(store->SaveThresholds("", "3", "ACME").ok());
    auto row = store->Stock("ACME").value;
    EXPECT_TRUE(IsNull(row->LQAlrtBottom));
    EXPECT_EQ(ValueText(row->LQAlrtTop), "3");
    ASSERT_TRUE(store->SaveThresholds("2", "", "ACME").ok());
    row = store->Stock("ACME").value;
    EXPECT_EQ(ValueText(row->LQAlrtBottom), "2");
    EXPECT_TRUE(IsNull(row->LQAlrtTop));
}

TEST_F(StoreTest, UpdatesOfMissingRowsChangeNothing) {
    // The update finds no row, yet reports success and creates none.
    EXPECT_TRUE(store->SaveThresholds("1", "2", "GONE").ok());
    EXPECT_EQ(store->CountStocks().value, 0);
    other()->Execute("DELETE FROM tblSystemInfo WHERE RecFunction = 'sound'");
    // Once the sound row is deleted, saving the setting does not recreate it. The read then
    // succeeds with an empty optional.
    EXPECT_TRUE(store->SaveSoundSetting("false", "2.WAV").ok());
    auto sound = store->SoundSetting();
    EXPECT_TRUE(sound.ok());
    EXPECT_FALSE(sound.value.has_value());
}

TEST_F(StoreTest, TheQuoteSourceChoiceIsOneRowMadeWhenFirstSaved) {
    auto choice = store->QuoteSourceChoice();
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice.value, ""); // no row: the user's own KeyData.xml
    ASSERT_TRUE(store->SaveQuoteSourceChoice("chart-json").ok());
    // Saving twice leaves a single value, and the last save wins.
    ASSERT_TRUE(store->SaveQuoteSourceChoice("finnhub").ok());
    EXPECT_EQ(store->QuoteSourceChoice().value, "finnhub");
    ASSERT_TRUE(store->SaveQuoteSourceChoice("").ok());
    EXPECT_EQ(store->QuoteSourceChoice().value, "");
    // The other settings rows are untouched.
    EXPECT_EQ(store->AlertSound().value.file, "1.WAV");
}

TEST_F(StoreTest, RefusedStatementsReturnTheEngineText) {
    ASSERT_TRUE(store->ReplaceStock("ACME", "Acme", "NYSE").ok());

    // Locked by another connection: writes are refused, nothing is half done.
    auto locker = other();
    // Execute returns "" on success. The exclusive transaction blocks every write by the store
    // until the ROLLBACK.
    ASSERT_EQ(locker->Execute("BEGIN EXCLUSIVE"), "");
    StoreStatus replaced = store->ReplaceStock("ACME", "Changed", "X");
    EXPECT_FALSE(replaced.ok());
    EXPECT_TRUE(replaced.error.contains("locked")) << replaced.error.toStdString();
    EXPECT_FALSE(store->DeleteStock("ACME").ok());
    ASSERT_EQ(locker->Execute("ROLLBACK"), "");
    EXPECT_EQ(ValueText(store->Stock("ACME").value->StockName), "Acme");

    // An insert the engine refuses rolls the delete back.
    locker->Execute("CREATE TRIGGER refuse BEFORE INSERT ON tblStockData "
                    "BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
    // The error is exactly the trigger's RAISE message. The old name survives, so the replace's
    // earlier delete did not stay in effect.
    replaced = store->ReplaceStock("ACME", "Changed", "X");
    EXPECT_EQ(replaced.error, "insert refused");
    EXPECT_EQ(ValueText(store->Stock("ACME").value->StockName), "Acme");

    // A missing table.
    locker->Execute("DROP TABLE tblStockData");
    // Every read reports the engine's "no such table" text instead of an empty result.
    auto rows = store->Stocks();
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(rows.error.contains("no such table")) << rows.error.toStdString();
    EXPECT_FALSE(store->CountStocks().ok());
    EXPECT_FALSE(store->Stock("ACME").ok());
}

TEST(StoreOpen, RefusesMissingAndForeignFilesWithoutCreatingThem) {
    QTemporaryDir dir;
    QString error;
    StoreFault fault = StoreFault::None;
    const QString missing = dir.filePath("Data/Brivana.mdb");
    // A missing file is reported as fault Missing and is not created by Open.
    EXPECT_FALSE(Store::Open(missing, error, &fault));
    EXPECT_TRUE(error.contains("unable to open")) << error.toStdString();
    EXPECT_EQ(fault, StoreFault::Missing);
    EXPECT_FALSE(QFile::exists(missing));

    QFile text(dir.filePath("text.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The 44-character sentence is repeated 200 times, giving an 8800-byte file.
    text.write(QByteArray("this is not a database file, just some text.").repeated(200));
    text.close();
    // Cleared so that the next check sees only the second Open's message.
    error.clear();
    EXPECT_FALSE(Store::Open(text.fileName(), error, &fault));
    EXPECT_TRUE(error.contains("not a database")) << error.toStdString();
    EXPECT_EQ(fault, StoreFault::NotADatabase);
}

TEST(NumberText, PlainDecimalWithoutTrailingZeros) {
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(12.5), "12.5");
    EXPECT_EQ(NumberText(-0.25), "-0.25");
    EXPECT_EQ(NumberText(123456789012.0), "123456789012");
    // The fewest digits that give back the value, never an exponent.
    EXPECT_EQ(NumberText(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(NumberText(0.00001), "0.00001");
    EXPECT_EQ(NumberText(123456789012345678.0), "123456789012345680");
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.30000000000000004");
    // Negative zero prints without a sign.
    EXPECT_EQ(NumberText(-0.0), "0");
    // Each text reads back as the same double, even 1e-300 and 1e300, which are written out in
    // full.
    for (double v : {0.00001, 1e-300, 123456789012345678.0, 1e300, 0.1 + 0.2, -2.5e-7})
        EXPECT_EQ(NumberText(v).toDouble(), v) << v;
    // A default DbValue is null and reads as "". An integer reads as its decimal digits.
    EXPECT_EQ(ValueText(DbValue{}), "");
    EXPECT_EQ(ValueText(DbValue{qint64(7)}), "7");
}

} // namespace
