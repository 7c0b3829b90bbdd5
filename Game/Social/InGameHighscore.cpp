#include "Game/Social/InGameHighscore.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cInGameHighscore::RegisterManagedClass()
{
    using namespace Managed;
    using H = cInGameHighscore;
    ClassBuilder<H>(kGameAssemblyFileName, "", "cInGameHighscore", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&H::ShowInGameHighscore>("ShowInGameHighscore")
        .Method<&H::HideInGameHighscore>("HideInGameHighscore")
        .Done();
}
