// The scene's lights on a fixed clock: the light adjustment blends the ambient light and the
// directional light's colour between environments in half a second (no entry: colours kept, the
// switch still ends), applies the menu pair and ignores a second menu switch the same way; a light
// switch fades its light in over a third of a second without overshoot, or logs and removes itself
// without a Light; the lightmap manager installs its five slots, one left empty when missing.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/World/LightAdjustment.h"
#include "Game/World/LightSwitch.h"
#include "Game/World/LightmapManager.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"

namespace UITest
{
namespace
{
// Drives the light adjustment, the light switch and the lightmap manager, then reads the results
// back from native lights and settings. The fixture puts its own render and lightmap settings into
// the global manager slots for the length of a test and restores the old ones afterwards.
// MakeAdjustment has to run before Frames, which steps the clock and calls Update on the
// adjustment by hand. UseResources has to run before a lightmap manager is added, because the
// slots are read as soon as the component is there.
constexpr int kLightsTestResourceManagerIndex = 12;

// Built as a managed object through its class, so that it can be an element of the managed array
// m_LightsPerScene takes.
cLightForScene* LightsEntry(eEnvironment environment, OrvexEngine::Color ambient, OrvexEngine::Color directional)
{
    auto* entry = static_cast<cLightForScene*>(Managed::ObjectNewConstructed(Managed::ClassOf<cLightForScene>()));
    entry->m_Environment = environment;
    entry->m_AmbientLightColour = ambient;
    entry->m_DirectionalLight = directional;
    return entry;
}

// The jungle and town ambients differ in red alone (0.2 against 0.6), so halfway between them is
// red 0.4 with green 0.4 and blue 0.2 unchanged.
const OrvexEngine::Color kLightsJungleAmbient{0.2f, 0.4f, 0.2f, 1.0f};
const OrvexEngine::Color kLightsJungleSun{1.0f, 0.9f, 0.6f, 1.0f};
const OrvexEngine::Color kLightsTownAmbient{0.6f, 0.4f, 0.2f, 1.0f};
const OrvexEngine::Color kLightsTownSun{0.2f, 0.5f, 1.0f, 1.0f};
const OrvexEngine::Color kLightsMenuAmbient{0.5f, 0.5f, 0.5f, 1.0f};
const OrvexEngine::Color kLightsMenuSun{0.0f, 1.0f, 0.0f, 1.0f};

// Copies the four floats unchanged, so a colour that was stored and not blended can be compared
// with EXPECT_EQ instead of ExpectColour.
ColorRGBAf LightsNative(OrvexEngine::Color c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}

// Blends end within a rounding of their target.
void ExpectColour(const ColorRGBAf& got, OrvexEngine::Color want)
{
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}
} // namespace

class LightsTest : public WorldScriptTest
{
protected:
    // Remembers what sat in the three manager slots. The render and lightmap settings are replaced
    // at once; the resource slot is just remembered, as UseResources fills it later in the test
    // that needs it.
    void SetUp() override
    {
        WorldScriptTest::SetUp();
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_RenderSettings = static_cast<RenderSettings*>(
            ::Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_RenderSettings->Reset();
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_RenderSettings);
        m_PreviousLightmaps = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        m_LightmapSettings = static_cast<LightmapSettings*>(
            ::Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_LightmapSettings->Reset();
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_LightmapSettings);
        m_PreviousResources = ManagerPtrByIndex(kLightsTestResourceManagerIndex);
    }

    // The slots get their old pointers back before anything is destroyed, so no slot is left
    // pointing at a deleted object. The base TearDown also comes before the destruction, so what
    // it takes down can still refer to these textures and settings.
    void TearDown() override
    {
        SetManagerPtrByIndex(kLightsTestResourceManagerIndex, m_PreviousResources);
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_PreviousLightmaps);
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
        WorldScriptTest::TearDown();
        for (::Object* object : m_Owned)
            DestroySingleObject(object);
        DestroySingleObject(m_LightmapSettings);
        DestroySingleObject(m_RenderSettings);
    }

