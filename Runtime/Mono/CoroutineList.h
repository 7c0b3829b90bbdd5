#pragma once
// The intrusive list of a behaviour's coroutines: circular and doubly linked; the head is a node
// without owner that lives in the behaviour, each record carries one node. Header-only so the
// behaviour's header needs nothing of the coroutine record itself.

class Coroutine;

class CoroutineListNode
{
public:
    explicit CoroutineListNode(Coroutine* owner = nullptr) : m_Owner(owner) {}
    ~CoroutineListNode() { RemoveFromList(); }
    CoroutineListNode(const CoroutineListNode&) = delete;
    CoroutineListNode& operator=(const CoroutineListNode&) = delete;

    bool IsInList() const { return m_Next != nullptr && m_Next != this; }
    Coroutine* GetOwner() const { return m_Owner; }
    CoroutineListNode* Next() const { return m_Next; }

    // Unlinks the node; an unlinked node stays as it is.
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }

    // Appends `node` at the end of the list this head starts (the node leaves any other list).
    void PushBack(CoroutineListNode& node)
    {
        node.RemoveFromList();
        if (m_Next == nullptr)
            m_Prev = m_Next = this;
        node.m_Prev = m_Prev;
        node.m_Next = this;
        m_Prev->m_Next = &node;
        m_Prev = &node;
    }

    // For a head: the list holds no record.
    bool Empty() const { return !IsInList(); }

private:
    CoroutineListNode* m_Prev = nullptr;
    CoroutineListNode* m_Next = nullptr;
    Coroutine* m_Owner;
};
