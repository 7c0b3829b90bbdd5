// The UI text graphic (with its FontData record) and the text-components kit's two texts written by
// the builder through their serialized fields: a behaviour loaded from the built file holds every
// field, its font reference resolved. (Sizes outside 0..300 are refused: loading would clamp them.)

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/ScriptInstanceTestSupport.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshPro.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Both kinds of text point at the Font through its path ID, 10. The three texts use different
// sizes (28, 24, 12), styles (1, 3, 2) and alignments (4, 5, 7), so a value that ends up in the
// wrong behaviour shows. The font's own size, 32, differs from all of them.
constexpr const char* kUiTextSource = R"({
  "scriptManager": true,
  "objects": [
    { "class": "Font", "pathID": 10, "fields": { "m_Name": "Fixed", "m_LineSpacing": 20, "m_FontSize": 32 } },
    { "class": "MonoBehaviour", "pathID": 20,
      "fields": { "m_Script": "script:OrvexEngine.UI.Text", "m_Name": "Label",
                  "m_Color": { "r": 1, "g": 0.5, "b": 0.25, "a": 0.75 },
                  "m_FontData": { "m_Font": 10, "m_FontSize": 28, "m_FontStyle": 1, "m_BestFit": 1,
                                  "m_MinSize": 12, "m_MaxSize": 48, "m_Alignment": 4, "m_RichText": 0,
                                  "m_HorizontalOverflow": 1, "m_VerticalOverflow": 1, "m_LineSpacing": 1.5 },
                  "m_Text": "Hub" } },
    { "class": "MonoBehaviour", "pathID": 21,
      "fields": { "m_Script": "script:TMPro.TextMeshProUGUI", "m_Name": "Kit",
                  "m_Color": { "r": 0, "g": 1, "b": 0, "a": 1 },
                  "m_Text": "+200", "m_Font": 10, "m_FontSize": 24, "m_FontStyle": 3, "m_Alignment": 5,
                  "m_WordWrapping": 0 } },
    { "class": "MonoBehaviour", "pathID": 22,
      "fields": { "m_Script": "script:TMPro.TextMeshPro", "m_Name": "Points",
                  "m_Text": "+5", "m_Font": 10, "m_FontSize": 12, "m_FontStyle": 2, "m_Alignment": 7,
                  "m_WordWrapping": 1, "m_Color": { "r": 1, "g": 1, "b": 1, "a": 0 } } }
  ]
})";

