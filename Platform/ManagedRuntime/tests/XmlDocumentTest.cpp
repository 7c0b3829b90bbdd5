// System.Xml's document over pugixml: node kinds, names and inner texts, selection by path, the
// refusal of malformed texts and the lifetime of nodes across a reload.

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <gc/gc.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
using Managed::XmlNodeType;

// A null string becomes a visible marker, so a comparison with "" fails for null and the tests can
// tell a missing text from an empty one.
std::string XmlTestText(Managed::StringObject* s)
{
    return s != nullptr ? Managed::StringToUTF8(s) : std::string("<null>");
}

// A malformed text raises out of this helper, so callers use it for texts that are expected to
// load.
Managed::XmlDocument* XmlTestLoad(const char* text)
{
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->LoadXml(Managed::StringNew(text));
    return document;
}

// Gives null when nothing matches; a caller that goes straight on to read the result relies on the
// path being present.
Managed::XmlNode* XmlTestSelect(Managed::XmlNode* node, const char* path)
{
    return node->SelectSingleNode(Managed::StringNew(path));
}

TEST(XmlDocumentTest, ChildNodesOfEveryKindWithNamesTypesAndTexts)
{
    Managed::XmlDocument* document = XmlTestLoad("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                 "<!-- missions -->\n"
                                                 "<!DOCTYPE Root>\n"
                                                 "<Root>\n"
                                                 "  <ID> -5 </ID>\n"
                                                 "  <!-- between -->\n"
                                                 "  text &amp; more<![CDATA[<raw>]]>\n"
                                                 "  <?target data?>\n"
                                                 "  <Name>Jump &#x41;\xC3\xA9</Name>\n"
                                                 "  <Empty>   </Empty>\n"
                                                 "</Root>");
    EXPECT_EQ("#document", XmlTestText(document->get_Name()));
    EXPECT_EQ(XmlNodeType::Document, document->get_NodeType());

    struct Row
    {
        XmlNodeType type;
        const char* name;
        const char* innerText;
    };
    // Root's inner text joins the texts below it in document order: " -5 " from ID, "\n  text &
    // more", "<raw>" from the CDATA section and the Name text, where &#x41; has become A. The
    // comment and the processing instruction add nothing, nor do the blanks in Empty.
    const Row top[] = {
        {XmlNodeType::XmlDeclaration, "xml", "version=\"1.0\" encoding=\"utf-8\""},
        {XmlNodeType::Comment, "#comment", " missions "},
        {XmlNodeType::DocumentType, "Root", ""},
        {XmlNodeType::Element, "Root", " -5 \n  text & more<raw>Jump A\xC3\xA9"},
    };
    Managed::XmlNodeList* children = document->get_ChildNodes();
    ASSERT_EQ(4, children->get_Count());
    for (int i = 0; i < 4; ++i)
    {
        Managed::XmlNode* node = children->Item(i);
        EXPECT_EQ(top[i].type, node->get_NodeType()) << i;
        EXPECT_EQ(top[i].name, XmlTestText(node->get_Name())) << i;
        EXPECT_EQ(top[i].innerText, XmlTestText(node->get_InnerText())) << i;
    }
    // One past the end and a negative index both give null and do not raise.
    EXPECT_EQ(nullptr, children->Item(4));
    EXPECT_EQ(nullptr, children->Item(-1));

    // white space alone is no node; text keeps its own spaces
    const Row inRoot[] = {
        {XmlNodeType::Element, "ID", " -5 "},
        {XmlNodeType::Comment, "#comment", " between "},
        {XmlNodeType::Text, "#text", "\n  text & more"},
        {XmlNodeType::CDATA, "#cdata-section", "<raw>"},
        {XmlNodeType::ProcessingInstruction, "target", "data"},
        {XmlNodeType::Element, "Name", "Jump A\xC3\xA9"},
        {XmlNodeType::Element, "Empty", ""},
    };
    // Root comes fourth, after the declaration, the comment and the document type.
    Managed::XmlNode* root = children->Item(3);
    std::vector<Managed::XmlNode*> nodes;
    for (Managed::XmlNode* node : *root->get_ChildNodes())
        nodes.push_back(node);
    // Must stop the test on a mismatch, since the loop indexes inRoot by the number of nodes and
    // nodes[6] is read below.
    ASSERT_EQ(std::size(inRoot), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(inRoot[i].type, nodes[i]->get_NodeType()) << i;
        EXPECT_EQ(inRoot[i].name, XmlTestText(nodes[i]->get_Name())) << i;
        EXPECT_EQ(inRoot[i].innerText, XmlTestText(nodes[i]->get_InnerText())) << i;
    }
    // Empty holds three blanks and so has no child, while the number in ID is a text node of its
    // own.
    EXPECT_EQ(0, nodes[6]->get_ChildNodes()->get_Count());
    EXPECT_EQ(1, nodes[0]->get_ChildNodes()->get_Count());
    EXPECT_EQ(XmlNodeType::Text, nodes[0]->get_ChildNodes()->Item(0)->get_NodeType());
}

