// The character select page and the runner's shadows in the popup tests' world (frames of 0.025 s
// on the time manager's clock, so the scripts' deltaTime is exact):
// carousel steps over the character manager's entries, the outfit buttons tinted per outfit with
// the highlight placed a moment later, and the shadows' placement.

#include "Game/UI/tests/PopupTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/Run/CharacterShadows.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/Image.h"


namespace
{
using CharacterSelectDirection = cCharacterChangeController::eDirection;

// Channels are given on the 0 to 255 scale. The float divisor matters, since an integer division
// would turn every channel below 255 into 0. Alpha is fixed at 1.
OrvexEngine::Color CharacterSelectRgb(int r, int g, int b)
{
    return OrvexEngine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

// Compares channel by channel, alpha included, with EXPECT rather than ASSERT, so one call reports
// each channel that differs. The text in what tells apart several calls made for the same button.
void CharacterSelectExpectColour(OrvexEngine::Color actual, OrvexEngine::Color expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

// Builds one page with its outfit buttons, plus the store and the menu character it drives. Tests
// act through the page and read the result from the other two, so a change that reaches only one
// of them shows up.
class CharacterSelectTest : public UITest::PopupTest
{
protected:
    // More buttons than the outfits of any character these tests show (four at most), so there are
    // always surplus ones whose hiding can be checked.
    static constexpr int kButtons = 6;

    void SetUp() override
    {
        // The base goes first: the canvas used below comes from it, and the frame length set next
        // must not be overwritten by it.
        PopupTest::SetUp();
        m_FrameSeconds = 0.025;
        m_Characters = Add<cCharacterManager>(Made("Characters")); // awake: the game's carousel
        m_Store = Add<cCharacterStoreItemManager>(Made("Character store"));
        m_Menu3D = Add<c3DMenuCharacter>(Made("Menu character"));

        ::GameObject& page = Made("Character select", m_Canvas);
        m_Page = Add<cCharacterChangeController>(page);
        std::vector<OrvexEngine::GameObject*> objects;
        std::vector<OrvexEngine::UI::Button*> buttons;
        std::vector<OrvexEngine::UI::Image*> foregrounds;
        for (int i = 0; i < kButtons; ++i)
        {
            const std::string name = "Outfit " + std::to_string(i);
            ::GameObject& object = Made(name.c_str(), &page);
            // The spacing makes a position identify a button: button i stands at x = 100 * i, y =
            // -40, so a highlight at x = 200 is over button 2.
            object.GetTransform().SetPosition(Vector3f(100.0f * static_cast<float>(i), -40.0f, 0.0f));
            objects.push_back(UiEventTest::UiWorld::Wrap(object));
            buttons.push_back(Add<OrvexEngine::UI::Button>(object));
            foregrounds.push_back(Add<OrvexEngine::UI::Image>(Made((name + " foreground").c_str(), &object)));
        }
        // The three arrays run in parallel: index i is the object, the button and the foreground
        // of the same outfit, so they have to be filled in the same order.
        m_Page->OutfitButtonObjects = UITest::ArrayOf(objects, Managed::ClassOf<OrvexEngine::GameObject>());
        m_Page->m_OutfitButtons = UITest::ArrayOf(buttons, Managed::ClassOf<OrvexEngine::UI::Button>());
        m_Page->m_OutfitButtonForegrounds = UITest::ArrayOf(foregrounds, Managed::ClassOf<OrvexEngine::UI::Image>());
        m_Page->m_OutfitHighlight = UiEventTest::UiWorld::Wrap(Made("Highlight", &page));
        m_Page->m_StoreItemManager = m_Store;
        m_Page->m_3DMenuCharacter = m_Menu3D;
        m_Page->m_bFirstTimeOnly = false; // each test puts its own character on show
    }

    void TearDown() override
    {
        // These pointers are static and outlive the fixture. Left set, they would hand the next
        // test an object belonging to this one.
        cCharacterManager::s_Instance = nullptr;
        Quillon::cQuilStoreManager::m_Instance = nullptr;
        PopupTest::TearDown();
    }

    // Sets the starting point directly in the store and rebuilds the buttons, without going
    // through ChangeCharacter or TryMove, the calls under test.
    void Show(eRunner character)
    {
        m_Store->SetCurrentItem(character);
        m_Page->UpdateOutfitButtons();
    }
    // Reads the object's own active flag, which does not depend on whether its parents are active.
    bool ButtonShown(int i) const { return (*m_Page->OutfitButtonObjects)[i]->get_activeSelf(); }
    bool HighlightShown() const { return m_Page->m_OutfitHighlight->get_activeSelf(); }
    // The store's item index and the eRunner value are the same number, so a cast is enough.
    eRunner Current() const { return static_cast<eRunner>(m_Store->GetCurrentItemIndex()); }

    cCharacterManager* m_Characters = nullptr;
    cCharacterStoreItemManager* m_Store = nullptr;
    c3DMenuCharacter* m_Menu3D = nullptr;
    cCharacterChangeController* m_Page = nullptr;
};

// One row: the character on show before the step, the step, and the character expected after it.
struct CharacterSelectStep
{
    const char* name;
    eRunner from;
    CharacterSelectDirection direction;
    eRunner to;
};
} // namespace

// DIRECTION_LEFT goes to the next entry and DIRECTION_RIGHT to the previous one, so it is right
// that wraps from the first entry and left that wraps from the last. Brisko_Tuxedo is an outfit
// inside Brisko's entry, so a step right from it lands on Dudazez, just as from Brisko himself.
TEST_F(CharacterSelectTest, CarouselStepsWrapAtBothEndsAndMoveFromAnOutfitsEntry)
{
    const CharacterSelectStep steps[] = {
        {"first entry, right: the last", VeziziruZazeza, CharacterSelectDirection::DIRECTION_RIGHT, Brisko_Gold},
        {"last entry, left: the first", Brisko_Gold, CharacterSelectDirection::DIRECTION_LEFT, VeziziruZazeza},
        {"middle, left: the next entry", Brisko, CharacterSelectDirection::DIRECTION_LEFT, AgentRezur_blocky},
        {"middle, right: the previous entry", Brisko, CharacterSelectDirection::DIRECTION_RIGHT, Dudazez},
        {"an outfit steps from its own entry", Brisko_Tuxedo, CharacterSelectDirection::DIRECTION_RIGHT, Dudazez},
        {"the second entry, right: the first", DrRovararEriver, CharacterSelectDirection::DIRECTION_RIGHT, VeziziruZazeza},
    };
    for (const CharacterSelectStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Each row sets its own start, so a failing row does not disturb the next.
        Show(step.from);
        m_Page->TryMove(step.direction);
        EXPECT_EQ(Current(), step.to);
        EXPECT_EQ(m_Menu3D->m_CharacterSelected, step.to);
    }
}

TEST_F(CharacterSelectTest, ACarouselOfOneWrapsToItself)
{
    auto* scroll = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 1));
    (*scroll)[0] = Brisko;
    // The manager already set itself up with the full carousel in SetUp. Replacing the array is
    // not enough: SetupCharacters has to run again, and the count asserted below confirms that it
    // took the new one.
    m_Characters->scrollChars = scroll;
    m_Characters->SetupCharacters();
    ASSERT_EQ(m_Characters->GetScrollCharactersCount(), 1);

