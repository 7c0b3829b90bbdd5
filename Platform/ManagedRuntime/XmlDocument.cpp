/*
 * Parses XML text with pugixml and presents the resulting tree to managed code as small wrapper
 * objects. LoadText parses into an XmlTree, checks the document level and only then points the
 * document at it; wrappers made from the document share that XmlTree, and its destructor releases
 * the parser's memory. Wrappers hold raw parser pointers, which the accessors turn back into
 * pugixml handles; a document never loaded either gets an empty tree through XmlEnsureTree or
 * answers null or false. An attribute wrapper keeps its element in m_Node, so m_Attribute has to
 * be tested before m_Node is used. The collector's allocator must be installed before pugixml
 * allocates, which XmlTreeNew and SelectSingleNode see to.
 */
#include "Platform/ManagedRuntime/XmlDocument.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstddef>
#include <new>
#include <string>

namespace Managed
{
namespace
{
// The parser's memory lives in the collector's heap (uncollectable, unscanned: it holds no
// managed reference), freed explicitly, so a tree alive at exit is no process-heap leak.
void* XmlParserAllocate(size_t size)
{
    return GC_MALLOC_ATOMIC_UNCOLLECTABLE(size);
}

void XmlParserFree(void* memory)
{
    GC_FREE(memory);
}

// Before the parser allocates anything.
void XmlUseCollectorMemory()
{
    // The static's initializer runs once, however often this is called. Switching functions later
    // would hand blocks from pugixml's default allocator to GC_FREE.
    static const bool s_Installed = [] {
        pugi::set_memory_management_functions(&XmlParserAllocate, &XmlParserFree);
        return true;
    }();
    (void)s_Installed;
}
} // namespace

// Owns one parsed text. A managed object, so every node wrapper that points into the tree keeps
// it alive; the collector's finalizer frees it (plain memory, safe on the finalizer thread).
struct XmlTree : ObjectHeader
{
    // Null until XmlTreeNew has constructed the document, so a tree whose allocation failed still
    // reaches the destructor with nothing to free.
    pugi::xml_document* m_Document = nullptr;

    ~XmlTree()
    {
        if (m_Document != nullptr)
        {
            // The document was built by placement new in a block from XmlParserAllocate, so delete
            // does not fit here. Its destructor first gives back the node pages, then the block
            // itself is freed.
            m_Document->~xml_document();
            XmlParserFree(m_Document);
        }
    }

    static void RegisterManagedClass()
    {
        ClassBuilder<XmlTree>("System.Xml.dll", "System.Xml", "XmlTree", nullptr, kTypeAttrSealed).Done();
    }
};

namespace
{
constexpr const char* kXmlImageName = "System.Xml.dll";

// Registered on the first call and cached in the static, so the class record is made once. The
// class adds no fields, hence the size of a plain ExceptionObject.
ClassRecord* XPathExceptionClassForXml()
{
    static ClassRecord* const s_Class = [] {
        ClassRecord* c = Detail::ClassBegin(kXmlImageName, "System.Xml.XPath", "XPathException", Corlib().m_SystemException,
                                            ClassKind::Class, kTypeAttrPublic | kTypeAttrSerializable,
                                            sizeof(ExceptionObject), kReferenceSize);
        Detail::ClassEnd(c, nullptr);
        return c;
    }();
    return s_Class;
}

// The class library's System.IO.FileNotFoundException, for a document file that cannot be read.
ClassRecord* FileNotFoundExceptionClassForXml()
{
    static ClassRecord* const s_Class = [] {
        ClassRecord* c = Detail::ClassBegin("mscorlib.dll", "System.IO", "FileNotFoundException", Corlib().m_SystemException,
                                            ClassKind::Class, kTypeAttrPublic | kTypeAttrSerializable,
                                            sizeof(ExceptionObject), kReferenceSize);
        Detail::ClassEnd(c, nullptr);
        return c;
    }();
    return s_Class;
}

// Rebuilds the pugixml handle from the stored pointer. A null m_Node gives an empty handle, whose
// queries answer with empty strings and empty nodes.
pugi::xml_node XmlHandleOf(const XmlNode* node)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node->m_Node));
}

pugi::xml_attribute XmlAttributeOf(const XmlNode* node)
{
    return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(node->m_Attribute));
}

