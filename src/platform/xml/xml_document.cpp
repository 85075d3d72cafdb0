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

// Text and CDATA below `node`. Entity references are left out rather than
// expanded, so no declared entity can grow the text.
void AppendText(const xmlNode* node, QByteArray& out) {
    for (const xmlNode* n = node->children; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content)
                out.append(reinterpret_cast<const char*>(n->content));
        } else if (n->type == XML_ELEMENT_NODE) {
            AppendText(n, out);
        }
    }
}

} // namespace

struct XmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    ~Impl() { xmlFreeDoc(doc); }
};

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XmlDocument::~XmlDocument() = default;

std::unique_ptr<XmlDocument> XmlDocument::Parse(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return nullptr;
    xmlSetExternalEntityLoader(RefuseExternal);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    xmlSetStructuredErrorFunc(nullptr, IgnoreErrors);
    // NONET: no network; no NOENT/DTDLOAD/DTDATTR: entities are not
    // substituted and no external subset is read.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    if (!doc)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->doc = doc;
    if (!wellFormed || !xmlDocGetRootElement(doc))
        return nullptr;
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
    AppendText(found, text);
    return QString::fromUtf8(text);
}

} // namespace brivana
