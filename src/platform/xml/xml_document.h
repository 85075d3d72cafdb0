#pragma once
// A parsed XML document, read without network access, without loading any
// external entity or DTD, and without expanding entity references.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace brivana {

class XmlDocument {
  public:
    // Parses `bytes`, honouring the encoding the XML declaration states.
    // Returns nullptr when the document is empty or not well-formed.
    static std::unique_ptr<XmlDocument> Parse(const QByteArray& bytes);
    ~XmlDocument();

    // Name of the document's root element.
    QString rootName() const;
    // Text content (all text below it, in document order) of the first
    // element named exactly `name` below the root element; no value when none.
    std::optional<QString> descendantText(const QString& name) const;

  private:
    struct Impl;
    explicit XmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace brivana
