// The crate points text each time it is switched on: the points by the current perk, the text back
// at its first place, transparent and marked for a rebuild.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Run/CratePoints.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshPro.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include <string>

namespace RunTests
{
namespace
{
class CratePointsTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // The text kit's classes are in their own image.
        ScriptComponentTest::ListImages(*GetMonoManagerPtr(), {kTextComponentsAssemblyFileName});
        MakeLevel();
        Step();
    }

    // A crate's text object, woken inactive (so the first switch-on is the test's).
    cCratePoints* Points()
    {
        ::GameObject& object = Native("Crate Points", false);
        object.GetTransform().SetLocalPosition(Vector3f(0.0f, 2.0f, 0.5f));
        m_Text = AddScript<TMPro::TextMeshPro>(object);
        cCratePoints* points = AddScript<cCratePoints>(object);
        points->m_Text = m_Text;
        return points;
    }
    std::string Shown() const { return Managed::StringToUTF8(m_Text->get_text()); }

    TMPro::TextMeshPro* m_Text = nullptr;
};

TEST_F(CratePointsTest, TheTextShowsTheCratesPointsByThePerkEachTimeItIsSwitchedOn)
{
    struct Case
    {
        const char* what;
        bool perkManager;
        int32_t perk;
        const char* text;
    };
    const Case cases[] = {{"no perk", true, 0, "+200"},
                          {"doubled crate score", true, cCharacterPerkManager::PERK_TYPE_CRATES_DOUBLE_SCORE, "+400"},
                          {"crate smash", true, 8, "+200"},
                          {"no perk manager", false, cCharacterPerkManager::PERK_TYPE_CRATES_DOUBLE_SCORE, "+200"}};
    for (const Case& c : cases)
    {
        cCratePoints* points = Points();
        points->get_gameObject()->SetActive(true); // wakes: the first place is kept
        points->get_transform()->set_localPosition({3.0f, 4.0f, 5.0f});
        m_Text->set_color({1.0f, 0.0f, 0.0f, 1.0f});
        m_Perks->m_CurrentPerk = c.perk;
        const auto instance = cCharacterPerkManager::m_sInstance;
        if (!c.perkManager)
            cCharacterPerkManager::m_sInstance = nullptr;
        points->get_gameObject()->SetActive(false);
        points->get_gameObject()->SetActive(true);
        cCharacterPerkManager::m_sInstance = instance;
        EXPECT_EQ(Shown(), c.text) << c.what;
        const OrvexEngine::Vector3 at = points->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(at.y, 2.0f) << c.what;
        EXPECT_FLOAT_EQ(at.z, 0.5f) << c.what;
        EXPECT_FLOAT_EQ(m_Text->get_color().a, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(m_Text->get_color().r, 1.0f) << c.what;
        EXPECT_TRUE(m_Text->m_Changed.m_Pending) << c.what << ": a rebuild is queued";
    }
    m_Perks->m_CurrentPerk = 0;
}

TEST_F(CratePointsTest, WithoutItsTextNothingHappens)
{
    cCratePoints* points = Points();
    points->m_Text = nullptr;
    points->get_gameObject()->SetActive(true);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}
} // namespace
} // namespace RunTests
