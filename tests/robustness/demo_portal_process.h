#pragma once
// The demo portal in a process of its own on a free loopback port.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace brivana::test {

struct DemoPortal {
    QProcess process;
    QString address; // http://127.0.0.1:<port>

    DemoPortal() {
        process.start(QStringLiteral(BRIVANA_DEMO_PORTAL), {"--port", "0", "--seed", "7"});
        EXPECT_TRUE(process.waitForStarted());
        while (process.waitForReadyRead(10000)) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("listening on ")) {
                address = "http://127.0.0.1:" + QString::fromLatin1(line.mid(13));
                return;
            }
        }
        ADD_FAILURE() << "the demo portal did not start";
    }
    ~DemoPortal() {
        process.terminate();
        process.waitForFinished(10000);
    }
};

} // namespace brivana::test
