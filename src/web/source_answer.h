#pragma once
// One answer of a quote source, looked up as the source's format wants: an
// HTML page by label, a CSV table's row of the symbol by column, a JSON
// document by path. Private to this folder.
#include "web/quote_source.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace brivana::answer {

// A cell or value that stands for "no value".
bool IsNoValue(const QString& text);

// Looks values up in an answer of the source's format.
class Answer {
  public:
    Answer(const QuoteSource& source, const QString& symbol, const QString& body);

    bool usable() const { return usable_; }
    bool rowFound() const { return rowFound_; }
    // The row's cells after the symbol are all "no value" (the CSV way of
    // saying the symbol is unknown).
    bool rowEmpty() const { return rowEmpty_; }

    // The value at a JSON path; none in another format or when missing.
    std::optional<QJsonValue> json(const QString& path) const;

    // The text at one locator ("+" joins several); no value when missing.
    std::optional<QString> at(const FieldLocator& locator) const;

  private:
    std::optional<QString> single(const QString& where) const;

    void readCsv(const QString& symbol);

    const QuoteSource& source_;
    const QString& body_;
    bool usable_ = false;
    QJsonValue json_;
    QStringList header_, row_;
    bool rowFound_ = false;
    bool rowEmpty_ = false;
};

} // namespace brivana::answer
