#include "Runtime/PlayerAndLoading/UserList.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"

#include <cassert>

UserList::UserList(Object* owner) : m_Owner(owner), m_Entries(kMemBaseObject) {}

UserList::~UserList()
{
    Clear();
}

namespace
{
// Room for `extra` more links, growing by doubling as appends do.
bool MakeRoom(dynamic_array<UserListEntry>& entries, size_t extra)
{
    size_t capacity = entries.capacity();
    while (capacity < entries.size() + extra)
        capacity = capacity == 0 ? 1 : capacity * 2;
    return entries.reserve(capacity);
}
} // namespace

bool UserList::Append(const UserListEntry& entry)
{
    return m_Entries.push_back(entry);
}

void UserList::AddUser(UserList& a, UserList& b)
{
    // Room on both sides first: a link stored on one side only would break the symmetry.
    if (&a == &b ? !MakeRoom(a.m_Entries, 2) : (!MakeRoom(a.m_Entries, 1) || !MakeRoom(b.m_Entries, 1)))
        return;
    // With a == b both entries land in the one list, each pointing at the other.
    const int indexInA = int(a.m_Entries.size());
    const int indexInB = int(b.m_Entries.size()) + (&a == &b ? 1 : 0);
    a.Append(UserListEntry{&b, indexInB});
    b.Append(UserListEntry{&a, indexInA});
}

void UserList::RemoveEntry(size_t index)
{
    assert(index < m_Entries.size());
    const size_t last = m_Entries.size() - 1;
    if (index != last)
    {
        const UserListEntry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.IsNode())
            moved.PeerNode()->m_Index = int(index);
        else
            moved.PeerList()->m_Entries[size_t(moved.peerIndex)].peerIndex = int(index);
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // In link order, so the peers' swap-removes leave their lists as they always did. Our own
    // entries stay in place until the end; a peer's repair may rewrite one of their peer indices.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const UserListEntry entry = m_Entries[i];
        if (entry.IsNode())
        {
            entry.PeerNode()->m_Target = nullptr;
            entry.PeerNode()->m_Index = -1;
        }
        else if (entry.PeerList() != this)
        {
            // Both ends of a link of the list to itself go with the array below.
            entry.PeerList()->RemoveEntry(size_t(entry.peerIndex));
        }
    }
    m_Entries.clear();
}

void UserList::Reserve(size_t count)
{
    m_Entries.reserve(count);
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    size_t i = m_Entries.size();
    while (i > 0)
    {
        --i;
        const UserListEntry entry = m_Entries[i];
        Object* receiver = entry.IsNode() ? entry.PeerNode()->GetOwner() : entry.PeerList()->GetOwner();
        if (receiver != nullptr)
        {
            MessageData data;
            SendMessageToObject(*receiver, message, data);
        }
        // A receiver may have removed links (or cleared the list): go on below what is left.
        if (m_Entries.size() < i)
            i = m_Entries.size();
    }
}

UserListNode::UserListNode(Object* owner) : m_Owner(owner) {}

UserListNode::~UserListNode()
{
    Clear();
}

void UserListNode::SetTarget(UserList& list)
{
    Clear();
    if (!MakeRoom(list.m_Entries, 1))
        return;
    m_Target = &list;
    m_Index = int(list.m_Entries.size());
    list.Append(UserListEntry{this, -1});
}

void UserListNode::Clear()
{
    if (m_Target != nullptr)
        m_Target->RemoveEntry(size_t(m_Index));
    m_Target = nullptr;
    m_Index = -1;
}
