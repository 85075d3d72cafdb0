#pragma once
// A quote source that wants the user's key, as the demo portal's key-checked
// JSON service is described, at `base` (http://127.0.0.1:<port>).
#include "web/quote_source.h"

namespace brivana::test {

inline QuoteSource KeyedSource(const QString& base) {
    QuoteSource source;
    source.name = QStringLiteral("Keyed (demo)");
    source.account = QuoteSource::Account::Key;
    source.format = AnswerFormat::Json;
    source.quoteAddress = base + QStringLiteral("/api/v1/quote?symbol={SYMBOL}&token={KEY}");
    source.signUpPage = base + QStringLiteral("/registration/signup.php");
    source.checkSymbol = QStringLiteral("ACW");
    source.userAgent = QStringLiteral("KeyCheckTest/1.0");
    return source;
}

} // namespace brivana::test
