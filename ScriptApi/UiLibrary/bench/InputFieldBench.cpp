// The input field's label update for a 2,000-character single-line value with the caret at its
// end (the whole value laid out, the window chosen and cut, the label given its text) against the
// generator's layout of the same text alone. Both lay out afresh each time (the generators'
// caches are dropped), so the ratio is what the window and the copies add.

#include "Runtime/Mono/bench/BenchRuntime.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/InputField.h"
#include "ScriptApi/UiLibrary/UI/Text.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/UiLibrary/tests/TextTestFonts.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace InputFieldBench
{
using OrvexEngine::UI::InputField;

// Serves as both the length of the value and the caret index, so the caret stays at the end when
// this changes.
constexpr int kLength = 2000;

// One field with its label, built once and shared by both benchmarks, so that they lay out the
// same string with the same font and rect.
struct World
{
    RecordingScripts::RecordingWorld* m_World = nullptr;
    InputManager* m_Input = nullptr;
    InputField* m_Field = nullptr;
    OrvexEngine::UI::Text* m_Label = nullptr;
    Managed::StringObject* m_Value = nullptr;

    World()
    {
        EnsureBenchRuntime();
        RegisterUiLibraryClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kUiAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterUIInternalCalls();
        RegisterInputInternalCalls();
        RegisterTextGeneratorInternalCalls();
        RegisterMaterialInternalCalls();
        m_World = new RecordingScripts::RecordingWorld();
        m_Input = new InputManager(kMemBaseObject, kCreateObjectDefault);
        // Installed in the manager table by hand, before the field is added, so that a lookup by
        // this index finds the object made above.
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input);

        ::Font* font = TextTestFonts::MakeFixedMetricFont();
        ::GameObject* fieldObject =
            CreateGameObject("Field", 1, 0, "RectTransform", "CanvasRenderer", nullptr);
        ::GameObject* labelObject =
            CreateGameObject("Label", 1, 0, "RectTransform", "CanvasRenderer", nullptr);
        labelObject->GetTransform().SetParent(&fieldObject->GetTransform());
        auto* rect =
            static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(&labelObject->GetTransform()));
        // The value is far too long for this width: 2,000 characters would fit into 200 units only
        // at 0.1 unit each, and the font size is 10. UpdateLabel therefore has to choose a window.
        rect->set_sizeDelta(OrvexEngine::Vector2(200.0f, 40.0f));
        m_Label = static_cast<OrvexEngine::UI::Text*>(ScriptingWrapperFor(
            &m_World->AddBehaviour(*labelObject, Managed::ClassOf<OrvexEngine::UI::Text>(), "", true)));
        m_Label->set_font(TextTestFonts::WrapperOf(font));
        m_Label->set_fontSize(10);
        // Overflow keeps the text on one line. With wrapping, the layout would break the value
        // into lines and the comparison would be about something else.
        m_Label->set_horizontalOverflow(OrvexEngine::HorizontalWrapMode::Overflow);
        m_Field = static_cast<InputField*>(ScriptingWrapperFor(
            &m_World->AddBehaviour(*fieldObject, Managed::ClassOf<InputField>(), "", false)));
        // The field's members are written directly, here and below, so no setter code runs during
        // setup. The benchmark calls UpdateLabel itself.
        m_Field->m_TextComponent = m_Label;
        std::string value;
        // Repeats a to z, so the last character, at index 1999, is 'x' (1999 % 26 = 23). Each
        // character is one byte, which makes kLength right as a byte count and as a caret index.
        for (int i = 0; i < kLength; ++i)
            value.push_back(char('a' + i % 26));
        m_Value = Managed::StringNew(value.c_str());
        m_Field->m_Text = m_Value;
        // Equal caret and selection positions mean that nothing is selected. Index 2000 lies after
        // the last character, so the visible window must be at the end of the value.
        m_Field->m_CaretPosition = m_Field->m_CaretSelectPosition = kLength;
    }
};

World& TheWorld()
{
    static World* world = new World();
    return *world;
}

void BM_InputFieldUpdateLabel(benchmark::State& state)
{
    World& world = TheWorld();
    // This has to be the field's own generator, since invalidating another one would leave the
    // field's cached layout in place.
    OrvexEngine::TextGenerator* generator = world.m_Field->get_cachedInputTextGenerator();
    for (auto _ : state)
    {
        // Text and settings are the same in every iteration, so without this call the later ones
        // could be answered from the cache and would not time a layout.
        generator->Invalidate();
        world.m_Field->UpdateLabel();
        benchmark::DoNotOptimize(world.m_Field->m_DrawStart);
    }
    // Shows that the window was really cut. A value above 0 means the front of the text is left
    // out, while 0 would mean the label starts at the first character.
    state.counters["drawStart"] = double(world.m_Field->m_DrawStart);
}
BENCHMARK(BM_InputFieldUpdateLabel);

void BM_InputFieldPopulateAlone(benchmark::State& state)
{
    World& world = TheWorld();
    // A generator of its own, so this benchmark neither uses nor disturbs the layout cached by the
    // field.
    OrvexEngine::TextGenerator* generator = OrvexEngine::TextGenerator::New();
    const OrvexEngine::Vector2 extents = world.m_Label->get_rectTransform()->get_rect().get_size();
    // Taking extents and settings from the label itself keeps font, size and overflow equal to
    // what the label uses.
    OrvexEngine::TextGenerationSettings settings = world.m_Label->GetGenerationSettings(extents);
    // Makes the generator go on past the rect's edge. Without it the layout could stop once the
    // bounds are passed, and the baseline would do less work than the whole value needs.
    settings.generateOutOfBounds = true;
    for (auto _ : state)
    {
        generator->Invalidate();
        benchmark::DoNotOptimize(generator->Populate(world.m_Value, settings));
    }
}
BENCHMARK(BM_InputFieldPopulateAlone);
} // namespace InputFieldBench
