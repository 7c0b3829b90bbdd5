// The 3D menu characters: the model's load, placement, entry, fidgets and unload with the
// model's animator and the resources answered by the test; the results screen's character and
// the held-back character reward.

#include "Game/StoreFront/tests/CharacterTestSupport.h"

#include "Game/Run/CharacterShadows.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/Weapon.h"
#include "Game/StoreFront/CharacterSelectAnimationController.h"
#include "Game/StoreFront/CharacterSelectGunManager.h"
#include "Game/StoreFront/LoginRewardCharacterUnlocked.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/Results3DCharacterControl.h"
#include "Game/UI/PopupManager.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/TagManager.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Ref;

// What the stand-ins answer and write down.
struct MenuCharacterWorld
{
    OrvexEngine::GameObject* m_Model = nullptr; // every "CharacterSelect/..." path loads it
    // One answer for every request: setting it finishes all pending loads at once, and any load
    // asked for afterwards is done from the start.
    bool m_LoadsDone = false;
    // The paths asked for asynchronously, in order and with repeats, so a test can tell one load
    // from two.
    std::vector<std::string> m_Loads;
    std::vector<std::string> m_Triggers;
    std::string m_State; // the animator's current state
    int m_Unloads = 0;
};
MenuCharacterWorld& MenuWorld()
{
    static MenuCharacterWorld s_World;
    return s_World;
}

int32_t MenuCharacterHash(const std::string& name)
{
    // The mask keeps the hash within 31 bits, so it never turns negative as an int32_t. It need
    // not match the engine's own hash, because the trigger ids and the state hashes in these tests
    // both come from this function.
    return static_cast<int32_t>(std::hash<std::string>()(name) & 0x7fffffff);
}
const char* const kMenuCharacterTriggers[] = {"CS_Enter", "CS_Exit", "CS_Fidget", "CS_Fidget_2"};

int32_t MenuStandInHash(Managed::StringObject* name) { return MenuCharacterHash(Managed::StringToUTF8(name)); }
void MenuStandInTrigger(Managed::ObjectHeader*, int32_t id)
{
    // The animator is handed just the number, so the name is found again by hashing each known
    // trigger and comparing.
    for (const char* trigger : kMenuCharacterTriggers)
        if (MenuCharacterHash(trigger) == id)
            MenuWorld().m_Triggers.push_back(trigger);
}
::AnimatorStateInfo MenuStandInState(Managed::ObjectHeader*, int32_t)
{
    ::AnimatorStateInfo info;
    // All three hashes get the same value, so the state is recognised whether the code compares
    // its name, its path or its full path. The name is read anew on each query, so a test changes
    // the state by assigning m_State.
    info.m_Name = info.m_Path = info.m_FullPath = MenuCharacterHash(MenuWorld().m_State);
    return info;
}
Managed::ObjectHeader* MenuStandInLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    // rfind with position 0 can match only at the start of the string, which makes this a prefix
    // test. Paths outside that folder load nothing.
    return Managed::StringToUTF8(path).rfind("CharacterSelect/", 0) == 0 ? MenuWorld().m_Model : nullptr;
}
Managed::ObjectHeader* MenuStandInLoadAsync(Managed::StringObject* path, Managed::ObjectHeader* type)
{
    // Recorded when the load is asked for, not when it finishes, so a test can check the requests
    // while the load is still pending.
    MenuWorld().m_Loads.push_back(Managed::StringToUTF8(path));
    auto* request = static_cast<OrvexEngine::ResourceRequest*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::ResourceRequest>()));
    request->m_Path = path;
    request->m_Type = type;
    return request;
}
bool MenuStandInIsDone(ScriptingObjectPtr) { return MenuWorld().m_LoadsDone; }
Managed::ObjectHeader* MenuStandInUnloadUnused()
{
    // Nothing is unloaded; the count shows that the release was asked for, and the null result
    // means there is no operation to wait on.
    ++MenuWorld().m_Unloads;
    return nullptr;
}

