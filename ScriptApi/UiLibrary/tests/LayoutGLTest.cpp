// Layout groups on the OpenGL ES devices (Mesa): a 400 x 300 overlay canvas whose children are laid
// out by a group, each child drawn as one flat quad of its rect through its CanvasRenderer by a test
// component (the UI graphics land later). A force-expanding row with spacing 10 shows red, green
// and blue thirds with the background in the gaps; a grid of five 100 x 100 cells in width 300
// puts its fifth cell at (150, 150) from the top left.

#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/GridLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using OrvexEngine::Color32;
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::Ref;
// Aliased: the name would clash with the engine's UIVertex in a batch.
using UiVertex = OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using namespace OrvexEngine::UI;
using namespace LayoutTestSupport;

// The context, the screen manager, the window rect, the viewport and the pixel flip all use this
// size. The pixels the tests sample are worked out for 400 x 300, so a change here means new
// coordinates there.
constexpr int kScreenWidth = 400;
constexpr int kScreenHeight = 300;

// Nothing else in this program pulls the canvas module in: its classes take their lines of the
// class table before the table is filled.
const bool s_LayoutGLCanvasClasses = [] {
    ProvideEngineClassRegistration(ClassRegistration{::UI::CanvasRenderer::kClassID,
                                                     &::UI::CanvasRenderer::RegisterClass,
                                                     &::UI::CanvasRenderer::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{::UI::CanvasGroup::kClassID, &::UI::CanvasGroup::RegisterClass,
                                                     &::UI::CanvasGroup::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{::UI::Canvas::kClassID, &::UI::Canvas::RegisterClass,
                                                     &::UI::Canvas::InitializeClass, nullptr,
                                                     &::UI::Canvas::CleanupClass});
    // The value has no use of its own; it gives the constant an initialiser, so that the
    // registrations run during static initialisation, ahead of any test.
    return true;
}();

// Draws its rect as one flat quad of its colour through the CanvasRenderer beside it.
struct LayoutQuadProbe : OrvexEngine::MonoBehaviour
{
    // Copied into each vertex by Draw, so it has to be set before the frame is drawn.
    Color32 m_Color;

    // The rect is read at the moment of the call, so the layout pass must have run first or the
    // quad shows the old size. The corners are in the rect's local space, measured from its pivot,
    // and the canvas places them on the screen.
    void Draw(OrvexEngine::Material* material, OrvexEngine::Texture* texture)
    {
        auto* rect = static_cast<UiRect*>(get_transform().Get());
        const OrvexEngine::Rect r = rect->get_rect();
        auto* vertices = static_cast<Managed::Array<UiVertex>*>(
            Managed::ArrayNew(Managed::ClassOf<UiVertex>(), 4));
        // Bottom left, top left, top right, bottom right: the order goes round the rect. Swapping
        // two neighbours would make the quad cross itself.
        const Vector2 corners[4] = {{r.get_xMin(), r.get_yMin()},
                                    {r.get_xMin(), r.get_yMax()},
                                    {r.get_xMax(), r.get_yMax()},
                                    {r.get_xMax(), r.get_yMin()}};
        for (int i = 0; i < 4; ++i)
        {
            // Starting from simpleVert gives the members not set here their default values,
            // leaving only the position and the colour to fill in.
            UiVertex v = UiVertex::simpleVert;
            v.position = Vector3(corners[i].x, corners[i].y, 0.0f);
            v.color = m_Color;
            (*vertices)[i] = v;
        }
        // The result is used without a null check, so the probe relies on a CanvasRenderer on the
        // same object; QuadChild adds one before it adds the probe.
        Ref<OrvexEngine::CanvasRenderer> renderer = GetComponent<OrvexEngine::CanvasRenderer>();
        renderer->SetMaterial(material, texture);
        renderer->SetVertices(vertices, 4);
    }

    // Declares the probe to the managed class system as a MonoBehaviour subclass, which lets the
    // scene add it to an object like a script.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<LayoutQuadProbe>(RecordingScripts::kRecordingImage, "", "LayoutQuadProbe",
                                               Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};

using Pixel = std::array<int, 3>;

// A file that cannot be opened gives an empty string and no error, so the caller has to test for
// that, as SetUp does.
std::string ReadLayoutGLFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parameter is the API number passed to the GLES context. Each test gets its own context,
// device, scene, shader, material and texture, built in SetUp and released in TearDown.
class LayoutGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kScreenWidth, kScreenHeight);
        // A skip in SetUp leaves out the test body, but TearDown still runs. It therefore has to
        // cope with a scene, shader, material and texture that were not made.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        Managed::ClassOf<LayoutQuadProbe>(); // before the scene loads the script tables
        m_Scene = std::make_unique<LayoutScene>();
        RegisterUIInternalCalls();
        auto* screen = new ScreenManager;
        screen->SetSize(float(kScreenWidth), float(kScreenHeight));
        SetScreenManager(screen);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        // A scheduler that already exists is shared and left running. The flag records that this
        // test made its own, so TearDown destroys just that one.
        if (!JobSchedulerExists())
        {
            CreateJobScheduler(0);
            m_MadeJobScheduler = true;
        }
        // Overlays are drawn in the window's pixels.
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kScreenWidth), float(kScreenHeight)));

        // Four steps up from this source file: tests, UiLibrary, ScriptApi and then the root that
        // holds PlayerData. Moving the file to another depth breaks the path.
        const std::filesystem::path root =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
        const std::string source = ReadLayoutGLFile(root / "PlayerData" / "Sources" / "Shaders" / "UI-Default.shader");
        ASSERT_FALSE(source.empty());
        m_Shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText(source.c_str());
        // Stops here if the shader did not build for this device, since the material below is made
        // from it and the pixel checks would fail with a less clear cause.
        ASSERT_TRUE(m_Shader->IsSupported());
        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_White = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_White->Reset();
        // White texels leave a colour unchanged when multiplied with it, so the probes' vertex
        // colours can be compared directly with the pixels.
        ASSERT_TRUE(m_White->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        // The byte count is width times height times four bytes per RGBA32 texel, 16 in all. It
        // must follow the size given to InitTexture.
        std::memset(m_White->GetRawImageData(), 255, 2 * 2 * 4);
        m_White->Apply(false, false);
    }

    // Releases in reverse of use: the scene, whose renderers were given the material and the
    // texture, goes first, then the material and the texture, then the shader the material was
    // made from. The base class comes last, after the objects that use the graphics device.
    void TearDown() override
    {
        m_Scene.reset();
        for (Object* made : {static_cast<Object*>(m_Material), static_cast<Object*>(m_White),
                             static_cast<Object*>(m_Shader)})
            if (made != nullptr)
                DestroySingleObject(made);
        // The pointers are plain and do not notice the destruction, so they are cleared by hand.
        m_Material = nullptr;
        m_White = nullptr;
        m_Shader = nullptr;
        SetScreenManager(nullptr);
        GetRenderManager().Reset();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
        m_MadeJobScheduler = false;
        GLESContextDeviceTest::TearDown();
    }

    // The overlay canvas: it follows the 400 x 300 screen, its origin the screen's centre.
    UiRect* Overlay()
    {
        UiRect* root = m_Scene->Rect("Overlay");
        // The native canvas is produced and attached directly to the native game object, not added
        // through the scene's Add as the script components are.
        auto* canvas = static_cast<::UI::Canvas*>(
            Object::Produce(::UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        canvas->Reset();
        canvas->m_RenderMode = ::UI::ScreenSpaceOverlay;
        m_Scene->NativeOf(root)->AddComponentEntry(*canvas);
        // Sizes the root from the screen at once, so that children anchored to it already have a
        // 400 x 300 parent when the layout pass runs.
        canvas->UpdateCanvasRect(false);
        return root;
    }

    // A child with a canvas renderer and a quad probe of the colour.
    LayoutQuadProbe* QuadChild(UiRect* parent, Color32 color)
    {
        UiRect* child = m_Scene->Rect("Quad", parent);
        auto* renderer = static_cast<::UI::CanvasRenderer*>(
            Object::Produce(::UI::CanvasRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        renderer->Reset();
        m_Scene->NativeOf(child)->AddComponentEntry(*renderer);
        auto* probe = m_Scene->Add<LayoutQuadProbe>(child);
        probe->m_Color = color;
        return probe;
    }

    // Lays out, draws every probe's quad and then the overlay canvases.
    void DrawFrame(std::initializer_list<LayoutQuadProbe*> probes)
    {
        // The pass must come before the probes draw, because they turn their current rects into
        // vertices. The overlay drawing comes after both, as it shows what the renderers were
        // given.
        LayoutScene::Update();
        auto* material = static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material));
        auto* texture = static_cast<OrvexEngine::Texture*>(ScriptingWrapperFor(m_White));
        for (LayoutQuadProbe* probe : probes)
            probe->Draw(material, texture);
        m_Device->BeginFrame();
        m_Device->SetViewport(std::array<int32_t, 4>{0, 0, kScreenWidth, kScreenHeight}.data());
        // The gap and empty-cell checks expect this black, so a pixel that no quad covers reads as
        // {0, 0, 0}.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
        ::UI::DrawOverlayCanvases();
        m_Device->EndFrame();
    }

    // From the top left of the screen, as the layout measures.
    Pixel FromTopLeft(int x, int y) const
    {
        // The read-back counts rows from the bottom, so the row is flipped: y = 0 reads row 299
        // and y = 5 reads row 294.
        const std::array<uint8_t, 4> p = m_Context->ReadBackBufferPixel(x, kScreenHeight - 1 - y);
        return {p[0], p[1], p[2]};
    }

    // Allows a difference of 2 in 255 per channel for rounding on the way to the back buffer.
    // Alpha is not compared, as Pixel holds three channels.
    static void ExpectColour(const Pixel& got, const Pixel& want, const char* what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), 2) << what << " channel " << c << ": " << got[c] << " for "
                                                     << want[c];
    }

    std::unique_ptr<LayoutScene> m_Scene;
    // Made through the object system and held as plain pointers, so these three need the explicit
    // destruction in TearDown; they stay null if SetUp stops early.
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
    bool m_MadeJobScheduler = false;
};