    // From an outfit the step lands on the entry's main character, still entry 0.
    Show(Brisko_Tuxedo);
    m_Page->TryMove(CharacterSelectDirection::DIRECTION_RIGHT);
    EXPECT_EQ(Current(), Brisko);
    // The counters are read after the first step, because that one really changes the character,
    // from the tuxedo to Brisko. Only the steps after it must leave them alone.
    const int changes = m_Menu3D->m_ChangeCount;
    const int refreshes = m_Store->m_RefreshCount;
    // Both directions are needed, as each crosses a different end: from entry 0 of 1, the next and
    // the previous entry are both entry 0.
    for (CharacterSelectDirection direction : {CharacterSelectDirection::DIRECTION_LEFT, CharacterSelectDirection::DIRECTION_RIGHT})
    {
        m_Page->TryMove(direction);
        EXPECT_EQ(Current(), Brisko) << direction;
    }
    EXPECT_EQ(m_Menu3D->m_ChangeCount, changes) << "the character on show is not asked for again";
    EXPECT_EQ(m_Store->m_RefreshCount, refreshes);
}

TEST_F(CharacterSelectTest, OneOutfitHidesTheButtonsAndTheHighlight)
{
    Show(AgentRezur);
    // Ten frames are 0.25 s, well past the 0.1 s the highlight waits. The asserts that follow make
    // sure there is something to hide, or the checks after the change would pass without proving
    // anything.
    Frame(10);
    ASSERT_TRUE(ButtonShown(0));
    ASSERT_TRUE(HighlightShown());

    m_Page->ChangeCharacter(VorOzaza);
    EXPECT_EQ(Current(), VorOzaza);
    for (int i = 0; i < kButtons; ++i)
        EXPECT_FALSE(ButtonShown(i)) << i;
    EXPECT_FALSE(HighlightShown());
    // Long enough for a placement still pending from the earlier character to show itself.
    Frame(10);
    EXPECT_FALSE(HighlightShown()) << "no highlight is placed later either";
}

