#pragma once
// The quote sources a user can choose from: one site configuration file per
// source in the sources folders, and the user's own KeyData.xml.
#include "app/app_paths.h"
#include "app/site_config.h"
#include "web/quote_source.h"

#include <QString>
#include <vector>

namespace brivana {

struct SourceEntry {
    QString id;   // the file's name without ".xml"; empty for the user's own file
    QString path; // the file read
    SiteConfig config;
    QuoteSource source;
};

// The source files of `paths` (a file in the user's folder hides the shipped
// one of the same name), ordered by display name. Files that cannot be read
// are left out.
std::vector<SourceEntry> ListSources(const AppPaths& paths);

// The configuration of the source `choice` names; the user's own KeyData.xml
// when `choice` is empty or names no file there is. `problem` as for
// LoadSiteConfig.
SiteConfig LoadChosenSource(const AppPaths& paths, const QString& choice,
                            QString* problem = nullptr);

// The file of source `id`, or empty text.
QString SourceFile(const AppPaths& paths, const QString& id);

} // namespace brivana