TEST(XmlDocumentTest, SelectSingleNodeByPath)
{
    Managed::XmlDocument* document = XmlTestLoad("<Root version=\"2\"><Mission><ID>1</ID></Mission>"
                                                 "<!-- c --><Mission><ID>2</ID><Name>b</Name></Mission></Root>");
    struct Row
    {
        const char* path;
        XmlNodeType type; // None: nothing selected
        const char* name;
        const char* innerText;
    };
    // When several nodes match, the first in document order is returned: "/Root/Mission" gives the
    // one with ID 1. "Mission" finds nothing because the path starts at the document, whose child
    // is Root, and "root" fails because names are case-sensitive. Root's text "12b" is 1, 2 and b
    // joined, without the comment.
    const Row rows[] = {
        {"Root", XmlNodeType::Element, "Root", "12b"},
        {"/Root/Mission", XmlNodeType::Element, "Mission", "1"},
        {"Root/Mission[2]/ID", XmlNodeType::Element, "ID", "2"},
        {"//Name", XmlNodeType::Element, "Name", "b"},
        {"Root/comment()", XmlNodeType::Comment, "#comment", " c "},
        {"Root/@version", XmlNodeType::Attribute, "version", "2"},
        {"Mission", XmlNodeType::None, "", ""},
        {"root", XmlNodeType::None, "", ""},
        {"Root/Mission[3]", XmlNodeType::None, "", ""},
    };
    for (const Row& row : rows)
    {
        Managed::XmlNode* node = XmlTestSelect(document, row.path);
        if (row.type == XmlNodeType::None)
        {
            EXPECT_EQ(nullptr, node) << row.path;
            continue;
        }
        ASSERT_NE(nullptr, node) << row.path;
        EXPECT_EQ(row.type, node->get_NodeType()) << row.path;
        EXPECT_EQ(row.name, XmlTestText(node->get_Name())) << row.path;
        EXPECT_EQ(row.innerText, XmlTestText(node->get_InnerText())) << row.path;
    }
    // a path relative to a selected node
    Managed::XmlNode* second = XmlTestSelect(document, "Root/Mission[2]");
    // The first Mission has no Name, so finding "b" shows that the search began at the selected
    // node.
    EXPECT_EQ("b", XmlTestText(XmlTestSelect(second, "Name")->get_InnerText()));
    // The attribute's value is read through its inner text and does not appear as a child node.
    EXPECT_EQ(0, XmlTestSelect(document, "Root/@version")->get_ChildNodes()->get_Count());

    // A null path raises, unlike a valid path that matches nothing, which gives null.
    EXPECT_THROW(document->SelectSingleNode(nullptr), Managed::ManagedException);
    try
    {
        XmlTestSelect(document, "Root/[");
        ADD_FAILURE() << "a malformed path was taken";
    }
    catch (const Managed::ManagedException& raised)
    {
        // Checked by class name, which is why a try block is used here: EXPECT_THROW would accept
        // whichever managed exception came.
        EXPECT_EQ("XPathException", std::string(raised.Get()->m_Class->m_Name));
    }
}