    // The directional light with its adjustment: a jungle and a town entry, the menu pair, and
    // the jungle's colours showing.
    void MakeAdjustment()
    {
        ::GameObject& object = Made("Directional Light");
        AddComponentsByNames(object, "Light", nullptr);
        m_Light = object.QueryComponent<::Light>();
        m_Adjustment = Add<cLightAdjustment>(object);
        // SNOW has no entry here, and the test of an environment without an entry relies on that.
        m_Adjustment->m_LightsPerScene = ArrayOf(
            std::vector<cLightForScene*>{LightsEntry(eEnvironment::JUNGLE, kLightsJungleAmbient, kLightsJungleSun),
                                         LightsEntry(eEnvironment::TOWN, kLightsTownAmbient, kLightsTownSun)},
            Managed::ClassOf<cLightForScene>());
        m_Adjustment->m_MenuAmbientLightColour = kLightsMenuAmbient;
        m_Adjustment->m_MenuDirectionalLight = kLightsMenuSun;
        Frame(); // Start
        // No Update follows within this method, so both colours are set by hand below. That gives
        // each blend a known start.
        m_Adjustment->SwitchLight(eEnvironment::JUNGLE, false, true);
        m_RenderSettings->SetAmbientSkyColor(LightsNative(kLightsJungleAmbient));
        m_Light->SetColor(LightsNative(kLightsJungleSun));
    }

    // Needs m_Adjustment, so MakeAdjustment comes first. The tests pass 0.125, which a binary
    // float holds exactly: four steps add up to exactly 0.5 seconds, with no drift at the end of a
    // switch.
    void Frames(int count, double seconds)
    {
        for (int i = 0; i < count; ++i)
        {
            Step(seconds);
            m_Adjustment->Update();
        }
    }