class MenuCharacterTest : public CharacterUiTest
{
protected:
    void SetUp() override
    {
        CharacterUiTest::SetUp();
        // A fresh world for each test: no model, loads pending, nothing recorded and an empty
        // animator state.
        MenuWorld() = MenuCharacterWorld();
        m_StandIns.Put("OrvexEngine.Animator::StringToHash(System.String)", reinterpret_cast<InternalCallFunction>(&MenuStandInHash));
        m_StandIns.Put("OrvexEngine.Animator::SetTriggerID(System.Int32)", reinterpret_cast<InternalCallFunction>(&MenuStandInTrigger));
        m_StandIns.Put("OrvexEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)",
                       reinterpret_cast<InternalCallFunction>(&MenuStandInState));
        m_StandIns.Put("OrvexEngine.Resources::Load(System.String,System.Type)", reinterpret_cast<InternalCallFunction>(&MenuStandInLoad));
        m_StandIns.Put("OrvexEngine.Resources::LoadAsync(System.String,System.Type)",
                       reinterpret_cast<InternalCallFunction>(&MenuStandInLoadAsync));
        m_StandIns.Put("OrvexEngine.AsyncOperation::get_isDone()", reinterpret_cast<InternalCallFunction>(&MenuStandInIsDone));
        m_StandIns.Put("OrvexEngine.Resources::UnloadUnusedAssets()", reinterpret_cast<InternalCallFunction>(&MenuStandInUnloadUnused));
        // A fixed seed makes the random fidget delay and the choice of the first fidget the same
        // on every run, so a failure can be repeated.
        SeedGlobalRandom(3);
    }
    void TearDown() override
    {
        cUIManager::m_Instance = nullptr;
        CharacterUiTest::TearDown();
    }

    // The model: an animator, the gun manager with two guns and a pelvis bone one level down.
    void MakeModel()
    {
        GameObject* model = CreateGameObject("Model", 1, 0, "Transform", "Animator", nullptr);
        m_Objects.push_back(model->GetInstanceID());
        m_Guns = Add<cCharacterSelectGunManager>(*model);
        GameObject* hips = CreateGameObject("Bip01", 1, 0, "Transform", nullptr);
        m_Objects.push_back(hips->GetInstanceID());
        // The bones form a chain, model to "Bip01" to "Bip01 Pelvis", so code that looks only at
        // the model's direct children finds neither the pelvis nor all the objects that need the
        // layer.
        Wrap(*hips)->get_transform()->SetParent(Wrap(*model)->get_transform(), false);
        GameObject* pelvis = CreateGameObject("Bip01 Pelvis", 1, 0, "Transform", nullptr);
        m_Objects.push_back(pelvis->GetInstanceID());
        Wrap(*pelvis)->get_transform()->SetParent(Wrap(*hips)->get_transform(), false);
        // This is the loaded original. A character places a new object from it each time, which is
        // how one load can serve two placements.
        MenuWorld().m_Model = Wrap(*model);
    }
    // A menu character with its animation controller and a shadow prefab (a shadow with an image).
    c3DMenuCharacter* MenuCharacter(bool withShadow = true)
    {
        MakeModel();
        // Created inactive so that adding the scripts does not wake them; waking builds the shadow
        // from the prefab, which is not set until further down.
        GameObject* object = CreateGameObject("Menu character", 0, 0, "Transform", nullptr);
        m_Objects.push_back(object->GetInstanceID());
        Root(*object); // its shadow and models are made under it
        Add<CharacterSelectAnimationController>(*object);
        c3DMenuCharacter* character = Add<c3DMenuCharacter>(*object);
        if (withShadow)
        {
            GameObject& shadow = Obj("Shadow prefab");
            cCharacter2DShadow* shadowScript = Add<cCharacter2DShadow>(shadow);
            shadowScript->m_ShadowImage = Add<OrvexEngine::UI::Image>(Obj("Shadow image", &shadow));
            character->m_ShadowPrefab = Wrap(shadow);
        }
        object->Activate(); // wakes it with the prefab set
        return character;
    }
    GameObject* ModelOf(c3DMenuCharacter* character) const
    {
        // Gives the native object behind the managed reference, so a test can tell whether two
        // placements are the same object, or null when no model is placed.
        return character->m_RunnerObject ? static_cast<GameObject*>(reinterpret_cast<::Object*>(character->m_RunnerObject->m_CachedPtr)) : nullptr;
    }
    // Placed models go with their menu character's subtree.
    void Track(c3DMenuCharacter*) {}

    InternalCallStandIns m_StandIns;
    cCharacterSelectGunManager* m_Guns = nullptr;
};
} // namespace