TEST_F(CharacterSelectTest, SixButtonsThreeOutfitsShowTheFirstThreeTintedAndTheHighlightATenthLater)
{
    // Starts from another entry and lets its highlight settle, so that the hidden highlight below
    // results from the change and not from a placement still waiting.
    Show(Brisko);
    Frame(10);
    // The third of its entry's three outfits, index 2, which is why buttons 0 to 2 are shown and
    // the highlight ends at x = 200.
    m_Page->ChangeCharacter(AgentRezur_retro);
    for (int i = 0; i < kButtons; ++i)
        EXPECT_EQ(ButtonShown(i), i < 3) << i;
    EXPECT_FALSE(HighlightShown()) << "hidden until it is placed";

    // Each button in its outfit's colours: normal and highlighted the primary, pressed half of it.
    const struct
    {
        OrvexEngine::Color primary, secondary;
    } outfits[] = {{CharacterSelectRgb(84, 102, 141), CharacterSelectRgb(255, 90, 110)},
                   {CharacterSelectRgb(58, 93, 39), CharacterSelectRgb(155, 147, 177)},
                   {CharacterSelectRgb(138, 62, 160), CharacterSelectRgb(214, 184, 221)}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const OrvexEngine::UI::ColorBlock colours = (*m_Page->m_OutfitButtons)[i]->get_colors();
        const OrvexEngine::Color p = outfits[i].primary;
        CharacterSelectExpectColour(colours.get_normalColor(), p, "normal");
        CharacterSelectExpectColour(colours.get_highlightedColor(), p, "highlighted");
        // Only the colour is halved, alpha stays 1. For the first outfit red goes from 84/255,
        // about 0.329, to about 0.165.
        CharacterSelectExpectColour(colours.get_pressedColor(), OrvexEngine::Color(p.r * 0.5f, p.g * 0.5f, p.b * 0.5f, 1.0f), "pressed");
        EXPECT_EQ(colours.get_colorMultiplier(), 1.0f);
        CharacterSelectExpectColour((*m_Page->m_OutfitButtonForegrounds)[i]->get_color(), outfits[i].secondary, "foreground");
    }

    // Placed once 0.1 s have gone by: four frames of 0.025 s (five at most for rounding), never three.
    int frames = 0;
    // The cap ends the loop when the highlight never appears; the upper bound below then fails
    // instead of the test hanging.
    while (!HighlightShown() && frames < 20)
    {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    const OrvexEngine::Vector3 at = m_Page->m_OutfitHighlight->get_transform()->get_position();
    EXPECT_FLOAT_EQ(at.x, 200.0f) << "over the third button, the outfit on show";
    EXPECT_FLOAT_EQ(at.y, -40.0f);
    // A number in spite of its prefix: back at zero once the highlight is placed.
    EXPECT_EQ(m_Page->m_bOutfitHighlightPositioning, 0.0f);

    // Choosing the character on show changes nothing and rebuilds nothing.
    const int changes = m_Menu3D->m_ChangeCount;
    const int refreshes = m_Store->m_RefreshCount;
    m_Page->ChangeCharacter(AgentRezur_retro);
    EXPECT_EQ(m_Menu3D->m_ChangeCount, changes);
    EXPECT_EQ(m_Store->m_RefreshCount, refreshes);
    EXPECT_TRUE(HighlightShown());
}

TEST_F(CharacterSelectTest, EnteringShowsTheStoresCharacterEverywhere)
{
    // Neither the default nor an outfit of his, so finding Brisko afterwards can only come from
    // entering.
    m_Store->SetCurrentItem(RizozeRadiriz_catsuit);
    m_Page->m_bFirstTimeOnly = true;
    Frame(); // Start: OnEnter; no saved character, nothing equipped: the default
    EXPECT_FALSE(m_Page->m_bFirstTimeOnly);
    EXPECT_EQ(Current(), Brisko);
    EXPECT_EQ(m_Menu3D->m_CharacterSelected, Brisko);
    EXPECT_TRUE(m_Menu3D->m_bDoFidget);
    // Brisko's entry has four outfits, buttons 0 to 3.
    for (int i = 0; i < kButtons; ++i)
        EXPECT_EQ(ButtonShown(i), i < 4) << i;

    // Without a game manager the page does nothing on entering.
    cGameManager::s_Instance = nullptr;
    // VorOzaza has a single outfit, so entering would hide button 3. That it is still shown below
    // proves the buttons were not rebuilt; setting the store's item alone does not touch them.
    m_Store->SetCurrentItem(VorOzaza);
    const int changes = m_Menu3D->m_ChangeCount;
    m_Page->OnEnter();
    EXPECT_EQ(m_Menu3D->m_ChangeCount, changes);
    EXPECT_TRUE(ButtonShown(3));
}

namespace
{
// One row: the game state and pelvis height going in, and the shadow height expected after one
// frame.
struct CharacterSelectShadowCase
{
    const char* name;
    bool runnerMode;
    bool dead;
    float pelvisY;
    float shadowY;
};
} // namespace

TEST_F(CharacterSelectTest, TheRunShadowFollowsThePelvisAtItsHeightAndIsLeftOutInLowQuality)
{
    ::GameObject& pelvis = Made("Pelvis");
    pelvis.GetTransform().SetPosition(Vector3f(1.5f, 0.0f, 7.0f));

    // Has to be set before the component is added, because its Awake is what reads it. The same
    // holds for clearing it before the second shadow is made.
    m_Game->m_bLowQuality = true;
    ::GameObject& lowObject = Made("Low shadow");
    Add<cCharacterShadowFollow>(lowObject);
    EXPECT_FALSE(lowObject.IsActive()) << "inactive from its Awake";

    m_Game->m_bLowQuality = false;
    ::GameObject& object = Made("Shadow");
    cCharacterShadowFollow* shadow = Add<cCharacterShadowFollow>(object);
    ASSERT_TRUE(object.IsActive());
    shadow->m_Pelvis = UiEventTest::UiWorld::Wrap(pelvis)->get_transform();

    // In the menu the expected height is the larger of 2.0 and the pelvis plus 1: 0.4 gives 1.4,
    // so 2.0 holds, while 3.0 gives 4.0. A dead runner's shadow drops below the default height.
    const CharacterSelectShadowCase cases[] = {
        {"running: the default height", true, false, 0.4f, 2.0f},
        {"dead in the run: on the floor", true, true, 0.4f, 1.35f},
        {"menu, pelvis low: the default height", false, false, 0.4f, 2.0f},
        {"menu, pelvis high: a metre above it", false, false, 3.0f, 4.0f},
    };
    for (const CharacterSelectShadowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Game->m_bRunnerMode = c.runnerMode;
        m_Game->m_bRunnerDead = c.dead;
        pelvis.GetTransform().SetPosition(Vector3f(1.5f, c.pelvisY, 7.0f));
        Frame();
        const Vector3f at = object.GetTransform().GetPosition();
        // x and z follow the pelvis in each case; only the height depends on the state.
        EXPECT_NEAR(at.x, 1.5f, 1e-4f);
        EXPECT_NEAR(at.y, c.shadowY, 1e-4f);
        EXPECT_NEAR(at.z, 7.0f, 1e-4f);
    }
}

TEST_F(CharacterSelectTest, TheMenuShadowStartsTurnedScaledAndFadedAndKeepsToItsFollowPoint)
{
    ::GameObject& holder = Made("Menu shadow", m_Canvas);
    holder.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 2.0f));
    ::GameObject& imageObject = Made("Shadow image", &holder);
    OrvexEngine::UI::Image* image = Add<OrvexEngine::UI::Image>(imageObject);
    image->set_color(OrvexEngine::Color(0.2f, 0.3f, 0.4f, 1.0f));
    ::GameObject& follow = Made("Follow point");
    // Differs from the holder on all three axes, so copying y or z along with x would be noticed.
    follow.GetTransform().SetPosition(Vector3f(-3.0f, 9.0f, 9.0f));
    cCharacter2DShadow* shadow = Add<cCharacter2DShadow>(holder);
    // Image and follow point are assigned before the first frame, since Start already turns,
    // scales and fades the image.
    shadow->m_ShadowImage = image;
    shadow->m_FollowPoint = UiEventTest::UiWorld::Wrap(follow)->get_transform();

    Frame(); // Start, then Update
    // Compared with a tolerance, as the angle is read back from a stored rotation.
    EXPECT_NEAR(image->get_transform()->get_localEulerAngles().x, 82.0f, 1e-3f);
    EXPECT_FLOAT_EQ(image->get_transform()->get_localScale().y, 3.0f);
    CharacterSelectExpectColour(image->get_color(), OrvexEngine::Color(0.2f, 0.3f, 0.4f, 0.51f), "faded, tint kept");
    const Vector3f at = holder.GetTransform().GetPosition();
    EXPECT_FLOAT_EQ(at.x, -3.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f) << "only sideways";
    EXPECT_FLOAT_EQ(at.z, 2.0f);

    // The results screen rescales it; the scale is remembered.
    shadow->SetScale(1.25f);
    EXPECT_EQ(shadow->m_StartScale, 1.25f);
    EXPECT_FLOAT_EQ(image->get_transform()->get_localScale().x, 1.25f);
    // Moves the holder, not the image, and in local space, unlike the world position checked
    // above.
    shadow->SetLocalYPos(-7.0f);
    EXPECT_FLOAT_EQ(holder.GetTransform().GetLocalPosition().y, -7.0f);

    // Without an image only the position call acts.
    shadow->m_ShadowImage = nullptr;
    // Without an image SetScale stops before it stores the value, so the remembered scale stays
    // 1.25 instead of becoming 9.
    shadow->SetScale(9.0f);
    shadow->SetAlpha(0.0f);
    EXPECT_EQ(shadow->m_StartScale, 1.25f);
}

