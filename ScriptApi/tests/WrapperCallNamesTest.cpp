// Every internal-call name the wrappers use resolves to a registered native with the slot's C++
// type. One table: a row per class family names the registration functions of its natives and
// the classes whose slots it covers; a family's wrappers add their row here.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Runtime/CameraRendering/GUILayerScriptCalls.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/LightInternalCalls.h"
#include "ScriptApi/LightmapSettingsInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/MaterialPropertyBlockInternalCalls.h"
#include "ScriptApi/MeshFilterInternalCalls.h"
#include "ScriptApi/MeshInternalCalls.h"
#include "ScriptApi/QualitySettingsInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// A slot belongs to a row when its text starts with one of the row's class prefixes. The row's
// registrations have to cover every slot matched that way, including calls that live in another
// class family's registration function.
struct WrapperFamily
{
    // Only the letters survive in the generated test name, so two rows must differ in more than
    // spaces, digits or punctuation.
    const char* name;
    // Run in this order before any slot of the row is checked. Some functions stand in several
    // rows, such as RegisterGUIStyleInternalCalls, so a full run calls them more than once and
    // registration has to tolerate repeats.
    std::vector<InternalCallRegistrationFunction> registrations;
    // "OrvexEngine.<Class>::" of each class whose slots belong to the family.
    std::vector<const char*> classes;
};

const std::vector<WrapperFamily>& WrapperFamilies()
{
    // Built on the first call and shared afterwards. The tests hold a row's index rather than a
    // copy, so the table must not change once the suite has been instantiated.
    static const std::vector<WrapperFamily> families = {
        {"Camera, Screen and GUI layer",
         {&RegisterCameraInternalCalls, &RegisterScreenInternalCalls, &RegisterGUILayerInternalCalls},
         {"OrvexEngine.Camera::", "OrvexEngine.Screen::", "OrvexEngine.GUILayer::"}},
        {"Display", {&RegisterDisplayInternalCalls}, {"OrvexEngine.Display::"}},
        {"RectOffset", {&RegisterRectOffsetInternalCalls, &RegisterGUIStyleInternalCalls}, {"OrvexEngine.RectOffset::"}},
        {"GUI styles and their states",
         {&RegisterGUIStyleInternalCalls, &RegisterGUIInternalCalls},
         {"OrvexEngine.GUIStyle::", "OrvexEngine.GUIStyleState::"}},
        {"Event, GUI state, default skin and copy buffer",
         {&RegisterGUIScriptInternalCalls, &RegisterEventInternalCalls, &RegisterGUIInternalCalls},
         {"OrvexEngine.Event::", "OrvexEngine.GUIUtility::"}},
        {"Physics and 2D physics",
         {&RegisterPhysicsInternalCalls, &RegisterPhysics2DInternalCalls},
         {"OrvexEngine.Physics::", "OrvexEngine.Rigidbody::", "OrvexEngine.Collider::", "OrvexEngine.BoxCollider::",
          "OrvexEngine.CapsuleCollider::", "OrvexEngine.Physics2D::", "OrvexEngine.Collider2D::"}},
        {"Graphics and GL", {&RegisterGraphicsInternalCalls}, {"OrvexEngine.Graphics::", "OrvexEngine.GL::"}},
        {"Input and on-screen keyboard", {&RegisterInputInternalCalls, &RegisterTouchScreenKeyboardInternalCalls},
         {"OrvexEngine.Input::", "OrvexEngine.TouchScreenKeyboard::"}},
        {"Rendering",
         {&RegisterRendererInternalCalls, &RegisterMeshInternalCalls, &RegisterMeshFilterInternalCalls,
          &RegisterMaterialInternalCalls, &RegisterShaderInternalCalls, &RegisterTextureInternalCalls,
          &RegisterTexturePixelInternalCalls, &RegisterTexture2DImageFileInternalCalls,
          &RegisterRenderTextureInternalCalls, &RegisterSpriteInternalCalls,
          &RegisterMaterialPropertyBlockInternalCalls, &RegisterLightmapSettingsInternalCalls,
          &RegisterQualitySettingsInternalCalls, &RegisterLightInternalCalls},
         {"OrvexEngine.Renderer::", "OrvexEngine.SkinnedMeshRenderer::", "OrvexEngine.MeshFilter::",
          "OrvexEngine.Mesh::", "OrvexEngine.Material::", "OrvexEngine.MaterialPropertyBlock::",
          "OrvexEngine.Shader::", "OrvexEngine.Texture::", "OrvexEngine.Texture2D::", "OrvexEngine.RenderTexture::",
          "OrvexEngine.Sprite::", "OrvexEngine.Sprites.DataUtility::", "OrvexEngine.LightmapSettings::",
          "OrvexEngine.RenderSettings::", "OrvexEngine.QualitySettings::"}},
    };
    return families;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned. The "::" that ends each prefix matters: without it "OrvexEngine.Texture" would also
// claim the slots of Texture2D.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

class WrapperCallNamesTest : public ::testing::TestWithParam<size_t>
{
protected:
    void SetUp() override
    {
        // The static's initialiser runs once per process, although SetUp runs before each test of
        // the suite.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
    }
};

TEST_P(WrapperCallNamesTest, EveryNameOfTheFamilyResolvesToARegisteredNative)
{
    const WrapperFamily& family = WrapperFamilies()[GetParam()];
    for (InternalCallRegistrationFunction registration : family.registrations)
        registration();
    // Counts the slots that matched, so that a row matching nothing cannot pass without having
    // tested anything.
    int checked = 0;
    // The list links the slots of all families together, so each test walks the whole list and
    // skips what its own prefixes do not match.
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
    {
        const std::string text = slot->GetText();
        bool ours = false;
        for (const char* prefix : family.classes)
            ours = ours || StartsWith(text, prefix);
        if (!ours)
            continue;
        // Resolving inside CatchRaise turns a managed exception into a result that can be reported
        // with the slot's text.
        ++checked;
        // The full text with its parameter types, as the slot resolves it.
        const Raised raised = CatchRaise([slot] { slot->GetFunction(); });
        // EXPECT rather than ASSERT lets the loop go on, so one run reports every unresolved name
        // of the family. The second check looks up the bare name:
        // "OrvexEngine.Texture2D::Apply(System.Boolean,System.Boolean)" is cut to
        // "OrvexEngine.Texture2D::Apply". A text without "(" would be looked up whole.
        EXPECT_FALSE(raised.raised) << text << ": " << raised.message;
        // Its registered name is the text up to "(".
        EXPECT_NE(FindInternalCall(text.substr(0, text.find('(')).c_str()), nullptr) << text;
    }
    // Fails when a prefix list is misspelt throughout or when none of the family's slots are
    // linked into the test program.
    EXPECT_GT(checked, 0) << family.name << " has no slot";
}

// GoogleTest does not accept spaces or punctuation in a parameter name, so only ASCII letters are
// kept. "Camera, Screen and GUI layer" becomes "CameraScreenandGUIlayer", and "Physics and 2D
// physics" loses its digit and becomes "PhysicsandDphysics".
std::string FamilyName(const ::testing::TestParamInfo<size_t>& info)
{
    std::string name;
    for (const char* c = WrapperFamilies()[info.param].name; *c != '\0'; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z'))
            name += *c;
    return name;
}

// The range ends before size(), so it yields each valid row index, and a new row gets its own test
// without a change here.
INSTANTIATE_TEST_SUITE_P(Families, WrapperCallNamesTest, ::testing::Range<size_t>(0, WrapperFamilies().size()),
                         &FamilyName);
} // namespace
