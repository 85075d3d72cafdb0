/*
 * Finds the quote source files in the folders that AppPaths::sourceDirs() lists and reads them. An
 * id must pass IsSourceId before it is joined to a folder. For any id, SourceFile and ListSources
 * both use the first folder in the list that has the file. LoadChosenSource falls back to the
 * user's own KeyData.xml.
 */
#include "app/source_catalog.h"

#include "app/quote_source_config.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace brivana {

namespace {

// A source's id is a plain file name: nothing that could lead elsewhere.
bool IsSourceId(const QString& id) {
    // The id starts with a letter or digit and has at most 64 characters, all letters, digits,
    // dots, underscores or hyphens, so it cannot hold a slash; ".." is refused separately, so
    // "a.b" passes and "a..b" fails.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return plain.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

} // namespace

QString SourceFile(const AppPaths& paths, const QString& id) {
    if (!IsSourceId(id))
        return QString();
    for (const QString& dir : paths.sourceDirs()) {
        const QString file = dir + QLatin1Char('/') + id + QStringLiteral(".xml");
        if (QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

std::vector<SourceEntry> ListSources(const AppPaths& paths) {
    std::vector<SourceEntry> entries;
    QSet<QString> seen;
    for (const QString& dir : paths.sourceDirs()) {
        const QStringList files =
            QDir(dir).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString id = file.chopped(4);
            // An id found in an earlier folder hides files of the same name in later folders.
            if (!IsSourceId(id) || seen.contains(id))
                continue;
            seen.insert(id);
            SourceEntry entry;
            entry.id = id;
            entry.path = dir + QLatin1Char('/') + file;
            QString problem;
            entry.config = LoadSiteConfig(entry.path, &problem);
            // Skipped: a file with a reported problem, and one that yields the untouched default,
            // such as an empty file or one whose root is not <Website>.
            if (!problem.isEmpty() || entry.config == SiteConfig{})
                continue;
            entry.source = QuoteSourceFromConfig(entry.config);
            // Without a SourceName, the id becomes the name that is shown and sorted on.
            if (entry.config.SourceName.isEmpty())
                entry.source.name = id;
            entries.push_back(std::move(entry));
        }
    }
    // By display name, as the user's language orders names.
    const QCollator collator;
    // std::sort is not stable, so entries with equal names may come out in any order.
    std::sort(entries.begin(), entries.end(),
              [&collator](const SourceEntry& a, const SourceEntry& b) {
                  return collator.compare(a.source.name, b.source.name) < 0;
              });
    return entries;
}

SiteConfig LoadChosenSource(const AppPaths& paths, const QString& choice, QString* problem) {
    // An empty choice, or one with no file (including an id that fails IsSourceId), reads the
    // user's own file instead.
    const QString file = choice.isEmpty() ? QString() : SourceFile(paths, choice);
    return LoadSiteConfig(file.isEmpty() ? paths.siteConfig() : file, problem);
}

} // namespace brivana
