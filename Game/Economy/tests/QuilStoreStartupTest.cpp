// The store manager's start-up in a scene: the instance, the icon lookup and the loading progress
// at Awake; at Start the store started with the game's catalogue before the level-progress world
// exists; a second manager never takes over nor starts the store again.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Economy/CurrencyIcons.h"
#include "Game/Run/GameInit.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/tests/ScriptComponentTestSupport.h"

namespace KestroKit
{
using Quillon::cCurrencyIcons;
using Quillon::cQuilStoreManager;
using LevelUp::KestroLevelUp;

namespace
{
std::vector<std::string>& StartupHeard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

// The start-up's order seen from the kit's events: when the meta sync starts the handler exists
// and the store has not started; then a listener after the handler's hears the store's
// initialised report, by which the manager knows it and the level world does not exist yet.
struct StartupProbe : Managed::ObjectHeader
{
    static void SyncStarted()
    {
        std::string line = "meta sync started";
        line += cQuilStoreManager::handler != nullptr ? ", handler made" : ", no handler";
        line += KestroStore::Initialized ? ", store started" : ", store not started";
        StartupHeard().push_back(line);
        StoreEvents::OnKestroStoreInitialized = static_cast<Action*>(Managed::DelegateCombine(
            StoreEvents::OnKestroStoreInitialized,
            Managed::DelegateNew(nullptr, nullptr, Internal::DeclaredMethod(Managed::ClassOf<StartupProbe>(), "Initialized"))));
    }
    static void Initialized()
    {
        cQuilStoreManager* manager = cQuilStoreManager::GetInstance();
        std::string line = "initialized";
        line += manager != nullptr && manager->HasKestroBeenInitialised() ? ", manager initialised" : ", manager not initialised";
        line += KestroLevelUp::s_InitialWorld == nullptr ? ", no level world" : ", a level world";
        StartupHeard().push_back(line);
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<StartupProbe>(kGameAssemblyFileName, "", "StartupProbe")
            .Method<&StartupProbe::SyncStarted>("SyncStarted", kMethodPublic | kMethodStatic)
            .Method<&StartupProbe::Initialized>("Initialized", kMethodPublic | kMethodStatic)
            .Done();
    }
};
} // namespace

class QuilStoreStartupTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        KestroLevelUp::ResetForTesting();
        cGameInit::m_Instance = nullptr;
        cGameInit::m_fLoadingProgress = 0.0f;
        cStorePopupController::g_WaitPopup.reset();
        cStorePopupController::g_SyncPopup.reset();
        StartupHeard().clear();
        ResetKit();
        WithStoreEvents("Store events");
        using Highway::ZazarovIvuvov;
        ZazarovIvuvov::OnMetaDataSyncStarted = Managed::DelegateCombine(
            ZazarovIvuvov::OnMetaDataSyncStarted,
            Managed::DelegateNew(nullptr, nullptr, Internal::DeclaredMethod(Managed::ClassOf<StartupProbe>(), "SyncStarted")));
    }

    // The server, sync and profile parts and the resolver's cache as in a new process.
    static void ResetKit()
    {
        Highway::KestroSync::ResetForTesting();
        Highway::ZazarovIvuvov::ResetForTesting();
        Profile::ProfileEvents::ResetForTesting();
        Profile::KestroProfile::ResetForTesting();
        Quillon::StoreEventHandler_ConflictResolver::ResetForTesting();
    }

    void TearDown() override
    {
        // The sync's frame counter outlives the scene.
        while (OrvexEngine::Ref<Highway::KestroSyncRunner> runner = OrvexEngine::Object::FindObjectOfType<Highway::KestroSyncRunner>())
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(runner->get_gameObject().Get()));
        cGameInit::m_Instance = nullptr;
        cGameInit::m_fLoadingProgress = 0.0f;
        cStorePopupController::g_WaitPopup.reset();
        cStorePopupController::g_SyncPopup.reset();
        KestroLevelUp::ResetForTesting();
        EconomyTest::TearDown();
        ResetKit();
    }

    // A script component on a game object that is not active yet, so its fields can be set as the
    // scene would before its Awake; Wake activates it.
    template <class T>
    T* MakeAsleep(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, 0, 0, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        return AddAsleep<T>(gameObject);
    }
    // A second script component on the object of one made asleep.
    template <class T>
    T* AddAsleep(Managed::WrapperObject* beside)
    {
        return AddAsleep<T>(&NativeOf(beside)->GetGameObject());
    }
    template <class T>
    T* AddAsleep(GameObject* gameObject)
    {
        int32_t behaviour = 0;
        T* instance = GameTests::AddScriptComponent<T>(*gameObject, &behaviour);
        m_Objects.push_back(behaviour);
        if (std::find(m_Asleep.begin(), m_Asleep.end(), gameObject) == m_Asleep.end())
            m_Asleep.push_back(gameObject);
        return instance;
    }
    void Wake()
    {
        for (GameObject* gameObject : m_Asleep)
            gameObject->Activate();
        m_Asleep.clear();
    }

    cCurrencyIcons* Icons(const char* currency)
    {
        auto* icons = static_cast<cCurrencyIcons*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCurrencyIcons>()));
        icons->m_CurrencyName = S(currency);
        for (OrvexEngine::Ref<OrvexEngine::Texture2D>* icon : {&icons->m_IconSmall, &icons->m_IconMedium, &icons->m_IconLarge})
            *icon = static_cast<OrvexEngine::Texture2D*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>()));
        return icons;
    }

    // Only the progress total is watched: its percentage display (without a label here) stays off.
    cGameInit* GameInit()
    {
        cGameInit* init = Make<cGameInit>("Game init");
        init->set_enabled(false);
        return init;
    }

    static int LinesWith(const std::string& part)
    {
        int n = 0;
        for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
            n += line.m_Text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // The level-progress kit's calls of the start-up's world, in order.
    static Strings WorldBuilt()
    {
        return {"AddScore mainLevel mainScore", "AddScore mainLevel gemsScore", "AddInnerWorld mainWorld mainLevel",
                "Initialize mainWorld"};
    }

    std::vector<GameObject*> m_Asleep;
};