// Makes a new wrapper on each call, so two wrappers of one parser node are different objects and
// cannot be compared by reference. m_Attribute is not set here: the callers' tests rely on a new
// object having it null.
XmlNode* XmlWrapNode(XmlTree* tree, pugi::xml_node node)
{
    // The tree's root is wrapped as an XmlDocument, so a path that selects the root, such as "/",
    // yields an object of the document class.
    ClassRecord* klass = node.type() == pugi::node_document ? ClassOf<XmlDocument>() : ClassOf<XmlNode>();
    auto* wrapper = static_cast<XmlNode*>(ObjectNew(klass));
    wrapper->m_Tree = tree;
    wrapper->m_Node = node.internal_object();
    return wrapper;
}

// The element goes into m_Node because XPath evaluation from an attribute needs its parent, for
// instance to resolve "..".
XmlNode* XmlWrapAttribute(XmlTree* tree, pugi::xml_attribute attribute, pugi::xml_node parent)
{
    auto* wrapper = static_cast<XmlNode*>(ObjectNew(ClassOf<XmlNode>()));
    wrapper->m_Tree = tree;
    wrapper->m_Node = parent.internal_object();
    wrapper->m_Attribute = attribute.internal_object();
    return wrapper;
}

// In document order without recursion: a hostile text may nest elements very deeply.
void XmlAppendInnerText(pugi::xml_node node, std::string& out)
{
    // For <a>x<b>y</b>z</a> starting at a: x is appended, b is entered, y is appended, the climb
    // stops at b because z follows it, z is appended, and the next climb ends at a. The result is
    // "xyz". Comments and processing instructions add nothing.
    pugi::xml_node at = node.first_child();
    while (at)
    {
        const pugi::xml_node_type type = at.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata)
            out += at.value();
        // An element without children falls through to the climb below, like a leaf.
        if (type == pugi::node_element && at.first_child())
        {
            at = at.first_child();
            continue;
        }
        // Climbs until a node with a following sibling is found, but never above the starting
        // node.
        while (at && !at.next_sibling() && at != node)
            at = at.parent();
        // Has to come before the step to the next sibling: otherwise the walk would leave the
        // starting node and collect the text of its siblings.
        if (!at || at == node)
            break;
        at = at.next_sibling();
    }
}

// 1-based line and position of a byte offset into the UTF-8 text (a position counts characters).
void XmlLineAndPosition(const std::string& text, ptrdiff_t offset, int32_t& line, int32_t& position)
{
    line = 1;
    position = 1;
    // A negative offset counts as the start of the text and one past the end is cut to its length,
    // so callers may pass offsets without checking them.
    const size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), text.size());
    for (size_t i = 0; i < end; ++i)
    {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and do not advance the position: a
        // two-byte character counts once. A carriage return counts as a character.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
        {
            ++line;
            position = 1;
        }
        else if ((c & 0xC0) != 0x80)
            ++position;
    }
}

// Puts the line and position both into the message and into the exception's fields, so that
// scripts can read the numbers without taking the message apart.
[[noreturn]] void XmlRaiseMalformed(const std::string& text, const char* what, ptrdiff_t offset)
{
    int32_t line, position;
    XmlLineAndPosition(text, offset, line, position);
    const std::string message = std::string(what) + ". Line " + std::to_string(line) + ", position " + std::to_string(position) + ".";
    auto* exception = static_cast<XmlExceptionObject*>(ExceptionNew(ClassOf<XmlExceptionObject>(), message.c_str()));
    exception->m_LineNumber = line;
    exception->m_LinePosition = position;
    Raise(exception);
}

