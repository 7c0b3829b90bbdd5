#include "Game/StoreFront/Upgrade3DObject.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Transform.h"

void cUpgrade3DObject::Setup3DObjectForUnlockScreen(Managed::StringObject* storeName, bool force)
{
    if (!m_Transform)
        m_Transform = get_transform();
    m_UnlockScreenStoreName = storeName;
    m_UnlockScreenForced = force;
    ++m_UnlockScreenSetups;
}

void cUpgrade3DObject::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUpgrade3DObject;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUpgrade3DObject", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Transform", &C::m_Transform, kFieldPrivate | kFieldNotSerialized)
        .Field("m_Scale", &C::m_Scale)
        .Field("m_UnlockScreenStoreName", &C::m_UnlockScreenStoreName, kFieldPrivate | kFieldNotSerialized)
        .Field("m_UnlockScreenForced", &C::m_UnlockScreenForced, kFieldPrivate | kFieldNotSerialized)
        .Field("m_UnlockScreenSetups", &C::m_UnlockScreenSetups, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::Setup3DObjectForUnlockScreen>("Setup3DObjectForUnlockScreen")
        .Done();
}
