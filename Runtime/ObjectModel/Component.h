#pragma once
// Component (class ID 2): what a game object is made of. Every component belongs to at most one
// game object, which it reaches through a direct pointer kept in step with the game object's list.

#include "Runtime/ObjectModel/EditorExtension.h"

struct MessageData;
struct MessageIdentifier;
class GameObject;
class Transform;

class Component : public EditorExtension
{
    ORVEX_OBJECT_CLASS(Component, EditorExtension, 2, false)
    ORVEX_DECLARE_TRANSFER
public:
    Component(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Component() override;

    // The bits of engine notifications this component wants (8: "OnTransformChanged"); 0 here.
    virtual int GetMessageInterest();
    // Told the game object's new combined mask.
    virtual void SetMessageInterest(int supportedMessages);
    // Before the component or its game object is destroyed.
    virtual void WillDestroy();
    // The game object is leaving the active state.
    virtual void Deactivate(int mode);

    void AfterLoad(int mode) override;
    // Adds the component to its game object's list when the game object does not list it.
    void CheckConsistency() override;
    // The game object's name; the class name without one.
    const char* GetName() const override;
    // Renames the game object; nothing without one.
    void SetName(const char* name) override;

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const;
    // The list owner's back reference; only GameObject and repair code set it.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    // The game object is active in hierarchy (false without one).
    bool IsActive() const;

    // The game object's Transform or RectTransform; asserts that there is one.
    Transform& GetTransform() const;
    Transform* QueryTransform() const;
    // Another component of the same game object by class (derived classes count); null without one.
    Component* QueryComponentByClassID(int classID) const;
    template <class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentByClassID(T::kClassID)); }

    // Sends to the game object's components; nothing without a game object.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    // Convenience: a message without a parameter.
    void SendMessage(const MessageIdentifier& message);


private:
    GameObject* m_GameObject = nullptr;
};
