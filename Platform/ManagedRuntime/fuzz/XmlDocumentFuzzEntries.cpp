/*
 * Parses one input as an XML document and then checks either the tree or the error. An accepted
 * text is walked node by node and searched with a few fixed paths. For a refused one the raised
 * object is checked, and so is that the document kept no nodes. A failed check traps, which the
 * fuzzer sees as a crash.
 */
#include "Platform/ManagedRuntime/fuzz/XmlDocumentFuzzEntries.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/XmlDocument.h"

#include <vector>

namespace
{
void FuzzXmlCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Every node once, without recursion; the inner text of the first ones only (each is the whole
// text below it, so all of them would take the square of the input).
void FuzzXmlWalk(Managed::XmlNode* root)
{
    // The stack lives on the heap, so deep nesting in the input cannot exhaust the call stack
    // here. The last child is popped first, so the visit does not follow document order.
    std::vector<Managed::XmlNode*> pending{root};
    int visited = 0;
    while (!pending.empty())
    {
        Managed::XmlNode* node = pending.back();
        pending.pop_back();
        FuzzXmlCheck(node->get_Name() != nullptr);
        if (++visited <= 64)
            FuzzXmlCheck(node->get_InnerText() != nullptr);
        FuzzXmlCheck(node->get_NodeType() != Managed::XmlNodeType::None);
        Managed::XmlNodeList* children = node->get_ChildNodes();
        for (int i = 0; i < children->get_Count(); ++i)
            pending.push_back(children->Item(i));
    }
}
} // namespace

int FuzzXmlDocumentOneInput(const uint8_t* data, size_t size)
{
    // the managed string takes an int length
    if (size > (1u << 20))
        return 0;
    Managed::RuntimeEnsureReady();
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    Managed::StringObject* text = Managed::StringNewLength(reinterpret_cast<const char*>(data), static_cast<int>(size));
    bool loaded = false;
    try
    {
        document->LoadXml(text);
        loaded = true;
    }
    catch (const Managed::ManagedException& raised)
    {
        // The exact class is compared before the cast, because static_cast would not notice an
        // exception of another type.
        FuzzXmlCheck(raised.Get()->m_Class == Managed::ClassOf<Managed::XmlExceptionObject>());
        auto* xml = static_cast<Managed::XmlExceptionObject*>(raised.Get());
        FuzzXmlCheck(xml->m_LineNumber >= 1 && xml->m_LinePosition >= 1);
        FuzzXmlCheck(document->get_ChildNodes()->get_Count() == 0);
    }
    if (!loaded)
        return 0;
    FuzzXmlWalk(document);
    // A path that finds nothing is no failure. The lookups stand outside the try block, so an
    // exception from one leaves this function.
    for (const char* path : {"Root", "/*", "//*[2]", "//comment()"})
        if (Managed::XmlNode* found = document->SelectSingleNode(Managed::StringNew(path)))
            FuzzXmlCheck(found->get_Name() != nullptr);
    return 0;
}