TEST(XmlDocumentTest, MalformedTextsRaiseXmlExceptionAndLeaveTheDocumentEmpty)
{
    struct Row
    {
        const char* text;
        const char* messageStart;
        int line, position;
    };
    // Lines and positions count from 1. In "<Root/><Other/>" the first element fills positions 1
    // to 7 and the second "<" is at 8, so 9 points at the name Other. In "<Root><ID>1</Root>"
    // position 14 is the name in the closing tag. The lone comment is 13 characters long, so its
    // missing root is reported at 14, just past the end.
    const Row rows[] = {
        {"", "Root element is missing.", 1, 1},
        {"<!-- only -->", "Root element is missing.", 1, 14},
        {"abc", "Data at the root level is invalid.", 1, 1},
        {"<Root/>\nx", "Data at the root level is invalid.", 2, 1},
        {"<Root/><Other/>", "There are multiple root elements.", 1, 9},
        {" <?xml version=\"1.0\"?><Root/>", "Unexpected XML declaration.", 1, 2},
        {"<Root><ID>1</Root>", "Start-end tags mismatch.", 1, 14},
        {"<Root>\n<ID>1</ID>\n", "Start-end tags mismatch.", 2, 11},
        {"<Root a=1/>", "Error parsing element attribute.", 1, 9},
        {"<Root><!-- open </Root>", "Error parsing comment.", 1, 11},
    };
    for (const Row& row : rows)
    {
        // Starts from a document with content, so that the checks after the catch can show that a
        // failed load drops the old nodes too.
        Managed::XmlDocument* document = XmlTestLoad("<Root><Kept/></Root>");
        try
        {
            document->LoadXml(Managed::StringNew(row.text));
            ADD_FAILURE() << "taken: " << row.text;
            continue;
        }
        catch (const Managed::ManagedException& raised)
        {
            Managed::ExceptionObject* e = raised.Get();
            // Must come before the cast below, which is valid for this class alone. A failure here
            // ends the whole test, not just the row.
            ASSERT_EQ(Managed::ClassOf<Managed::XmlExceptionObject>(), e->m_Class) << row.text;
            const std::string message = XmlTestText(e->m_Message);
            // Searching backwards from position 0 can match at the very start or not at all, so
            // this is a starts-with test.
            EXPECT_EQ(0u, message.rfind(row.messageStart, 0)) << row.text << ": " << message;
            auto* xml = static_cast<Managed::XmlExceptionObject*>(e);
            EXPECT_EQ(row.line, xml->get_LineNumber()) << row.text << ": " << message;
            EXPECT_EQ(row.position, xml->get_LinePosition()) << row.text << ": " << message;
            EXPECT_NE(std::string::npos, message.find("Line " + std::to_string(row.line) + ", position " +
                                                      std::to_string(row.position) + "."))
                << message;
        }
        EXPECT_EQ(0, document->get_ChildNodes()->get_Count()) << row.text;
        EXPECT_EQ(nullptr, XmlTestSelect(document, "Root")) << row.text;
    }
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    EXPECT_THROW(document->LoadXml(nullptr), Managed::ManagedException);
}

TEST(XmlDocumentTest, ADocumentNeverLoadedIsEmpty)
{
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    EXPECT_EQ("#document", XmlTestText(document->get_Name()));
    EXPECT_EQ(XmlNodeType::Document, document->get_NodeType());
    // An empty string and not null, which the helper would have shown as "<null>".
    EXPECT_EQ("", XmlTestText(document->get_InnerText()));
    EXPECT_EQ(0, document->get_ChildNodes()->get_Count());
    EXPECT_EQ(nullptr, XmlTestSelect(document, "Root"));
}

TEST(XmlDocumentTest, OuterXmlReserializesCompactlyAndAttributesReadByName)
{
    const struct
    {
        const char* text;
        const char* outer; // the document's, which reads back the same
    } cases[] = {
        {"<Root a=\"1\"><Name>x &amp; y</Name><Empty/></Root>", "<Root a=\"1\"><Name>x &amp; y</Name><Empty/></Root>"},
        {"<?xml version=\"1.0\"?>\n<Root>\n  <Name> spaced </Name>\n</Root>", "<?xml version=\"1.0\"?><Root><Name> spaced </Name></Root>"},
        {"<Root><!--note--><![CDATA[<raw>]]></Root>", "<Root><!--note--><![CDATA[<raw>]]></Root>"},
    };
    for (const auto& c : cases)
    {
        Managed::XmlDocument* document = XmlTestLoad(c.text);
        // In the second case the line breaks and indentation between elements disappear, while the
        // blanks inside Name are text and stay.
        EXPECT_EQ(c.outer, XmlTestText(document->get_OuterXml()));
        // Loading the compact form and writing it again must change nothing.
        EXPECT_EQ(c.outer, XmlTestText(XmlTestLoad(c.outer)->get_OuterXml()));
    }
    EXPECT_EQ("", XmlTestText(Managed::XmlDocumentNew()->get_OuterXml()));

    Managed::XmlDocument* document = XmlTestLoad("<Root ID=\"7\" Title=\"a &quot;b&quot; &lt;c&gt;\"><Child ID=\"8\"/></Root>");
    Managed::XmlNode* root = XmlTestSelect(document, "Root");
    std::string value = "kept?";
    // Root's own ID is 7; the 8 belongs to Child and must not be picked up.
    EXPECT_TRUE(root->AttributeValue("ID", value));
    EXPECT_EQ("7", value);
    EXPECT_TRUE(root->AttributeValue("Title", value));
    EXPECT_EQ("a \"b\" <c>", value);
    EXPECT_FALSE(root->AttributeValue("Missing", value));
    // A miss clears the output, which still held the Title value from the call before.
    EXPECT_EQ("", value);
    // The document does not pass the question on to its root, although Root does have an ID.
    EXPECT_FALSE(document->AttributeValue("ID", value)) << "the document has no attributes";
    Managed::XmlNode* attribute = XmlTestSelect(root, "@Title");
    ASSERT_NE(nullptr, attribute);
    EXPECT_FALSE(attribute->AttributeValue("Title", value)) << "an attribute has none of its own";
    // The value is escaped again on writing, but not exactly as it was read: quotes and "<" become
    // entities while ">" stays a plain character, so the source's &gt; comes back as ">".
    EXPECT_EQ("Title=\"a &quot;b&quot; &lt;c>\"", XmlTestText(attribute->get_OuterXml()));
}

