#include "Game/StoreFront/MysteryBoxManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cStaticEvent<> cMysteryBoxManager::OnMysteryRewardDismissed;

void cMysteryBoxManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cMysteryBoxManager>(kGameAssemblyFileName, "", "cMysteryBoxManager",
                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Done();
}
