#pragma once
// A database file the program cannot use at start-up: what is wrong with it
// in plain words, and the way out the user may choose, which puts the file
// aside (renamed beside itself, never overwritten) and starts with a fresh
// copy of the shipped template.
#include "app/app_paths.h"
#include "store/store.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace brivana {

class MessageBox;

// What is wrong with the database file at `path`, in a sentence for the user.
QString DatabaseFaultText(StoreFault fault, const QString& path);

// The name to put `path` aside under: "<path>.damaged-YYYYMMDD-HHMMSS" at
// `when`, with "-2", "-3"… added while that name is taken.
QString AsideName(const QString& path, const QDateTime& when);

// Renames `path` to `aside`, and the engine's journal files beside it with
// it (so that none is taken for the fresh file's). Never overwrites a file.
// Returns false with a message for the user.
bool PutAside(const QString& path, const QString& aside, QString& error);

// After Store::Open refused the database of `paths` with `fault` (the
// engine's text in `engineText`): tells the user what is wrong and, when a
// fresh copy can be made, asks whether to put the file aside and start with
// one. Returns the fresh store on Yes; nullptr when the user said No or
// nothing could be done, which they have been told.
std::unique_ptr<Store> OfferFreshDatabase(const AppPaths& paths, StoreFault fault,
                                          const QString& engineText, MessageBox& messages,
                                          const QDateTime& now);

} // namespace brivana
