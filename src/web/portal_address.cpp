/*
 * Appends a QUrl percent-encoded symbol to a page address prefix.
 */
#include "web/portal_address.h"

#include <QUrl>

namespace brivana {

QString PortalAddress(const QString& prefix, const QString& symbol) {
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(symbol));
}

} // namespace brivana
