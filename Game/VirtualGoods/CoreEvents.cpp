#include "Game/VirtualGoods/CoreEvents.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

namespace KestroKit
{
void CoreEvents::Awake()
{
    // A destroyed instance compares equal to null, as the engine's objects do.
    if (!OrvexEngine::Ref<CoreEvents>(instance))
    {
        instance = this;
        OrvexEngine::Object::DontDestroyOnLoad(OrvexEngine::Ref<OrvexEngine::Object>(get_gameObject().Get()));
        Initialize();
        return;
    }
    OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(get_gameObject().Get()));
}

void CoreEvents::Initialize()
{
    KestroUtils::LogDebug(TAG, "Initializing CoreEvents and Kestro Core ...");
    // Passed on untested: the store's start refuses a placeholder secret.
    const std::string secret = CoreSettings::KestroSecret();
    kestroCore_Init(secret.c_str(), CoreSettings::DebugMessages() ? 1 : 0);
    // A database file the store cannot read stays as it is; the game plays on a fresh one.
    keyValStorage_SetAsideUnreadableDatabase();
}

void CoreEvents::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<CoreEvents>(kGameAssemblyFileName, Internal::kStoreNamespace, "CoreEvents",
                             ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("instance", &CoreEvents::instance)
        .Method<&CoreEvents::Awake>("Awake", kMethodPrivate)
        .Method<&CoreEvents::Initialize>("Initialize", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace KestroKit
