// The suggested purchases over the run's managers with the game's catalogue, seeded: when a run
// suggests (frequency, first run, a run without a kind not resetting the count), which option
// wins (priority, its rules, a kind waiting its runs per option, the last resort), which kinds
// are available, the event each kind raises and the rule comparisons; then the suggestion popups
// opened by the real popup manager: the area shown and its text, the answers each popup reports,
// the upgrade cells shown by name and the mission and placeholder texts.

#include "Game/StoreFront/tests/StartingAreaTestSupport.h"

#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterSuggestionItem.h"
#include "Game/StoreFront/PopupSuggestedPurchaseArea.h"
#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"
#include "Game/StoreFront/PopupSuggestedPurchaseDoubleAgent.h"
#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"
#include "Game/StoreFront/PopupSuggestedPurchaseUpgrade.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/SuggestedPurchaseOptions.h"
#include "Game/StoreFront/tests/CharacterTestSupport.h"
#include "Game/UI/PopupManager.h"
#include "Game/World/WorldEnums.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/GameObject.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace SuggestedPurchaseTests
{
// Counts what one scene event reached.
struct SuggestionProbe : OrvexEngine::MonoBehaviour
{
    // Raised by one for each call of Heard, so a test can tell an event raised once from one
    // raised twice or not at all.
    int32_t m_Heard = 0;
    void Heard() { ++m_Heard; }
    // Events call their targets through the managed class, so the method has to be registered. The
    // name "Heard" must match the one Listen looks up.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<SuggestionProbe>(kGameAssemblyFileName, "", "SuggestionProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&SuggestionProbe::Heard>("Heard")
            .Done();
    }
};
} // namespace SuggestedPurchaseTests

namespace
{
using namespace RunTests;
using StartingAreaTests::StartingAreasTest;
using SuggestedPurchaseTests::SuggestionProbe;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using enum eSuggestedPurchaseType;
using enum eRuleType;
using enum eRuleComparison;
using Kind = eSuggestedPurchaseType;
constexpr Kind kNone = kNoSuggestedPurchase;

// One rule as a test writes it. It reads from left to right: {DISTANCE_RUN,
// GREATER_THAN_OR_EQUAL_TO, 500} passes when the run's distance is 500 or more.
struct RuleCase
{
    eRuleType type;
    eRuleComparison comparison;
    int32_t value;
};

std::string KindName(Kind kind)
{
    return GetSuggestedPurchaseTypeName(kind);
}

// Puts a character manager and an analytics manager into the starting areas' world, and offers
// builders for options, managers, probes and popups. A typical test builds options, wakes a
// manager with them, ends runs through Run and reads the kind, the events or the analytics log.
class SuggestedPurchasesTest : public StartingAreasTest
{
protected:
    void SetUp() override
    {
        StartingAreasTest::SetUp();
        // A fixed seed makes the random draws of the suggestions and popups repeat from one test
        // run to the next.
        SeedGlobalRandom(153);
        // Several tests wake more than one manager. The static must be empty before a wake so that
        // the new manager becomes the instance, and those tests clear it again themselves.
        cSuggestedPurchaseManager::m_Instance = nullptr;
        cCharacterManager::s_Instance = nullptr;
        PromptCallLog().clear();
        ::GameObject& characters = UiObject("Characters", nullptr, false);
        // The object is inactive, so the component sleeps until its ids are filled in; Activate
        // below wakes it with the complete list.
        m_Characters = AddScript<cCharacterManager>(characters);
        // The entries are written into the array the component already has. The index is the
        // runner's value, so kItemIds must keep the order of the enumeration.
        for (int i = 0; i < CHARACTER_COUNT; ++i)
            (*m_Characters->m_CharacterItemIDs)[i] = S(CharacterTests::kItemIds[i]);
        characters.Activate();
        cAnalyticsManager::s_Instance =
            static_cast<cAnalyticsManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cAnalyticsManager>()));
        // This manager is no component of a scene object, so the handle is what keeps the
        // collector from taking it while the static points at it.
        m_Handles.push_back(Managed::GCHandleNew(cAnalyticsManager::s_Instance));
        // The log is static as well; an entry left from an earlier test could be taken for this
        // test's report.
        cAnalyticsManager::LoggedEvents().clear();
    }

    void TearDown() override
    {
        // The statics and the prompt log outlive the test's objects, so they are emptied here,
        // after the base has taken its own part down.
        StartingAreasTest::TearDown();
        cSuggestedPurchaseManager::m_Instance = nullptr;
        cCharacterManager::s_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        cAnalyticsManager::s_Instance = nullptr;
        PromptCallLog().clear();
    }

    // Builds one option. A higher number is a higher priority, and `allowSameAfter` is the number
    // of runs before this option may suggest the same kind again: with 5, a kind suggested on run
    // 4 can return on run 9. Pass 0 where the wait must not interfere.
    cSuggestedPurchaseOptions* Option(int32_t priority, std::vector<RuleCase> rules, std::vector<Kind> kinds,
                                      int32_t allowSameAfter = 5)
    {
        auto* option = static_cast<cSuggestedPurchaseOptions*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<cSuggestedPurchaseOptions>()));
        m_Handles.push_back(Managed::GCHandleNew(option));
        option->m_Priority = priority;
        option->m_AllowSameSuggestionAfterNoRuns = allowSameAfter;
        for (const RuleCase& wanted : rules)
        {
            auto* rule = static_cast<cSuggestedPurchaseRules*>(
                Managed::ObjectNewConstructed(Managed::ClassOf<cSuggestedPurchaseRules>()));
            rule->m_RuleType = wanted.type;
            rule->m_Comparison = wanted.comparison;
            rule->m_Value = wanted.value;
            // ListAdd takes the address of the element, here of the pointer. The rule needs no
            // handle of its own: once in the list it is reached through the option, which has one.
            Managed::ListAdd(option->m_Rules, &rule);
        }
        for (Kind kind : kinds)
            Managed::ListAdd(option->m_Suggestions, &kind);
        return option;
    }

    // The manager woken as a scene wakes it, with the options in this order.
    cSuggestedPurchaseManager* Manager(std::vector<cSuggestedPurchaseOptions*> options, int32_t frequency = 2,
                                       bool firstRun = false, bool lastResort = false)
    {
        ::GameObject& object = UiObject("Suggested purchases", nullptr, false);
        // Added to an inactive object, because the wake sorts the options. Everything the wake
        // reads must be set before Activate, and an option added later would miss the sorting.
        cSuggestedPurchaseManager* manager = AddScript<cSuggestedPurchaseManager>(object);
        manager->m_RunFrequency = frequency;
        manager->m_ShowOnFirstRun = firstRun;
        manager->m_PickRandomAsLastResort = lastResort;
        for (cSuggestedPurchaseOptions* option : options)
            Managed::ListAdd(manager->m_PurchaseOptions, &option);
        object.Activate();
        return manager;
    }

    // Hooks a new probe to one event, as a scene hooks a listener. The method is looked up by name
    // in the probe's managed class, and each call makes its own probe, so counts of different
    // events do not mix.
    SuggestionProbe* Listen(OrvexEngine::Events::OrvexEvent* event)
    {
        SuggestionProbe* probe = AddScript<SuggestionProbe>(UiObject("Probe"));
        event->AddCall(OrvexEngine::Events::InvokableCall::New(
            probe, KestroKit::Internal::DeclaredMethod(Managed::ClassOf<SuggestionProbe>(), "Heard")));
        return probe;
    }

    // One run's end: its distance and gems, then the results page's call.
    Kind Run(cSuggestedPurchaseManager* manager, int32_t distance = 0, int32_t gems = 0)
    {
        // SetStat replaces the value, so no run adds to the one before it. Left at their defaults
        // of 0, distance and gems fail rules such as "500 or more".
        m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, distance);
        m_Stats->SetStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME, gems);
        manager->ShowSuggestedPopup();
        // The kind is read back from the manager, where a run without a suggestion leaves kNone.
        return manager->m_SuggestedPurchase;
    }

    // Walks the whole log and keeps the last match, so the newest report wins; null if there is
    // none. The pointer leads into the log: fetch it again after each answer, and do not use it
    // once the log is cleared.
    const cAnalyticsManager::sLoggedEvent* LastSuggestionReport()
    {
        const cAnalyticsManager::sLoggedEvent* found = nullptr;
        for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
            if (event.m_Name == "Suggested Purchase")
                found = &event;
        return found;
    }
    // The pairs a report must hold, in this order, since vectors compare by position.
    // Report("Area", "Ignored", "Area: Town") expects Type = Area, Ignored = Area: Town, and the
    // statistics' own time category.
    Pairs Report(const char* type, const char* answer, const std::string& label)
    {
        return {{"Type", type}, {answer, label}, {"Time", T(m_Stats->GetTimePlayedCategory())}};
    }

    // The real popup manager over a popup canvas whose children are the given popup objects.
    cPopupManager* Popups(std::vector<::GameObject*> popups)
    {
        ::GameObject& root = UiObject("Popups");
        // The popups must be children of the canvas before InitialisePopups runs, as that is where
        // the manager registers them. It also hides them, so they start closed even if a test had
        // them active.
        for (::GameObject* popup : popups)
            popup->GetTransform().SetParent(&root.GetTransform());
        cPopupManager* manager = AddScript<cPopupManager>(root);
        manager->m_PopupsAttachedTo = UiEventTest::UiWorld::Wrap(root)->get_transform();
        manager->InitialisePopups();
        manager->m_PopupsCanBeScheduled = true;
        manager->m_PopupsInitialised = true;
        return manager;
    }
    // Asks for the popup by its object's name and runs one frame, after which the tests read it as
    // shown. The name must be the one given to Popup.
    void Open(cPopupManager* manager, const char* name)
    {
        manager->OpenPopup(S(name));
        Step();
    }
    TMPro::TextMeshProUGUI* Text(const char* name, ::GameObject& parent, const char* text)
    {
        auto* component = AddScript<TMPro::TextMeshProUGUI>(UiObject(name, &parent));
        component->set_text(S(text));
        return component;
    }
    static bool Active(::GameObject& object) { return object.IsActive(); }

    cCharacterManager* m_Characters = nullptr;
};

