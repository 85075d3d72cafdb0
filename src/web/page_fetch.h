#pragma once
// The program's two ways of reading the web: a page into text, a body into
// a file. Both block until the transfer has ended and report nothing.
#include "platform/http_client.h"
#include <QString>

namespace brivana {

// The body of the answer to a GET of `url`, whatever its status, decoded to
// text; the part read so far when the transfer broke; the empty text when no
// connection could be opened. The address is passed on as it is.
QString FetchPage(HttpClient& client, const QString& url);

// Fetches `url` into a temporary file beside `path` and renames it into place
// only when the transfer completed with a 2xx status. Otherwise the file at
// `path` stays exactly as it was (or absent). Only a regular file or a free
// name is replaced: a symbolic link or any other kind of file at `path` is
// left alone (a debug message says so), and nothing is written through it.
// A file already at `path` is sent as If-Modified-Since (its modification
// time, which a download sets to the server's Last-Modified): an unchanged
// copy on the server answers 304 and nothing is written. True when the file
// at `path` was replaced.
bool DownloadToFile(HttpClient& client, const QString& url, const QString& path);

// How many downloads left their target alone because it is no regular file
// (the first is logged, the rest only counted).
int RefusedDownloadTargets();

} // namespace brivana