// A null string becomes a visible marker, so a text that was not loaded fails its comparison with
// a readable message instead of being dereferenced.
std::string UiTextUtf8(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

// An unresolved reference gives 0. The test first asserts that the loaded font's ID is not 0, so
// an empty reference cannot compare equal to it.
int UiTextFontID(const OrvexEngine::Ref<OrvexEngine::Font>& font)
{
    return font ? font->GetInstanceID() : 0;
}

// Runs the test once without and once with type trees; the parameter goes straight into the build
// options.
class DataBuilderUiTextTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderUiTextTest, TheTextsFieldsAreWrittenAndLoadBack)
{
    EnsureDataBuilderClassesRegistered();
    DataBuildOptions options;
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kUiTextSource, "uitext.json", options, bytes, error)) << error;
    // A size that loading changes is not what the source said.
    std::string clamped = kUiTextSource;
    // The value is part of the search text because the font and the two kit texts have an
    // m_FontSize as well; with the 28 it finds the one inside m_FontData. 16 is the length of that
    // key, colon, space and number (12 + 2 + 2).
    clamped.replace(clamped.find("\"m_FontSize\": 28"), 16, "\"m_FontSize\": 500");
    // The refused build gets its own buffer and message, so the bytes of the good build are still
    // intact when they are loaded below.
    std::vector<UInt8> refused;
    std::string why;
    EXPECT_FALSE(BuildSerializedFileFromJson(clamped, "uitext.json", options, refused, why));
    // 500 is above the limit of 300, so loading would give back another number than the source.
    // The message is checked to show that this is the reason for the refusal, not broken JSON from
    // the replacement.
    EXPECT_NE(why.find("does not keep the fields"), std::string::npos) << why;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // As a load does: the manager fills its table, the scripts find their classes and the
    // behaviours are read again with them.
    std::map<SInt64, void*> instances = ReadScriptInstances(file, {SInt64(20), SInt64(21), SInt64(22)});
    // Stops before the casts below, which would otherwise dereference a behaviour that was not
    // created.
    for (const auto& [pathID, instance] : instances)
        ASSERT_NE(instance, nullptr) << pathID;
    // The references are compared by instance ID, so the source's path ID 10 is first turned into
    // the ID that the font received in this load.
    const int font = file.IDOf(10);
    ASSERT_NE(font, 0);

    // The casts carry no type check: 20, 21 and 22 must stay the Text, the TextMeshProUGUI and the
    // TextMeshPro of the source.
    auto* text = reinterpret_cast<OrvexEngine::UI::Text*>(instances[20]);
    EXPECT_EQ(UiTextUtf8(text->m_Text), "Hub");
    EXPECT_EQ(text->m_Color.g, 0.5f);
    EXPECT_EQ(text->m_Color.a, 0.75f);
    // The font settings are a separate record behind a pointer, which has to exist before its
    // fields are read.
    const OrvexEngine::UI::FontData* data = text->m_FontData;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(UiTextFontID(data->m_Font), font);
    EXPECT_EQ(data->m_FontSize, 28);
    EXPECT_EQ(data->m_MinSize, 12);
    EXPECT_EQ(data->m_MaxSize, 48);
    EXPECT_EQ(data->m_FontStyle, 1);
    // The source gives the flags as numbers: 1 reads back as true here, and 0 as false for
    // m_RichText.
    EXPECT_TRUE(data->m_BestFit);
    EXPECT_EQ(data->m_Alignment, 4);
    EXPECT_FALSE(data->m_RichText);
    EXPECT_EQ(data->m_HorizontalOverflow, 1);
    EXPECT_EQ(data->m_VerticalOverflow, 1);
    EXPECT_EQ(data->m_LineSpacing, 1.5f);

    auto* kit = reinterpret_cast<TMPro::TextMeshProUGUI*>(instances[21]);
    EXPECT_EQ(UiTextUtf8(kit->m_Text), "+200");
    EXPECT_EQ(UiTextFontID(kit->m_Font), font);
    EXPECT_EQ(kit->m_FontSize, 24);
    // The style is cast to int so that it can be compared with the plain number in the source.
    EXPECT_EQ(static_cast<int>(kit->m_FontStyle), 3);
    EXPECT_EQ(kit->m_Alignment, 5);
    EXPECT_FALSE(kit->m_WordWrapping);
    EXPECT_EQ(kit->m_Color.g, 1.0f);
    EXPECT_EQ(kit->m_Color.r, 0.0f);

    auto* points = reinterpret_cast<TMPro::TextMeshPro*>(instances[22]);
    EXPECT_EQ(UiTextUtf8(points->m_Text), "+5");
    EXPECT_EQ(UiTextFontID(points->m_Font), font);
    EXPECT_EQ(points->m_FontSize, 12);
    EXPECT_EQ(static_cast<int>(points->m_FontStyle), 2);
    EXPECT_EQ(points->m_Alignment, 7);
    EXPECT_TRUE(points->m_WordWrapping);
    // The source puts this text's colour after its other fields, and an alpha of 0 on white shows
    // that the given value was kept.
    EXPECT_EQ(points->m_Color.a, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderUiTextTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names replace gtest's default numbering, so a failing run tells
                             // which layout it used.
                             return info.param ? std::string("WithTypeTrees")
                                               : std::string("WithoutTypeTrees");
                         });
} // namespace
