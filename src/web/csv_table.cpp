// Reading a CSV table (csv_table.h).
#include "web/csv_table.h"

namespace brivana::csv {

// Counts each of the four candidates in the header and keeps the most frequent. Only a strictly
// greater count replaces the current choice, so ties go to the earlier candidate. A header with
// none of them, or with two "," and two ";", gives ",".
QChar DetectSeparator(const QString& header) {
    QChar best = QLatin1Char(',');
    qsizetype most = 0;
    for (QChar c : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
        const qsizetype n = header.count(c);
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}

std::vector<QStringList> CsvRecords(const QString& text, QChar sep) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool any = false;
    // A line holding one blank field, with no quote or separator seen, is dropped: "  \n" adds
    // nothing, while ",\n" adds a record of two empty fields.
    const auto endRecord = [&] {
        record << field;
        if (any || record.size() > 1 || !record.front().trimmed().isEmpty())
            records.push_back(record);
        record.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            any = true;
        } else if (c == sep) {
            record << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            endRecord();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // A last line without a closing newline still becomes a record.
    if (!field.isEmpty() || !record.isEmpty() || any)
        endRecord();
    return records;
}

int CsvColumn(const QStringList& header, const QString& where) {
    if (where.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#0", "#-2" and "#abc" all give -1. Header names are trimmed before comparing, but
        // `where` itself is not.
        const int n = where.mid(1).toInt(&ok);
        return ok && n >= 1 ? n - 1 : -1;
    }
    for (int i = 0; i < header.size(); ++i) {
        if (header[i].trimmed().compare(where, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace brivana::csv