// The checks of a well-formed document that pugixml leaves out (it is parsed as a fragment so
// that text outside the root element is kept and can be refused).
void XmlCheckDocumentLevel(const std::string& text, const pugi::xml_document& document)
{
    // Walks the top level only; nesting inside the root was already checked by the parser. The
    // first offending node in document order decides which error is raised.
    int elements = 0;
    bool first = true;
    for (pugi::xml_node child : document.children())
    {
        switch (child.type())
        {
        case pugi::node_pcdata:
        case pugi::node_cdata:
        {
            // at the text itself, not the white space before it
            size_t at = static_cast<size_t>(std::max<ptrdiff_t>(child.offset_debug(), 0));
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
                ++at;
            XmlRaiseMalformed(text, "Data at the root level is invalid", static_cast<ptrdiff_t>(at));
        }
        case pugi::node_element:
            // The offset of an element is that of its name, so for "<a/><b/>" the reported
            // position is 6, the b, and not its opening bracket.
            if (++elements > 1)
                XmlRaiseMalformed(text, "There are multiple root elements", child.offset_debug());
            break;
        case pugi::node_declaration:
            // the name starts after "<?": the declaration must open the text
            if (!first || child.offset_debug() != 2)
                XmlRaiseMalformed(text,
                                  "Unexpected XML declaration. The XML declaration must be the first node in the document, and no "
                                  "white space characters are allowed to appear before it",
                                  child.offset_debug() - 2);
            break;
        default:
            break;
        }
        first = false;
    }
    // Reached with no element for a text that is empty or holds only such nodes as comments; the
    // end of the text is reported as the place.
    if (elements == 0)
        XmlRaiseMalformed(text, "Root element is missing", static_cast<ptrdiff_t>(text.size()));
}

// Returns a tree with an empty document. The managed owner is created before the parser's block,
// because the collector does not reclaim that kind of block by itself: without an owner nothing
// would free it.
XmlTree* XmlTreeNew()
{
    XmlUseCollectorMemory();
    auto* tree = static_cast<XmlTree*>(ObjectNew(ClassOf<XmlTree>()));
    void* memory = XmlParserAllocate(sizeof(pugi::xml_document));
    if (memory == nullptr)
        RaiseFromName("System", "OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
    tree->m_Document = new (memory) pugi::xml_document();
    return tree;
}

// Gives a document that was never loaded an empty tree, so that accessors can work on it like on
// any other node. m_Tree and m_Node are set together, since the node pointer is valid only as long
// as its tree lives.
XmlTree* XmlEnsureTree(XmlNode* node)
{
    if (node->m_Tree == nullptr)
    {
        // a document never loaded is empty
        node->m_Tree = XmlTreeNew();
        node->m_Node = node->m_Tree->m_Document->internal_object();
    }
    return node->m_Tree;
}

// Takes the first word of the document type's text: "note SYSTEM ..." and "note[...]" both give
// "note".
std::string XmlDoctypeName(const char* value)
{
    std::string name;
    for (const char* c = value; *c != '\0' && *c != ' ' && *c != '\t' && *c != '\r' && *c != '\n' && *c != '['; ++c)
        name += *c;
    return name;
}
} // namespace

// The pointer parameter has no name and is never read; its type alone selects this overload for
// the enum.
void RegisterManagedClass(XmlNodeType*)
{
    ClassBuilder<XmlNodeType>(kXmlImageName, "System.Xml", "XmlNodeType", nullptr, kTypeAttrPublic | kTypeAttrSealed).Done();
}

StringObject* XmlNode::get_Name()
{
    // An attribute wrapper's m_Node is its element, so without this early return the element's
    // name would come back.
    if (m_Attribute != nullptr)
        return StringNew(XmlAttributeOf(this).name());
    XmlEnsureTree(this);
    const pugi::xml_node node = XmlHandleOf(this);
    switch (node.type())
    {
    case pugi::node_document: return StringNew("#document");
    case pugi::node_pcdata: return StringNew("#text");
    case pugi::node_cdata: return StringNew("#cdata-section");
    case pugi::node_comment: return StringNew("#comment");
    case pugi::node_doctype: return StringNew(XmlDoctypeName(node.value()).c_str());
    // Elements, processing instructions and the declaration carry their own name.
    default: return StringNew(node.name());
    }
}

XmlNodeType XmlNode::get_NodeType()
{
    if (m_Attribute != nullptr)
        return XmlNodeType::Attribute;
    XmlEnsureTree(this);
    switch (XmlHandleOf(this).type())
    {
    case pugi::node_document: return XmlNodeType::Document;
    case pugi::node_element: return XmlNodeType::Element;
    case pugi::node_pcdata: return XmlNodeType::Text;
    case pugi::node_cdata: return XmlNodeType::CDATA;
    case pugi::node_comment: return XmlNodeType::Comment;
    case pugi::node_pi: return XmlNodeType::ProcessingInstruction;
    case pugi::node_declaration: return XmlNodeType::XmlDeclaration;
    case pugi::node_doctype: return XmlNodeType::DocumentType;
    // Only kinds the parser produces are mapped, so several XmlNodeType values, such as Whitespace
    // or EndElement, are never returned.
    default: return XmlNodeType::None;
    }
}

