// Canvas groups: alpha products through nested groups and canvases, the change broadcast and
// its conditions, the consistency clamp.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

using CanvasTest::CanvasWorld;

namespace
{
// Each case builds Outer > Inner > Leaf with groups on the upper two and asks for the product at
// the leaf, which has no group of its own.
TEST(CanvasGroupAlpha, ProductsThroughTheHierarchy)
{
    struct Case
    {
        const char* what;
        float outer;
        float inner;
        bool innerEnabled;
        bool innerIgnores;
        float expected;
    };
    // An ignoring group still counts its own alpha: the third case gives 0.25, not 0.5 * 0.25 =
    // 0.125. A disabled group drops out, but the walk goes on above it.
    const Case cases[] = {
        {"halves multiply", 0.5f, 0.5f, true, false, 0.25f},
        {"a disabled group counts 1", 0.5f, 0.25f, false, false, 0.5f},
        {"an ignoring group hides the ones above", 0.5f, 0.25f, true, true, 0.25f},
    };
    for (const Case& c : cases)
    {
        CanvasWorld world;
        GameObject& outer = world.MakeObject("Outer");
        world.AddGroup(outer, c.outer);
        GameObject& inner = world.MakeObject("Inner", &outer);
        UI::CanvasGroup& group = world.AddGroup(inner, c.inner, c.innerIgnores);
        group.SetEnabled(c.innerEnabled);
        GameObject& leaf = world.MakeObject("Leaf", &inner);
        EXPECT_FLOAT_EQ(UI::CanvasGroupAlphaProduct(leaf.QueryTransform(), nullptr), c.expected) << c.what;
        // The walk stops before the given ancestor.
        EXPECT_FLOAT_EQ(UI::CanvasGroupAlphaProduct(leaf.QueryTransform(), outer.QueryTransform()),
                        c.innerEnabled ? c.inner : 1.0f)
            << c.what;
    }
}

// The nested canvas takes its own group's 0.5 times the 0.8 between the canvases, 0.4, and then
// the parent canvas's 0.5, which gives 0.2. If the group between them ignores its parents, the
// last factor is left out and 0.4 remains.
TEST(CanvasGroupAlpha, AnIgnoringGroupBetweenTwoCanvasesCutsTheParentCanvasAlpha)
{
    for (bool ignores : {false, true})
    {
        CanvasWorld world;
        GameObject& rootObject = world.MakeObject("Root");
        world.AddGroup(rootObject, 0.5f);
        world.AddCanvas(rootObject, UI::ScreenSpaceOverlay);
        GameObject& between = world.MakeObject("Between", &rootObject);
        world.AddGroup(between, 0.8f, ignores);
        GameObject& nestedObject = world.MakeObject("Nested", &between);
        UI::Canvas& nested = world.AddCanvas(nestedObject, UI::ScreenSpaceOverlay);
        world.AddGroup(nestedObject, 0.5f);
        ASSERT_NE(nested.GetParentCanvas(), nullptr);
        EXPECT_FLOAT_EQ(nested.GetParentCanvas()->GetCanvasAlpha(), 0.5f);
        EXPECT_FLOAT_EQ(nested.GetCanvasAlpha(), ignores ? 0.4f : 0.2f) << ignores;
    }
}

TEST(CanvasGroupNotify, SettersBroadcastOnlyChangesOfActiveGroups)
{
    CanvasWorld world;
    GameObject& top = world.MakeObject("Top");
    UI::CanvasGroup& group = world.AddGroup(top, 1.0f);
    GameObject& below = world.MakeObject("Below", &top);
    CanvasTest::UIMessageProbe& probe = world.AddProbe(below);
    // The message log is shared, and building the hierarchy may already have filled it, so it is
    // emptied before counting.
    CanvasTest::ReceivedMessages().clear();

    // These are the values the group already has, so no setter sends anything.
    group.SetAlpha(1.0f);
    group.SetInteractable(true);
    group.SetBlocksRaycasts(true);
    EXPECT_EQ(probe.Count(kOnCanvasGroupChanged), 0);

    // Each setter sends its own message, received by a probe on a child object: three changes,
    // three messages.
    group.SetAlpha(0.5f);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(probe.Count(kOnCanvasGroupChanged), 3);
    EXPECT_FALSE(group.GetInteractable());
    EXPECT_FALSE(group.GetBlocksRaycasts());

    // Stored unclamped; the consistency check brings it into 0..1.
    group.SetAlpha(1.5f);
    EXPECT_EQ(group.GetAlpha(), 1.5f);
    group.CheckConsistency();
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    // Written past the setter, to put a value below the range in front of the check.
    group.m_Alpha = -0.25f;
    group.CheckConsistency();
    EXPECT_EQ(group.GetAlpha(), 0.0f);

    // Inactive: stored, not broadcast.
    top.SetActiveState(0);
    // Emptied after the deactivation, so that only what SetAlpha sends is counted.
    CanvasTest::ReceivedMessages().clear();
    group.SetAlpha(0.75f);
    EXPECT_EQ(group.GetAlpha(), 0.75f);
    EXPECT_EQ(probe.Count(kOnCanvasGroupChanged), 0);
    // Activation runs the after-load: joining the manager notifies, and so does the after-load.
    top.SetActiveState(1);
    EXPECT_EQ(probe.Count(kOnCanvasGroupChanged), 2);
}

TEST(CanvasGroupNotify, EnablingAndReparentingNotify)
{
    CanvasWorld world;
    GameObject& top = world.MakeObject("Top");
    UI::CanvasGroup& group = world.AddGroup(top, 0.5f);
    // Here the probe sits on the group's own object, which hears the change as well as the
    // children do.
    CanvasTest::UIMessageProbe& probe = world.AddProbe(top);
    CanvasTest::ReceivedMessages().clear();
    group.SetEnabled(false);
    group.SetEnabled(true);
    // One message for disabling and one for enabling. The log isn't emptied afterwards, so the
    // move below brings the total to 3.
    EXPECT_EQ(probe.Count(kOnCanvasGroupChanged), 2);
    GameObject& other = world.MakeObject("Other");
    top.QueryTransform()->SetParent(other.QueryTransform(), kParentKeepLocal);
    EXPECT_EQ(probe.Count(kOnCanvasGroupChanged), 3);
}
} // namespace
