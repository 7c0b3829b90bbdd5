#pragma once
// System.Xml's document object model as the game's scripts read it: a document loaded from text
// (LoadXml), single-node selection by an XPath expression, and per node its name, kind, inner
// text and child nodes of every kind (elements, text, CDATA, comments, processing instructions,
// the declaration, the document type). The text is parsed by pugixml; nodes are wrappers made on
// each access that keep the parsed tree they point into alive, so a node outlives a later
// LoadXml of its document.
//
// White space only text is dropped, as the class library does when white space is not preserved.
// A malformed text raises System.Xml.XmlException ("<what>. Line <l>, position <p>."), and leaves
// the document empty. Beyond pugixml's own checks the document must have exactly one root
// element, no text outside it and the declaration (if any) first; pugixml does not check entity
// names or the characters XML forbids.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace Managed
{
struct XmlTree;
struct XmlNodeList;

// System.Xml.XmlNodeType, the class library's numbers.
enum class XmlNodeType : int32_t
{
    None = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDATA = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
    Whitespace = 13,
    SignificantWhitespace = 14,
    EndElement = 15,
    EndEntity = 16,
    XmlDeclaration = 17,
};
void RegisterManagedClass(XmlNodeType*);

struct XmlNode : ObjectHeader
{
    XmlTree* m_Tree;    // the parsed text this node points into; null for a document never loaded
    void* m_Node;       // the parser's node (for an attribute, its element)
    void* m_Attribute;  // the parser's attribute when this node is one, else null

    // "#document", "#text", "#cdata-section", "#comment", an element's or attribute's name, a
    // processing instruction's target, "xml" for the declaration, the document type's name.
    StringObject* get_Name();
    XmlNodeType get_NodeType();
    // The concatenated text and CDATA below an element or the document; the value of a text,
    // CDATA, comment, processing instruction or attribute node.
    StringObject* get_InnerText();
    // The node and everything below it as compact XML text (for the document, the whole document
    // as reserialized: no white space is added).
    StringObject* get_OuterXml();
    // Every child, in document order (a new list each call; attributes are not children).
    XmlNodeList* get_ChildNodes();
    // The first node the XPath expression selects from this node, or null. A null expression
    // raises System.ArgumentNullException, a malformed one System.Xml.XPath.XPathException.
    XmlNode* SelectSingleNode(StringObject* xpath);
    // The first child element of that name (the class library's indexer), or null; null for a
    // null name too.
    XmlNode* get_Item(StringObject* name);
    XmlNode* ChildElement(const char* name);
    // Native readers' shortcuts that make no managed text: an element's name (null for other
    // kinds; valid while the node lives), the inner text of the first child element of a name
    // (false when there is none), an attribute's value, and the element children in document
    // order.
    const char* ElementName();
    bool ChildInnerText(const char* name, std::string& out);
    // The value of an element's attribute of that name (false when it has none).
    bool AttributeValue(const char* name, std::string& out);
    XmlNode* FirstChildElement();
    XmlNode* NextSiblingElement();

    static void RegisterManagedClass();
};

struct XmlDocument : XmlNode
{
    // Replaces the content with the parsed text; null raises System.ArgumentNullException.
    void LoadXml(StringObject* xml);
    // The same from a file's text: null raises System.ArgumentNullException, a file that cannot
    // be read System.IO.FileNotFoundException ("Could not find file \"<path>\"").
    void Load(StringObject* filename);

    static void RegisterManagedClass();

private:
    void LoadText(const std::string& text);
};

XmlDocument* XmlDocumentNew();

struct XmlNodeList : ObjectHeader
{
    Array<XmlNode*>* m_Nodes;

    int32_t get_Count();
    // The node at the index, or null outside the list (as the class library answers).
    XmlNode* Item(int32_t index);

    XmlNode** begin() { return m_Nodes->Elements(); }
    XmlNode** end() { return m_Nodes->Elements() + m_Nodes->m_Length; }

    static void RegisterManagedClass();
};

// System.Xml.XmlException with the line and position (1-based) of the fault.
struct XmlExceptionObject : ExceptionObject
{
    int32_t m_LineNumber;
    int32_t m_LinePosition;

    int32_t get_LineNumber() { return m_LineNumber; }
    int32_t get_LinePosition() { return m_LinePosition; }

    static void RegisterManagedClass();
};
} // namespace Managed