TEST_F(MenuCharacterTest, AModelLoadsIsPlacedOnItsLayerAndEnters)
{
    Give(Brisko);
    // Set before the character is made, because it reads the equipped member as it wakes.
    m_Player->GetSaveData()->SetEquippedCharacter(AgentRezur);
    // The scene's layers, as the sample's tag manager names them.
    Object* previousTags = ManagerPtrByIndex(kManagerIndexTagManager);
    // A tag manager of the test's own with one named layer, put in the engine's slot in place of
    // the current one, so the layer number expected below does not depend on the project's
    // settings.
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetDefaults();
    tags->RegisterLayer(9, "MenuScrollCharacter");
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);
    c3DMenuCharacter* character = MenuCharacter();
    EXPECT_EQ(character->m_Character, AgentRezur) << "the equipped character at waking";
    ASSERT_TRUE(character->m_Shadow);
    // The shadow exists from waking but stays hidden until there is a model to follow.
    EXPECT_FALSE(character->m_Shadow->get_gameObject()->get_activeSelf());

    // Two asks for one member while its load runs start two loads.
    character->ChangeCharacter(Brisko_Gold, false);
    character->ChangeCharacter(Brisko_Gold, false);
    // A repeated ask is not merged with one still loading. Once the member is on show, the same
    // ask starts no load, as checked further down.
    EXPECT_EQ(MenuWorld().m_Loads, (std::vector<std::string>{"CharacterSelect/Brisko_Gold", "CharacterSelect/Brisko_Gold"}));
    EXPECT_FALSE(character->IsCharacterReady());
    Step(3);
    EXPECT_FALSE(character->m_RunnerObject) << "not placed before the load is done";

    MenuWorld().m_LoadsDone = true;
    Step();
    ASSERT_TRUE(character->m_RunnerObject);
    Track(character);
    EXPECT_TRUE(character->IsCharacterReady());
    EXPECT_EQ(character->m_Character, Brisko_Gold);
    // Two loads finished, yet one model entered: the entry belongs to the placement, not to the
    // load.
    EXPECT_EQ(MenuWorld().m_Triggers, (std::vector<std::string>{"CS_Enter"}));
    Ref<OrvexEngine::Transform> model = character->m_RunnerObject->get_transform();
    EXPECT_EQ(model->get_parent().Get(), character->get_transform().Get());
    EXPECT_FLOAT_EQ(model->get_localPosition().z, -1000.0f);
    EXPECT_FLOAT_EQ(model->get_localScale().x, 100.0f);
    // The angle is worked out from a stored rotation, so it is compared with a small tolerance.
    EXPECT_NEAR(model->get_localEulerAngles().y, 180.0f, 1e-3f);
    const int32_t layer = 9;
    EXPECT_EQ(character->m_RunnerObject->get_layer(), layer);
    // Child 0 of the model is "Bip01" and its child 0 is the pelvis, so this checks that the layer
    // reaches the whole hierarchy and not just the model's root.
    EXPECT_EQ(Ref<OrvexEngine::Transform>(model->GetChild(0))->GetChild(0)->get_gameObject()->get_layer(), layer);
    // The shadow follows the pelvis.
    ASSERT_TRUE(character->m_Shadow->m_FollowPoint);
    EXPECT_EQ(Managed::StringToUTF8(character->m_Shadow->m_FollowPoint->get_name()), "Bip01 Pelvis");
    EXPECT_TRUE(character->m_Shadow->get_gameObject()->get_activeSelf());
    // The guns were set up once, for this first model.
    EXPECT_TRUE(character->m_GunManager);
    // The request for the gun set-up is cleared once it is done, so later models do not repeat it.
    EXPECT_FALSE(character->m_bSetupGun);

    // The member on show is not asked for again.
    const size_t loads = MenuWorld().m_Loads.size();
    character->ChangeCharacter(Brisko_Gold, false);
    EXPECT_EQ(MenuWorld().m_Loads.size(), loads);
    Step(30);
    EXPECT_EQ(MenuWorld().m_Triggers.size(), 1u) << "no fidget without a request";
    // The earlier tag manager goes back into its slot before the temporary one is destroyed, so
    // the slot never holds a destroyed object.
    SetManagerPtrByIndex(kManagerIndexTagManager, previousTags);
    DestroySingleObject(tags);
}