// ---- when a run suggests

TEST_F(SuggestedPurchasesTest, EverySecondRunSuggestsAndARunWithoutAKindDoesNotResetTheCount)
{
    // An option that may repeat its kind at once: the frequency alone decides.
    cSuggestedPurchaseManager* manager = Manager({Option(1, {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 500}}, {AREAS}, 0)});
    // With a frequency of 2 the count goes 1, 2 (suggests, back to 0), 1, 2 (due, but the rule
    // fails), 3 (suggests).
    SuggestionProbe* area = Listen(manager->m_Action_SuggestArea);
    EXPECT_EQ(Run(manager, 900), kNone) << "never after the first run";
    EXPECT_EQ(T(manager->GetSuggestedPurchaseAsString()), "-1");
    EXPECT_FALSE(manager->ShouldShowSuggestedPurchase());
    EXPECT_EQ(Run(manager, 900), AREAS);
    EXPECT_EQ(T(manager->GetSuggestedPurchaseAsString()), "AREAS");
    EXPECT_EQ(manager->m_RunsSinceLastShown, 0);
    EXPECT_EQ(area->m_Heard, 1);
    EXPECT_EQ(Run(manager, 900), kNone);
    // Due at run 4, but the rule fails: the count goes on, and run 5 suggests.
    EXPECT_EQ(Run(manager, 100), kNone);
    // A due run that finds no kind keeps its count, so the next run is due at once instead of two
    // runs later.
    EXPECT_EQ(manager->m_RunsSinceLastShown, 2);
    EXPECT_EQ(Run(manager, 900), AREAS);
    // The total counts each of the five runs and is not touched by the reset that a suggestion
    // brings.
    EXPECT_EQ(manager->GetCumulativeRunTotal(), 5);
    EXPECT_EQ(area->m_Heard, 2);
    // The prompt call is logged for all five runs, including the three that suggested nothing.
    EXPECT_EQ(PromptCallLog(), std::vector<std::string>(5, "ShowSuggestedPopup"));
    // The suggestion of run 5 set the count to 0; two increases bring it to the frequency of 2, so
    // the next check says due.
    manager->IncreaseRunCount();
    manager->IncreaseRunCount();
    EXPECT_TRUE(manager->ShouldShowSuggestedPurchase());
    // The reset clears only the runs since the last suggestion. The total keeps 5 + 2 = 7.
    manager->ResetRunCount();
    EXPECT_FALSE(manager->ShouldShowSuggestedPurchase());
    EXPECT_EQ(manager->GetCumulativeRunTotal(), 7);
}

