// The UI library's controls written by the builder through their serialized fields (the
// selectable's navigation, colours and sprite state, the toggle with its group and a persistent
// call, the slider, the scrollbar and the scroll view) and read back from the built file, with
// and without stored layouts. The components a typed field refers to come first in the source:
// the builder sets the components up in source order.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/ScriptInstanceTestSupport.h"

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/Events/PersistentCall.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"
#include "ScriptApi/UiLibrary/UI/Toggle.h"
#include "ScriptApi/UiLibrary/UI/ToggleGroup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using namespace OrvexEngine::UI;

// The text between the quotes that start with "@" is a placeholder: ControlsSource swaps in the
// real event type names before the builder sees this, so the constant is not used as it stands.
// Objects refer to each other by "name", not by path ID. The order is Slider, Scrollbar, Group,
// Toggle, Scroll (path IDs 3, 6, 5, 4, 7), which puts Slider and Group before the Toggle that
// refers to them and Scrollbar before the Scroll that does. Moving an object must keep that order.
constexpr const char* kControlsSource = R"({
  "scriptManager": 100,
  "objects": [
    { "name": "Controls", "class": "GameObject", "pathID": 1,
      "fields": { "m_Component": [ { "first": 4, "second": "T" }, { "first": 114, "second": "Slider" },
                                   { "first": 114, "second": "Toggle" }, { "first": 114, "second": "Group" },
                                   { "first": 114, "second": "Scrollbar" }, { "first": 114, "second": "Scroll" } ],
                  "m_Layer": 0, "m_Name": "Controls", "m_Tag": 0, "m_IsActive": true } },
    { "name": "T", "class": "Transform", "pathID": 2,
      "fields": { "m_GameObject": "Controls", "m_LocalRotation": { "x": 0, "y": 0, "z": 0, "w": 1 },
                  "m_LocalPosition": { "x": 0, "y": 0, "z": 0 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 },
                  "m_Children": [], "m_Father": null } },
    { "name": "Slider", "class": "MonoBehaviour", "pathID": 3,
      "fields": { "m_GameObject": "Controls", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.Slider", "m_Name": "",
                  "m_Direction": 1, "m_MinValue": -5, "m_MaxValue": 5, "m_WholeNumbers": true, "m_Value": 3,
                  "m_OnValueChanged": { "m_PersistentCalls": { "m_Calls": [] }, "m_TypeName": "@SliderEvent" } } },
    { "name": "Scrollbar", "class": "MonoBehaviour", "pathID": 6,
      "fields": { "m_GameObject": "Controls", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.Scrollbar", "m_Name": "",
                  "m_Direction": 3, "m_Value": 0.25, "m_Size": 0.5, "m_NumberOfSteps": 5,
                  "m_OnValueChanged": { "m_PersistentCalls": { "m_Calls": [] }, "m_TypeName": "@ScrollEvent" } } },
    { "name": "Group", "class": "MonoBehaviour", "pathID": 5,
      "fields": { "m_GameObject": "Controls", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.ToggleGroup", "m_Name": "", "m_AllowSwitchOff": true } },
    { "name": "Toggle", "class": "MonoBehaviour", "pathID": 4,
      "fields": { "m_GameObject": "Controls", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.Toggle", "m_Name": "",
                  "m_Navigation": { "m_Mode": 4, "m_SelectOnUp": null, "m_SelectOnDown": null,
                                    "m_SelectOnLeft": null, "m_SelectOnRight": "Slider" },
                  "m_Transition": 2,
                  "m_Colors": { "m_NormalColor": { "r": 1, "g": 0.5, "b": 0.25, "a": 1 },
                                "m_HighlightedColor": { "r": 0.9, "g": 0.9, "b": 0.9, "a": 1 },
                                "m_PressedColor": { "r": 0.7, "g": 0.7, "b": 0.7, "a": 1 },
                                "m_DisabledColor": { "r": 0.5, "g": 0.5, "b": 0.5, "a": 0.5 },
                                "m_ColorMultiplier": 2, "m_FadeDuration": 0.3 },
                  "m_SpriteState": { "m_HighlightedSprite": null, "m_PressedSprite": null,
                                     "m_DisabledSprite": null },
                  "m_Interactable": false,
                  "toggleTransition": 0, "m_Group": "Group", "m_IsOn": true,
                  "onValueChanged": { "m_PersistentCalls": { "m_Calls": [
                      { "m_Target": "Slider", "m_MethodName": "set_value", "m_Mode": 4,
                        "m_Arguments": { "m_ObjectArgument": null, "m_ObjectArgumentAssemblyTypeName": "",
                                         "m_IntArgument": 0, "m_FloatArgument": 0.5, "m_StringArgument": "",
                                         "m_BoolArgument": false },
                        "m_CallState": 2 } ] },
                      "m_TypeName": "@ToggleEvent" } } },
    { "name": "Scroll", "class": "MonoBehaviour", "pathID": 7,
      "fields": { "m_GameObject": "Controls", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.ScrollRect", "m_Name": "",
                  "m_Horizontal": false, "m_MovementType": 2, "m_Elasticity": 0.2, "m_Inertia": false,
                  "m_DecelerationRate": 0.5, "m_ScrollSensitivity": 3, "m_VerticalScrollbar": "Scrollbar",
                  "m_OnValueChanged": { "m_PersistentCalls": { "m_Calls": [] }, "m_TypeName": "@ScrollRectEvent" } } }
  ]
})";

