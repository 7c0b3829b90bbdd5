#pragma once
// What an animator state can play. A motion keeps the objects that use it so that a change can be
// announced to all of them.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/UserList.h"

struct MessageIdentifier;

class Motion : public NamedObject
{
    ORVEX_OBJECT_CLASS(Motion, NamedObject, 207, true)
public:
    Motion(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Motion() override;

    void PrepareForDestroy() override;

    virtual float GetDuration() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetEffectiveSpeed() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLegacy() = 0;
    // Links the user's list and this motion's both ways.
    virtual void AddObjectUser(UserList& user);

    void NotifyUsers(const MessageIdentifier& message);
    UserList& GetUserList() { return m_UserList; }

private:
    UserList m_UserList;
};
