/*
 * Links users to a motion, passes messages on to them, and empties the list in PrepareForDestroy
 * before the base class's own teardown runs.
 */
#include "Runtime/AnimationData/Motion.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(Motion)

Motion::Motion(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_UserList(this) {}

Motion::~Motion() = default;

void Motion::PrepareForDestroy()
{
    m_UserList.Clear();
    NamedObject::PrepareForDestroy();
}

void Motion::AddObjectUser(UserList& user)
{
    UserList::AddUser(m_UserList, user);
}

void Motion::NotifyUsers(const MessageIdentifier& message)
{
    m_UserList.SendMessage(message);
}
