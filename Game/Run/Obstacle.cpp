/*
 * Registers the obstacle enumeration and the component that carries one of its values.
 */
#include "Game/Run/Obstacle.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(eObstacleType*)
{
    Managed::ClassBuilder<eObstacleType>(kGameAssemblyFileName, "", "eObstacleType").Done();
}

void cObstacle::RegisterManagedClass()
{
    using namespace Managed;
    // m_Type is of this enum, so its class is requested first.
    ClassOf<eObstacleType>();
    ClassBuilder<cObstacle>(kGameAssemblyFileName, "", "cObstacle", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Type", &cObstacle::m_Type)
        .Done();
}
