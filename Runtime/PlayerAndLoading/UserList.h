#pragma once
// Who uses an object: a UserList records the objects that use its owner, so the owner can tell all
// of them with one engine message, and either side can go without leaving a dangling link. Links
// are symmetric (each side knows where it sits in the other's list), so removing one is a
// swap-remove on both sides. A UserListNode is a one-way membership in one list. Both are embedded
// in their owner objects. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

class Object;
class UserList;
class UserListNode;
struct MessageIdentifier;

// One link: the peer list and the position of the reverse link in it, or a node and -1.
struct UserListEntry
{
    void* peer = nullptr;
    int peerIndex = -1;

    bool IsNode() const { return peerIndex == -1; }
    UserList* PeerList() const { return static_cast<UserList*>(peer); }
    UserListNode* PeerNode() const { return static_cast<UserListNode*>(peer); }
};

class UserList
{
public:
    explicit UserList(Object* owner);
    // Unlinks every peer first.
    ~UserList();
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links two lists both ways; the same pair may be linked more than once.
    static void AddUser(UserList& a, UserList& b);
    // Unlinks every peer (nodes lose their target, lists their reverse link) and frees the entries.
    void Clear();
    void Reserve(size_t count);
    // Sends the message (data {0, 0, 0}) to every peer's owner, last link first; links a receiver
    // removes are skipped.
    void SendMessage(const MessageIdentifier& message);

    Object* GetOwner() const { return m_Owner; }
    size_t GetEntryCount() const { return m_Entries.size(); }
    size_t GetEntryCapacity() const { return m_Entries.capacity(); }
    const UserListEntry& GetEntry(size_t index) const { return m_Entries[index]; }

private:
    friend class UserListNode;
    // Swap-remove: the last link moves into the hole and its peer learns the new position.
    void RemoveEntry(size_t index);
    bool Append(const UserListEntry& entry);

    Object* m_Owner;
    dynamic_array<UserListEntry> m_Entries;
};

class UserListNode
{
public:
    explicit UserListNode(Object* owner);
    // Leaves its list first.
    ~UserListNode();
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Leaves the current list (if any), then joins the list at its end.
    void SetTarget(UserList& list);
    // Leaves the current list; target null, index -1 afterwards.
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    UserList* GetTarget() const { return m_Target; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;

    Object* m_Owner;
    UserList* m_Target = nullptr;
    int m_Index = -1;
};
