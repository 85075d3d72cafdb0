#pragma once
// Reading a CSV table: its separator guessed from the header line, its
// records, and a column named by header or by number. Private to this folder.
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace brivana::csv {

QChar DetectSeparator(const QString& header);

// The records of a CSV text: fields split at `sep` outside quotes, "" as a
// quote inside quotes, line ends inside quotes kept; blank lines skipped.
std::vector<QStringList> CsvRecords(const QString& text, QChar sep);

// The 0-based column of `where`: "#n" counts from 1, else a header name
// (ends trimmed, letter case ignored). -1 when there is none.
int CsvColumn(const QStringList& header, const QString& where);

} // namespace brivana::csv
