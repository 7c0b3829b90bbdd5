#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"

#include <cassert>
#include <cstring>

TypeTree::TypeTree(MemLabelIdentifier label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    InitRoot();
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Nodes(other.m_Nodes), m_StringBuffer(other.m_StringBuffer), m_ByteOffsets(other.m_ByteOffsets)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    m_Nodes = other.m_Nodes;
    m_StringBuffer = other.m_StringBuffer;
    m_ByteOffsets = other.m_ByteOffsets;
    return *this;
}

void TypeTree::InitRoot()
{
    TypeTreeNode root{};
    root.m_Version = 1;
    root.m_ByteSize = -1;
    root.m_Index = -1;
    m_Nodes.push_back(root);
}

void TypeTree::Clear()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    InitRoot();
}

TypeTreeIterator TypeTree::Root() const
{
    return TypeTreeIterator(this, 0);
}

TypeTreeIterator TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    assert(parent.Tree() == this);
    TypeTreeNode node{};
    node.m_Version = 1;
    node.m_Level = UInt8(m_Nodes[parent.Position()].m_Level + 1);
    node.m_ByteSize = -1;
    node.m_Index = -1;
    m_Nodes.push_back(node);
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

SInt32 TypeTree::InternString(const char* text)
{
    if (text == nullptr)
        text = "";
    if (const char* common = FindCommonString(text))
        return SInt32(UInt32(common - GetCommonStringBufferBegin()) | 0x80000000u);

    const size_t length = std::strlen(text);
    const char* buffer = m_StringBuffer.data();
    const size_t used = m_StringBuffer.size();
    for (size_t offset = 0; offset < used;)
    {
        const size_t n = strnlen(buffer + offset, used - offset);
        if (n == length && std::memcmp(buffer + offset, text, length) == 0)
            return SInt32(offset);
        offset += n + 1;
    }
    const size_t offset = m_StringBuffer.size();
    for (size_t i = 0; i <= length; ++i)
        m_StringBuffer.push_back(text[i]);
    return SInt32(offset);
}

const char* TypeTree::GetString(SInt32 offset) const
{
    if (offset < 0)
    {
        static const char* const commonBegin = GetCommonStringBufferBegin();
        static const size_t blockSize = size_t(GetCommonStringBufferEnd() - commonBegin);
        const size_t common = size_t(UInt32(offset) & 0x7FFFFFFFu);
        return common < blockSize ? commonBegin + common : nullptr;
    }
    // Stored trees come from outside: a name must start inside the buffer and end in it (always so
    // when the buffer's last byte ends a name, as in every buffer the tree wrote itself).
    const size_t at = size_t(offset);
    if (at >= m_StringBuffer.size())
        return nullptr;
    if (m_StringBuffer[m_StringBuffer.size() - 1] != 0 &&
        std::memchr(m_StringBuffer.data() + at, 0, m_StringBuffer.size() - at) == nullptr)
        return nullptr;
    return m_StringBuffer.data() + at;
}

void TypeTree::SetTypeName(const TypeTreeIterator& it, const char* text)
{
    assert(it.Tree() == this);
    const SInt32 offset = InternString(text);
    m_Nodes[it.Position()].m_TypeStrOffset = offset;
}

void TypeTree::SetName(const TypeTreeIterator& it, const char* text)
{
    assert(it.Tree() == this);
    const SInt32 offset = InternString(text);
    m_Nodes[it.Position()].m_NameStrOffset = offset;
}

void TypeTree::SetByteOffset(const TypeTreeIterator& it, SInt32 value)
{
    assert(it.Tree() == this);
    while (m_ByteOffsets.size() < it.Position() + 1)
        m_ByteOffsets.push_back(-1);
    m_ByteOffsets[it.Position()] = value;
}

const char* TypeTree::NormalizeOldTypeName(const char* typeName)
{
    // Early data spelled the 32-bit integers by their width.
    if (typeName != nullptr && std::strcmp(typeName, "SInt32") == 0)
        return CommonString::gLiteral_int;
    if (typeName != nullptr && std::strcmp(typeName, "UInt32") == 0)
        return CommonString::gLiteral_unsigned_int;
    return typeName;
}

// --- iterator ---

const char* TypeTreeIterator::Name() const
{
    const char* s = m_Tree->GetString(Node().m_NameStrOffset);
    return s != nullptr ? s : "";
}

const char* TypeTreeIterator::Type() const
{
    const char* s = m_Tree->GetString(Node().m_TypeStrOffset);
    return s != nullptr ? s : "";
}

TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    assert(m_Tree != nullptr);
    const int level = Node().m_Level;
    for (size_t i = m_Position + 1; i < m_Tree->NodeCount(); ++i)
    {
        const int l = m_Tree->NodeAt(i).m_Level;
        if (l <= level)
            return l == level ? TypeTreeIterator(m_Tree, i) : TypeTreeIterator();
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    assert(m_Tree != nullptr);
    const int level = Node().m_Level;
    for (size_t i = m_Position; i-- > 0;)
        if (m_Tree->NodeAt(i).m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = last.NextSibling(); !next.IsNull(); next = next.NextSibling())
        last = next;
    return last;
}

SInt32 TypeTreeIterator::ByteOffset() const
{
    assert(m_Tree != nullptr);
    const auto& offsets = m_Tree->ByteOffsets();
    return m_Position < offsets.size() ? offsets[m_Position] : -1;
}

// --- free functions ---

size_t PathSegmentLength(const char* path)
{
    const char* dot = std::strchr(path, '.');
    return dot != nullptr ? size_t(dot - path) : std::strlen(path);
}

TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& it, const char* path)
{
    if (it.IsNull() || path == nullptr)
        return TypeTreeIterator();
    const size_t length = PathSegmentLength(path);
    for (TypeTreeIterator child = it.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const char* name = child.Name();
        if (std::strncmp(name, path, length) != 0 || name[length] != '\0')
            continue;
        if (path[length] == '.')
            return FindTypeTreeNodeByPath(child, path + length + 1);
        return child;
    }
    return TypeTreeIterator();
}


bool TypeTreesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& na = a.Node();
    const TypeTreeNode& nb = b.Node();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version)
        return false;
    if ((na.m_MetaFlag & kAlignBytesFlag) != (nb.m_MetaFlag & kAlignBytesFlag))
        return false;
    if (!TypeTreeStringEquals(a.Name(), b.Name()) || !TypeTreeStringEquals(a.Type(), b.Type()))
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    for (; !ca.IsNull() && !cb.IsNull(); ca = ca.NextSibling(), cb = cb.NextSibling())
        if (!TypeTreesEqual(ca, cb))
            return false;
    return ca.IsNull() && cb.IsNull();
}