TEST_F(QuilStoreStartupTest, AwakeMakesTheInstanceFilesTheFirstIconsOfACurrencyAndReportsTwo)
{
    cGameInit* init = GameInit();
    cQuilStoreManager* manager = MakeAsleep<cQuilStoreManager>("Store manager");
    cCurrencyIcons* gems = Icons("currency_gems");
    cCurrencyIcons* films = Icons("currency_microfilms");
    cCurrencyIcons* gemsAgain = Icons("currency_gems");
    for (cCurrencyIcons* icons : {gems, films, gemsAgain})
        Managed::ListAdd(manager->m_CurrencyIcons, &icons);
    manager->m_WaitPopupName = S("popup_store_wait");
    EXPECT_EQ(cQuilStoreManager::GetInstance(), nullptr);
    Wake();

    EXPECT_EQ(cQuilStoreManager::GetInstance(), manager);
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, 2.0f);
    ASSERT_TRUE(cStorePopupController::g_WaitPopup);
    EXPECT_EQ(cStorePopupController::g_WaitPopup->GetName(), "popup_store_wait");
    // The first entry of a currency wins; the sizes beyond the three give null.
    EXPECT_EQ(manager->GetCurrencyIconSmall(S("currency_gems")).Get(), gems->m_IconSmall.Get());
    EXPECT_EQ(manager->GetCurrencyIcon(S("currency_gems"), Quillon::CURRENCY_ICON_LARGE).Get(), gems->m_IconLarge.Get());
    EXPECT_EQ(manager->GetCurrencyIconMedium(S("currency_microfilms")).Get(), films->m_IconMedium.Get());
    EXPECT_EQ(manager->GetCurrencyIcon(S("currency_gems"), static_cast<Quillon::eCurrencyIconSizes>(3)).Get(), nullptr);
    EXPECT_EQ(manager->GetCurrencyIconLarge(S("currency_blockyriley")).Get(), nullptr);
    // Nothing starts before the first frame.
    EXPECT_FALSE(KestroStore::Initialized);
}

