#pragma once
// A parsed XML document, read without network access and without loading any
// external entity or DTD. Entities declared inside the document are expanded
// where text is read, within a cap on the expanded size.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace brivana {

class XmlDocument {
  public:
    // Most text that the document's text may grow to once its entities are
    // expanded, and most nodes that reading it may visit.
    static constexpr qsizetype kMaxExpandedBytes = 1024 * 1024;
    static constexpr qsizetype kMaxExpandedNodes = 1000 * 1000;

    // Parses `bytes`, honouring the encoding the XML declaration states.
    // Returns nullptr when the document is empty or not well-formed, when its
    // text refers to an external entity, or when its entities would expand
    // past the cap; `problem`, when given, then says why in a sentence.
    static std::unique_ptr<XmlDocument> Parse(const QByteArray& bytes, QString* problem = nullptr);
    ~XmlDocument();

    // Name of the document's root element.
    QString rootName() const;
    // Text content (all text below it, in document order, entities expanded)
    // of the first element named exactly `name` below the root element; no
    // value when none.
    std::optional<QString> descendantText(const QString& name) const;

  private:
    struct Impl;
    explicit XmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace brivana
