#pragma once
// The quote source that the site configuration describes.
#include "app/site_config.h"
#include "web/quote_source.h"

#include <QStringList>

namespace brivana {

// The source of `config`. Keys the file leaves out take the behaviour of a
// file without them; a value that cannot be used (an unknown format, a
// negative interval) is named in `problems` and its default taken.
QuoteSource QuoteSourceFromConfig(const SiteConfig& config, QStringList* problems = nullptr);

// The site the home-page items open: the source's home page, else the
// product's service.
QString HomePage(const SiteConfig& config);

// The name under which the desktop keyring keeps the user's key for `source`.
QString SourceKeyName(const QuoteSource& source);

} // namespace brivana
