// The UI library's input field written by the builder through its serialized fields (preset and
// settings, mask character, limit, colours, value, blink rate, its two events) and read back from
// the built file, with and without stored layouts.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/ScriptInstanceTestSupport.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/UiLibrary/UI/InputField.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using OrvexEngine::UI::InputField;

// The two event type names are placeholders that FieldSource fills in, so the constant has to go
// through that function first. The caret position and the allow-input flag are left out on purpose
// for the default checks at the end of the test.
constexpr const char* kFieldSource = R"({
  "scriptManager": 100,
  "objects": [
    { "name": "Entry", "class": "GameObject", "pathID": 1,
      "fields": { "m_Component": [ { "first": 4, "second": "T" }, { "first": 114, "second": "Field" } ],
                  "m_Layer": 0, "m_Name": "Entry", "m_Tag": 0, "m_IsActive": true } },
    { "name": "T", "class": "Transform", "pathID": 2,
      "fields": { "m_GameObject": "Entry", "m_LocalRotation": { "x": 0, "y": 0, "z": 0, "w": 1 },
                  "m_LocalPosition": { "x": 0, "y": 0, "z": 0 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 },
                  "m_Children": [], "m_Father": null } },
    { "name": "Field", "class": "MonoBehaviour", "pathID": 3,
      "fields": { "m_GameObject": "Entry", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.InputField", "m_Name": "",
                  "m_TextComponent": null, "m_Placeholder": null,
                  "m_ContentType": 9, "m_InputType": 2, "m_AsteriskChar": 35, "m_KeyboardType": 4,
                  "m_LineType": 1, "m_HideMobileInput": true, "m_CharacterValidation": 1, "m_CharacterLimit": 6,
                  "m_EndEdit": { "m_PersistentCalls": { "m_Calls": [] }, "m_TypeName": "@SubmitEvent" },
                  "m_OnValueChange": { "m_PersistentCalls": { "m_Calls": [] }, "m_TypeName": "@OnChangeEvent" },
                  "m_SelectionColor": { "r": 0.25, "g": 0.5, "b": 0.75, "a": 1 },
                  "m_Text": "1234", "m_CaretBlinkRate": 0.5 } }
  ]
})";

// Returns a fresh copy with both markers replaced by the names that newly constructed events
// carry. The constant itself is not changed.
std::string FieldSource()
{
    std::string source = kFieldSource;
    const std::pair<const char*, OrvexEngine::Events::OrvexEventBase*> events[] = {
        {"@SubmitEvent", InputField::SubmitEvent::New()},
        {"@OnChangeEvent", InputField::OnChangeEvent::New()},
    };
    // Replaces the first occurrence of each marker, which is enough as each appears once. The
    // markers and the source must be edited together, since replace throws when find has returned
    // npos.
    for (const auto& [marker, event] : events)
        source.replace(source.find(marker), std::string(marker).size(),
                       ScriptingStringToCpp(event->m_TypeName));
    return source;
}

// The parameter switches the stored type trees on or off. The expected values don't depend on it.
class DataBuilderInputFieldTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderInputFieldTest, TheFieldsSettingsAreWrittenAndReadBack)
{
    EnsureDataBuilderClassesRegistered();
    DataBuildOptions options;
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    // Stops the test when the build fails, since there would be no file to load, and prints the
    // builder's message.
    ASSERT_TRUE(BuildSerializedFileFromJson(FieldSource(), "field.json", options, bytes, error)) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // Indexing the returned map yields null for a path ID that isn't in it, so the next assertion
    // catches a missing entry as well as a null instance. The pointer is copied out before the
    // temporary map goes away.
    void* instance = ReadScriptInstances(file, {3})[3];
    ASSERT_NE(instance, nullptr);
    auto* field = reinterpret_cast<InputField*>(instance);

    // The source stores these settings as numbers. "m_ContentType" 9 reads back as Custom,
    // "m_InputType" 2 as Password and "m_KeyboardType" 4 as NumberPad.
    EXPECT_EQ(field->m_ContentType, InputField::ContentType::Custom);
    EXPECT_EQ(field->m_InputType, InputField::InputType::Password);
    // The mask character is stored by its code: 35 is the number sign in ASCII and in UTF-16,
    // hence the char16_t literal.
    EXPECT_EQ(field->m_AsteriskChar, u'#');
    EXPECT_EQ(field->m_KeyboardType, OrvexEngine::TouchScreenKeyboardType::NumberPad);
    // Both this setting and the character validation are stored as 1, but in different
    // enumerations: here it means MultiLineSubmit, there Integer.
    EXPECT_EQ(field->m_LineType, InputField::LineType::MultiLineSubmit);
    EXPECT_TRUE(field->m_HideMobileInput);
    EXPECT_EQ(field->m_CharacterValidation, InputField::CharacterValidation::Integer);
    EXPECT_EQ(field->m_CharacterLimit, 6);
    // The four components differ in the source (0.25, 0.5, 0.75 and 1), so reading the wrong one
    // for green would not give 0.5.
    EXPECT_EQ(field->m_SelectionColor.g, 0.5f);
    // The four digits fit the stored limit of 6 and the integer validation, so the text is
    // consistent with the other settings.
    EXPECT_EQ(ScriptingStringToCpp(field->m_Text), "1234");
    EXPECT_EQ(field->m_CaretBlinkRate, 0.5f);
    EXPECT_EQ(field->m_TextComponent.Get(), nullptr);
    // The next checks go through m_EndEdit, so a null event ends the test here. The change event
    // is only checked for being present.
    ASSERT_NE(field->m_EndEdit, nullptr);
    ASSERT_NE(field->m_OnValueChange, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(field->m_EndEdit->m_TypeName),
              "OrvexEngine.UI.InputField/SubmitEvent, OrvexEngine.UI");
    // What is not stored keeps the new field's values.
    EXPECT_FALSE(field->m_AllowInput);
    // The source gives no "m_CaretPosition", so this value comes from the new instance and not
    // from the file.
    EXPECT_EQ(field->m_CaretPosition, 0);
}

// Runs the test once without and once with stored type trees. The suffix chosen by the lambda
// tells the two apart in the results.
INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderInputFieldTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithTypeTrees")
                                               : std::string("WithoutTypeTrees");
                         });
} // namespace
