#pragma once
// The sign-in request to the product's web service.
#include "web/web_worker.h"

#include <QString>
#include <chrono>
#include <functional>

namespace brivana {

// The address of the sign-in request: the service address followed by
// "/registration/signin.php?email=<name>&passwd=<password>". Name and
// password lose the blanks at their ends and are percent-encoded, so every
// character arrives as typed and none can start another query key.
QString SignInAddress(const QString& serviceAddress, const QString& name, const QString& password);

// True when the service's reply holds "yes" (lower case, anywhere).
bool IsAcceptedReply(const QString& reply);

// What the service answered a sign-in: its page (empty when the service
// could not be reached) and whether that page accepts.
struct SignInReply {
    QString page;
    bool accepted = false;
};

// The sign-in request to the service at `serviceAddress`: a POST of "email"
// and "passwd" (percent-encoded, blanks at their ends removed) to
// "/registration/signin.php", or, for a service that refuses the POST (404,
// 405, 501), the GET of SignInAddress. The form and address are wiped after
// use.
SignInReply SignIn(const QString& serviceAddress, HttpClient& http, const QString& name,
                   const QString& password);

// The sign-in request may take this long; the window stays usable meanwhile.
inline constexpr std::chrono::milliseconds kSignInTimeout{60'000};

// SignIn off the user-interface thread; `done` learns whether the service
// accepted.
RequestHandle SignInLater(const QString& serviceAddress, WebWorker& web, const QString& name,
                          const QString& password, std::function<void(bool accepted)> done);

} // namespace brivana