TEST_F(SuggestedPurchasesTest, ShowingOnTheFirstRunLetsTheFirstRunSuggest)
{
    // Run 1 suggests although the frequency is 2. It also resets the count, so run 2 stands at 1
    // and run 3 is due again. The wait of 0 matters: with the default of 5, AREAS could not return
    // after two runs.
    cSuggestedPurchaseManager* manager = Manager({Option(1, {}, {AREAS}, 0)}, 2, true);
    EXPECT_EQ(Run(manager), AREAS);
    EXPECT_EQ(Run(manager), kNone);
    EXPECT_EQ(Run(manager), AREAS);
}

TEST_F(SuggestedPurchasesTest, TheHighestPriorityOptionWhoseRulesPassDecides)
{
    // Listed low priority last: the wake sorts them, so the gadgets' option is asked first.
    cSuggestedPurchaseOptions* gadgets = Option(2, {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 500}}, {CLOAK});
    cSuggestedPurchaseOptions* areas = Option(1, {}, {AREAS});
    cSuggestedPurchaseManager* manager = Manager({gadgets, areas}, 1);
    ASSERT_EQ(manager->m_PurchaseOptions->m_Size, 2);
    // The list is sorted upwards, with priority 1 at index 0, and is asked from its end.
    // ListElementAddress gives the address of the slot, hence the pointer to a pointer.
    EXPECT_EQ(*static_cast<cSuggestedPurchaseOptions**>(Managed::ListElementAddress(manager->m_PurchaseOptions, 0)), areas);
    // With a frequency of 1 each run is due, the first one too. A distance of 500 just meets the
    // rule; 499 below fails it, and the areas' option, which has no rules, answers.
    EXPECT_EQ(Run(manager, 500), CLOAK);
    EXPECT_EQ(Run(manager, 499), AREAS) << "the gadgets' rule fails";
    // Every rule must hold; the first failing one skips the option.
    cSuggestedPurchaseOptions* both =
        Option(3, {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 500}, {GEMS_COLLECTED, GREATER_THAN, 10}}, {SLOWMO});
    // The first manager still exists. Without clearing the static the second would not become the
    // instance.
    cSuggestedPurchaseManager::m_Instance = nullptr;
    cSuggestedPurchaseManager* second = Manager({both, areas}, 1);
    // The distance rule passes, but 10 gems are not more than 10, so the whole option is skipped
    // in favour of the next one. With 11 both rules hold.
    EXPECT_EQ(Run(second, 600, 10), AREAS);
    EXPECT_EQ(Run(second, 600, 11), SLOWMO);
}

TEST_F(SuggestedPurchasesTest, AnOptionWaitsItsRunsBeforeSuggestingAKindAgainButAnotherOptionMayNot)
{
    cSuggestedPurchaseOptions* byDistance = Option(2, {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 500}}, {MAGNET});
    cSuggestedPurchaseOptions* byGems = Option(1, {{GEMS_COLLECTED, GREATER_THAN_OR_EQUAL_TO, 10}}, {MAGNET});
    cSuggestedPurchaseManager* manager = Manager({byDistance, byGems}, 1);
    // 0 means listed but not yet suggested and starts no wait: run 4 below suggests the magnet,
    // though 4 - 0 is less than the 5 runs an option waits.
    EXPECT_EQ(byDistance->GetPreviousSuggestion(MAGNET), 0);
    EXPECT_EQ(byDistance->GetPreviousSuggestion(CLOAK), -1) << "not listed";
    for (int run = 1; run <= 3; ++run)
        EXPECT_EQ(Run(manager), kNone) << run;
    // The three runs before had no distance or gems, so both rules failed and neither option
    // recorded anything. The record for MAGNET becomes 4, the number of this run.
    EXPECT_EQ(Run(manager, 600), MAGNET);
    EXPECT_EQ(byDistance->GetPreviousSuggestion(MAGNET), 4);
    for (int run = 5; run <= 7; ++run)
        EXPECT_EQ(Run(manager, 600), kNone) << run;
    // 8 - 4 = 4 is still short of 5; 9 - 4 = 5 is enough, and the record moves to 9.
    EXPECT_EQ(Run(manager, 600), kNone) << "run 8 is four runs after 4";
    EXPECT_EQ(Run(manager, 600), MAGNET) << "run 9";
    EXPECT_EQ(byDistance->GetPreviousSuggestion(MAGNET), 9);
    // The other option keeps its own count.
    EXPECT_EQ(Run(manager, 600, 10), MAGNET);
    // On run 10 the distance option is asked first but has waited only one run. The gems option
    // has not suggested the magnet yet, so it answers and records 10 for itself, while the other's
    // 9 stays.
    EXPECT_EQ(byGems->GetPreviousSuggestion(MAGNET), 10);
    EXPECT_EQ(byDistance->GetPreviousSuggestion(MAGNET), 9);
}

TEST_F(SuggestedPurchasesTest, WhenEveryOptionFailsTheLastResortStillFindsAKind)
{
    const std::vector<RuleCase> farRun = {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 500}};
    cSuggestedPurchaseManager* without = Manager({Option(2, farRun, {CLOAK}), Option(1, farRun, {AREAS})}, 1, false, false);
    // Both rules want a distance of 500 and the run has 0, so without the last resort nothing is
    // left.
    EXPECT_EQ(Run(without), kNone);
    std::set<Kind> found;
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        // Each pass wakes a new manager with new options, so no record of an earlier suggestion
        // can block a kind; only the seed differs.
        cSuggestedPurchaseManager::m_Instance = nullptr;
        SeedGlobalRandom(seed);
        cSuggestedPurchaseManager* with = Manager({Option(2, farRun, {CLOAK}), Option(1, farRun, {AREAS})}, 1, false, true);
        const Kind kind = Run(with);
        EXPECT_TRUE(kind == CLOAK || kind == AREAS) << seed << ": " << KindName(kind);
        found.insert(kind);
    }
    // A last resort that took the first or the highest option would give one kind for all eight
    // seeds.
    EXPECT_EQ(found.size(), 2u) << "either option may answer";
}

// ---- availability and events

struct AvailabilityCase
{
    // Describes the case and also becomes its test name, so it has to be unique and made of
    // letters, digits and spaces.
    const char* what;
    // The kinds that must be available before the setup and no longer after it.
    std::vector<Kind> removed;
    // A plain function that takes the base fixture, because this struct is declared before the
    // derived one. The functions below cast back down, which is valid only for a
    // SuggestedAvailabilityTest, the fixture that runs these cases.
    void (*setup)(SuggestedPurchasesTest&);
};