// The source with each event's type name, as a constructed event of its class names itself.
std::string ControlsSource()
{
    std::string source = kControlsSource;
    // Each event is constructed only to read its m_TypeName. Taking the name from the class keeps
    // the source in step with whatever the constructor writes, instead of repeating the text by
    // hand.
    const std::pair<const char*, OrvexEngine::Events::OrvexEventBase*> events[] = {
        {"@ToggleEvent", Toggle::ToggleEvent::New()},
        {"@SliderEvent", Slider::SliderEvent::New()},
        {"@ScrollEvent", Scrollbar::ScrollEvent::New()},
        {"@ScrollRectEvent", ScrollRect::ScrollRectEvent::New()},
    };
    // Only the marker is replaced, so the JSON quotes around it stay and enclose the type name. A
    // marker in this table has to occur in the source: find would otherwise return npos, and
    // replace throws std::out_of_range for it.
    for (const auto& [marker, event] : events)
        source.replace(source.find(marker), std::string(marker).size(),
                       ScriptingStringToCpp(event->m_TypeName));
    return source;
}

// The bool parameter becomes DataBuildOptions::typeTrees, so one test body covers a file with
// stored layouts and one without, and expects the same values from both.
class DataBuilderControlsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderControlsTest, TheControlsFieldsAreWrittenAndReadBack)
{
    // Comes before ControlsSource and the build, as in the other builder tests.
    EnsureDataBuilderClassesRegistered();
    DataBuildOptions options;
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    // An assertion rather than an expectation, because everything below reads the built bytes. The
    // builder's own message is printed when the build fails.
    ASSERT_TRUE(BuildSerializedFileFromJson(ControlsSource(), "controls.json", options, bytes, error))
        << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // In source order: a typed reference resolves once its target has its script instance.
    std::map<SInt64, void*> instances = ReadScriptInstances(file, {SInt64(3), SInt64(6), SInt64(5), SInt64(4), SInt64(7)});
    // A map iterates by key, so the instances are checked in path ID order 3, 4, 5, 6, 7, not in
    // the order they were requested. A null one ends the test before the casts below are
    // dereferenced.
    for (const auto& [pathID, instance] : instances)
        ASSERT_NE(instance, nullptr) << pathID;

    // The instances arrive as untyped pointers, so the compiler can't check these casts. Each type
    // must match the "m_Script" that the source gives for the same path ID: 3 is the Slider, 4 the
    // Toggle, 5 the ToggleGroup, 6 the Scrollbar and 7 the ScrollRect.
    auto* slider = reinterpret_cast<Slider*>(instances[3]);
    auto* toggle = reinterpret_cast<Toggle*>(instances[4]);
    auto* group = reinterpret_cast<ToggleGroup*>(instances[5]);
    auto* scrollbar = reinterpret_cast<Scrollbar*>(instances[6]);
    auto* scroll = reinterpret_cast<ScrollRect*>(instances[7]);