TEST_F(QuilStoreStartupTest, WithoutTheBootComponentNothingIsReported)
{
    cQuilStoreManager* manager = Make<cQuilStoreManager>("Store manager");
    Step();
    EXPECT_EQ(cQuilStoreManager::GetInstance(), manager);
    EXPECT_TRUE(KestroStore::Initialized);
    EXPECT_EQ(cGameInit::GetInstance(), nullptr);
}

TEST_F(QuilStoreStartupTest, StartStartsTheStoreBeforeTheLevelWorldExistsAndReportsFour)
{
    cGameInit* init = GameInit();
    cQuilStoreManager* manager = Make<cQuilStoreManager>("Store manager");
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, 2.0f);
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, 6.0f);
    // The handler first, the syncs before the store; the store reported itself initialised
    // inside its start, the manager heard it before the level world was built.
    EXPECT_EQ(StartupHeard(), (Strings{"meta sync started, handler made, store not started",
                                       "initialized, manager initialised, no level world"}));
    EXPECT_TRUE(manager->HasKestroBeenInitialised());
    EXPECT_TRUE(Highway::KestroHighway::IsInitialized());
    EXPECT_TRUE(Highway::KestroSync::s_MetaSyncRunning);
    EXPECT_TRUE(Highway::KestroSync::s_StateSyncRunning);
    EXPECT_EQ(manager->m_KestroSyncState, Quillon::META_SYNC | Quillon::STATE_SYNC);
    EXPECT_TRUE(KestroStore::Initialized);
    EXPECT_EQ(T(StoreInfo::GetItemByItemId("currency_gems")->Name), "Diamonds");
    EXPECT_EQ(StoreInfo::Goods()->size(), 184u);

    // The level-progress world: "mainLevel" in "mainWorld" with its two scores in order.
    LevelUp::Level* level = KestroLevelUp::GetLevel(S("mainLevel"));
    ASSERT_NE(level, nullptr);
    LevelUp::World* world = KestroLevelUp::GetWorld(S("mainWorld"));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world, KestroLevelUp::s_InitialWorld);
    ASSERT_EQ(world->m_InnerWorlds->m_Size, 1);
    EXPECT_EQ(*static_cast<LevelUp::World**>(Managed::ListElementAddress(world->m_InnerWorlds, 0)), level);
    ASSERT_EQ(level->m_Scores->m_Size, 2);
    auto* mainScore = *static_cast<LevelUp::Score**>(Managed::ListElementAddress(level->m_Scores, 0));
    auto* gemsScore = *static_cast<LevelUp::Score**>(Managed::ListElementAddress(level->m_Scores, 1));
    EXPECT_EQ(T(mainScore->get_ID()), "mainScore");
    EXPECT_EQ(Managed::ObjectGetClass(mainScore), Managed::ClassOf<LevelUp::Score>());
    EXPECT_EQ(T(gemsScore->get_ID()), "gemsScore");
    ASSERT_EQ(Managed::ObjectGetClass(gemsScore), Managed::ClassOf<LevelUp::VirtualItemScore>());
    EXPECT_EQ(T(static_cast<LevelUp::VirtualItemScore*>(gemsScore)->AssociatedItemId), "currency_gems");
    EXPECT_EQ(KestroLevelUp::Calls(), WorldBuilt());
    // Without a profile component in the scene the profile kit stays off; without a resolver
    // component the kit's own resolver stays.
    EXPECT_FALSE(manager->UsingProfileComponent());
    EXPECT_FALSE(Profile::KestroProfile::s_Initialized);
    EXPECT_EQ(Highway::KestroSync::CurrentStateConflictResolver, Highway::KestroSync::DefaultResolver());
    // Later frames start nothing again; the first state sync ends by frame 31.
    int frame = 1;
    while (!manager->m_HaveCompletedAStateSync && frame < 40)
        Step(), ++frame;
    EXPECT_GE(frame, 30);
    EXPECT_LE(frame, 31);
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, 6.0f);
    EXPECT_EQ(StartupHeard().size(), 2u);
    EXPECT_EQ(LinesWith("already initialized"), 0);
}