// Holds the setups for the cases. They are public statics so that the case list outside the class
// can take their addresses, and they reach the fixture's protected members through the cast.
class SuggestedAvailabilityTest : public SuggestedPurchasesTest, public ::testing::WithParamInterface<AvailabilityCase>
{
public:
    static void OwnAnAirdrop(SuggestedPurchasesTest& test) { static_cast<SuggestedAvailabilityTest&>(test).Give("Boost_AirDrop", 1); }
    // The upgrade goes straight to the last level, and the frame after it lets the store's change
    // take effect before availability is asked.
    static void FinishTheJetpack(SuggestedPurchasesTest& test)
    {
        auto& self = static_cast<SuggestedAvailabilityTest&>(test);
        self.m_Store->FullyUpgradeVirtualGood(S("Upgrade_Jetpack"), true);
        self.Step();
    }
    static void FinishEveryGadget(SuggestedPurchasesTest& test)
    {
        auto& self = static_cast<SuggestedAvailabilityTest&>(test);
        for (const char* good :
             {"Upgrade_Magnet", "Upgrade_Cloak", "Upgrade_Slowmo", "Upgrade_Jetpack", "Upgrade_Multiplier_Gadget"})
            self.m_Store->FullyUpgradeVirtualGood(S(good), true);
        self.Step();
    }
    // Builds three missions and completes all of them. One left open could still be offered for
    // skipping, and the kind would stay available.
    static void CompleteThreeActiveMissions(SuggestedPurchasesTest& test)
    {
        auto& self = static_cast<SuggestedAvailabilityTest&>(test);
        cMissionManager* missions = MissionScreensTests::MakeMissionManager(
            MissionScreensTests::MissionXml(1, 1, "MISSION_EVENT_JUMP", 10) +
                MissionScreensTests::MissionXml(2, 1, "MISSION_EVENT_SLIDE", 10) +
                MissionScreensTests::MissionXml(3, 1, "MISSION_EVENT_GEMS", 10),
            self.m_Handles);
        for (int id = 1; id <= 3; ++id)
            missions->GetMissionFromID(id)->Complete(true, 0.0);
        // A failed ASSERT leaves only this helper, not the test that called it; the availability
        // checks there would still run.
        ASSERT_EQ(missions->GetActiveMissionsComplete(), 3);
    }
    // Most characters are still not owned here, so it is the equipped gold character that takes
    // BUY_CHARACTER away, not a lack of characters to sell.
    static void EquipAGoldCharacter(SuggestedPurchasesTest& test)
    {
        auto& self = static_cast<SuggestedAvailabilityTest&>(test);
        self.Give(CharacterTests::kItemIds[Brisko_Gold], 1);
        self.m_Characters->EquipCharacter(Brisko_Gold);
        self.Step();
    }
    static void OwnEveryCharacter(SuggestedPurchasesTest& test)
    {
        auto& self = static_cast<SuggestedAvailabilityTest&>(test);
        for (int member = 0; member < CHARACTER_COUNT; ++member)
            self.Give(CharacterTests::kItemIds[member], 1);
    }
};

