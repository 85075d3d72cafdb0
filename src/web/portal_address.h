#pragma once
// Addresses of the portal's pages for one symbol.
#include <QString>

namespace brivana {

// The address of a symbol's page (quote page, look-up page): the prefix, then
// the symbol with every character outside the unreserved set (letters, digits,
// "-", ".", "_", "~") percent-encoded as UTF-8, so that a blank, "&", "#", "+"
// or a letter outside ASCII in a symbol cannot change which page is asked for.
QString PortalAddress(const QString& prefix, const QString& symbol);

} // namespace brivana