    // The resources hold a 2D texture at each path given, lower case as the builder writes them.
    void UseResources(const std::vector<std::string>& paths)
    {
        // Writes the manager's stored form by hand: the number of paths, then for each path its
        // text and a reference to its texture, then a closing zero. Two paths give 2, text,
        // reference, text, reference, 0.
        StoredBytes bytes(false);
        bytes.U32(static_cast<uint32_t>(paths.size()));
        for (const std::string& path : paths)
        {
            auto* texture = static_cast<Texture2D*>(
                ::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            texture->Reset();
            // Kept twice: in m_Owned so that TearDown destroys it, and by path so that a test can
            // compare a slot with the texture it should hold.
            m_Owned.push_back(texture);
            m_Textures[path] = texture->GetInstanceID();
            bytes.Text(path.c_str()).Reference(texture->GetInstanceID(), 0);
        }
        bytes.U32(0);
        auto* resources = static_cast<ResourceManager*>(
            ::Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Owned.push_back(resources);
        ReadStoredBytes(*resources, bytes.Get(), false);
        // Installed after the read, so whoever asks the manager finds the full table.
        SetManagerPtrByIndex(kLightsTestResourceManagerIndex, resources);
    }

    ::Light* m_Light = nullptr;
    // Null until MakeAdjustment has run; the same goes for m_Light.
    cLightAdjustment* m_Adjustment = nullptr;
    RenderSettings* m_RenderSettings = nullptr;
    LightmapSettings* m_LightmapSettings = nullptr;
    // Instance IDs by path. Look up just the paths given to UseResources: operator[] adds a zero
    // for an unknown one, and zero is also what an empty lightmap slot reads.
    std::map<std::string, int32_t> m_Textures;
    // Objects the test made and has to destroy itself. The two settings objects are held apart and
    // destroyed after these.
    std::vector<::Object*> m_Owned;
    ::Object* m_PreviousRenderSettings = nullptr;
    ::Object* m_PreviousLightmaps = nullptr;
    ::Object* m_PreviousResources = nullptr;
};

TEST_F(LightsTest, AFullSwitchTakesHalfASecond)
{
    MakeAdjustment();
    m_Adjustment->SwitchLight(eEnvironment::TOWN, false, false);
    // 0.25 of 0.5 seconds is half the switch, so the ambient red should be 0.4, midway from 0.2 to
    // 0.6.
    Frames(2, 0.125);
    ExpectColour(m_RenderSettings->GetAmbientSkyColor(),
                 OrvexEngine::Color::Lerp(kLightsJungleAmbient, kLightsTownAmbient, 0.5f));
    Frames(1, 0.125);
    // At 0.375 seconds the colours are well on their way, but the current environment changes when
    // the blend ends, not when it starts.
    EXPECT_EQ(m_Adjustment->m_CurrentEnvironment, eEnvironment::JUNGLE);
    Frames(1, 0.125);
    ExpectColour(m_RenderSettings->GetAmbientSkyColor(), kLightsTownAmbient);
    ExpectColour(m_Light->GetColor(), kLightsTownSun);
    EXPECT_EQ(m_Adjustment->m_CurrentEnvironment, eEnvironment::TOWN);
}

TEST_F(LightsTest, ASwitchToTheCurrentEnvironmentChangesNothing)
{
    MakeAdjustment();
    // A colour that belongs to no entry. If the call started a switch to the jungle's own colours,
    // this red would be painted over; with the jungle colours showing, nobody could tell.
    const ColorRGBAf painted(0.9f, 0.1f, 0.1f, 1.0f);
    m_RenderSettings->SetAmbientSkyColor(painted);
    m_Adjustment->SwitchLight(eEnvironment::JUNGLE, true, false); // even with another starting-area flag
    // One second, twice the length of a switch, so one that had started would be over by now.
    Frames(8, 0.125);
    EXPECT_EQ(m_RenderSettings->GetAmbientSkyColor(), painted);
    EXPECT_EQ(m_Light->GetColor(), LightsNative(kLightsJungleSun));
}

TEST_F(LightsTest, AnEnvironmentWithoutAnEntryKeepsTheColoursAndStillCompletes)
{
    MakeAdjustment();
    m_Adjustment->SwitchLight(eEnvironment::SNOW, false, false);
    // The full half second, because the environment moves to SNOW at the end even though there is
    // nothing to blend to. The colours are compared exactly, as no blend should have touched them.
    Frames(4, 0.125);
    EXPECT_EQ(m_RenderSettings->GetAmbientSkyColor(), LightsNative(kLightsJungleAmbient));
    EXPECT_EQ(m_Light->GetColor(), LightsNative(kLightsJungleSun));
    EXPECT_EQ(m_Adjustment->m_CurrentEnvironment, eEnvironment::SNOW);
}

TEST_F(LightsTest, AStartingAreaUsesTheMenuPair)
{
    MakeAdjustment();
    // TOWN has an entry of its own, yet the starting-area flag wins and the menu colours show. The
    // last argument makes the switch immediate, so one step is enough.
    m_Adjustment->SwitchLight(eEnvironment::TOWN, true, true);
    Frames(1, 0.125);
    EXPECT_EQ(m_RenderSettings->GetAmbientSkyColor(), LightsNative(kLightsMenuAmbient));
    EXPECT_EQ(m_Light->GetColor(), LightsNative(kLightsMenuSun));
}

TEST_F(LightsTest, TheMenuPairIsAppliedAndASecondMenuSwitchTheSameWayIsIgnored)
{
    MakeAdjustment();
    m_Adjustment->SwitchLightForMenu(true, false);
    Frames(2, 0.125);
    EXPECT_EQ(m_RenderSettings->GetAmbientSkyColor(), LightsNative(kLightsMenuAmbient));
    // After 0.25 seconds the timer reads 0.5, so it holds the share of the half-second switch that
    // is done, not seconds. The menu colours already show in full at this point.
    EXPECT_EQ(m_Adjustment->m_SwitchTimer, 0.5f);
    m_Adjustment->SwitchLightForMenu(true, false);
    EXPECT_EQ(m_Adjustment->m_SwitchTimer, 0.5f) << "the running switch goes on";
    // These two steps finish the switch because the second call left the timer alone. Had it
    // started again from zero, m_GoingInToMenu would still be set here.
    Frames(2, 0.125);
    EXPECT_FALSE(m_Adjustment->m_GoingInToMenu);
    m_Adjustment->SwitchLightForMenu(false, true);
    // The call itself sets the flag, before any Update; the Update that completes the switch
    // clears it.
    EXPECT_TRUE(m_Adjustment->m_LeavingMenu);
    Frames(1, 0.125);
    EXPECT_FALSE(m_Adjustment->m_LeavingMenu) << "immediate: over in one frame";
}

TEST_F(LightsTest, ALightFadesInOverAThirdOfASecondWithoutOvershoot)
{
    ::GameObject& object = Made("Lamp");
    AddComponentsByNames(object, "Light", nullptr);
    ::Light* light = object.QueryComponent<::Light>();
    light->SetIntensity(2.0f);
    // On an inactive object the added component does not wake yet. The light keeps its 2.0 until
    // Activate, when the switch sets it to 0 and later fades back up to that value.
    object.Deactivate();
    cLightSwitch* fade = Add<cLightSwitch>(object);
    object.Activate();
    EXPECT_EQ(light->GetIntensity(), 0.0f);
    // 2.0 in a third of a second is 6.0 per second, or 0.6 for each step of 0.1 seconds. The
    // fourth step would reach 2.4 and is held at 2.0; the fifth shows that it stays there.
    const float expected[] = {0.6f, 1.2f, 1.8f, 2.0f, 2.0f};
    for (float intensity : expected)
    {
        Step(0.1); // ten frames a second
        fade->Update();
        EXPECT_NEAR(light->GetIntensity(), intensity, 1e-5f);
        // The check above would let a value slightly over the target pass; this one does not.
        EXPECT_LE(light->GetIntensity(), 2.0f);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LightsTest, ASwitchWithoutALightLogsAndRemovesItself)
{
    ::GameObject& parent = Made("Section 4");
    ::GameObject& object = Made("Lamp", &parent);
    m_Ui->World().AddBehaviour(object, Managed::ClassOf<cLightSwitch>()); // gone again before it returns
    ASSERT_EQ(Errors().size(), 1u);
    // Compared letter for letter with the logged text, spelling included. The parent is there to
    // show that the message gives the object's path and not just its own name.
    EXPECT_EQ(Errors()[0], "There is no Light component attached to ligth! GameObject: Section 4/Lamp");
    EXPECT_EQ(object.CountDerivedComponents(::MonoBehaviour::kClassID), 0);
}

TEST_F(LightsTest, TheLightmapsFillFiveSlotsAndAMissingOneLeavesItsSlotEmpty)
{
    // Four of the five lightmaps; the town's is left out on purpose. This comes before the manager
    // is added, since no frame runs between Add and the checks.
    UseResources({"lightmaps/env_jungle_section00_lightmap", "lightmaps/env_jungle_lightmap",
                  "lightmaps/env_snow_lightmap", "lightmaps/env_base_lightmap"});
    cLightmapManager* manager = Add<cLightmapManager>(Made("Game Manager"));
    const dynamic_array<LightmapData>& slots = m_LightmapSettings->GetLightmaps();
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(slots[0].m_Lightmap.GetInstanceID(), m_Textures["lightmaps/env_jungle_section00_lightmap"]);
    EXPECT_EQ(slots[1].m_Lightmap.GetInstanceID(), m_Textures["lightmaps/env_jungle_lightmap"]);
    // An instance ID of 0 refers to no object. The empty slot still takes its place, so snow and
    // base keep the numbers 3 and 4.
    EXPECT_EQ(slots[2].m_Lightmap.GetInstanceID(), 0) << "the town's lightmap is missing";
    EXPECT_EQ(slots[3].m_Lightmap.GetInstanceID(), m_Textures["lightmaps/env_snow_lightmap"]);
    EXPECT_EQ(slots[4].m_Lightmap.GetInstanceID(), m_Textures["lightmaps/env_base_lightmap"]);
    // The slot a section's renderers take: the starting area's own, else the environment's.
    EXPECT_EQ(manager->RequestLightmapSlot(eEnvironment::TOWN, false), 0);
    // The answer depends on the environment and the flag, not on what the slot holds: the town
    // gets 2 even though its lightmap is missing.
    EXPECT_EQ(manager->RequestLightmapSlot(eEnvironment::TOWN, true), 2);
    EXPECT_EQ(manager->RequestLightmapSlot(eEnvironment::BASE, true), 4);
}
} // namespace UITest