StringObject* XmlNode::get_InnerText()
{
    if (m_Attribute != nullptr)
        return StringNew(XmlAttributeOf(this).value());
    XmlEnsureTree(this);
    const pugi::xml_node node = XmlHandleOf(this);
    std::string text;
    switch (node.type())
    {
    case pugi::node_document:
    case pugi::node_element:
        XmlAppendInnerText(node, text);
        break;
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        text = node.value();
        break;
    case pugi::node_declaration:
        // Rebuilds the declaration's content from its attributes, with a space before each one but
        // the first: version="1.0" encoding="utf-8".
        for (pugi::xml_attribute attribute : node.attributes())
            text += std::string(text.empty() ? "" : " ") + attribute.name() + "=\"" + attribute.value() + "\"";
        break;
    // A document type node ends here and has empty inner text.
    default:
        break;
    }
    return StringNew(text.c_str());
}

XmlNodeList* XmlNode::get_ChildNodes()
{
    auto* list = static_cast<XmlNodeList*>(ObjectNew(ClassOf<XmlNodeList>()));
    int count = 0;
    XmlTree* tree = m_Attribute != nullptr ? m_Tree : XmlEnsureTree(this);
    // For an attribute an empty handle is used; it has no children, so both loops are skipped and
    // the list is empty, not null.
    const pugi::xml_node node = m_Attribute != nullptr ? pugi::xml_node() : XmlHandleOf(this);
    // The array's length is fixed when it is made, so the children are counted first. Both passes
    // must visit the same nodes, or the second would write past the end or leave null entries.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        ++count;
    list->m_Nodes = static_cast<Array<XmlNode*>*>(ArrayNew(ClassOf<XmlNode>(), count));
    int i = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        (*list->m_Nodes)[i++] = XmlWrapNode(tree, child);
    return list;
}

XmlNode* XmlNode::SelectSingleNode(StringObject* xpath)
{
    if (xpath == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: xpath");
    XmlTree* tree = m_Attribute != nullptr ? m_Tree : XmlEnsureTree(this);
    const std::string expression = StringToUTF8(xpath);
    // Compiling a query allocates through pugixml as well, so the allocator is ensured here too.
    XmlUseCollectorMemory();
    pugi::xpath_node found;
    std::string error;
    try
    {
        const pugi::xpath_query query(expression.c_str());
        // An attribute is passed together with its element as the context node, so relative paths
        // can climb from it.
        found = m_Attribute != nullptr ? query.evaluate_node(pugi::xpath_node(XmlAttributeOf(this), XmlHandleOf(this)))
                                       : query.evaluate_node(XmlHandleOf(this));
    }
    catch (const pugi::xpath_exception& e)
    {
        // Also reached by a well-formed expression that does not yield nodes, such as "count(a)".
        // The message is carried out of the handler, so the managed exception is raised after the
        // query and the parser's exception are gone.
        error = std::string("'") + expression + "' is not a usable path: " + e.what() + ".";
    }
    if (!error.empty())
        Raise(ExceptionNew(XPathExceptionClassForXml(), error.c_str()));
    if (found.attribute())
        return XmlWrapAttribute(tree, found.attribute(), found.parent());
    if (found.node())
        return XmlWrapNode(tree, found.node());
    return nullptr;
}

void XmlNode::RegisterManagedClass()
{
    using N = XmlNode;
    // Only m_Tree is registered as a field, being the one managed reference. m_Node and
    // m_Attribute point into parser memory, which stays valid through m_Tree.
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<N>(kXmlImageName, "System.Xml", "XmlNode", nullptr, kTypeAttrPublic)
        .Field("m_Tree", &N::m_Tree, hidden)
        .Method<&N::get_Name>("get_Name")
        .Method<&N::get_NodeType>("get_NodeType")
        .Method<&N::get_InnerText>("get_InnerText")
        .Method<&N::get_OuterXml>("get_OuterXml")
        .Method<&N::get_ChildNodes>("get_ChildNodes")
        .Method<&N::SelectSingleNode>("SelectSingleNode")
        .Method<&N::get_Item>("get_Item")
        .Done();
}

XmlNode* XmlNode::ChildElement(const char* name)
{
    if (m_Attribute != nullptr)
        return nullptr;
    XmlTree* tree = XmlEnsureTree(this);
    // The name is compared whole and case-sensitively, prefix included.
    const pugi::xml_node child = XmlHandleOf(this).child(name);
    return child ? XmlWrapNode(tree, child) : nullptr;
}

const char* XmlNode::ElementName()
{
    // Unlike ChildElement, this creates no tree for a document never loaded; the null m_Node
    // simply means no name. The returned pointer refers to the parser's own memory, not to a copy.
    if (m_Attribute != nullptr || m_Node == nullptr)
        return nullptr;
    const pugi::xml_node node = XmlHandleOf(this);
    return node.type() == pugi::node_element ? node.name() : nullptr;
}

bool XmlNode::ChildInnerText(const char* name, std::string& out)
{
    // Cleared before the early returns, so a false result never leaves old text behind, and
    // because XmlAppendInnerText appends. The return value tells a missing child (false) from an
    // empty one (true with "").
    out.clear();
    if (m_Attribute != nullptr || m_Node == nullptr)
        return false;
    const pugi::xml_node child = XmlHandleOf(this).child(name);
    if (!child)
        return false;
    XmlAppendInnerText(child, out);
    return true;
}

bool XmlNode::AttributeValue(const char* name, std::string& out)
{
    out.clear();
    if (m_Attribute != nullptr || m_Node == nullptr)
        return false;
    const pugi::xml_node node = XmlHandleOf(this);
    if (node.type() != pugi::node_element)
        return false;
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return false;
    // Copied out, so the text no longer depends on the tree. An attribute written as a="" gives
    // true with an empty string; a missing one gives false.
    out = attribute.value();
    return true;
}

namespace
{
// Collects the output of print in memory. pugixml may deliver it in several pieces without a
// terminating null, so each piece is appended by its size.
struct XmlStringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};
} // namespace

