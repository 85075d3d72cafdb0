#pragma once
// The sign-in request to the product's web service.
#include <QString>

namespace brivana {

struct AppState;
class HttpClient;

// The address of the sign-in request: the service address followed by
// "/registration/signin.php?email=<name>&passwd=<password>". Name and
// password lose the blanks at their ends and are percent-encoded, so every
// character arrives as typed and none can start another query key.
QString SignInAddress(const QString& serviceAddress, const QString& name, const QString& password);

// True when the service's reply holds "yes" (lower case, anywhere).
bool IsAcceptedReply(const QString& reply);

// One GET of the sign-in address. PageText is emptied first, then holds the
// reply (empty when the service could not be reached).
bool SignIn(AppState& state, HttpClient& http, const QString& name, const QString& password);

} // namespace brivana
