#include "signin/sign_in.h"

#include "app/app_state.h"
#include "web/page_fetch.h"
#include "web/text.h"

#include <QUrl>

namespace brivana {

namespace {
QString QueryValue(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(TrimSpaces(text)));
}
} // namespace

QString SignInAddress(const QString& serviceAddress, const QString& name, const QString& password) {
    return serviceAddress + QStringLiteral("/registration/signin.php?email=") + QueryValue(name) +
           QStringLiteral("&passwd=") + QueryValue(password);
}

bool IsAcceptedReply(const QString& reply) {
    return reply.contains(QStringLiteral("yes"), Qt::CaseSensitive);
}

bool SignIn(AppState& state, HttpClient& http, const QString& name, const QString& password) {
    state.PageText.clear();
    state.PageText =
        FetchPage(http, SignInAddress(state.siteConfig.ServiceAddress, name, password));
    return IsAcceptedReply(state.PageText);
}

RequestHandle SignInLater(AppState& state, WebWorker& web, const QString& name,
                          const QString& password, std::function<void(bool accepted)> done) {
    state.PageText.clear();
    AppState* shared = &state;
    return FetchPageLater(web, SignInAddress(state.siteConfig.ServiceAddress, name, password),
                          kSignInTimeout, [shared, done = std::move(done)](const QString& reply) {
                              shared->PageText = reply;
                              if (done)
                                  done(IsAcceptedReply(reply));
                          });
}

} // namespace brivana