// A second manager (the boot scene loaded again): the first stays the instance with its icons,
// and the store is not started a second time (the kit's refusal would reach the player as a store
// error).
TEST_F(QuilStoreStartupTest, ASecondManagerNeitherTakesOverNorStartsTheStoreAgain)
{
    cGameInit* init = GameInit();
    cQuilStoreManager* first = MakeAsleep<cQuilStoreManager>("Store manager");
    cCurrencyIcons* gems = Icons("currency_gems");
    Managed::ListAdd(first->m_CurrencyIcons, &gems);
    Wake();
    Step();
    ASSERT_EQ(StartupHeard().size(), 2u);
    cQuilStoreManager* second = MakeAsleep<cQuilStoreManager>("Store manager again");
    cCurrencyIcons* other = Icons("currency_gems");
    Managed::ListAdd(second->m_CurrencyIcons, &other);
    Wake();
    Step(2);
    EXPECT_EQ(cQuilStoreManager::GetInstance(), first);
    EXPECT_EQ(cQuilStoreManager::GetInstance()->GetCurrencyIconSmall(S("currency_gems")).Get(), gems->m_IconSmall.Get());
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, 6.0f);
    EXPECT_EQ(StartupHeard().size(), 2u);
    EXPECT_EQ(LinesWith("already initialized"), 0);
    EXPECT_EQ(KestroLevelUp::Calls(), WorldBuilt());
}

// The components beside the manager and in the scene: the resolver's strategy is installed before
// the syncs start, and a profile events component turns the profile kit on.
TEST_F(QuilStoreStartupTest, TheResolverBesideTheManagerAndTheProfileComponentTakePart)
{
    cQuilStoreManager* manager = MakeAsleep<cQuilStoreManager>("Store manager");
    auto* resolver = AddAsleep<Quillon::StoreEventHandler_ConflictResolver>(manager);
    resolver->m_ConflictStrategy = Quillon::NO_SYNCING;
    MakeAsleep<Profile::ProfileEvents>("Profile Events");
    Wake();
    Step();
    ASSERT_NE(Quillon::StoreEventHandler_ConflictResolver::s_NoSyncingResolver, nullptr);
    EXPECT_EQ(Highway::KestroSync::CurrentStateConflictResolver, Quillon::StoreEventHandler_ConflictResolver::s_NoSyncingResolver);
    EXPECT_TRUE(manager->UsingProfileComponent());
    EXPECT_TRUE(Profile::KestroProfile::s_Initialized);
    EXPECT_TRUE(manager->HasKestroBeenInitialised());
}

// An instance the engine has destroyed counts as none: the next manager to wake takes its place.
TEST_F(QuilStoreStartupTest, AManagerWakingAfterTheInstanceWasDestroyedTakesItsPlace)
{
    cQuilStoreManager* first = Make<cQuilStoreManager>("Store manager");
    ASSERT_EQ(cQuilStoreManager::GetInstance(), first);
    DestroySingleObject(NativeOf(first));
    cQuilStoreManager* second = Make<cQuilStoreManager>("Store manager again");
    EXPECT_EQ(cQuilStoreManager::GetInstance(), second);
}
} // namespace KestroKit