TEST_F(MenuCharacterTest, FidgetsOnArrivalThenEveryEightToTwelveSecondsAlternating)
{
    c3DMenuCharacter* character = MenuCharacter();
    // The load counts as done before it is asked for, so the very next frame places the model.
    MenuWorld().m_LoadsDone = true;
    character->ChangeCharacter(VorOzaza, true);
    EXPECT_TRUE(character->m_bDoFidget);
    EXPECT_GE(character->m_fFidgetTimer, 8.0f);
    EXPECT_LE(character->m_fFidgetTimer, 12.0f);
    // Read before the frame that places the model, because that frame plays a fidget and switches
    // to the other one. If it is true here, "CS_Fidget_2" comes first and "CS_Fidget" next.
    const bool first = character->m_bFidgetOne;
    Step();
    Track(character);
    ASSERT_EQ(MenuWorld().m_Triggers.size(), 2u);
    EXPECT_EQ(MenuWorld().m_Triggers[0], "CS_Enter");
    EXPECT_EQ(MenuWorld().m_Triggers[1], first ? "CS_Fidget_2" : "CS_Fidget") << "at placement";
    // Frames of 1/60 s: the next fidget comes 8 to 12 s later, the other one.
    int frames = 0;
    // The 13-second limit, 780 frames, lies beyond the longest delay of 12 seconds, so a fidget
    // that never comes ends the loop and fails the check below instead of looping for ever.
    while (MenuWorld().m_Triggers.size() < 3 && frames < 60 * 13)
    {
        Step();
        ++frames;
    }
    ASSERT_EQ(MenuWorld().m_Triggers.size(), 3u);
    // 8 seconds are 480 frames and 12 seconds 720, so 478 to 722 are accepted; the two frames
    // either way allow for rounding in the summed frame times and for the frame in which the timer
    // runs out.
    EXPECT_GE(frames, 60 * 8 - 2);
    EXPECT_LE(frames, 60 * 12 + 2);
    EXPECT_EQ(MenuWorld().m_Triggers[2], first ? "CS_Fidget" : "CS_Fidget_2");
    frames = 0;
    while (MenuWorld().m_Triggers.size() < 4 && frames < 60 * 13)
    {
        Step();
        ++frames;
    }
    ASSERT_EQ(MenuWorld().m_Triggers.size(), 4u);
    EXPECT_GE(frames, 60 * 8 - 2);
    // The fourth trigger equals the second, so the two fidgets keep alternating after the first
    // change.
    EXPECT_EQ(MenuWorld().m_Triggers[3], MenuWorld().m_Triggers[1]);
}

TEST_F(MenuCharacterTest, TheUnloadStateDropsTheModelAndTheNextFramePlacesANewOne)
{
    c3DMenuCharacter* character = MenuCharacter();
    MenuWorld().m_LoadsDone = true;
    character->ChangeCharacter(Dudazez, false);
    Step();
    Track(character);
    // Kept for comparison alone: the object is gone after the unload, so the pointer must not be
    // followed later.
    GameObject* first = ModelOf(character);
    ASSERT_NE(first, nullptr);
    MenuWorld().m_State = "Unload Runner";
    Step();
    EXPECT_FALSE(character->m_RunnerObject);
    EXPECT_FALSE(character->m_Shadow->get_gameObject()->get_activeSelf());
    // The state moves on before the next frame, so that the model placed then is not dropped for
    // the same reason.
    MenuWorld().m_State = "Idle";
    // Emptied so that the single "CS_Enter" expected below is the second model's.
    MenuWorld().m_Triggers.clear();
    Step();
    ASSERT_TRUE(character->m_RunnerObject);
    Track(character);
    EXPECT_NE(ModelOf(character), first);
    EXPECT_EQ(MenuWorld().m_Triggers, (std::vector<std::string>{"CS_Enter"}));
    EXPECT_TRUE(character->m_Shadow->get_gameObject()->get_activeSelf());
    EXPECT_EQ(MenuWorld().m_Loads.size(), 1u) << "the finished load is placed again";

    // Disabled and enabled again, the model stays and enters again.
    NativeOf(character)->SetEnabled(false);
    MenuWorld().m_Triggers.clear();
    NativeOf(character)->SetEnabled(true);
    EXPECT_TRUE(character->m_RunnerObject);
    // No frame passes in between, so the entry is triggered by the enabling itself.
    EXPECT_EQ(MenuWorld().m_Triggers, (std::vector<std::string>{"CS_Enter"}));
    // Dropped on disable when asked: and the unused assets released.
    character->m_bDestroyOnDisable = true;
    NativeOf(character)->SetEnabled(false);
    EXPECT_FALSE(character->m_RunnerObject);
    EXPECT_EQ(MenuWorld().m_Unloads, 1);
}

