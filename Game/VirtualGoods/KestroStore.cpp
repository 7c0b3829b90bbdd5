/*
 * Starts the store once: it checks the configured secret, hands the assets to StoreInfo, sets the
 * Initialized flag and tells the scene's StoreEvents. An unusable secret ends the start with a
 * managed exception, while a repeated start reports an error and returns false.
 */
#include "Game/VirtualGoods/KestroStore.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/ScriptHelperClasses.h"

#include <string>

namespace KestroKit
{
namespace
{
// Leaves by raising, so callers need no return after it.
[[noreturn]] void StopStart(const char* line)
{
    KestroUtils::LogError(KestroStore::TAG, line);
    Managed::Raise(Managed::ExceptionNew(Managed::ClassOf<OrvexEngine::ExitGUIException>(), nullptr));
}
} // namespace

bool KestroStore::Initialize(Managed::ObjectHeader* storeAssets)
{
    const std::string secret = CoreSettings::KestroSecret();
    // The secret is checked before the Initialized flag, so a missing one raises even on a
    // repeated call.
    if (secret.empty())
        StopStart("MISSING KestroSecret !!! Stopping here !!");
    if (secret == CoreSettings::ONLY_ONCE_DEFAULT)
        StopStart("You have to change KestroSecret !!! Stopping here !!");

    // A missing component only causes a log line; the start goes on.
    if (!OrvexEngine::Object::FindObjectOfType<StoreEvents>())
        KestroUtils::LogDebug(TAG, "StoreEvents Component not found in scene. We're continuing from here but you "
                                   "won't get many events.");

    // Worked out once and used to guard both event calls below.
    const bool haveEvents = static_cast<bool>(OrvexEngine::Ref<StoreEvents>(StoreEvents::Instance));
    if (Initialized)
    {
        const char* message = "KestroStore is already initialized. You can't initialize it twice!";
        if (haveEvents)
            StoreEvents::Instance->onUnexpectedErrorInStore(Managed::StringNew(message), true);
        KestroUtils::LogError(TAG, message);
        return false;
    }

    KestroUtils::LogDebug(TAG, "KestroStore Initializing ...");
    // The assets are stored before the flag and the event, so a listener told of the start finds
    // them in place.
    StoreInfo::SetStoreAssets(storeAssets);
    Initialized = true;
    if (haveEvents)
        StoreEvents::Instance->onKestroStoreInitialized(Managed::StringNew(""), true);
    return true;
}

void KestroStore::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroStore>(kGameAssemblyFileName, Internal::kStoreNamespace, "KestroStore")
        .StaticField("Initialized", &KestroStore::Initialized, kFieldPrivate)
        .Method<&KestroStore::Initialize>("Initialize", kMethodPublic | kMethodStatic)
        .Method<&KestroStore::get_Initialized>("get_Initialized", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace KestroKit