TEST_F(CharacterSelectTest, AnOutfitButtonShowsThatOutfitOfTheEntryInViewWithTheButtonSound)
{
    cScrollBoxSnap* snap = Add<cScrollBoxSnap>(Made("Carousel", m_Canvas));
    cScrollContentsCreator* strip = Add<cScrollContentsCreator>(Made("Strip", m_Canvas));
    // One cell per carousel entry, in order, so a screen number, an entry index and a cell index
    // all mean the same thing. Each cell starts with the entry's main character as its outfit.
    for (int i = 0; i < m_Characters->GetScrollCharactersCount(); ++i)
    {
        cScrollCharacter* cell = Add<cScrollCharacter>(Made("Cell", m_Canvas));
        cell->m_ScrollRunner = cell->m_OutfitRunner = m_Characters->GetScrollCharacterFromIndex(i);
        Managed::ListAdd(strip->m_Items, &cell);
    }
    m_Page->m_ScrollSnap = snap;
    m_Page->m_ScrollcontentsCreator = strip;
    strip->m_ScrollSnap = snap;
    snap->m_CurrentScreen = 4; // Brisko's entry in view
    Show(Brisko);
    // A value no sound has, so that a sound played by the click can be told from none.
    m_Audio->m_LastSound = -1;

    m_Page->OnOutfitButtonClicked(3);
    EXPECT_EQ(Current(), Brisko_Tuxedo);
    EXPECT_EQ(m_Menu3D->m_CharacterSelected, Brisko_Tuxedo);
    // The choice is also kept in the entry's cell, so the carousel shows the tuxedo when it comes
    // back to this entry.
    EXPECT_EQ(strip->GetScrollCharacter(4)->m_OutfitRunner, Brisko_Tuxedo);
    EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);

    // Past the entry's outfits: nothing changes, no sound.
    m_Audio->m_LastSound = -1;
    // Brisko's outfits are 0 to 3, so 4 is the first index past them, although the page does have
    // a button with that number.
    m_Page->OnOutfitButtonClicked(4);
    EXPECT_EQ(Current(), Brisko_Tuxedo);
    EXPECT_EQ(m_Audio->m_LastSound, -1);

    // The carousel reaching another entry shows that cell's outfit on show.
    snap->m_CurrentScreen = 8;
    // Takes the character from the cell at the current screen, here cell 8, rather than from the
    // store.
    m_Page->ChangedScrollCharacter();
    EXPECT_EQ(Current(), AgentRezur);
    // A click on a cell shows its outfit and asks the carousel for its screen, without the event.
    cScrollCharacter* cell = strip->GetScrollCharacter(2);
    cell->m_CharacterChangeController = m_Page;
    cell->m_ScrollBoxSnap = snap;
    // Gives the cell an outfit other than its main character, so the click is shown to use the
    // outfit.
    cell->ChangeToOutfitCharacter(VerAvur_Wrestler);
    cell->ItemClicked();
    EXPECT_EQ(Current(), VerAvur_Wrestler);
    EXPECT_FALSE(snap->m_bDoAction);
}

