#include "Runtime/PlayerAndLoading/Serialize/TypeTreeReadPlan.h"

#include <algorithm>
#include <cstring>

TypeTreeReadPlan::TypeTreeReadPlan(const TypeTree& tree) : m_Tree(&tree), m_Nodes(kMemTypeTree)
{
    const size_t count = tree.NodeCount();
    dynamic_array<UInt32> pending(kMemTypeTree);
    if (!m_Nodes.resize_uninitialized(count) || !pending.reserve(count))
    {
        // Without memory the plan describes no tree and reads walk the tree itself.
        m_Nodes.resize_uninitialized(0);
        m_Tree = nullptr;
        return;
    }

    // A node's next sibling is the first later node at its level or above, when it is at its level.
    // Pending nodes form a run of rising levels: each new node settles those at its level or below.
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeIterator it(&tree, i);
        const TypeTreeNode& node = tree.NodeAt(i);
        Entry& entry = m_Nodes[i];
        entry.name = it.Name();
        entry.type = it.Type();
        entry.nextSibling = kNone;
        entry.firstChild = i + 1 < count && tree.NodeAt(i + 1).m_Level == node.m_Level + 1 ? static_cast<UInt32>(i + 1) : kNone;
        entry.plainArrayElement = kNone;
        entry.isArray = node.m_IsArray != 0;
        entry.aligns = (node.m_MetaFlag & kAlignBytesFlag) != 0;
        entry.nameIsCommon = IsCommonString(entry.name);
        entry.typeIsCommon = IsCommonString(entry.type);
        entry.nameDiffersFromPrevious = false;
        const bool childAligns = (node.m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0;
        entry.fixedSkip = node.m_ByteSize >= 0 && !childAligns ? node.m_ByteSize : -1;
        entry.plainSize =
            node.m_ByteSize >= 0 && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0
                ? node.m_ByteSize
                : -1;
        while (!pending.empty() && tree.NodeAt(pending.back()).m_Level >= node.m_Level)
        {
            if (tree.NodeAt(pending.back()).m_Level == node.m_Level)
            {
                const Entry& previous = m_Nodes[pending.back()];
                m_Nodes[pending.back()].nextSibling = static_cast<UInt32>(i);
                entry.nameDiffersFromPrevious = previous.name != nullptr && entry.name != nullptr &&
                                                std::strcmp(previous.name, entry.name) != 0;
            }
            pending.pop_back();
        }
        pending.push_back(static_cast<UInt32>(i));
    }

    for (size_t i = 0; i < count; ++i)
    {
        Entry& entry = m_Nodes[i];
        const UInt32 size = entry.firstChild;
        entry.countIsPlainInt = false;
        if (!entry.isArray || size == kNone)
            continue;
        entry.countIsPlainInt = m_Nodes[size].plainSize == 4 && NameEquals(size, "size") && TypeEquals(size, "int");
        const UInt32 element = m_Nodes[size].nextSibling;
        if (TypeTreeStringEquals(m_Nodes[size].name, CommonString::gLiteral_size) && m_Nodes[size].plainSize == 4 &&
            element != kNone && m_Nodes[element].plainSize >= 0)
            entry.plainArrayElement = element;
    }

    // Children follow their parent, so sizes are summed from the last node back.
    for (size_t i = count; i-- > 0;)
    {
        const TypeTreeNode& node = tree.NodeAt(i);
        int64_t size = 0;
        if (m_Nodes[i].fixedSkip >= 0)
            size = node.m_ByteSize;
        else if (node.m_IsArray)
            size = 4;
        else if (i + 1 < count && tree.NodeAt(i + 1).m_Level == node.m_Level + 1)
        {
            for (UInt32 child = static_cast<UInt32>(i + 1); child != kNone; child = m_Nodes[child].nextSibling)
                size += m_Nodes[child].minimumStreamSize;
        }
        m_Nodes[i].minimumStreamSize = std::max<int64_t>(size, 1);
    }
}