// Each colour fills one channel and leaves the other two at zero, so a quad in the wrong place
// fails by the full 255, far beyond the tolerance.
const Color32 kQuadRed(255, 0, 0, 255);
const Color32 kQuadGreen(0, 255, 0, 255);
const Color32 kQuadBlue(0, 0, 255, 255);

// Two gaps of 10 leave 400 - 20 = 380 for three children, 126.67 each. No child has a size of its
// own, so the widths come from the group's expansion alone.
TEST_P(LayoutGLTest, AForceExpandingRowShowsThreeThirdsWithTheGapsBetween)
{
    UiRect* overlay = Overlay();
    UiRect* row = m_Scene->Rect("Row", overlay);
    row->set_anchorMin({0.0f, 0.0f});
    row->set_anchorMax({1.0f, 1.0f});
    // With the anchors at opposite corners, a zero size delta makes the row exactly as large as
    // the canvas.
    row->set_sizeDelta({0.0f, 0.0f});
    row->set_anchoredPosition({0.0f, 0.0f});
    m_Scene->Add<HorizontalLayoutGroup>(row)->set_spacing(10.0f);
    LayoutQuadProbe* red = QuadChild(row, kQuadRed);
    LayoutQuadProbe* green = QuadChild(row, kQuadGreen);
    LayoutQuadProbe* blue = QuadChild(row, kQuadBlue);
    DrawFrame({red, green, blue});
    // Thirds of 380: 0..126.67, 136.67..263.33, 273.33..400.
    ExpectColour(FromTopLeft(63, 150), {255, 0, 0}, "first third");
    ExpectColour(FromTopLeft(200, 150), {0, 255, 0}, "second third");
    ExpectColour(FromTopLeft(336, 150), {0, 0, 255}, "last third");
    // The gap runs from 126.67 to 136.67, so x = 131 lies well inside it and does not depend on
    // how the edges are rasterised.
    ExpectColour(FromTopLeft(131, 150), {0, 0, 0}, "the gap after the first");
    // Sampled five pixels below the top edge: green here shows that the children are stretched
    // over the height too, not just centred on the row.
    ExpectColour(FromTopLeft(200, 5), {0, 255, 0}, "the full height");
}

