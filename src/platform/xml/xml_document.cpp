#include "platform/xml/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace brivana {

namespace {

// libxml2 is needed only while a document is read (the configuration, at
// start-up), so it is loaded for as long as a document or a parse needs it
// and unloaded after: its pages do not stay in the running program.
class LibXml {
  public:
    static constexpr const char* kFile = "libxml2.so.2";

    // The loaded library, shared while anything uses it; null when it cannot
    // be loaded, with the loader's reason in `problem`.
    static std::shared_ptr<const LibXml> Acquire(QString* problem) {
        static std::mutex lock;
        static std::weak_ptr<const LibXml> current;
        const std::lock_guard<std::mutex> hold(lock);
        if (auto lib = current.lock())
            return lib;
        void* handle = dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *problem = QStringLiteral("the XML library could not be loaded (%1)")
                           .arg(QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
        std::shared_ptr<LibXml> lib(new LibXml(handle), [](LibXml* l) {
            const std::lock_guard<std::mutex> hold(lock);
            // The parser's global state goes (its thread keys too) unless a
            // new user has loaded the library again meanwhile.
            if (current.expired() && l->cleanupParser)
                l->cleanupParser();
            delete l;
        });
        if (!lib->complete()) {
            *problem = QStringLiteral("the XML library %1 lacks a function this program uses")
                           .arg(QString::fromLatin1(kFile));
            return nullptr;
        }
        lib->initParser();
        current = lib;
        return lib;
    }

    ~LibXml() { dlclose(handle_); }

    decltype(&::xmlInitParser) initParser = nullptr;
    decltype(&::xmlCleanupParser) cleanupParser = nullptr;
    decltype(&::xmlSetExternalEntityLoader) setExternalEntityLoader = nullptr;
    decltype(&::xmlSetStructuredErrorFunc) setStructuredErrorFunc = nullptr;
    decltype(&::xmlNewParserCtxt) newParserCtxt = nullptr;
    decltype(&::xmlCtxtReadMemory) ctxtReadMemory = nullptr;
    decltype(&::xmlFreeParserCtxt) freeParserCtxt = nullptr;
    decltype(&::xmlFreeDoc) freeDoc = nullptr;
    decltype(&::xmlDocGetRootElement) docGetRootElement = nullptr;
    decltype(&::xmlGetDocEntity) getDocEntity = nullptr;

  private:
    explicit LibXml(void* handle) : handle_(handle) {
        find(initParser, "xmlInitParser");
        find(cleanupParser, "xmlCleanupParser");
        find(setExternalEntityLoader, "xmlSetExternalEntityLoader");
        find(setStructuredErrorFunc, "xmlSetStructuredErrorFunc");
        find(newParserCtxt, "xmlNewParserCtxt");
        find(ctxtReadMemory, "xmlCtxtReadMemory");
        find(freeParserCtxt, "xmlFreeParserCtxt");
        find(freeDoc, "xmlFreeDoc");
        find(docGetRootElement, "xmlDocGetRootElement");
        find(getDocEntity, "xmlGetDocEntity");
    }
    template <typename Fn> void find(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(dlsym(handle_, name));
        complete_ = complete_ && fn;
    }
    bool complete() const { return complete_; }

    void* handle_;
    bool complete_ = true;
};

// No file, network or other resource is ever fetched on behalf of a document.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void IgnoreErrors(void*, xmlErrorPtr) {}

const xmlNode* FindElement(const xmlNode* parent, const char* name) {
    for (const xmlNode* n = parent->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0)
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
    TextWalk(const LibXml& lib, const xmlDoc* doc) : lib_(lib), doc_(doc) {}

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
        const xmlEntity* entity = lib_.getDocEntity(doc_, reference->name);
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
            problem = QStringLiteral("it refers to the external entity \"%1\"").arg(name);
            return false;
        }
        // The parser has parsed the entity's text into its children.
        return append(reinterpret_cast<const xmlNode*>(entity), out);
    }

    const LibXml& lib_;
    const xmlDoc* doc_;
    qsizetype bytes_ = 0;
    qsizetype nodes_ = 0;
};

} // namespace

struct XmlDocument::Impl {
    std::shared_ptr<const LibXml> lib;
    xmlDocPtr doc = nullptr;
    ~Impl() {
        if (doc)
            lib->freeDoc(doc);
    }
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
    QString unloadable;
    auto lib = LibXml::Acquire(&unloadable);
    if (!lib)
        return refuse(unloadable);
    lib->setExternalEntityLoader(RefuseExternal);
    xmlParserCtxtPtr ctxt = lib->newParserCtxt();
    if (!ctxt)
        return nullptr;
    lib->setStructuredErrorFunc(nullptr, IgnoreErrors);
    // NONET: no network; no NOENT/DTDLOAD/DTDATTR: the parser substitutes no
    // entity and reads no external subset; internal entities are expanded by
    // TextWalk, within its caps.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc =
        lib->ctxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    const bool wellFormed = ctxt->wellFormed;
    QString parseError;
    if (ctxt->lastError.message) {
        parseError = QStringLiteral(" (line %1: %2)")
                         .arg(ctxt->lastError.line)
                         .arg(QString::fromUtf8(ctxt->lastError.message).trimmed());
    }
    lib->freeParserCtxt(ctxt);
    auto impl = std::make_unique<Impl>();
    impl->lib = lib;
    impl->doc = doc;
    if (!doc || !wellFormed)
        return refuse(QStringLiteral("it is not well-formed XML") + parseError);
    const xmlNode* root = lib->docGetRootElement(doc);
    if (!root)
        return refuse(QStringLiteral("it has no root element"));
    // Every text of the document must expand within the caps; then any part
    // of it does too.
    TextWalk walk(*lib, doc);
    if (!walk.append(root, nullptr))
        return refuse(walk.problem);
    return std::unique_ptr<XmlDocument>(new XmlDocument(std::move(impl)));
}

QString XmlDocument::rootName() const {
    const xmlNode* root = impl_->lib->docGetRootElement(impl_->doc);
    return QString::fromUtf8(reinterpret_cast<const char*>(root->name));
}

std::optional<QString> XmlDocument::descendantText(const QString& name) const {
    const QByteArray key = name.toUtf8();
    const xmlNode* found = FindElement(impl_->lib->docGetRootElement(impl_->doc), key.constData());
    if (!found)
        return std::nullopt;
    QByteArray text;
    TextWalk(*impl_->lib, impl_->doc).append(found, &text);
    return QString::fromUtf8(text);
}

} // namespace brivana
