#include "platform/xml/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>

namespace brivana {

namespace {

// No file, network or other resource is ever fetched on behalf of a document.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void IgnoreErrors(void*, xmlErrorPtr) {}

const xmlNode* FindElement(const xmlNode* parent, const xmlChar* name) {
    for (const xmlNode* n = parent->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(n->name, name) == 0)
            return n;
        if (const xmlNode* found = FindElement(n, name))
            return found;
    }
    return nullptr;
}

// Gathers the text below a node, expanding the references to entities that
// the document declares itself. Stops at the first reference to an external
// entity and when the text or the walk grows past the caps.
class TextWalk {
  public:
    explicit TextWalk(const xmlDoc* doc) : doc_(doc) {}

    bool append(const xmlNode* node, QByteArray* out) {
        for (const xmlNode* n = node->children; n; n = n->next) {
            if (++nodes_ > XmlDocument::kMaxExpandedNodes) {
                problem = QStringLiteral("its entities expand too far (more than %1 nodes)")
                              .arg(XmlDocument::kMaxExpandedNodes);
                return false;
            }
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                if (n->content && !add(reinterpret_cast<const char*>(n->content), out))
                    return false;
            } else if (n->type == XML_ELEMENT_NODE) {
                if (!append(n, out))
                    return false;
            } else if (n->type == XML_ENTITY_REF_NODE) {
                if (!expand(n, out))
                    return false;
            }
        }
        return true;
    }

    QString problem;

  private:
    bool add(const char* text, QByteArray* out) {
        const auto length = qsizetype(std::strlen(text));
        bytes_ += length;
        if (bytes_ > XmlDocument::kMaxExpandedBytes) {
            problem = QStringLiteral("its entities expand to more than %1 bytes of text")
                          .arg(XmlDocument::kMaxExpandedBytes);
            return false;
        }
        if (out)
            out->append(text, length);
        return true;
    }

    bool expand(const xmlNode* reference, QByteArray* out) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(reference->name));
        const xmlEntity* entity = xmlGetDocEntity(doc_, reference->name);
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
            problem = QStringLiteral("it refers to the external entity \"%1\"").arg(name);
            return false;
        }
        // The parser has parsed the entity's text into its children.
        return append(reinterpret_cast<const xmlNode*>(entity), out);
    }

    const xmlDoc* doc_;
    qsizetype bytes_ = 0;
    qsizetype nodes_ = 0;
};

} // namespace

struct XmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    ~Impl() { xmlFreeDoc(doc); }
};

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XmlDocument::~XmlDocument() = default;

std::unique_ptr<XmlDocument> XmlDocument::Parse(const QByteArray& bytes, QString* problem) {
    auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return nullptr;
    };
    if (bytes.isEmpty())
        return refuse(QStringLiteral("it is empty"));
    if (bytes.size() > INT_MAX)
        return refuse(QStringLiteral("it is too large"));
    xmlSetExternalEntityLoader(RefuseExternal);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    xmlSetStructuredErrorFunc(nullptr, IgnoreErrors);
    // NONET: no network; no NOENT/DTDLOAD/DTDATTR: the parser substitutes no
    // entity and reads no external subset; internal entities are expanded by
    // TextWalk, within its caps.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    const bool wellFormed = ctxt->wellFormed;
    QString parseError;
    if (ctxt->lastError.message) {
        parseError = QStringLiteral(" (line %1: %2)")
                         .arg(ctxt->lastError.line)
                         .arg(QString::fromUtf8(ctxt->lastError.message).trimmed());
    }
    xmlFreeParserCtxt(ctxt);
    auto impl = std::make_unique<Impl>();
    impl->doc = doc;
    if (!doc || !wellFormed)
        return refuse(QStringLiteral("it is not well-formed XML") + parseError);
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (!root)
        return refuse(QStringLiteral("it has no root element"));
    // Every text of the document must expand within the caps; then any part
    // of it does too.
    TextWalk walk(doc);
    if (!walk.append(root, nullptr))
        return refuse(walk.problem);
    return std::unique_ptr<XmlDocument>(new XmlDocument(std::move(impl)));
}

QString XmlDocument::rootName() const {
    const xmlNode* root = xmlDocGetRootElement(impl_->doc);
    return QString::fromUtf8(reinterpret_cast<const char*>(root->name));
}

std::optional<QString> XmlDocument::descendantText(const QString& name) const {
    const QByteArray key = name.toUtf8();
    const xmlNode* found = FindElement(xmlDocGetRootElement(impl_->doc),
                                       reinterpret_cast<const xmlChar*>(key.constData()));
    if (!found)
        return std::nullopt;
    QByteArray text;
    TextWalk(impl_->doc).append(found, &text);
    return QString::fromUtf8(text);
}

} // namespace brivana