    // Enumerations are stored as plain numbers. The source's "m_Mode" 4 has to come back as
    // Explicit, and "m_Transition" 2 below as SpriteSwap.
    EXPECT_EQ(toggle->m_Navigation.m_Mode, Navigation::Mode::Explicit);
    // Compares addresses: the reference must resolve to the very instance read for path ID 3, not
    // to another object with equal fields.
    EXPECT_EQ(toggle->m_Navigation.m_SelectOnRight.Get(), slider);
    EXPECT_EQ(toggle->m_Navigation.m_SelectOnUp.Get(), nullptr);
    EXPECT_EQ(toggle->m_Transition, Selectable::Transition::SpriteSwap);
    EXPECT_EQ(toggle->m_Colors.m_NormalColor.g, 0.5f);
    EXPECT_EQ(toggle->m_Colors.m_ColorMultiplier, 2.0f);
    // 0.3 has no exact binary form. The exact comparison holds only if the number parsed from the
    // text ends up as the same float as the literal.
    EXPECT_EQ(toggle->m_Colors.m_FadeDuration, 0.3f);
    EXPECT_EQ(toggle->m_SpriteState.m_PressedSprite.Get(), nullptr);
    // The source stores false here, while the slider, which leaves the field out, is expected to
    // hold true. The check therefore can't pass on a default.
    EXPECT_FALSE(toggle->m_Interactable);
    EXPECT_EQ(toggle->toggleTransition, Toggle::ToggleTransition::None);
    EXPECT_EQ(toggle->m_Group.Get(), group);
    EXPECT_TRUE(toggle->m_IsOn);
    // The chain of assertions follows the pointers from the event to its call list, and each one
    // guards the dereference that comes after it.
    ASSERT_NE(toggle->onValueChanged, nullptr);
    ASSERT_NE(toggle->onValueChanged->m_PersistentCalls, nullptr);
    auto* calls = toggle->onValueChanged->m_PersistentCalls->m_Calls;
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->m_Size, 1);
    // The list holds references, so the element's address is a pointer to a pointer. It is
    // dereferenced once to reach the call, and the size check above makes index 0 valid.
    auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
    // The target and the slider have different static types, so both are cast to the common object
    // header and compared by address. The source names this target "Slider".
    EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target),
              static_cast<Managed::ObjectHeader*>(slider));
    EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "set_value");
    EXPECT_EQ(call->m_Arguments->m_FloatArgument, 0.5f);

    // "m_Direction" 1 means RightToLeft for the slider. The scrollbar further down stores 3, which
    // reads back as TopToBottom.
    EXPECT_EQ(slider->m_Direction, Slider::Direction::RightToLeft);
    EXPECT_EQ(slider->m_MinValue, -5.0f);
    EXPECT_EQ(slider->m_MaxValue, 5.0f);
    EXPECT_TRUE(slider->m_WholeNumbers);
    // 3 is a whole number inside the range -5 to 5, so it agrees with the slider's limits and with
    // its whole number setting.
    EXPECT_EQ(slider->m_Value, 3.0f);
    // The slider's source has no "m_Navigation" and no "m_Interactable", so this check and the
    // next one see what the new instance started with.
    EXPECT_EQ(slider->m_Navigation.m_Mode, Navigation::Mode::Automatic) << "the defaults stay";
    EXPECT_TRUE(slider->m_Interactable);

    EXPECT_EQ(scrollbar->m_Direction, Scrollbar::Direction::TopToBottom);
    EXPECT_EQ(scrollbar->m_Value, 0.25f);
    EXPECT_EQ(scrollbar->m_Size, 0.5f);
    EXPECT_EQ(scrollbar->m_NumberOfSteps, 5);

    EXPECT_FALSE(scroll->m_Horizontal);
    // "m_Vertical" is missing from the source and keeps its default of true, while "m_Horizontal"
    // was stored as false. A mix-up of the two flags would fail one of these checks.
    EXPECT_TRUE(scroll->m_Vertical);
    EXPECT_EQ(scroll->m_MovementType, ScrollRect::MovementType::Clamped);
    EXPECT_EQ(scroll->m_Elasticity, 0.2f);
    EXPECT_FALSE(scroll->m_Inertia);
    EXPECT_EQ(scroll->m_DecelerationRate, 0.5f);
    EXPECT_EQ(scroll->m_ScrollSensitivity, 3.0f);
    // Only the vertical scrollbar is named in the source, so it must be the instance of path ID 6
    // and the horizontal one must stay null.
    EXPECT_EQ(scroll->m_VerticalScrollbar.Get(), scrollbar);
    EXPECT_EQ(scroll->m_HorizontalScrollbar.Get(), nullptr);
    ASSERT_NE(scroll->m_OnValueChanged, nullptr);

    EXPECT_TRUE(group->m_AllowSwitchOff);
    // Shows the full form of the name that replaced "@ToggleEvent": the outer class, a slash, the
    // nested event class, then a comma and the assembly.
    EXPECT_EQ(ScriptingStringToCpp(toggle->onValueChanged->m_TypeName),
              "OrvexEngine.UI.Toggle/ToggleEvent, OrvexEngine.UI");
}

// The lambda names the two runs after the parameter. Test name suffixes must be unique and may not
// contain spaces or punctuation, which is why these are single words.
INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderControlsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithTypeTrees")
                                               : std::string("WithoutTypeTrees");
                         });
} // namespace