TEST_F(MenuCharacterTest, TheResultsCharacterIsTheEquippedOneOnTheResultsLayer)
{
    // Equipped before the object wakes, since the first load is asked for during Activate().
    m_Player->GetSaveData()->SetEquippedCharacter(BriskoJr);
    MakeModel();
    GameObject* object = CreateGameObject("Results character", 0, 0, "Transform", nullptr);
    m_Objects.push_back(object->GetInstanceID());
    Root(*object);
    c3DMenuCharacter* character = Add<c3DMenuCharacter>(*object);
    GameObject& shadow = Obj("Shadow prefab");
    cCharacter2DShadow* shadowScript = Add<cCharacter2DShadow>(shadow);
    shadowScript->m_ShadowImage = Add<OrvexEngine::UI::Image>(Obj("Shadow image", &shadow));
    character->m_ShadowPrefab = Wrap(shadow);
    // Both scripts sit on one object that is still inactive, so they wake together and the results
    // control can find its character there.
    auto* results = Add<cResults3DCharacterControl>(*object);
    object->Activate();
    EXPECT_EQ(results->m_Character.Get(), character);
    ASSERT_TRUE(character->m_Shadow);
    EXPECT_FLOAT_EQ(character->m_Shadow->m_StartScale, 2.0f);
    EXPECT_FLOAT_EQ(character->get_transform()->get_localPosition().z, 900.0f);
    // The load starts on activation, without a frame being stepped.
    EXPECT_EQ(MenuWorld().m_Loads, (std::vector<std::string>{"CharacterSelect/BriskoJr"})) << "the equipped one";
    m_Player->GetSaveData()->SetEquippedCharacter(AgentRezur);
    // Only the results control goes off and on: it reads the equipped member again each time it is
    // enabled, so a change made in between brings a second load.
    NativeOf(results)->SetEnabled(false);
    NativeOf(results)->SetEnabled(true);
    EXPECT_EQ(MenuWorld().m_Loads, (std::vector<std::string>{"CharacterSelect/BriskoJr", "CharacterSelect/AgentRezur"}));
    // The selection changes at once although the load never finishes in this test; the selected
    // member and the placed model are separate things.
    EXPECT_EQ(character->m_CharacterSelected, AgentRezur);
    EXPECT_FALSE(character->m_bDoFidget);
    Step(); // Start: the shadow's scale again
    EXPECT_FLOAT_EQ(character->m_Shadow->m_StartScale, 2.0f);
}

TEST_F(MenuCharacterTest, AHeldBackRewardWaitsForTheIdleLoadingScreenAndShowsOnce)
{
    auto* reward = Make<cLoginReward_CharacterUnlocked>("Reward");
    cPopupManager::m_Instance = New<cPopupManager>();
    // The reward is asked for first and the conditions are met one at a time afterwards, so each
    // stage shows one more condition holding the notice back: the store, then a loading screen,
    // then its idle state.
    reward->ShowCharacterUnlockedScreen(S("Character_Rezur"));
    m_Store->m_KestroInitialised = false;
    Step(5);
    EXPECT_EQ(Notices(), 0) << "the store is not ready";
    m_Store->m_KestroInitialised = true;
    Step(5);
    EXPECT_EQ(Notices(), 0) << "no loading screen";
    auto* loading = New<cLoadingScreen>();
    m_Game->m_FullScreenUI = loading;
    loading->m_State = eFullsceenState::LOADING;
    Step(2);
    EXPECT_EQ(Notices(), 0) << "the loading screen is busy";
    loading->m_State = eFullsceenState::IDLE;
    // One frame is enough once every condition holds.
    Step();
    EXPECT_EQ(Notices(), 1);
    // The conditions still hold during these frames, so an unchanged count shows that the reward
    // was let go after it was shown.
    Step(10);
    EXPECT_EQ(Notices(), 1) << "shown exactly once";
    // Starts as a different type, so the CHARACTER checked below can come only from the call,
    // which fills in both arguments.
    eUnlockRewardType type = GADGET;
    Managed::StringObject* shown = nullptr;
    m_Unlocks->GetRewardtoShow(type, shown);
    EXPECT_EQ(type, CHARACTER);
    EXPECT_EQ(T(shown), "Character_Rezur");
    cPopupManager::m_Instance = nullptr;
}