// Width 300 holds three 100-wide cells, so the fifth, index 4, falls in row 4 / 3 = 1 and column 4
// % 3 = 1. It covers 100 to 200 on both axes, with (150, 150) at its centre.
TEST_P(LayoutGLTest, AGridOfFiveCellsShowsItsFifthInTheSecondRow)
{
    UiRect* overlay = Overlay();
    UiRect* grid = m_Scene->Rect("Grid", overlay);
    // The top-left 300 x 300 of the screen.
    grid->set_anchorMin({0.0f, 1.0f});
    grid->set_anchorMax({0.0f, 1.0f});
    grid->set_pivot({0.0f, 1.0f});
    grid->set_anchoredPosition({0.0f, 0.0f});
    grid->set_sizeDelta({300.0f, 300.0f});
    // No cell size, spacing or constraint is set, so the expected pixels rest on the group's
    // defaults; a change to those would move the cells.
    m_Scene->Add<GridLayoutGroup>(grid);
    LayoutQuadProbe* cells[5];
    // The fifth cell alone is blue, so finding blue at its place proves the order as well as the
    // position.
    for (int i = 0; i < 5; ++i)
        cells[i] = QuadChild(grid, i == 4 ? kQuadBlue : kQuadGreen);
    DrawFrame({cells[0], cells[1], cells[2], cells[3], cells[4]});
    ExpectColour(FromTopLeft(150, 150), {0, 0, 255}, "the fifth cell");
    ExpectColour(FromTopLeft(50, 150), {0, 255, 0}, "the fourth cell");
    ExpectColour(FromTopLeft(250, 50), {0, 255, 0}, "the third cell");
    // A sixth cell would cover x 200 to 300 and y 100 to 200. Black at this point shows that the
    // second row ends after two cells.
    ExpectColour(FromTopLeft(250, 150), {0, 0, 0}, "no sixth cell");
    ExpectColour(FromTopLeft(350, 50), {0, 0, 0}, "right of the grid");
}

// Each test runs once for API 2 and once for API 3; where no context can be made for a number,
// those runs are skipped, not failed.
INSTANTIATE_TEST_SUITE_P(Api, LayoutGLTest, ::testing::Values(2, 3));
} // namespace
