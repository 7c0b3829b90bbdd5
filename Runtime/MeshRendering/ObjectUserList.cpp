/*
 * Links, counts, unlinks and notifies user nodes on a circular list whose head is itself a node,
 * so no operation needs a null or empty case.
 */
#include "Runtime/MeshRendering/ObjectUserList.h"

void ObjectUserList::Add(ObjectUserNode& node)
{
    node.Unlink();
    node.previous = m_Head.previous;
    node.next = &m_Head;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
}

int ObjectUserList::Count() const
{
    int count = 0;
    for (const ObjectUserNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

void ObjectUserList::Clear()
{
    while (m_Head.IsLinked())
        m_Head.next->Unlink();
}

void ObjectUserList::NotifyAll(int message, Object* usedObject)
{
    if (message != kUsedObjectDestroyed && message != kUsedObjectChanged)
        return;
    for (ObjectUserNode* node = m_Head.next; node != &m_Head;)
    {
        // Read before the call, because a user that unlinks itself points its own next back at
        // itself and the walk would never end.
        ObjectUserNode* next = node->next;
        if (node->user)
        {
            if (message == kUsedObjectDestroyed)
                node->user->OnUsedObjectDestroyed(usedObject);
            else
                node->user->OnUsedObjectChanged(usedObject);
        }
        node = next;
    }
}