// Checks each kind on its own, then asks a whole manager whose single option has no rules and
// lists just these kinds.
TEST_P(SuggestedAvailabilityTest, OwnedOrFinishedGoodsAreNotSuggested)
{
    const AvailabilityCase& c = GetParam();
    // Checked before the setup too, so a kind that was unavailable from the start cannot pass as
    // removed by it.
    for (Kind kind : c.removed)
        EXPECT_TRUE(cSuggestedPurchaseOptions::IsOptionAvailableForPurchase(kind)) << KindName(kind);
    c.setup(*this);
    for (Kind kind : c.removed)
        EXPECT_FALSE(cSuggestedPurchaseOptions::IsOptionAvailableForPurchase(kind)) << KindName(kind);
    // With no rules, a frequency of 1 and the last resort switched on, availability is the one
    // thing left that can stop a suggestion.
    cSuggestedPurchaseManager* manager = Manager({Option(1, {}, c.removed)}, 1, false, true);
    EXPECT_EQ(Run(manager), kNone) << "not even as the last resort";
    EXPECT_EQ(AllErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Goods, SuggestedAvailabilityTest,
    ::testing::Values(
        AvailabilityCase{"an owned airdrop", {AIRDROP}, &SuggestedAvailabilityTest::OwnAnAirdrop},
        AvailabilityCase{"a fully upgraded jetpack", {JETPACK}, &SuggestedAvailabilityTest::FinishTheJetpack},
        AvailabilityCase{"every gadget fully upgraded", {MAGNET, CLOAK, SLOWMO, JETPACK, MULTIPLIER_GADGET},
                         &SuggestedAvailabilityTest::FinishEveryGadget},
        AvailabilityCase{"three completed active missions", {SKIP_OBJECTIVE},
                         &SuggestedAvailabilityTest::CompleteThreeActiveMissions},
        AvailabilityCase{"an equipped gold character", {BUY_CHARACTER}, &SuggestedAvailabilityTest::EquipAGoldCharacter},
        AvailabilityCase{"every character owned", {BUY_CHARACTER}, &SuggestedAvailabilityTest::OwnEveryCharacter}),
    [](const ::testing::TestParamInfo<AvailabilityCase>& info) {
        // Test names may not hold spaces, so they are dropped: "an owned airdrop" becomes
        // "anownedairdrop".
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            if (*c != ' ')
                name += *c;
        return name;
    });

// An item the catalogue does not know is treated as one the player lacks, so the kind is still
// offered and the lookup leaves nothing in the error log.
TEST_F(SuggestedPurchasesTest, TheDoubleAgentMissingFromTheCatalogueReadsAsNotOwnedWithoutAnError)
{
    cSuggestedPurchaseManager* manager = Manager({Option(1, {}, {DOUBLE_AGENT})}, 1);
    SuggestionProbe* agent = Listen(manager->m_Action_SuggestDoubleAgent);
    EXPECT_EQ(Run(manager), DOUBLE_AGENT);
    EXPECT_EQ(agent->m_Heard, 1);
    EXPECT_TRUE(cSuggestedPurchaseOptions::IsOptionAvailableForPurchase(AREAS));
    // A number that is no kind, and the value for no suggestion, both answer false instead of
    // counting as something to buy.
    EXPECT_FALSE(cSuggestedPurchaseOptions::IsOptionAvailableForPurchase(static_cast<Kind>(42)));
    EXPECT_FALSE(cSuggestedPurchaseOptions::IsOptionAvailableForPurchase(kNone));
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(SuggestedPurchasesTest, EachKindRaisesItsOwnEventAndTheAirdropThePlaceholder)
{
    using Event = OrvexEngine::Events::OrvexEvent* cSuggestedPurchaseManager::*;
    // Pairs each kind with the manager's event field, as a pointer to member, so the same table
    // works for each new manager. A new kind needs a row here.
    const std::pair<Kind, Event> cases[] = {
        {MAGNET, &cSuggestedPurchaseManager::m_Action_SuggestMagnet},
        {DOUBLE_AGENT, &cSuggestedPurchaseManager::m_Action_SuggestDoubleAgent},
        {CLOAK, &cSuggestedPurchaseManager::m_Action_SuggestCloak},
        {AREAS, &cSuggestedPurchaseManager::m_Action_SuggestArea},
        {AIRDROP, &cSuggestedPurchaseManager::m_Action_Placeholder},
        {SLOWMO, &cSuggestedPurchaseManager::m_Action_SuggestSlowmo},
        {JETPACK, &cSuggestedPurchaseManager::m_Action_SuggestJetpack},
        {SKIP_OBJECTIVE, &cSuggestedPurchaseManager::m_Action_SuggestMissionObjective},
        {BUY_CHARACTER, &cSuggestedPurchaseManager::m_Action_SuggestCharacter},
        {MULTIPLIER_GADGET, &cSuggestedPurchaseManager::m_Action_SuggestMultiplierGadget},
    };
    for (const auto& [kind, event] : cases)
    {
        SCOPED_TRACE(KindName(kind));
        cSuggestedPurchaseManager::m_Instance = nullptr;
        cSuggestedPurchaseManager* manager = Manager({Option(1, {}, {kind})}, 1);
        std::vector<SuggestionProbe*> probes;
        // All the events are listened to, not just the expected one, so an extra event or the
        // wrong one shows up as well.
        for (const auto& [other, otherEvent] : cases)
            probes.push_back(Listen(manager->*otherEvent));
        EXPECT_EQ(Run(manager), kind);
        // Exactly one probe may have heard something, and just once: the one at the row whose
        // event belongs to this kind.
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(probes[i]->m_Heard, cases[i].second == event ? 1 : 0) << KindName(cases[i].first);
    }
}

TEST_F(SuggestedPurchasesTest, RulesCompareTheirStatisticOverItsPeriod)
{
    // No options are needed: the test calls DoesPassRuleSet directly and ends no run.
    cSuggestedPurchaseManager* manager = Manager({});
    // Each rule type reads its own statistic and period; the other period holds something else.
    const std::tuple<eRuleType, eIntStats, eStatPeriod, eStatPeriod> reads[] = {
        {GEMS_COLLECTED, INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME, STATPERIOD_ALL_TIME},
        {DISTANCE_RUN, INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, STATPERIOD_ALL_TIME},
        {RUNS_SINCE_COMPLETED_OBJECTIVE, INTSTAT_RUNS_SINCE_MISSION_COMPLETED, STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME},
        {RUNS_SINCE_BOUGHT_CHARACTER, INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME},
        {RUNS_SINCE_CHANGED_AREA, INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED, STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME},
    };
    auto* rule = static_cast<cSuggestedPurchaseRules*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSuggestedPurchaseRules>()));
    // The rule is in no option's list, so it needs a handle of its own for as long as the loops
    // reuse it.
    m_Handles.push_back(Managed::GCHandleNew(rule));
    for (const auto& [type, stat, period, other] : reads)
    {
        // 7 in the period the rule must read and 3 in the other: a rule that read the wrong period
        // would compare 3 with 7 and fail.
        m_Stats->SetStat(stat, period, 7);
        m_Stats->SetStat(stat, other, 3);
        rule->m_RuleType = type;
        rule->m_Comparison = EQUAL_TO;
        rule->m_Value = 7;
        EXPECT_TRUE(manager->DoesPassRuleSet(rule)) << static_cast<int>(type);
    }

    // s = 5 (the distance of the run) against each value.
    m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, 5);
    // Numbers outside both enumerations, as a damaged or newer scene value could hold.
    const eRuleType unknownType = static_cast<eRuleType>(9);
    const eRuleComparison unknownComparison = static_cast<eRuleComparison>(6);
    // Each comparison stands once passing and once failing, at the edge where it can: 5 < 6 passes
    // and 5 < 5 fails. An unknown comparison fails even for 5 against 5, and an unknown type
    // counts as 0, so 0 == 0 passes and 0 > 0 fails.
    const std::pair<RuleCase, bool> comparisons[] = {
        {{DISTANCE_RUN, EQUAL_TO, 5}, true},
        {{DISTANCE_RUN, EQUAL_TO, 4}, false},
        {{DISTANCE_RUN, NOT_EQUAL_TO, 4}, true},
        {{DISTANCE_RUN, NOT_EQUAL_TO, 5}, false},
        {{DISTANCE_RUN, LESS_THAN, 6}, true},
        {{DISTANCE_RUN, LESS_THAN, 5}, false},
        {{DISTANCE_RUN, LESS_THAN_OR_EQUAL_TO, 5}, true},
        {{DISTANCE_RUN, LESS_THAN_OR_EQUAL_TO, 4}, false},
        {{DISTANCE_RUN, GREATER_THAN, 4}, true},
        {{DISTANCE_RUN, GREATER_THAN, 5}, false},
        {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 5}, true},
        {{DISTANCE_RUN, GREATER_THAN_OR_EQUAL_TO, 6}, false},
        {{DISTANCE_RUN, unknownComparison, 5}, false}, // no such comparison
        {{kRuleAlwaysPasses, EQUAL_TO, 99}, true},
        {{kRuleAlwaysPasses, unknownComparison, 99}, true},
        {{unknownType, EQUAL_TO, 0}, true}, // any other type compares 0
        {{unknownType, GREATER_THAN, 0}, false},
    };
    // The one rule is rewritten for each row, so all three fields must be set each time, or the
    // last row's value would carry over.
    for (const auto& [wanted, expected] : comparisons)
    {
        rule->m_RuleType = wanted.type;
        rule->m_Comparison = wanted.comparison;
        rule->m_Value = wanted.value;
        EXPECT_EQ(manager->DoesPassRuleSet(rule), expected)
            << static_cast<int>(wanted.type) << " " << static_cast<int>(wanted.comparison) << " " << wanted.value;
    }
}

// ---- the popups

class SuggestedPopupsTest : public SuggestedPurchasesTest
{
protected:
    // A popup object of class T, inactive as the popup canvas holds it.
    template <class T>
    T* Popup(const char* name, ::GameObject*& object)
    {
        // The object is handed back through the reference because the popup manager takes objects,
        // not components. Its name is the key that Open uses later.
        object = &UiObject(name, nullptr, false);
        return AddScript<T>(*object);
    }

