#include "Game/Social/FacebookManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cFacebookManager* cFacebookManager::s_Instance = nullptr;
cStaticEvent<> cFacebookManager::OnManualFBLoginCall;

void cFacebookManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cFacebookManager>(kGameAssemblyFileName, "QVSocial", "cFacebookManager",
                                            Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cFacebookManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}
