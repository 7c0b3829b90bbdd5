// The store manager's start-up: the instance and its icons at Awake, the store kit started with
// the game's catalogue at Start.

#include "Game/Economy/QuilStoreManager.h"

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/Run/GameInit.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroStore.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Platform/ManagedRuntime/ManagedString.h"

namespace Quillon
{
void cQuilStoreManager::Awake()
{
    DontDestroyOnLoad(get_gameObject());
    // A destroyed instance counts as none.
    if (OrvexEngine::Ref<cQuilStoreManager>(m_Instance))
        return;
    cStorePopupController::initialise(m_WaitPopupName);
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(2.0f);
    m_Instance = this;
    BuildCurrencyIconLookup();
}

void cQuilStoreManager::Start()
{
    // A second manager (the boot scene loaded again) would start the store a second time: the
    // kit refuses that with a store error, which the player would see as a failed purchase.
    if (m_Instance != this)
        return;
    SetupStore();
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(4.0f);
}

void cQuilStoreManager::SetupStore()
{
    using namespace KestroKit::LevelUp;
    // The handler listens before anything it hears can happen: the store's initialised report
    // and the syncs' starts come during the calls below.
    handler = StoreEventHandler::New();
    if (OrvexEngine::Ref<StoreEventHandler_ConflictResolver> resolver = GetComponent<StoreEventHandler_ConflictResolver>())
        resolver->RegisterConflictStrategy();
    KestroKit::Highway::KestroHighway::Initialize();
    KestroKit::Highway::KestroSync::Initialize(true, true);
    KestroKit::KestroStore::Initialize(QuilStore::New());
    if (OrvexEngine::Object::FindObjectOfType<KestroKit::Profile::ProfileEvents>())
    {
        m_UseKestroProfile = true;
        KestroKit::Profile::KestroProfile::Initialize();
    }

    World* world = World::New(Managed::StringNew("mainWorld"));
    Level* level = Level::New(Managed::StringNew("mainLevel"));
    Score* score = Score::New(Managed::StringNew("mainScore"));
    VirtualItemScore* gems = VirtualItemScore::New(Managed::StringNew("gemsScore"), Managed::StringNew("currency_gems"));
    level->AddScore(score);
    level->AddScore(gems);
    world->AddInnerWorld(level);
    KestroLevelUp::Initialize(world);
}
} // namespace Quillon
