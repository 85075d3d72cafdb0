#include "signin/sign_in.h"

#include "web/page_decode.h"
#include "web/page_fetch.h"
#include "web/text.h"

#include <QUrl>

#include <cctype>
#include <cstring>
#include <string>

namespace brivana {

namespace {
QString QueryValue(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(TrimSpaces(text)));
}

// Appends `text`, blanks at its ends removed, to `out` as percent-encoded
// UTF-8, building no other copy of it (`out` has room reserved, so it never
// moves either).
void AppendFormValue(std::string& out, const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    static const char kHex[] = "0123456789ABCDEF";
    const auto put = [&out](unsigned char byte) {
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out.push_back(char(byte));
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    };
    for (qsizetype i = begin; i < end; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < end && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (c < 0x80) {
            put(static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
}

// The form body of the sign-in, wiped when it goes.
struct SignInForm {
    std::string body;
    SignInForm(const QString& name, const QString& password) {
        // At most nine characters per UTF-16 unit (three bytes, each "%XX").
        body.reserve(std::size_t(9 * (name.size() + password.size()) + 16));
        body += "email=";
        AppendFormValue(body, name);
        body += "&passwd=";
        AppendFormValue(body, password);
    }
    ~SignInForm() { Wipe(body); }
    static void Wipe(std::string& text) {
        explicit_bzero(text.data(), text.size());
        text.clear();
    }
};

// The sign-in: a POST of the form, so the password stays out of addresses
// (which servers and proxies log); a service that takes only the GET of
// the address (it answers 404, 405 or 501 to the POST) gets that instead.
QString AskService(HttpClient& http, const QString& service, const QString& name,
                   const QString& password) {
    HttpResponse response;
    {
        const SignInForm form(name, password);
        HttpLimits post;
        post.postBody = &form.body;
        response =
            http.get((service + QStringLiteral("/registration/signin.php")).toStdString(), post);
    }
    if (response.status == 404 || response.status == 405 || response.status == 501) {
        std::string address = SignInAddress(service, name, password).toStdString();
        response = http.get(address);
        SignInForm::Wipe(address);
    }
    return DecodePageBytes(response.body, response.contentType);
}

} // namespace

QString SignInAddress(const QString& serviceAddress, const QString& name, const QString& password) {
    return serviceAddress + QStringLiteral("/registration/signin.php?email=") + QueryValue(name) +
           QStringLiteral("&passwd=") + QueryValue(password);
}

bool IsAcceptedReply(const QString& reply) {
    return reply.contains(QStringLiteral("yes"), Qt::CaseSensitive);
}

SignInReply SignIn(const QString& serviceAddress, HttpClient& http, const QString& name,
                   const QString& password) {
    SignInReply reply;
    reply.page = AskService(http, serviceAddress, name, password);
    reply.accepted = IsAcceptedReply(reply.page);
    return reply;
}

RequestHandle SignInLater(const QString& serviceAddress, WebWorker& web, const QString& name,
                          const QString& password, std::function<void(bool accepted)> done) {
    return web.run(
        kSignInTimeout,
        [serviceAddress, name, password](HttpClient& http) {
            return AskService(http, serviceAddress, name, password);
        },
        [done = std::move(done)](const QString& reply) {
            if (done)
                done(IsAcceptedReply(reply));
        });
}

} // namespace brivana
