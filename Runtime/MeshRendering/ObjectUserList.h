#pragma once
// The users of an object (renderers drawing a mesh, colliders built from it): an intrusive circular
// list of nodes headed by the list itself. The used object notifies its users through it when it
// changes or goes away.

class Object;

// What an intermediate renderer implements to hear from the mesh it draws.
class IObjectUser
{
public:
    virtual ~IObjectUser() = default;
    virtual void OnUsedObjectDestroyed(Object* object) = 0;
    virtual void OnUsedObjectChanged(Object*) {}
};

// A user's link. `object` is the user for message dispatch; `user` for NotifyAll.
struct ObjectUserNode
{
    ObjectUserNode* previous = this;
    ObjectUserNode* next = this;
    Object* object = nullptr;
    IObjectUser* user = nullptr;

    ObjectUserNode() = default;
    ObjectUserNode(const ObjectUserNode&) = delete;
    ObjectUserNode& operator=(const ObjectUserNode&) = delete;
    ~ObjectUserNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
};

// ObjectUserList::NotifyAll messages.
enum ObjectUserMessage : int
{
    kUsedObjectDestroyed = 0,
    kUsedObjectChanged = 1,
};

class ObjectUserList
{
public:
    ObjectUserList() = default;
    ~ObjectUserList() { Clear(); }
    ObjectUserList(const ObjectUserList&) = delete;
    ObjectUserList& operator=(const ObjectUserList&) = delete;

    // Links the node at the end (unlinking it from any list first).
    void Add(ObjectUserNode& node);
    bool IsEmpty() const { return !m_Head.IsLinked(); }
    int Count() const;
    // Unlinks every node.
    void Clear();
    // 0: every user's OnUsedObjectDestroyed, 1: OnUsedObjectChanged; other values nothing. A user
    // may unlink itself from inside its call.
    void NotifyAll(int message, Object* usedObject);

    ObjectUserNode* First() { return m_Head.next; }
    ObjectUserNode* End() { return &m_Head; }

private:
    ObjectUserNode m_Head;
};