    // The area popup with the three areas (the jungle first) and its token text.
    cPopupSuggestedPurchase_Area* AreaPopup(::GameObject*& object, std::vector<cStartingAreaItem*>& cells,
                                            const char* text = "Start in [AREA] next time!")
    {
        // The cells become children of the popup object, so they can be seen only while it is
        // open, whatever their own active flag says. Tests that want fewer areas replace
        // m_StartingAreaOptions afterwards.
        cPopupSuggestedPurchase_Area* popup = Popup<cPopupSuggestedPurchase_Area>("popup_Suggested_Purchase_Area", object);
        cells = {Area("Starting_Area_Jungle", "Starting_Area_Unlock_Jungle", true),
                 Area("Starting_Area_Town", "Starting_Area_Unlock_Town"),
                 Area("Starting_Area_Snow", "Starting_Area_Unlock_Snow")};
        auto* options = static_cast<Managed::Array<cStartingAreaItem*>*>(
            Managed::ArrayNew(Managed::ClassOf<cStartingAreaItem>(), static_cast<int>(cells.size())));
        for (size_t i = 0; i < cells.size(); ++i)
        {
            (*options)[static_cast<int>(i)] = cells[i];
            cells[i]->get_gameObject()->get_transform()->SetParent(UiEventTest::UiWorld::Wrap(*object)->get_transform(), false);
        }
        popup->m_StartingAreaOptions = options;
        popup->m_Text = Text("Body", *object, text);
        // The part of the body text that a showing replaces with the area's name.
        popup->m_StringToReplace = S("[AREA]");
        return popup;
    }
    static std::string Name(cStartingAreaItem* cell) { return T(cell->GetItemName()); }
};

TEST_F(SuggestedPopupsTest, TheAreaPopupNeverShowsTheCurrentStartAreaAndRestoresItsText)
{
    ::GameObject* object = nullptr;
    std::vector<cStartingAreaItem*> cells;
    cPopupSuggestedPurchase_Area* popup = AreaPopup(object, cells);
    cPopupManager* popups = Popups({object});
    Step();
    // The checks below take cells[0], the jungle, as the current area and would mean nothing with
    // another start.
    ASSERT_EQ(m_Game->GetCurrentStartSection(), eEnvironment::JUNGLE);
    std::set<std::string> shown;
    // The area is drawn at random, so one showing proves little. 200 showings make a stray jungle,
    // or a token lost after some showing, very likely to appear.
    for (int showing = 0; showing < 200; ++showing)
    {
        Open(popups, "popup_Suggested_Purchase_Area");
        ASSERT_TRUE(Active(*object)) << showing;
        int active = 0;
        cStartingAreaItem* visible = nullptr;
        for (cStartingAreaItem* cell : cells)
            if (cell->get_gameObject()->get_activeSelf())
                ++active, visible = cell;
        // One active cell and no more: a cell left on from the showing before would make two.
        ASSERT_EQ(active, 1) << showing;
        EXPECT_NE(visible, cells[0]) << showing;
        EXPECT_EQ(T(popup->m_AreaString), Name(visible));
        EXPECT_EQ(T(popup->m_Text->get_text()), "Start in " + Name(visible) + " next time!");
        shown.insert(Name(visible));
        popup->ClosePopup(true);
        // The closing needs frames to finish, and the next pass opens the same popup again.
        Step(2);
        ASSERT_FALSE(Active(*object)) << showing;
        EXPECT_EQ(T(popup->m_Text->get_text()), "Start in [AREA] next time!") << "the token is back for the next showing";
        for (cStartingAreaItem* cell : cells)
            EXPECT_FALSE(cell->get_gameObject()->get_activeSelf());
    }
    // Both other areas turned up, so the draw does not settle on one of them.
    EXPECT_EQ(shown, (std::set<std::string>{Name(cells[1]), Name(cells[2])}));
    // Still one entry for each of the three cells after 200 showings; a list filled anew without
    // being emptied would have grown.
    EXPECT_EQ(popup->m_Environments->m_Size, 3);
}

// With the jungle as the start and the town as the one other cell, the random draw can end only on
// the town, so the report's text is known beforehand.
TEST_F(SuggestedPopupsTest, TheAreaPopupReportsTheShownAreaDeclinedOrBought)
{
    ::GameObject* object = nullptr;
    std::vector<cStartingAreaItem*> cells;
    cPopupSuggestedPurchase_Area* popup = AreaPopup(object, cells);
    // Only the town differs from the jungle start.
    popup->m_StartingAreaOptions = static_cast<Managed::Array<cStartingAreaItem*>*>(
        Managed::ArrayNew(Managed::ClassOf<cStartingAreaItem>(), 2));
    (*popup->m_StartingAreaOptions)[0] = cells[0];
    (*popup->m_StartingAreaOptions)[1] = cells[1];
    cPopupManager* popups = Popups({object});
    Step();
    Open(popups, "popup_Suggested_Purchase_Area");
    ASSERT_EQ(T(popup->m_AreaString), "Town");

    // The counter runs on from earlier sounds, so the test compares differences.
    const int sounds = m_Audio->m_SoundsPlayed;
    popup->IgnorePurchase();
    const cAnalyticsManager::sLoggedEvent* report = LastSuggestionReport();
    ASSERT_NE(report, nullptr);
    // The two answers are labelled differently: a decline writes "Area: Town", a purchase "Area -
    // Town".
    EXPECT_EQ(report->m_Pairs, Report("Area", "Ignored", "Area: Town"));
    EXPECT_EQ(popup->m_PopupState, POPUP_CLOSING);
    // UI_BACK, then the close's transition sound.
    EXPECT_EQ(m_Audio->m_SoundsPlayed - sounds, 2);
    EXPECT_EQ(m_Audio->m_LastSound, UI_TRANSITION);
    // Lets the close finish, so that the popup can be opened a second time.
    Step(2);

    // Bought: the shown cell buys, and its success event reaches the popup.
    cells[1]->m_Action_OnSuccess->AddCall(OrvexEngine::Events::InvokableCall::New(
        popup, KestroKit::Internal::DeclaredMethod(Managed::ClassOf<cPopupSuggestedPurchase_Area>(), "SuccessfulPurchase")));
    Give("currency_microfilms", 20);
    Open(popups, "popup_Suggested_Purchase_Area");
    ASSERT_EQ(T(popup->m_AreaString), "Town");
    // The log still holds the decline. Cleared, it can only give the report of the purchase;
    // `report` points into the old entries and is not used again until it is fetched anew.
    cAnalyticsManager::LoggedEvents().clear();
    popup->PurchaseArea();
    // The purchase, the cell's success event and the popup's answer to it are given ten frames
    // before the results are read.
    Step(10);
    EXPECT_TRUE(Equipped("Starting_Area_Town"));
    report = LastSuggestionReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_Pairs, Report("Area", "Purchased", "Area - Town"));
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(SuggestedPopupsTest, AnAreaPopupWithOnlyTheCurrentAreaShowsItAnEmptyTokenReplacesNothingAndNoCellsShowNothing)
{
    ::GameObject* object = nullptr;
    std::vector<cStartingAreaItem*> cells;
    cPopupSuggestedPurchase_Area* popup = AreaPopup(object, cells, "Try somewhere new");
    popup->m_StartingAreaOptions = static_cast<Managed::Array<cStartingAreaItem*>*>(
        Managed::ArrayNew(Managed::ClassOf<cStartingAreaItem>(), 1));
    (*popup->m_StartingAreaOptions)[0] = cells[0];
    popup->m_StringToReplace = S("");
    cPopupManager* popups = Popups({object});
    Step();
    Open(popups, "popup_Suggested_Purchase_Area");
    EXPECT_EQ(popup->m_PopupState, POPUP_SHOWN);
    // The rule against the current area has to give way when there is no other, or the popup would
    // open without a cell.
    EXPECT_TRUE(cells[0]->get_gameObject()->get_activeSelf()) << "ten draws of the only area: the first is shown";
    EXPECT_EQ(T(popup->m_AreaString), Name(cells[0]));
    EXPECT_EQ(T(popup->m_Text->get_text()), "Try somewhere new");
    popup->ClosePopup(true);
    Step(2);
    // Without area cells there is nothing to show or buy, and nothing is raised.
    popup->m_StartingAreaOptions = nullptr;
    // This token does occur in "Try somewhere new", so the unchanged text below shows that no
    // replacement happens without a cell.
    popup->m_StringToReplace = S("new");
    Open(popups, "popup_Suggested_Purchase_Area");
    EXPECT_EQ(popup->m_PopupState, POPUP_SHOWN);
    EXPECT_EQ(T(popup->m_Text->get_text()), "Try somewhere new");
    popup->PurchaseArea();
    EXPECT_EQ(AllErrors(), "");
}

