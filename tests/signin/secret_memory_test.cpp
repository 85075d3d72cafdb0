// After a sign-in, the password is nowhere in the program's writable memory:
// the form, the address of a fallback and curl's buffers are wiped once the
// request is over. A password made at run time is looked for, as UTF-8 and
// as UTF-16, in every writable private mapping of this process; the service
// is the demo portal in a process of its own.
#include "../robustness/demo_portal_process.h"
#include "platform/http/curl_http_client.h"
#include "signin/sign_in.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>

namespace brivana {
namespace {

constexpr int kSecretLength = 24;

// The secret is kept shifted by one, so that the test's own copy is not it.
struct ShiftedSecret {
    char shifted[kSecretLength];
    ShiftedSecret() {
        std::random_device random;
        for (char& c : shifted)
            c = char("abcdefghijklmnopqrstuvwxyz"[random() % 26] + 1);
    }
    char at(int i) const { return char(shifted[i] - 1); }
};

// Occurrences of the secret (as bytes, and as UTF-16 with zero high bytes)
// in the writable private mappings of this process.
int Occurrences(const ShiftedSecret& secret) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    int found = 0;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields[1].startsWith("rw") || fields[1][3] != 'p')
            continue;
        if (fields.size() >= 6 && fields[5].startsWith("[v")) // vvar, vsyscall
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const auto* begin =
            reinterpret_cast<const unsigned char*>(range[0].toULongLong(nullptr, 16));
        const auto* end = reinterpret_cast<const unsigned char*>(range[1].toULongLong(nullptr, 16));
        for (int width : {1, 2}) {
            const std::ptrdiff_t span = std::ptrdiff_t(kSecretLength) * width;
            for (const unsigned char* p = begin; p + span <= end; ++p) {
                if (*p != static_cast<unsigned char>(secret.at(0)))
                    continue;
                bool match = true;
                for (int i = 0; i < kSecretLength && match; ++i) {
                    match = p[i * width] == static_cast<unsigned char>(secret.at(i)) &&
                            (width == 1 || p[i * width + 1] == 0);
                }
                found += match ? 1 : 0;
            }
        }
    }
    return found;
}

TEST(SecretMemory, NoCopyOfThePasswordOutlivesTheSignIn) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks in quarantine and maps terabytes of
    // shadow memory: this process's memory is not the program's.
    GTEST_SKIP() << "not meaningful in a sanitizer build";
#endif
    test::DemoPortal portal;
    ASSERT_FALSE(portal.address.isEmpty());
    CurlHttpClient http;
    const ShiftedSecret secret;
    SignInReply reply;
    {
        QString password(kSecretLength, Qt::Uninitialized);
        for (int i = 0; i < kSecretLength; ++i)
            password[i] = QLatin1Char(secret.at(i));
        reply = SignIn(portal.address, http, QStringLiteral("demo@brivana.test"), password);
        EXPECT_FALSE(reply.accepted);
        // The caller's own copy goes as the sign-in window's box would be emptied.
        std::fill(password.begin(), password.end(), QLatin1Char('x'));
    }
    EXPECT_EQ(reply.page, "no");
    EXPECT_EQ(Occurrences(secret), 0);
}

} // namespace
} // namespace brivana
