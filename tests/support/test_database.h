/*
 * Builds the database for each test by running the BRIVANA_MAKE_DB tool on the schema and seed SQL
 * files. The database goes into a temporary directory that is removed with the object.
 */
#pragma once
// A fresh copy of the shipped database in a temporary directory.
#include "store/store.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brivana {

struct TestDatabase {
    QTemporaryDir dir;
    // Initialized after `dir` because of declaration order, so the directory already exists.
    QString path = dir.filePath("Data/Brivana.mdb");

    TestDatabase() {
        QProcess make;
        make.start(QStringLiteral(BRIVANA_MAKE_DB),
                   {path, QStringLiteral(BRIVANA_SOURCE_DIR "/data/schema.sql"),
                    QStringLiteral(BRIVANA_SOURCE_DIR "/data/seed.sql")});
        // A nonzero exit code is a non-fatal failure that prints the tool's stderr, so the test
        // still goes on.
        make.waitForFinished();
        EXPECT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }

    std::unique_ptr<Store> open() {
        QString error;
        auto store = Store::Open(path, error);
        // On failure this returns null after recording the error, without stopping the test.
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
};

} // namespace brivana