// A popup that the scene holds active is switched off before it was ever shown (the popup
// manager hides its popups as it registers them): its text keeps the token for the first showing.
TEST_F(SuggestedPopupsTest, AnAreaPopupSwitchedOffBeforeItsFirstShowingKeepsItsText)
{
    ::GameObject* object = nullptr;
    std::vector<cStartingAreaItem*> cells;
    cPopupSuggestedPurchase_Area* popup = AreaPopup(object, cells);
    // Active before the manager exists, unlike the popups of the other tests, so registering it
    // switches it off with no showing before.
    object->Activate();
    cPopupManager* popups = Popups({object});
    Step();
    EXPECT_FALSE(Active(*object)) << "registered and hidden";
    EXPECT_EQ(T(popup->m_Text->get_text()), "Start in [AREA] next time!");
    Open(popups, "popup_Suggested_Purchase_Area");
    EXPECT_EQ(T(popup->m_Text->get_text()), "Start in " + T(popup->m_AreaString) + " next time!");
}

TEST_F(SuggestedPopupsTest, TheCharacterPopupOffersACharacterToBuyAndWithoutACellDeclines)
{
    // Owned, so the popup has to pick somebody else; the two checks after opening depend on this.
    Give(CharacterTests::kItemIds[Brisko], 1);
    ::GameObject* object = nullptr;
    auto* popup = Popup<cPopupSuggestedPurchase_Character>("popup_Suggested_Purchase_Character", object);
    cPopupManager* popups = Popups({object});
    Step();
    Open(popups, "popup_Suggested_Purchase_Character");
    EXPECT_NE(popup->m_CurrentRunner, Brisko);
    EXPECT_FALSE(m_Characters->IsCharacterOwned(static_cast<eRunner>(popup->m_CurrentRunner)));
    const int sounds = m_Audio->m_SoundsPlayed;
    // Without a store cell there is nothing that could sell, so the buy button takes the path of a
    // decline: an "Ignored" report, the back sound and the close.
    popup->BuyCharacter();
    const cAnalyticsManager::sLoggedEvent* report = LastSuggestionReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_Pairs, Report("Character", "Ignored", std::string("Character - ") + GetRunnerName(popup->m_CurrentRunner)));
    EXPECT_EQ(popup->m_PopupState, POPUP_CLOSING);
    EXPECT_EQ(m_Audio->m_SoundsPlayed - sounds, 2) << "UI_BACK and the close's transition";
    Step(2);

    // With its cell: the cell hears of the popup and shows the character's item.
    auto* cell = AddScript<cCharacterSuggestionItem>(UiObject("Suggested character", object));
    popup->m_StoreItem = cell;
    Open(popups, "popup_Suggested_Purchase_Character");
    EXPECT_EQ(cell->m_SuggestedCharacterController.Get(), popup);
    // Compared with the runner of this opening, since the popup chooses the character itself.
    EXPECT_EQ(T(cell->GetItemId()), CharacterTests::kItemIds[popup->m_CurrentRunner]);
}