TEST(XmlDocumentTest, NodesOutliveAReloadOfTheirDocument)
{
    Managed::XmlDocument* document = XmlTestLoad("<Root><Name>first</Name></Root>");
    // Taken before the reload, so this node belongs to the first tree.
    Managed::XmlNode* name = XmlTestSelect(document, "Root/Name");
    document->LoadXml(Managed::StringNew("<Root><Name>second</Name></Root>"));
    // Gives the collector the chance to reclaim the first tree, which after the reload is needed
    // by nothing here but the old node.
    for (int i = 0; i < 3; ++i)
        GC_gcollect();
    // The old node keeps reading its own tree, while a new selection on the document sees the
    // second one.
    EXPECT_EQ("first", XmlTestText(name->get_InnerText()));
    EXPECT_EQ("second", XmlTestText(XmlTestSelect(document, "Root/Name")->get_InnerText()));
}
TEST(XmlDocumentTest, LoadReadsAFileAndTheIndexerFindsTheFirstChildElementOfAName)
{
    // The process id keeps test processes that run at the same time from sharing the file.
    const std::string path = ::testing::TempDir() + "xml_document_load_test-" + std::to_string(::getpid()) + ".xml";
    {
        // The inner scope closes the stream, so the content is on disk before Load opens the file.
        std::ofstream out(path, std::ios::binary);
        // The text begins with a UTF-8 byte order mark, which Load has to pass over before the
        // root element.
        out << "\xEF\xBB\xBF<Sets><!-- c --><Set><ID>a</ID><ID>b</ID></Set><Other/></Sets>";
    }
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->Load(Managed::StringNew(path.c_str()));
    Managed::XmlNode* root = document->get_Item(Managed::StringNew("Sets"));
    ASSERT_NE(nullptr, root);
    Managed::XmlNode* set = root->get_Item(Managed::StringNew("Set"));
    ASSERT_NE(nullptr, set);
    // Set has two ID children, and the indexer gives the first of them.
    EXPECT_EQ("a", XmlTestText(set->get_Item(Managed::StringNew("ID"))->get_InnerText()));
    EXPECT_EQ(nullptr, set->get_Item(Managed::StringNew("Missing")));
    // A null name gives null here, whereas null passed to LoadXml, Load or SelectSingleNode
    // raises.
    EXPECT_EQ(nullptr, set->get_Item(nullptr));
    EXPECT_EQ(nullptr, root->get_Item(Managed::StringNew("#comment"))) << "only elements are found";
    // The native shortcuts: element children only, names and inner texts without managed texts.
    std::vector<std::string> names;
    for (Managed::XmlNode* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        names.push_back(child->ElementName());
    EXPECT_EQ(names, (std::vector<std::string>{"Set", "Other"})) << "the comment is passed over";
    // Filled beforehand so that a call which leaves the output untouched would be noticed.
    std::string text = "stale";
    EXPECT_TRUE(set->ChildInnerText("ID", text));
    EXPECT_EQ(text, "a");
    // As with AttributeValue, a miss returns false and also empties the output.
    EXPECT_FALSE(set->ChildInnerText("Missing", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(nullptr, document->ElementName()) << "the document is no element";
    EXPECT_EQ(nullptr, Managed::XmlDocumentNew()->FirstChildElement()) << "a document never loaded has none";
    // Removed here so that the next Load meets a path that no longer exists.
    std::remove(path.c_str());

    try
    {
        document->Load(Managed::StringNew(path.c_str()));
        ADD_FAILURE() << "a missing file was loaded";
    }
    catch (const Managed::ManagedException& raised)
    {
        EXPECT_EQ("FileNotFoundException", std::string(raised.Get()->m_Class->m_Name));
    }
    EXPECT_THROW(document->Load(nullptr), Managed::ManagedException);

    {
        // Writes the same path again, now with a Set that is never closed: the file can be read
        // but not parsed, and the exception differs from that of a missing file.
        std::ofstream out(path, std::ios::binary);
        out << "<Sets><Set></Sets>";
    }
    try
    {
        document->Load(Managed::StringNew(path.c_str()));
        ADD_FAILURE() << "a malformed file was loaded";
    }
    catch (const Managed::ManagedException& raised)
    {
        EXPECT_EQ("XmlException", std::string(raised.Get()->m_Class->m_Name));
    }
    // The document held the Sets tree from the first load, and after the malformed file nothing of
    // it remains.
    EXPECT_EQ(0, document->get_ChildNodes()->get_Count());
    std::remove(path.c_str());
}
} // namespace
