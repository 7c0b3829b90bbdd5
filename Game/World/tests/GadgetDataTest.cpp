// The gadgets' small data components as a scene holds them: found by name in the game's image,
// the placement defaults, the {name, texture} record, and the animation events that store a
// section effect and later switch its object on.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/GadgetData.h"
#include "Game/World/SectionEffect.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

namespace UITest
{
class GadgetDataTest : public WorldScriptTest
{
};

TEST_F(GadgetDataTest, TheScenesScriptsResolveByName)
{
    for (const char* name : {"cGadgetScaler", "cShaderSettings", "cActivateEffect"})
        EXPECT_NE(Managed::ClassFromName(Managed::ImageFind(kGameAssemblyFileName), "", name), nullptr)
            << name;
}

TEST_F(GadgetDataTest, TheScalerStartsAtUnitScalesAndZeroOffsets)
{
    ::GameObject& object = Made("Gadget Scaler");
    cGadgetScaler* scaler = Add<cGadgetScaler>(object);
    const OrvexEngine::Vector3 one{1.0f, 1.0f, 1.0f};
    const OrvexEngine::Vector3 zero{};
    for (const OrvexEngine::Vector3* scale :
         {&scaler->m_JetpackScale, &scaler->m_CloakScale, &scaler->m_MagnetScale, &scaler->m_SloMoScale,
          &scaler->m_MultiplierScale})
        EXPECT_TRUE(scale->x == one.x && scale->y == one.y && scale->z == one.z);
    for (const OrvexEngine::Vector3* offset :
         {&scaler->m_JetpackOffset, &scaler->m_CloakOffset, &scaler->m_MagnetOffset, &scaler->m_SloMoOffset,
          &scaler->m_MultiplierOffset})
        EXPECT_TRUE(offset->x == zero.x && offset->y == zero.y && offset->z == zero.z);

    auto* settings =
        static_cast<cShaderSettings*>(Managed::ObjectNewConstructed(Managed::ClassOf<cShaderSettings>()));
    EXPECT_EQ(Managed::StringToUTF8(settings->name), "");
    EXPECT_FALSE(settings->texture);
}

TEST_F(GadgetDataTest, AnimationEventsStoreAnEffectAndSwitchItOn)
{
    ::GameObject& holder = Made("Lamp Animation");
    Add<cActivateEffect>(holder);
    ::GameObject& effectObject = Made("Lamp Glow");
    cSectionEffect* effect = Add<cSectionEffect>(effectObject);
    effect->m_EffectType = TYPE_MANUAL;
    effectObject.Deactivate();

    OrvexEngine::Ref<OrvexEngine::GameObject> events = UiEventTest::UiWorld::Wrap(holder);
    // Nothing stored yet: the event does nothing.
    events->SendMessage(Str("ActivateEffect"));
    EXPECT_FALSE(effectObject.IsActive());

    events->SendMessage(Str("AddEffect"), effect);
    EXPECT_FALSE(effectObject.IsActive()) << "storing does not switch it on";
    events->SendMessage(Str("ActivateEffect"));
    EXPECT_TRUE(effectObject.IsActive());
}
} // namespace UITest