TEST_F(CharacterSelectTest, OpeningBeforeTheStoreIsInitialisedLeavesTheCarouselAndThePageAlone)
{
    Quillon::cQuilStoreManager* store = Add<Quillon::cQuilStoreManager>(Made("Store", nullptr, false));
    Quillon::cQuilStoreManager::m_Instance = store;
    ::GameObject& carouselObject = Made("Carousel", m_Canvas);
    m_Page->m_ScrollSnap = Add<cScrollBoxSnap>(carouselObject);
    ::GameObject& pageObject = NativeObject(m_Page);
    // Start has to be over before the page is closed and opened, so that what follows comes from
    // the activation alone.
    Frame(); // the page's Start: the default character on show
    // Only the store knows of VorOzaza yet. The menu character turns to him only if the page
    // enters, which makes him the sign of entering in both halves below.
    m_Store->SetCurrentItem(VorOzaza);

    pageObject.Deactivate();
    EXPECT_FALSE(carouselObject.IsActive()) << "closing the page puts the carousel away";
    // Set while the page is inactive, because activating it is what reads the flag.
    store->m_KestroInitialised = false;
    pageObject.Activate();
    EXPECT_FALSE(carouselObject.IsActive());
    EXPECT_EQ(m_Page->m_OnEnterDelay, 0.0f);
    // Three frames are 0.075 s, longer than the 0.01 s delay used when the store is ready, so a
    // pending entry would have happened by now.
    Frame(3);
    EXPECT_NE(m_Menu3D->m_CharacterSelected, VorOzaza) << "no delayed entering";

    pageObject.Deactivate();
    store->m_KestroInitialised = true;
    pageObject.Activate();
    EXPECT_TRUE(carouselObject.IsActive());
    // Activation only starts the delay. One frame of 0.025 s outlasts it, so the next frame enters
    // and puts it back to zero.
    EXPECT_FLOAT_EQ(m_Page->m_OnEnterDelay, 0.01f);
    Frame();
    EXPECT_EQ(m_Page->m_OnEnterDelay, 0.0f);
    EXPECT_EQ(m_Menu3D->m_CharacterSelected, VorOzaza) << "entered a frame later";
}