StringObject* XmlNode::get_OuterXml()
{
    if (m_Attribute != nullptr)
    {
        const pugi::xml_attribute attribute = XmlAttributeOf(this);
        std::string text = std::string(attribute.name()) + "=\"";
        // The tree holds the value with its entities already resolved, so the characters that
        // would break a quoted value are escaped again: a value of 1<2 in attribute x gives
        // x="1&lt;2".
        for (const char* c = attribute.value(); *c != '\0'; ++c)
            switch (*c)
            {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '"': text += "&quot;"; break;
            default: text += *c;
            }
        return StringNew((text + "\"").c_str());
    }
    XmlEnsureTree(this);
    XmlStringWriter writer;
    // The raw format adds no indentation or line breaks. A declaration that stood in the text is a
    // node of the tree and is written with the rest.
    XmlHandleOf(this).print(writer, "", pugi::format_raw | pugi::format_no_declaration);
    return StringNew(writer.text.c_str());
}

XmlNode* XmlNode::FirstChildElement()
{
    if (m_Attribute != nullptr)
        return nullptr;
    XmlTree* tree = XmlEnsureTree(this);
    // Steps over text, comments and other nodes. Together with NextSiblingElement it walks the
    // element children, with one new wrapper for each step.
    for (pugi::xml_node child = XmlHandleOf(this).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return XmlWrapNode(tree, child);
    return nullptr;
}

XmlNode* XmlNode::NextSiblingElement()
{
    // An attribute must stop here: its m_Node is the owning element, whose siblings would be
    // returned instead. A non-null m_Node comes with its tree, so m_Tree is used below without
    // XmlEnsureTree.
    if (m_Attribute != nullptr || m_Node == nullptr)
        return nullptr;
    for (pugi::xml_node sibling = XmlHandleOf(this).next_sibling(); sibling; sibling = sibling.next_sibling())
        if (sibling.type() == pugi::node_element)
            return XmlWrapNode(m_Tree, sibling);
    return nullptr;
}

XmlNode* XmlNode::get_Item(StringObject* name)
{
    if (name == nullptr)
        return nullptr;
    // The temporary UTF-8 string lives until the whole call has returned, so its pointer stays
    // valid for the lookup.
    return ChildElement(StringToUTF8(name).c_str());
}

void XmlDocument::LoadXml(StringObject* xml)
{
    if (xml == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    LoadText(StringToUTF8(xml));
}

void XmlDocument::Load(StringObject* filename)
{
    if (filename == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: filename");
    const std::string path = StringToUTF8(filename);
    // Binary mode keeps the bytes as they are, so no line end is converted before the text is
    // parsed and positions are counted.
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
    {
        const std::string message = "Could not find file \"" + path + "\"";
        Raise(ExceptionNew(FileNotFoundExceptionClassForXml(), message.c_str()));
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // a leading byte order mark is the encoding's, not text outside the root
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // With a byte order mark still in front, the name of a declaration would lie at offset 5
    // instead of 2, and XmlCheckDocumentLevel would refuse it.
    LoadText(text);
}

void XmlDocument::LoadText(const std::string& text)
{
    // the old content goes first, so a text that fails leaves the document empty
    m_Tree = XmlTreeNew();
    // Must follow the change of m_Tree at once: the old pointer belongs to the old tree, which
    // this document no longer keeps alive. Wrappers taken earlier hold that tree themselves and
    // stay valid.
    m_Node = m_Tree->m_Document->internal_object();
    // Parsing goes into a second tree that only this local refers to. If an error is raised below,
    // the half-built tree is never visible through the document and is left to the collector.
    XmlTree* parsed = XmlTreeNew();
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_pi |
                             pugi::parse_doctype | pugi::parse_fragment;
    // load_buffer works on its own copy, so the tree does not point into the caller's text. The
    // encoding is fixed to UTF-8, so the one named in a declaration has no influence on how the
    // bytes are read.
    const pugi::xml_parse_result result = parsed->m_Document->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result)
        XmlRaiseMalformed(text, result.description(), result.offset);
    // Runs before the tree is handed over, so a text that parses but has, say, two root elements
    // also leaves the document empty.
    XmlCheckDocumentLevel(text, *parsed->m_Document);
    m_Tree = parsed;
    m_Node = parsed->m_Document->internal_object();
}

void XmlDocument::RegisterManagedClass()
{
    ClassBuilder<XmlDocument>(kXmlImageName, "System.Xml", "XmlDocument", ClassOf<XmlNode>())
        .Method<&XmlDocument::LoadXml>("LoadXml")
        .Method<&XmlDocument::Load>("Load")
        .Done();
}

// The new document has no tree yet; LoadText or the first accessor that calls XmlEnsureTree
// creates one.
XmlDocument* XmlDocumentNew()
{
    return static_cast<XmlDocument*>(ObjectNew(ClassOf<XmlDocument>()));
}

int32_t XmlNodeList::get_Count()
{
    // A list whose array was never set counts as empty, and Item then answers null for any index.
    return m_Nodes != nullptr ? m_Nodes->m_Length : 0;
}

XmlNode* XmlNodeList::Item(int32_t index)
{
    if (m_Nodes == nullptr || index < 0 || index >= m_Nodes->m_Length)
        return nullptr;
    return (*m_Nodes)[index];
}

void XmlNodeList::RegisterManagedClass()
{
    ClassBuilder<XmlNodeList>(kXmlImageName, "System.Xml", "XmlNodeList", nullptr, kTypeAttrPublic)
        .Field("m_Nodes", &XmlNodeList::m_Nodes, kFieldPrivate | kFieldNotSerialized)
        .Method<&XmlNodeList::get_Count>("get_Count")
        .Method<&XmlNodeList::Item>("Item")
        .Done();
}

void XmlExceptionObject::RegisterManagedClass()
{
    using E = XmlExceptionObject;
    // The two fields are filled by XmlRaiseMalformed. They are private but, unlike the fields of
    // the node classes, not marked as excluded from serialization.
    ClassBuilder<E>(kXmlImageName, "System.Xml", "XmlException", Corlib().m_SystemException, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("lineNumber", &E::m_LineNumber, kFieldPrivate)
        .Field("linePosition", &E::m_LinePosition, kFieldPrivate)
        .Method<&E::get_LineNumber>("get_LineNumber")
        .Method<&E::get_LinePosition>("get_LinePosition")
        .Done();
}
} // namespace Managed