TEST_F(SuggestedPopupsTest, TheUpgradePopupShowsTheNamedCellIgnoringCaseAndKeepsAnUnknownName)
{
    ::GameObject* object = nullptr;
    auto* popup = Popup<cPopupSuggestedPurchase_Upgrade>("popup_Suggested_Purchase_Upgrade", object);
    const char* names[] = {"Upgrade_Magnet", "Upgrade_Cloak", "Upgrade_Slowmo", "Upgrade_Jetpack", "Upgrade_Multiplier_Gadget"};
    std::vector<::GameObject*> cells;
    auto* items = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 5));
    for (int i = 0; i < 5; ++i)
    {
        // The cells are plain objects named after their items; the popup finds the one to show by
        // that name.
        cells.push_back(&UiObject(names[i], object));
        (*items)[i] = UiEventTest::UiWorld::Wrap(*cells.back());
    }
    popup->m_StoreUpgradeItems = items;
    cPopupManager* popups = Popups({object});
    ::GameObject& setupObject = UiObject("Suggestion setup");
    // Reaches the popup through the popup manager's static instance, as the last step of this test
    // shows by clearing it.
    cSetupSuggestedPopup* setup = AddScript<cSetupSuggestedPopup>(setupObject);
    Step();

    // Case is ignored when the cell is looked up, but the name is kept as it was asked for, so the
    // report below says "upgrade_magnet" and not "Upgrade_Magnet".
    setup->SetupSuggestedPopup(S("upgrade_magnet"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cells[i]->IsActive(), i == 0) << names[i];
    EXPECT_EQ(T(popup->m_CurrentUpgradeType), "upgrade_magnet");
    Open(popups, "popup_Suggested_Purchase_Upgrade");
    // The cell was switched on while the popup was closed; it becomes visible in the hierarchy
    // once its parent is open.
    EXPECT_TRUE(cells[0]->IsActiveInHierarchy());
    popup->SuccessfulPurchase();
    const cAnalyticsManager::sLoggedEvent* report = LastSuggestionReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_Pairs, Report("Gadget", "Purchased", "Gadget - upgrade_magnet"));
    EXPECT_EQ(popup->m_PopupState, POPUP_SHOWN) << "it stays open for more levels";

    // A name without a cell switches all five off, the magnet of the last setup included, and is
    // still stored for the report.
    setup->SetupSuggestedPopup(S("Upgrade_Nothing"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(cells[i]->IsActive()) << names[i];
    EXPECT_EQ(T(popup->m_CurrentUpgradeType), "Upgrade_Nothing");
    popup->IgnorePurchase();
    // Fetched again: the earlier pointer stands for the purchase.
    report = LastSuggestionReport();
    EXPECT_EQ(report->m_Pairs, Report("Gadget", "Ignored", "Gadget: Upgrade_Nothing"));
    EXPECT_EQ(popup->m_PopupState, POPUP_CLOSING);
    Step(2);
    EXPECT_FALSE(Active(*object));

    cPopupManager::m_Instance = nullptr;
    // Upgrade_Cloak does exist among the cells, so its staying hidden comes from the missing
    // manager alone, and the call must raise no error.
    setup->SetupSuggestedPopup(S("Upgrade_Cloak"));
    EXPECT_FALSE(cells[1]->IsActive()) << "no popup manager";
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(SuggestedPopupsTest, TheMissionPopupFillsItsTextsFromAnActiveMissionAndKeepsThemWithoutOne)
{
    cMissionManager* missions = MissionScreensTests::MakeMissionManager(
        MissionScreensTests::MissionXml(4, 1, "MISSION_EVENT_JUMP", 10), m_Handles);
    ::GameObject* object = nullptr;
    auto* popup = Popup<cPopupSuggestedPurchase_Mission>("popup_Suggested_Purchase_Mission", object);
    popup->m_MissionTitle = Text("Title", *object, "Old title");
    popup->m_MissionDescription = Text("Description", *object, "Old description");
    cPopupManager* popups = Popups({object});
    Step();
    // Done before the opening, because that is when the texts are filled: 3 of 10 jumps leave "7
    // to go (3 done)".
    missions->GetMissionFromID(4)->OnEvent(MISSION_EVENT_JUMP, 3, false);

    Open(popups, "popup_Suggested_Purchase_Mission");
    EXPECT_EQ(popup->m_MissionID, 4);
    EXPECT_EQ(T(popup->m_MissionTitle->get_text()), "Mission 4");
    EXPECT_EQ(T(popup->m_MissionDescription->get_text()), "Do it 10 times, 7 to go (3 done)");
    popup->BuyMission();
    const cAnalyticsManager::sLoggedEvent* report = LastSuggestionReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->m_Pairs, Report("Mission Skip", "Ignored", "Mission - 4")) << "no cell: a decline";
    Step(2);

    // No active mission: the texts and the id stay.
    missions->GetMissionFromID(4)->Complete(true, 0.0);
    // A title the popup would not write by itself, so finding it again proves that the text was
    // left alone.
    popup->m_MissionTitle->set_text(S("Kept title"));
    Open(popups, "popup_Suggested_Purchase_Mission");
    EXPECT_EQ(popup->m_MissionID, 4);
    EXPECT_EQ(T(popup->m_MissionTitle->get_text()), "Kept title");
    cMissionManager::m_sInstance = nullptr;
    ::GameObject* fresh = nullptr;
    auto* none = Popup<cPopupSuggestedPurchase_Mission>("popup_other_mission", fresh);
    fresh->Activate();
    // Called directly on a popup that no popup manager has opened, with no mission manager either.
    // The id keeps its starting value of -1.
    none->UpdateContents();
    EXPECT_EQ(none->m_MissionID, -1);
}

TEST_F(SuggestedPopupsTest, ThePlaceholderNamesTheSuggestionAndTheDoubleAgentReportsBothAnswers)
{
    cSuggestedPurchaseManager* manager = Manager({Option(1, {}, {AIRDROP})}, 1);
    ::GameObject* placeholderObject = nullptr;
    auto* placeholder = Popup<cPopupSuggestedPurchase_Placeholder>("popup_Suggested_Purchase_Placeholder", placeholderObject);
    placeholder->m_PlaceholderType = Text("Type", *placeholderObject, "");
    ::GameObject* agentObject = nullptr;
    auto* agent = Popup<cPopupSuggestedPurchase_DoubleAgent>("popup_Suggested_Purchase_DoubleAgent", agentObject);
    cPopupManager* popups = Popups({placeholderObject, agentObject});
    Step();
    // The scene wires the placeholder event to opening the popup.
    SuggestionProbe* heard = Listen(manager->m_Action_Placeholder);
    // The run has to come before the opening: it sets the suggestion whose name the placeholder
    // then shows.
    EXPECT_EQ(Run(manager), AIRDROP);
    ASSERT_EQ(heard->m_Heard, 1);
    // The probe proves that the event was raised, but it opens nothing, so the test opens the
    // popup itself.
    Open(popups, "popup_Suggested_Purchase_Placeholder");
    EXPECT_EQ(T(placeholder->m_PlaceholderType->get_text()), "AIRDROP");

    Open(popups, "popup_Suggested_Purchase_DoubleAgent");
    agent->SuccessfulPurchase();
    // Unlike the area's label, this one is the same for both answers; only the key, "Purchased" or
    // "Ignored", tells them apart.
    EXPECT_EQ(LastSuggestionReport()->m_Pairs, Report("Special Item", "Purchased", "Special Item - Double Agent"));
    agent->IgnorePurchase();
    EXPECT_EQ(LastSuggestionReport()->m_Pairs, Report("Special Item", "Ignored", "Special Item - Double Agent"));
    EXPECT_EQ(agent->m_PopupState, POPUP_CLOSING);
}
} // namespace
