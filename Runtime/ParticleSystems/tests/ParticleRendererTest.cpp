// The particle system renderer on a capturing device: the quads of each render mode, the size
// limit, sheet frames, normals, batching and chunking, sorting, mesh instances and the mesh cache,
// the bounds the system hands over, and the mesh shape of the shape module.
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleGeometry.h"
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystems/tests/ParticleRenderTestSupport.h"
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using ParticleTest::CapturedChunk;

// Coordinates around 10 have float steps of about 1e-6, so 1e-4 absorbs the rounding of several
// operations and still catches a misplaced corner.
constexpr float kTolerance = 1e-4f;

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// n particles at rest at position, of the given size, white, living 1 s of 1 s.
void FillStore(ParticleBuffer& store, size_t n, const Vector3f& position = Vector3f(0, 0, -5), float size = 1.0f)
{
    // Appends after the particles already there, so repeated calls add up.
    const size_t first = store.Count();
    store.Resize(first + n);
    for (size_t i = first; i < first + n; ++i)
    {
        store.position[i] = position;
        store.velocity[i] = Vector3f::zero;
        store.animatedVelocity[i] = Vector3f::zero;
        store.rotation[i] = 0.0f;
        store.size[i] = size;
        store.color[i] = ColorRGBA32(255, 255, 255, 255);
        // The index serves as the seed, so the particles of one store differ in it.
        store.randomSeed[i] = uint32_t(i);
        // lifetime is the time left, counting down from startLifetime; equal values make a
        // particle of age 0.
        store.lifetime[i] = 1.0f;
        store.startLifetime[i] = 1.0f;
        // The axis array is filled just for stores that have it enabled, as mesh mode does.
        if (store.UsesAxisOfRotation())
            store.axisOfRotation[i] = Vector3f(0, 1, 0);
    }
}

// The quads of one particle store through WriteQuadVertices, with its own colours and sizes.
struct QuadWriter
{
    ParticleBuffer store;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    // One sheet position per particle, or empty to draw without a sheet: Write then passes a null
    // pointer and tells ComputeParticleDrawParams that there are no frames.
    std::vector<float> frames;
    // Kept after Write, so that a test can look at the derived axes and the frame count.
    ParticleDrawParams params;

    // Runs the two steps of quad drawing without a device: the parameters are derived once from
    // settings, view, camera and tiling, then the particles become four vertices each. Leaving out
    // the camera switches the size limit off.
    std::vector<ParticleVertex> Write(const ParticleSystemRenderer& renderer, const Matrix4x4f& view,
                                      const ParticleCameraInfo& camera = ParticleCameraInfo(), int tilesX = 1,
                                      int tilesY = 1)
    {
        const size_t n = store.Count();
        // Colours and sizes go in as arrays parallel to the store. They are copied again at each
        // call, so a change to the store shows at the next Write.
        colors.assign(store.color.begin(), store.color.end());
        sizes.assign(store.size.begin(), store.size.end());
        ParticleRenderData data;
        data.colors = colors.data();
        data.sizes = sizes.data();
        data.frames = frames.empty() ? nullptr : frames.data();
        data.count = n;
        const ParticleQuadSettings settings = renderer.GetQuadSettings();
        // Has to come before WriteQuadVertices, which reads the parameters filled in here.
        ComputeParticleDrawParams(settings, view, camera, tilesX, tilesY, data.frames != nullptr, params);
        std::vector<ParticleVertex> out(4 * n);
        WriteQuadVertices(params, settings, view, store, data, out.data(), 0, n);
        return out;
    }
};

class ParticleRendererTest : public ParticleTest::ParticleWorld
{
protected:
    void SetUp() override
    {
        ParticleWorld::SetUp();
        // The device in use is remembered, null if there was none, and put back in TearDown;
        // otherwise the global would point at m_Device after the fixture is gone.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Device.SetViewMatrix(Matrix4x4f::identity);
        m_Channels.channelMask = kParticleVertexChannels;
    }
    void TearDown() override
    {
        // Meshes are kept by instance ID because a test may have deleted one itself; LiveObject
        // then gives null and the ID is skipped. This runs before the world goes, while renderers
        // and shapes can still hear of the deletion.
        for (int32_t id : m_Meshes)
            if (Object* mesh = LiveObject(id))
                DeleteMesh(*static_cast<Mesh*>(mesh));
        ParticleWorld::TearDown();
        SetGfxDevice(m_PreviousDevice);
    }

    // Meant for a system that has no renderer yet, as MakeSystem leaves it. Reset puts the new
    // renderer's fields at their defaults, from which the tests then deviate one by one.
    ParticleSystemRenderer& AddRenderer(ParticleSystem& system)
    {
        auto& renderer = static_cast<ParticleSystemRenderer&>(
            AddComponent(system.GetGameObject(), ParticleSystemRenderer::kClassID));
        renderer.Reset();
        return renderer;
    }

    // A system with a renderer holding n particles at rest.
    ParticleSystem& Rendered(size_t n, const char* name = "Particles")
    {
        ParticleSystem& system = MakeSystem(name);
        AddRenderer(system);
        // The particles are written straight into the store, with no simulation step, so a test
        // knows their exact values.
        FillStore(system.GetStore(), n);
        return system;
    }

    // Without a renderer of its own the child is left for an ancestor's renderer to draw;
    // withRenderer chooses between the two cases.
    ParticleSystem& Child(ParticleSystem& parent, size_t n, bool withRenderer, const char* name = "Child")
    {
        ParticleSystem& child = MakeSystem(name);
        Attach(child.GetGameObject(), parent.GetGameObject());
        if (withRenderer)
            AddRenderer(child);
        FillStore(child.GetStore(), n);
        return child;
    }

    // The system must have a renderer, since the pointer is dereferenced unchecked.
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system) { return *system.GetRenderer(); }

    // Fills sub-mesh 0: the vertices first, then the indices that refer to them. The ID is noted
    // so that TearDown can delete the mesh if the test has not.
    Mesh& NewMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices,
                  int topology = kPrimitiveTriangles)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        mesh->SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()), topology);
        m_Meshes.push_back(mesh->GetInstanceID());
        return *mesh;
    }

    // As the player deletes a mesh: its users hear of it first.
    static void DeleteMesh(Mesh& mesh)
    {
        mesh.PrepareForDestroy();
        DestroySingleObject(&mesh);
    }

    // A system may be listed twice, which gives two items for the same renderer. Each listed
    // system needs a renderer, as the item's node points to it.
    std::vector<BatchInstanceData> Items(std::initializer_list<ParticleSystem*> systems)
    {
        std::vector<BatchInstanceData> items;
        for (ParticleSystem* system : systems)
        {
            BatchInstanceData item;
            item.worldMatrix.SetIdentity();
            item.node = system->GetRenderer();
            items.push_back(item);
        }
        return items;
    }

    ParticleTest::CapturingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    VertexChannelBindings m_Channels;
    std::vector<int32_t> m_Meshes;
};

// --- Quads -------------------------------------------------------------------------------------------

struct QuadCase
{
    const char* name;
    int mode;
    float size;
    Vector3f velocity;
    // 1 gives the face normal at all four corners, 0 the direction from the centre to the corner.
    float normalDirection;
    Vector3f corners[4]; // offsets from the particle, view space
    Vector3f normals[4];
};

// 1 / sqrt(2): both the component of a unit vector along a corner diagonal and the half side of a
// horizontal quad of size 2.
const float kR = 0.70710677f;
// A resting particle has no direction to stretch along, so in the last case corners 0 and 1
// coincide, as do 2 and 3. The quad has no area, but its corners are still finite.
const QuadCase kQuadCases[] = {
    {"camera facing", kParticleRenderCameraFacing, 2.0f, Vector3f::zero, 1.0f,
     {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}},
     {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
    {"camera facing, normals along the corners", kParticleRenderCameraFacing, 2.0f, Vector3f::zero, 0.0f,
     {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}},
     {{-kR, kR, 0}, {kR, kR, 0}, {kR, -kR, 0}, {-kR, -kR, 0}}},
    {"horizontal", kParticleRenderHorizontalQuad, 2.0f, Vector3f::zero, 1.0f,
     {{-kR, 0, kR}, {kR, 0, kR}, {kR, 0, -kR}, {-kR, 0, -kR}},
     {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
    // the tail 2 units behind, against the velocity
    {"stretched, moving", kParticleRenderStretched, 1.0f, Vector3f(3, 0, 0), 1.0f,
     {{0, -0.5f, 0}, {-2, -0.5f, 0}, {-2, 0.5f, 0}, {0, 0.5f, 0}},
     {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
    {"stretched, resting", kParticleRenderStretched, 1.0f, Vector3f::zero, 1.0f,
     {{0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}, {-0.5f, 0, 0}},
     {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
};

TEST_F(ParticleRendererTest, QuadsOfEachModeAroundTheParticle)
{
    ParticleSystem& system = Rendered(0);
    ParticleSystemRenderer& renderer = RendererOf(system);
    // The tail length is size * 2 here and speed adds nothing, so velocity (3, 0, 0) at size 1
    // puts the tail at x = -2 and no further.
    renderer.m_LengthScale = 2.0f;
    renderer.m_VelocityScale = 0.0f;
    // The corner order in texture space: top left, top right, bottom right, bottom left.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const QuadCase& c : kQuadCases)
    {
        SCOPED_TRACE(c.name);
        renderer.m_RenderMode = c.mode;
        renderer.m_NormalDirection = c.normalDirection;
        QuadWriter writer;
        // View space looks down -z, so z = -10 is 10 units in front of the eye.
        const Vector3f p(0, 0, -10);
        FillStore(writer.store, 1, p, c.size);
        writer.store.velocity[0] = c.velocity;
        const std::vector<ParticleVertex> quad = writer.Write(renderer, Matrix4x4f::identity);
        for (int k = 0; k < 4; ++k)
        {
            ExpectNear(quad[size_t(k)].position, p + c.corners[k]);
            ExpectNear(quad[size_t(k)].normal, c.normals[k]);
            EXPECT_FLOAT_EQ(quad[size_t(k)].uv[0], uv[k][0]);
            EXPECT_FLOAT_EQ(quad[size_t(k)].uv[1], uv[k][1]);
            EXPECT_EQ(quad[size_t(k)].color.r, 255);
        }
    }
}

TEST_F(ParticleRendererTest, HorizontalQuadHasSideSqrt2OfTheCameraFacingOne)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    QuadWriter writer;
    FillStore(writer.store, 1, Vector3f(0, 0, -10), 2.0f);
    renderer.m_RenderMode = kParticleRenderCameraFacing;
    std::vector<ParticleVertex> quad = writer.Write(renderer, Matrix4x4f::identity);
    EXPECT_NEAR(Magnitude(quad[1].position - quad[0].position), 2.0f, kTolerance);
    renderer.m_RenderMode = kParticleRenderHorizontalQuad;
    quad = writer.Write(renderer, Matrix4x4f::identity);
    // 2 * 0.7071 = 1.4142 along both sides, so the horizontal quad is a smaller square, not a
    // rectangle.
    EXPECT_NEAR(Magnitude(quad[1].position - quad[0].position), std::sqrt(2.0f), kTolerance);
    EXPECT_NEAR(Magnitude(quad[2].position - quad[1].position), std::sqrt(2.0f), kTolerance);
}

TEST_F(ParticleRendererTest, VerticalQuadStandsUpFacingTheCamera)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    renderer.m_RenderMode = kParticleRenderVerticalQuad;
    QuadWriter writer;
    FillStore(writer.store, 1, Vector3f(0, 0, 10), 2.0f);
    // A camera at the origin looking along +z: view space flips z.
    const Matrix4x4f view = Matrix4x4f().SetScale(Vector3f(1, 1, -1));
    // The world point (0, 0, 10) comes out at view z = -10, in front of the eye.
    const std::vector<ParticleVertex> quad = writer.Write(renderer, view);
    // The quad stands in the view's x-y plane; its normals point back at the camera.
    for (const ParticleVertex& v : quad)
    {
        EXPECT_NEAR(v.position.z, -10.0f, kTolerance);
        ExpectNear(v.normal, Vector3f(0, 0, -1));
    }
    // Mirroring z leaves x and y alone, so the quad's axes are plain right and up.
    ExpectNear(writer.params.axisA, Vector3f(1, 0, 0));
    ExpectNear(writer.params.axisB, Vector3f(0, 1, 0));
}

TEST_F(ParticleRendererTest, StretchedTailFollowsTheViewAndTheSideIsDefinedInLineWithTheEye)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    renderer.m_RenderMode = kParticleRenderStretched;
    QuadWriter writer;
    FillStore(writer.store, 1, Vector3f(0, 0, -10), 1.0f);
    // Moving straight away from the eye: head and tail in line with it.
    writer.store.velocity[0] = Vector3f(0, 0, -4);
    // With eye, head and tail in one line, a cross product of the view direction and the tail
    // direction is zero, and normalising it would make NaN corners. The quad may lie edge-on here,
    // but its corners have to be finite.
    const std::vector<ParticleVertex> quad = writer.Write(renderer, Matrix4x4f::identity);
    for (const ParticleVertex& v : quad)
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
    // The particle heads towards -z, so its tail lies 2 units the other way: -10 + 2 = -8.
    EXPECT_NEAR(quad[1].position.z, -8.0f, kTolerance);
}

// --- Size limit ----------------------------------------------------------------------------------

TEST_F(ParticleRendererTest, SizeLimitFollowsTheViewWidth)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    // The limit is a share of the view's width at the particle's depth, not a length in units.
    renderer.m_MaxParticleSize = 0.5f;
    ParticleCameraInfo camera;
    camera.valid = true;
    // In perspective, 20 wide at depth 100 makes 0.2 units of width per unit of depth. An
    // orthographic view is 20 wide at any depth, so half of it is 10 for the near and the far case
    // alike.
    camera.farPlaneWidth = 20.0f;
    camera.farClip = 100.0f;
    struct Case
    {
        const char* name;
        bool orthographic;
        float depth;
        float size;
        float drawnSide;
    };
    const Case cases[] = {
        // the view is 2 wide at depth 10: half of it
        {"perspective, too big", false, 10.0f, 8.0f, 1.0f},
        {"perspective, small enough", false, 10.0f, 0.5f, 0.5f},
        {"perspective, behind the camera", false, -5.0f, 8.0f, 8.0f},
        {"orthographic, near", true, 1.0f, 30.0f, 10.0f},
        {"orthographic, far", true, 50.0f, 30.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.orthographic = c.orthographic;
        QuadWriter writer;
        // Depth is negated into view z. The case at depth -5 lands at z = 5, where the view has no
        // width to measure against, and the size stays 8.
        FillStore(writer.store, 1, Vector3f(0, 0, -c.depth), c.size);
        const std::vector<ParticleVertex> quad = writer.Write(renderer, Matrix4x4f::identity, camera);
        EXPECT_NEAR(quad[1].position.x - quad[0].position.x, c.drawnSide, kTolerance);
    }
    // Without a camera nothing is limited.
    QuadWriter writer;
    // The same place and size as the first case, drawn 8 wide instead of 1, so the difference
    // comes from the camera alone.
    FillStore(writer.store, 1, Vector3f(0, 0, -10), 8.0f);
    const std::vector<ParticleVertex> quad = writer.Write(renderer, Matrix4x4f::identity);
    EXPECT_NEAR(quad[1].position.x - quad[0].position.x, 8.0f, kTolerance);
}

// --- Sheet frames --------------------------------------------------------------------------------------

TEST_F(ParticleRendererTest, SheetFramePicksItsTileAndTheNext)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    QuadWriter writer;
    FillStore(writer.store, 3, Vector3f(0, 0, -10), 2.0f);
    // A particle of start lifetime 0 has a NaN frame.
    writer.frames = {0.6f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    // 4 x 2 tiles make 8 frames, and 0.6 * 8 = 4.8: tile 4, blended 0.8 of the way towards tile 5.
    const std::vector<ParticleVertex> quad = writer.Write(renderer, Matrix4x4f::identity, ParticleCameraInfo(), 4, 2);
    // Frame 4: row 1, column 0; vertex 1 is (u0, v top), vertex 3 (u1, v bottom).
    EXPECT_FLOAT_EQ(quad[0].uv[0], 0.0f);
    // Rows count from the top while v grows upwards, so row 1 of 2 spans v from 0.5 down to 0.
    EXPECT_FLOAT_EQ(quad[0].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(quad[2].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(quad[2].uv[1], 0.0f);
    // The next frame 5 and the blend in the tangent slot.
    EXPECT_FLOAT_EQ(quad[0].tangent[0], 0.25f);
    // Tile 5 is column 1 of 4, with u from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(quad[2].tangent[0], 0.5f);
    EXPECT_NEAR(quad[0].tangent[2], 0.8f, kTolerance);
    EXPECT_FLOAT_EQ(quad[0].tangent[3], 0.0f);
    // The NaN frame reads as frame 0 (row 0: the top half), like a frame of 0.
    for (size_t particle : {size_t(1), size_t(2)})
    {
        // Casting NaN to an integer is undefined in C++, so a NaN has to be caught before a tile
        // number is made from it.
        EXPECT_FLOAT_EQ(quad[4 * particle].uv[0], 0.0f);
        EXPECT_FLOAT_EQ(quad[4 * particle].uv[1], 1.0f);
        EXPECT_FLOAT_EQ(quad[4 * particle + 2].uv[0], 0.25f);
        EXPECT_FLOAT_EQ(quad[4 * particle + 2].uv[1], 0.5f);
        EXPECT_FLOAT_EQ(quad[4 * particle].tangent[2], 0.0f);
    }
}

// A sheet of 65536 x 65536 tiles (stored counts are not bounded): 2^32 frames, not an overflow.
TEST_F(ParticleRendererTest, AHugeSheetCountsItsFramesWithoutOverflow)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    QuadWriter writer;
    FillStore(writer.store, 1, Vector3f(0, 0, -10), 2.0f);
    writer.frames = {0.0f};
    const std::vector<ParticleVertex> quad =
        writer.Write(renderer, Matrix4x4f::identity, ParticleCameraInfo(), 65536, 65536);
    // 65536 * 65536 does not fit 32 bits and would wrap to 0. As a power of two, 2^32 is exact in
    // a float, so equality can be asked for.
    EXPECT_FLOAT_EQ(writer.params.frameCount, 4294967296.0f);
    EXPECT_FLOAT_EQ(quad[0].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(quad[0].uv[1], 1.0f);
}

TEST_F(ParticleRendererTest, ACombinedDrawMapsAChildsSheetWithTheRenderersTiling)
{
    ParticleSystem& parent = Rendered(1, "Parent");
    // The child has no renderer, so the parent's draws both: vertices 0 to 3 are the parent's
    // particle, 4 to 7 the child's.
    ParticleSystem& child = Child(parent, 1, false);
    UVModule& sheet = child.GetUVModule();
    sheet.enabled = true;
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    sheet.frameOverTime.scalar = 0.6f;
    sheet.CheckConsistency();
    RendererOf(parent).Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    const CapturedChunk& chunk = m_Device.chunks[0];
    // The parent's own system has no sheet: 1 x 1 tiles for everyone, the parent's particle at
    // frame 0, the child's at 0.6 of the single tile.
    EXPECT_FLOAT_EQ(chunk.Quad(0).tangent[2], 0.0f);
    EXPECT_FLOAT_EQ(chunk.Quad(0).uv[0], 0.0f);
    EXPECT_FLOAT_EQ(chunk.Quad(2).uv[0], 1.0f);
    // 0.6 * 1 frame = 0.6: tile 0 with a blend of 0.6, although the child's own sheet has 8 tiles.
    EXPECT_NEAR(chunk.Quad(4).tangent[2], 0.6f, kTolerance);
    EXPECT_FLOAT_EQ(chunk.Quad(4).uv[0], 0.0f);
    EXPECT_FLOAT_EQ(chunk.Quad(6).uv[0], 1.0f);
    EXPECT_FLOAT_EQ(chunk.Quad(4).uv[1], 1.0f);

    // Drawn by itself the child uses its own 4 x 2 tiling: frame 0.6 is tile 4.
    AddRenderer(child);
    // Cleared so that chunks[0] is the child's own draw and not the combined one.
    m_Device.chunks.clear();
    RendererOf(child).Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    EXPECT_FLOAT_EQ(m_Device.chunks[0].Quad(2).uv[0], 0.25f);
    // Tile 4 starts row 1, whose top edge is at v = 0.5.
    EXPECT_FLOAT_EQ(m_Device.chunks[0].Quad(0).uv[1], 0.5f);
}

// --- Batching and chunks ------------------------------------------------------------------------------

TEST_F(ParticleRendererTest, RunsOfRenderersShareOneChunkUpTo5333Particles)
{
    ParticleSystem& a = Rendered(100, "A");
    ParticleSystem& b = Rendered(200, "B");
    // A renderer without particles in the middle of the items must not split the run.
    ParticleSystem& empty = Rendered(0, "Empty");
    // The particles lie at world z = -5, so this translation puts them at view z = -8.
    const Matrix4x4f view = Matrix4x4f().SetTranslate(Vector3f(0, 0, -3));
    m_Device.SetViewMatrix(view);
    const std::vector<BatchInstanceData> items = Items({&a, &empty, &b});
    RendererOf(a).RenderMultiple(items.data(), items.size(), m_Channels, true);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    const CapturedChunk& chunk = m_Device.chunks[0];
    EXPECT_EQ(chunk.type, kPrimitiveQuads);
    // A vertex is position 12, normal 12, colour 4, uv 8 and tangent 16 bytes, 52 in all.
    EXPECT_EQ(chunk.stride, 52u);
    EXPECT_EQ(chunk.VertexCount(), 1200u);
    // The vertices are in view space already, so the device has to draw them with an identity
    // view, or the camera would be applied twice.
    EXPECT_TRUE(chunk.view.IsIdentity());
    // Written in view space, then the camera's view is back.
    EXPECT_NEAR(chunk.Quad(0).position.z, -8.0f, kTolerance);
    EXPECT_TRUE(CompareApproximately(m_Device.GetViewMatrix(), view));
}

TEST_F(ParticleRendererTest, ARunThatWouldPass5333StartsANewDraw)
{
    ParticleSystem& a = Rendered(3000, "A");
    ParticleSystem& b = Rendered(3000, "B");
    const std::vector<BatchInstanceData> items = Items({&a, &b});
    // 3000 + 3000 = 6000 is over the limit, so the run ends at the boundary between the renderers:
    // two draws of 3000 * 4 vertices, with neither renderer split.
    RendererOf(a).RenderMultiple(items.data(), items.size(), m_Channels, true);
    ASSERT_EQ(m_Device.chunks.size(), 2u);
    EXPECT_EQ(m_Device.chunks[0].VertexCount(), 12000u);
    EXPECT_EQ(m_Device.chunks[1].VertexCount(), 12000u);
}

TEST_F(ParticleRendererTest, ABigRendererDrawsItselfInChunks)
{
    ParticleSystem& big = Rendered(6000, "Big");
    ParticleSystem& small = Rendered(10, "Small");
    // 6000 particles exceed one chunk by themselves. The batch gathered before has to be drawn
    // first and the small renderer after it last, to keep the order of the items: 10, 5333, 667
    // and 10 particles.
    const std::vector<BatchInstanceData> items = Items({&small, &big, &small});
    RendererOf(small).RenderMultiple(items.data(), items.size(), m_Channels, true);
    ASSERT_EQ(m_Device.chunks.size(), 4u);
    EXPECT_EQ(m_Device.chunks[0].VertexCount(), 40u);
    EXPECT_EQ(m_Device.chunks[1].VertexCount(), 5333u * 4);
    EXPECT_EQ(m_Device.chunks[2].VertexCount(), 667u * 4);
    EXPECT_EQ(m_Device.chunks[3].VertexCount(), 40u);

    m_Device.chunks.clear();
    // Drawing a single renderer has to split it in the same way as the batch does.
    RendererOf(big).Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 2u);
    EXPECT_EQ(m_Device.chunks[1].VertexCount(), 667u * 4);
}

TEST_F(ParticleRendererTest, ARefusedChunkDrawsNothingMore)
{
    ParticleSystem& big = Rendered(12000, "Big");
    // 12000 particles would need three chunks: 5333 + 5333 + 1334. The refusal of the second ends
    // the draw, and the first stays drawn.
    m_Device.grantChunks = 1;
    RendererOf(big).Render(0, m_Channels);
    EXPECT_EQ(m_Device.chunks.size(), 1u);

    ParticleSystem& a = Rendered(10, "A");
    ParticleSystem& b = Rendered(10, "B");
    m_Device.chunks.clear();
    // Here the very first request is refused, on the batched path, and nothing may reach the
    // device.
    m_Device.grantChunks = 0;
    const std::vector<BatchInstanceData> items = Items({&a, &b});
    RendererOf(a).RenderMultiple(items.data(), items.size(), m_Channels, true);
    EXPECT_TRUE(m_Device.chunks.empty());
}

TEST_F(ParticleRendererTest, DescendantsWithoutARendererAreDrawnByTheNearestAncestor)
{
    ParticleSystem& parent = Rendered(0, "Parent");
    ParticleSystem& child = Child(parent, 10, false);
    size_t count = 0;
    ParticleSystemRenderer::CountRenderedParticles(count, parent, true);
    // The parent holds no particles itself, yet its renderer answers for the child's 10 and draws
    // them as 40 vertices.
    EXPECT_EQ(count, 10u);
    RendererOf(parent).Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    EXPECT_EQ(m_Device.chunks[0].VertexCount(), 40u);

    // A child with its own renderer is left out, and so is its subtree.
    ParticleSystem& drawn = Child(child, 7, true, "Own");
    // The grandchild has no renderer, so it belongs to the one named Own: 7 + 9 = 16 there, and
    // still 10 for the parent.
    Child(drawn, 9, false, "Grandchild");
    count = 0;
    ParticleSystemRenderer::CountRenderedParticles(count, parent, true);
    EXPECT_EQ(count, 10u);
    count = 0;
    ParticleSystemRenderer::CountRenderedParticles(count, drawn, true);
    EXPECT_EQ(count, 16u);
}

TEST_F(ParticleRendererTest, ACombinedDrawPlacesLocalChildrenInTheWorld)
{
    ParticleSystem& parent = Rendered(1, "Parent");
    ParticleSystem& child = Child(parent, 1, false);
    // This child's positions are local to its transform, so the draw has to add the offset: (1, 0,
    // -5) + (5, 0, 0) = (6, 0, -5).
    child.GetSettings().moveWithTransform = true;
    child.GetTransform().SetPosition(Vector3f(5, 0, 0));
    child.GetStore().position[0] = Vector3f(1, 0, -5);
    RendererOf(parent).Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    const CapturedChunk& chunk = m_Device.chunks[0];
    // Vertices 4 and 6 are opposite corners of the child's quad, so their mean is the particle's
    // position.
    ExpectNear((chunk.Quad(4).position + chunk.Quad(6).position) * 0.5f, Vector3f(6, 0, -5));
    // The child's own particle stays in its local space.
    ExpectNear(child.GetStore().position[0], Vector3f(1, 0, -5));
}

// --- Sorting --------------------------------------------------------------------------------------------

TEST_F(ParticleRendererTest, SortModesOrderFarToNearYoungestOrOldestFirst)
{
    struct Case
    {
        int mode;
        // The order in the store is the drawing order, so the last entry ends up on top.
        float expectedZ[3];
    };
    // z -1 is 1 s old, z -3 is 0.25 s old, z -2 is 0.5 s old.
    const Case cases[] = {
        {kParticleSortBackToFront, {-3, -2, -1}},
        {kParticleSortOldestOnTop, {-3, -2, -1}},
        {kParticleSortYoungestOnTop, {-1, -2, -3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ParticleBuffer store;
        FillStore(store, 3);
        // In this data the nearest particle is also the oldest, so the first two modes agree and
        // youngest-on-top is their reverse.
        const float z[3] = {-1, -3, -2};
        const float age[3] = {1.0f, 0.25f, 0.5f};
        for (size_t i = 0; i < 3; ++i)
        {
            store.position[i] = Vector3f(0, 0, z[i]);
            store.startLifetime[i] = 2.0f;
            // The time left is start lifetime minus age: 2 - 0.25 = 1.75 for the youngest.
            store.lifetime[i] = 2.0f - age[i];
        }
        // Null render data: the store is the only thing to reorder.
        ParticleSystemRenderer::SortParticles(Matrix4x4f::identity, store, c.mode, nullptr);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(store.position[i].z, c.expectedZ[i]);
    }
}

TEST_F(ParticleRendererTest, SortKeysTruncateAndSaturate)
{
    // About -40000.4 and -40000.8 are both cut towards zero to -40000, where rounding would turn
    // the second into -40001. Depths closer together than 1/40000 can thus share a key.
    EXPECT_EQ(ParticleSystemRenderer::MakeSortKey(-1.00001f * 40000.0f), -40000);
    EXPECT_EQ(ParticleSystemRenderer::MakeSortKey(-1.00002f * 40000.0f), -40000);
    // An age of 1e5 s, or a depth past 53687 units, leaves the int32 range.
    EXPECT_EQ(ParticleSystemRenderer::MakeSortKey(1e5f * 40000.0f), INT_MAX);
    // 1e5 * 40000 = 4e9 is above 2147483647, and casting a float outside the range to int is
    // undefined. The key stops at the end of the range on either side instead.
    EXPECT_EQ(ParticleSystemRenderer::MakeSortKey(1e5f * -40000.0f), INT_MIN);
    // With a number for a key, a NaN particle still compares consistently with the others; raw NaN
    // comparisons would break the order a sort relies on.
    EXPECT_EQ(ParticleSystemRenderer::MakeSortKey(std::numeric_limits<float>::quiet_NaN()), 0);

    // Old particles sort among young ones without trouble, oldest drawn last.
    ParticleBuffer store;
    FillStore(store, 3);
    const float age[3] = {1e5f, 1.0f, 2.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        // Floats near 2e5 have steps of 1/64, so the ages 1 and 2 survive the subtraction exactly.
        store.startLifetime[i] = 2e5f;
        store.lifetime[i] = 2e5f - age[i];
        // The size carries the original index, to tell the particles apart after sorting.
        store.size[i] = float(i);
    }
    ParticleSystemRenderer::SortParticles(Matrix4x4f::identity, store, kParticleSortOldestOnTop, nullptr);
    // Particle 0, 1e5 s old, has to come last. A key of 4e9 wrapped into 32 bits would be negative
    // and would make it look younger than the other two.
    EXPECT_FLOAT_EQ(store.size[2], 0.0f);
}

TEST_F(ParticleRendererTest, SortingMovesWholeParticlesAndTheirRenderData)
{
    ParticleBuffer store;
    FillStore(store, 300);
    std::vector<ColorRGBA32> colors(300);
    std::vector<float> sizes(300);
    for (size_t i = 0; i < 300; ++i)
    {
        // 7919 shares no factor with 300, so each depth from 0 to 299 turns up once, in scrambled
        // order: i = 1 gives 119.
        const float z = -float((i * 7919) % 300);
        store.position[i] = Vector3f(0, 0, z);
        // The size repeats the depth, so a particle whose fields were separated by the sort shows
        // up as a mismatch.
        store.size[i] = z;
        sizes[i] = z;
        // Red wraps after 255 and so is not unique; it is compared between the store and the
        // render data at the same index.
        colors[i] = ColorRGBA32(uint8_t(i), 0, 0, 255);
        store.color[i] = colors[i];
    }
    ParticleRenderData data;
    data.colors = colors.data();
    data.sizes = sizes.data();
    data.count = 300;
    // The colour and size arrays have to follow the same permutation as the store, or a particle
    // would be drawn with the look of another.
    ParticleSystemRenderer::SortParticles(Matrix4x4f::identity, store, kParticleSortBackToFront, &data);
    for (size_t i = 0; i < 300; ++i)
    {
        // Farthest first: -299 at index 0, up to 0 at index 299.
        EXPECT_FLOAT_EQ(store.position[i].z, -float(299 - i));
        EXPECT_FLOAT_EQ(store.size[i], store.position[i].z);
        EXPECT_FLOAT_EQ(sizes[i], store.position[i].z);
        EXPECT_EQ(colors[i].r, store.color[i].r);
    }
}

TEST_F(ParticleRendererTest, ACombinedDrawSortsOnlyItsCopy)
{
    ParticleSystem& parent = Rendered(0, "Parent");
    ParticleSystem& child = Child(parent, 3, false);
    const float z[3] = {-1, -3, -2};
    for (size_t i = 0; i < 3; ++i)
        child.GetStore().position[i] = Vector3f(0, 0, z[i]);
    // The sort mode of the drawing renderer applies to the child's particles too.
    RendererOf(parent).m_SortMode = kParticleSortBackToFront;
    RendererOf(parent).Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    const CapturedChunk& chunk = m_Device.chunks[0];
    // Vertices 0, 4 and 8 start the three quads; a camera-facing quad has its particle's z at all
    // corners, so one corner is enough.
    EXPECT_NEAR(chunk.Quad(0).position.z, -3.0f, kTolerance);
    EXPECT_NEAR(chunk.Quad(4).position.z, -2.0f, kTolerance);
    EXPECT_NEAR(chunk.Quad(8).position.z, -1.0f, kTolerance);
    // The order is still -1, -3, -2: the combined draw sorts what it gathered, and the child's
    // simulation data stays as it was.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(child.GetStore().position[i].z, z[i]);

    // The own buffer is sorted in place.
    ParticleSystem& own = Rendered(3, "Own");
    for (size_t i = 0; i < 3; ++i)
        own.GetStore().position[i] = Vector3f(0, 0, z[i]);
    RendererOf(own).m_SortMode = kParticleSortBackToFront;
    RendererOf(own).Render(0, m_Channels);
    // With no descendants to gather, the renderer works on the system's store directly, so the far
    // particle has moved to index 0.
    EXPECT_FLOAT_EQ(own.GetStore().position[0].z, -3.0f);
}

// --- Mesh instances ------------------------------------------------------------------------------------

TEST_F(ParticleRendererTest, MeshChoiceTakesTheFirstRangeHoldingTheDraw)
{
    // The ranges are closed at the top: with 3 meshes, 1/3 still belongs to mesh 0 and 0.5 to mesh
    // 1. Cutting 1.0 * 3 to an integer would give 3, one past the last mesh, and a draw can be
    // exactly 1.0.
    EXPECT_EQ(ParticleSystemRenderer::ChooseMesh(1.0f, 3), 2);
    EXPECT_EQ(ParticleSystemRenderer::ChooseMesh(1.0f / 3.0f, 3), 0);
    EXPECT_EQ(ParticleSystemRenderer::ChooseMesh(0.5f, 3), 1);
    EXPECT_EQ(ParticleSystemRenderer::ChooseMesh(0.0f, 1), 0);
}

TEST_F(ParticleRendererTest, MeshCacheKeepsTheUsableMeshesPackedToTheFront)
{
    Mesh& twoParts = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // The second sub-mesh makes this mesh unusable for instances, so slot 0 contributes nothing to
    // the cache.
    twoParts.SetSubMeshCount(2);
    Mesh& strip = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, kPrimitiveTriangleStrip);
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    // Slot 1 stays empty as well, so the strip in slot 2 has to move up to cache entry 0. Cache
    // positions are therefore not slot numbers.
    renderer.m_Mesh[0] = PPtr<Mesh>(twoParts.GetInstanceID());
    renderer.m_Mesh[2] = PPtr<Mesh>(strip.GetInstanceID());
    renderer.UpdateMeshCache();
    ASSERT_EQ(renderer.GetCachedMeshCount(), 1);
    EXPECT_EQ(renderer.GetCachedMesh(0), &strip);
    // The strip became a list of its two triangles.
    EXPECT_EQ(renderer.GetCachedTriangles(0).size(), 6u);

    // Deleting the mesh drops it from the cache.
    DeleteMesh(strip);
    // There is no UpdateMeshCache call in between: the deletion itself has to clear the entry, or
    // the renderer would keep a pointer to a destroyed mesh.
    EXPECT_EQ(renderer.GetCachedMeshCount(), 0);
}

TEST_F(ParticleRendererTest, EditingAMeshToFewerVerticesRenewsTheCache)
{
    Mesh& quad = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    ParticleSystem& system = Rendered(1);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.m_Mesh[0] = PPtr<Mesh>(quad.GetInstanceID());
    renderer.m_RenderMode = kParticleRenderMeshInstance;
    renderer.UpdateMeshCache();
    ASSERT_EQ(renderer.GetCachedTriangles(0).size(), 6u);

    const std::vector<uint16_t> triangle = {0, 1, 2};
    // The indices shrink before the vertices; the other way round, index 3 would for a moment
    // point past the three vertices.
    quad.SetTrianglesUInt16(0, triangle.data(), 3);
    const std::vector<Vector3f> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    quad.SetVertices(three.data(), 3);
    // The two edits renew the cache by themselves, without a call of UpdateMeshCache. Stale
    // triangles would still hold index 3 and read past the new vertex data.
    ASSERT_EQ(renderer.GetCachedTriangles(0).size(), 3u);
    for (uint16_t index : renderer.GetCachedTriangles(0))
        EXPECT_LT(index, 3u);
    renderer.Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    EXPECT_EQ(m_Device.chunks[0].VertexCount(), 3u);
    EXPECT_EQ(m_Device.chunks[0].indices.size(), 3u);
}

TEST_F(ParticleRendererTest, MeshInstancesAreScaledTurnedAndTinted)
{
    Mesh& triangle = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const std::vector<ColorRGBA32> colors(3, ColorRGBA32(255, 127, 0, 255));
    triangle.SetColors32(colors.data(), 3);
    const std::vector<Vector2f> uvs = {{0, 0}, {1, 0}, {0, 1}};
    triangle.SetUVs(0, uvs.data(), 3);
    ParticleSystem& system = Rendered(2);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.m_Mesh[0] = PPtr<Mesh>(triangle.GetInstanceID());
    renderer.m_RenderMode = kParticleRenderMeshInstance;
    renderer.UpdateMeshCache();
    system.GetStore().position[1] = Vector3f(10, 0, 0);
    system.GetStore().size[1] = 2.0f;
    system.GetStore().color[1] = ColorRGBA32(200, 200, 200, 255);
    // Positions, colours and uv0 asked for: no normals or tangents.
    m_Channels.channelMask = 0x0D;
    renderer.Render(0, m_Channels);
    // Mesh mode enabled the rotation axes of the drawn system.
    EXPECT_TRUE(system.GetStore().UsesAxisOfRotation());
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    const CapturedChunk& chunk = m_Device.chunks[0];
    EXPECT_EQ(chunk.type, kPrimitiveTriangles);
    ASSERT_EQ(chunk.VertexCount(), 6u);
    ASSERT_EQ(chunk.indices.size(), 6u);
    // The second instance's indices are shifted by the 3 vertices of the first: 0, 1, 2 become 3,
    // 4, 5.
    EXPECT_EQ(chunk.indices[3], 3u);
    EXPECT_EQ(chunk.indices[5], 5u);
    // Position, colour and uv0 in channel order: 12 + 4 + 8 bytes.
    ASSERT_EQ(chunk.stride, 24u);
    Vector3f p;
    // Vertex 4 is vertex 1 of the second instance: (1, 0, 0) * 2 + (10, 0, 0) = (12, 0, 0). The
    // bytes are copied out because this layout is not that of ParticleVertex.
    std::memcpy(&p, chunk.vertices.data() + 4 * chunk.stride, sizeof(p));
    ExpectNear(p, Vector3f(12, 0, 0));
    ColorRGBA32 c;
    std::memcpy(&c, chunk.vertices.data() + 4 * chunk.stride + 12, sizeof(c));
    EXPECT_EQ(c.r, 200);
    // The vertex colour is multiplied by the particle's: 127 * 200 / 255 = 99.6, which is rounded
    // to 100.
    EXPECT_EQ(c.g, 100);
    EXPECT_EQ(c.b, 0);
    float uv[2];
    std::memcpy(uv, chunk.vertices.data() + 4 * chunk.stride + 16, sizeof(uv));
    EXPECT_FLOAT_EQ(uv[0], 1.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    EXPECT_TRUE(chunk.view.IsIdentity());
}

TEST_F(ParticleRendererTest, MeshChunksStayBelowTheVertexAndIndexLimits)
{
    ParticleSystem& system = Rendered(1000);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.m_RenderMode = kParticleRenderMeshInstance;
    // 12 triangles over 8 vertices: 36 indices a particle.
    std::vector<uint16_t> indices;
    // A fan around vertex 0 whose outer vertices wrap from 7 back to 1, as in (0, 7, 1) for k = 6,
    // so no triangle repeats an index.
    for (int k = 0; k < 12; ++k)
        for (uint16_t v : {uint16_t(0), uint16_t(1 + k % 7), uint16_t(1 + (k + 1) % 7)})
            indices.push_back(v);
    // The vertices all coincide, as only the counts matter here.
    Mesh& box = NewMesh(std::vector<Vector3f>(8, Vector3f(0, 0, 0)), indices);
    renderer.m_Mesh[0] = PPtr<Mesh>(box.GetInstanceID());
    renderer.UpdateMeshCache();
    renderer.Render(0, m_Channels);
    ASSERT_GE(m_Device.chunks.size(), 2u);
    // Particles join while the chunk holds fewer than 32000 indices: 889 of them.
    EXPECT_EQ(m_Device.chunks[0].indices.size(), 889u * 36);
    // After 888 particles there are 31968 indices, still below 32000, so one more joins and the
    // chunk ends at 32004. The other 111 go into the next one.
    EXPECT_EQ(m_Device.chunks[1].indices.size(), 111u * 36);

    // 1000 vertices a particle: 65 fit below 65536.
    m_Device.chunks.clear();
    std::vector<Vector3f> many(1000, Vector3f(0, 0, 0));
    many[1] = Vector3f(1, 0, 0);
    many[2] = Vector3f(0, 1, 0);
    // The one triangle uses 3 of the 1000 vertices, but an instance still writes them all, so here
    // the vertex limit is reached long before the index limit.
    Mesh& wide = NewMesh(many, {0, 1, 2});
    renderer.m_Mesh[0] = PPtr<Mesh>(wide.GetInstanceID());
    renderer.UpdateMeshCache();
    system.GetStore().Resize(100);
    renderer.Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 2u);
    // A 66th particle would make 66000 vertices, more than 16-bit indices can address, so the 100
    // particles split into 65 and 35.
    EXPECT_EQ(m_Device.chunks[0].VertexCount(), 65000u);
    EXPECT_EQ(m_Device.chunks[1].VertexCount(), 35000u);
}

// --- The system's side -----------------------------------------------------------------------------------

TEST_F(ParticleRendererTest, SettingsAreCheckedAfterLoad)
{
    ParticleSystemRenderer& renderer = RendererOf(Rendered(0));
    const struct
    {
        // The first pair goes in, the second is what CheckConsistency has to leave behind.
        float maxSize, normal;
        float checkedMaxSize, checkedNormal;
    } cases[] = {
        {-1.0f, 1.5f, 0.0f, 1.0f},
        {0.25f, -0.5f, 0.25f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        renderer.m_MaxParticleSize = c.maxSize;
        renderer.m_NormalDirection = c.normal;
        // Negative sizes rise to 0, the normal direction is held between 0 and 1, and NaN becomes
        // 0 in both. NaN fails every ordered comparison, so a clamp that just tests for too low
        // and too high would let it through.
        renderer.CheckConsistency();
        EXPECT_EQ(renderer.m_MaxParticleSize, c.checkedMaxSize);
        EXPECT_EQ(renderer.m_NormalDirection, c.checkedNormal);
    }
    EXPECT_TRUE(renderer.SupportsBatching());
    renderer.m_RenderMode = kParticleRenderMeshInstance;
    // Mesh instances have their own vertex layout and indices, so they cannot join a shared chunk
    // of quads.
    EXPECT_FALSE(renderer.SupportsBatching());
}

TEST_F(ParticleRendererTest, ResettingASystemInItsGameObjectAddsARenderer)
{
    ParticleSystem& system = MakeSystem();
    // The system starts without a renderer, so the one found later comes from the reset.
    ASSERT_EQ(system.GetRenderer(), nullptr);
    system.ResetWithContext();
    ParticleSystemRenderer* renderer = system.GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    // One material slot exists, and it is empty: instance ID 0 refers to no object.
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);
    system.ResetWithContext();
    GameObject& gameObject = system.GetGameObject();
    // The second reset finds the renderer in place and adds no other: transform, system and
    // renderer make 3.
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
    // The fixture made the other two; this one goes here.
    gameObject.GetComponentContainerInternal()[size_t(gameObject.GetComponentIndex(renderer))].component = nullptr;
    // Its slot in the game object was emptied first, so the fixture's teardown does not come
    // across a destroyed component.
    renderer->PrepareForDestroy();
    DestroySingleObject(renderer);
}

TEST_F(ParticleRendererTest, PostUpdateHandsTheCombinedBoundsToTheRenderer)
{
    ParticleSystem& system = Rendered(0);
    ParticleSystemRenderer& renderer = RendererOf(system);
    // The particles are now in world space, while the renderer's box stays relative to the
    // transform.
    system.GetSettings().moveWithTransform = false;
    // Recomputed by hand, because the setting above was changed after the system was made.
    system.GetRuntime().supportsProcedural = system.ComputeSupportsProcedural();
    // Particle size would pad the box; a start size of 0 keeps it tight around the positions.
    system.GetInitialModule().startSize.scalar = 0.0f;
    system.GetInitialModule().CheckConsistency();
    system.GetTransform().SetPosition(Vector3f(10, 0, 0));
    FillStore(system.GetStore(), 2);
    system.GetStore().position[0] = Vector3f(11, 0, 0);
    system.GetStore().position[1] = Vector3f(13, 2, 0);
    system.UpdateBounds(system.GetStore());
    system.PostUpdate();
    // World-space particles in the renderer's own space.
    ExpectNear(renderer.GetLocalAABB().GetCenter(), Vector3f(2, 1, 0));
    // World x from 11 to 13 less the system's 10 is 1 to 3, and y runs from 0 to 2: centre (2, 1,
    // 0), extent (1, 1, 0).
    ExpectNear(renderer.GetLocalAABB().GetExtent(), Vector3f(1, 1, 0));
    EXPECT_TRUE(renderer.IsBoundsDirty());
}

TEST_F(ParticleRendererTest, StretchedBoundsReachTheTails)
{
    ParticleSystem& system = Rendered(0);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.m_RenderMode = kParticleRenderStretched;
    // Again no padding from the start size, so the box ends exactly at head and tail.
    system.GetInitialModule().startSize.scalar = 0.0f;
    system.GetInitialModule().CheckConsistency();
    system.Prepare(0.0f, true);
    FillStore(system.GetStore(), 1, Vector3f(0, 0, 0), 1.0f);
    system.GetStore().velocity[0] = Vector3f(4, 0, 0);
    system.UpdateBounds(system.GetStore());
    // The head is at the origin and moves towards +x, so the tail lies at x = -2. A box around the
    // position alone would cut it off.
    EXPECT_NEAR(system.GetRuntime().bounds.m_Min.x, -2.0f, kTolerance);
    EXPECT_NEAR(system.GetRuntime().bounds.m_Max.x, 0.0f, kTolerance);
}

TEST_F(ParticleRendererTest, MeshModeGivesEveryDrawnSystemRotationAxesBeforeTheJobs)
{
    ParticleSystem& parent = Rendered(0, "Parent");
    ParticleSystem& child = Child(parent, 1, false);
    RendererOf(parent).m_RenderMode = kParticleRenderMeshInstance;
    // Only the parent's renderer is in mesh mode and only the parent is prepared, yet the axes
    // have to reach the child that it draws.
    parent.Prepare(0.0f, true);
    EXPECT_TRUE(parent.GetStore().UsesAxisOfRotation());
    EXPECT_TRUE(child.GetStore().UsesAxisOfRotation());
    // The child's staging store needs the axes as well as its main store, so that both carry the
    // same particle data.
    EXPECT_TRUE(child.GetStagingStore().UsesAxisOfRotation());
}

// --- Mesh shape ---------------------------------------------------------------------------------------

class MeshShapeTest : public ParticleRendererTest
{
protected:
    // Makes a system that emits from the surface of the mesh. AfterLoad comes last, since it
    // builds the module's caches from the type, placement and mesh reference set above it.
    ParticleSystem& MeshShaped(Mesh& mesh, int placement)
    {
        ParticleSystem& system = MakeSystem("Emitter", 77);
        ShapeModule& shape = system.GetShapeModule();
        shape.enabled = true;
        shape.type = kShapeMeshSurface;
        shape.placementMode = placement;
        shape.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
        shape.AfterLoad(system, system.GetSettings());
        return system;
    }

    // n new particles as the system's emission starts them.
    ParticleBuffer Emit(ParticleSystem& system, size_t n)
    {
        ParticleBuffer store;
        store.Resize(n);
        // The initial module runs first and the shape second on the same particles, so the shape
        // can place them and turn and tint what is already there. The store is a local one; the
        // system's own particles are not touched.
        system.GetInitialModule().Start(system.GetSettings(), system.GetRuntime(), store, Matrix4x4f::identity, 0,
                                        0.0f);
        system.GetShapeModule().Start(system.GetSettings(), system.GetRuntime(), store, Matrix4x4f::identity, 0,
                                      0.0f);
        return store;
    }
};

TEST_F(MeshShapeTest, SamplesLandOnlyInTrianglesWithArea)
{
    // Triangle 0 (area 0: collinear) comes first in the mesh, triangle 1 (area 2) second.
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 5}, {2, 0, 5}, {0, 2, 5}}, {0, 1, 2, 3, 4, 5});
    for (int placement : {int(kMeshPlacementOnTriangle), int(kMeshPlacementOnEdge)})
    {
        SCOPED_TRACE(placement);
        ParticleSystem& system = MeshShaped(mesh, placement);
        ASSERT_EQ(system.GetShapeModule().GetTriangleCache().size(), 2u);
        // The triangle without area stays in the cache, but behind: entry 0 is the mesh's second
        // triangle, with legs of 2 and 2 and so an area of 2.
        EXPECT_FLOAT_EQ(system.GetShapeModule().GetTriangleCache()[0].area, 2.0f);
        EXPECT_FLOAT_EQ(system.GetShapeModule().GetTotalArea(), 2.0f);
        const ParticleBuffer store = Emit(system, 200);
        for (size_t i = 0; i < store.Count(); ++i)
        {
            const Vector3f& p = store.position[i];
            // The flat triangle lies at z = 0 and the other at z = 5, so z tells which one was
            // sampled.
            EXPECT_FLOAT_EQ(p.z, 5.0f);
            EXPECT_GE(p.x, -kTolerance);
            EXPECT_GE(p.y, -kTolerance);
            // x + y = 2 is the triangle's long side, so together with the two checks above the
            // point lies inside it.
            EXPECT_LE(p.x + p.y, 2.0f + kTolerance);
            // On an edge one weight is 0: the point lies on x = 0, y = 0 or x + y = 2.
            if (placement == kMeshPlacementOnEdge)
            {
                EXPECT_TRUE(std::fabs(p.x) < kTolerance || std::fabs(p.y) < kTolerance ||
                            std::fabs(p.x + p.y - 2.0f) < kTolerance)
                    << p.x << ", " << p.y;
            }
        }
    }
}

TEST_F(MeshShapeTest, NoAreaAtAllUsesTheFirstTriangle)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 4, 0}}, {0, 1, 2, 0, 3, 4});
    ParticleSystem& system = MeshShaped(mesh, kMeshPlacementOnTriangle);
    // Areas cannot serve as weights when they add up to 0; dividing by that total would give NaN.
    EXPECT_FLOAT_EQ(system.GetShapeModule().GetTotalArea(), 0.0f);
    const ShapeTriangle& first = system.GetShapeModule().GetTriangleCache()[0];
    const ParticleBuffer store = Emit(system, 50);
    // With equal areas either triangle may come first in the cache, so the test looks up which one
    // did: the line along x with vertex 1, or the line along y.
    const bool firstIsTheXLine = first.indices[1] == 1;
    // Points on the x line have y = 0, points on the y line x = 0. All 50 samples are held to the
    // same line.
    for (size_t i = 0; i < store.Count(); ++i)
        EXPECT_FLOAT_EQ(firstIsTheXLine ? store.position[i].y : store.position[i].x, 0.0f);
}

// The closed-form bounds hold the mesh's first sub-mesh box, widened by the start directions; a
// mesh shape with no mesh keeps a zero box.
TEST_F(MeshShapeTest, ProceduralBoundsHoldTheMeshBox)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 5}}, {0, 1, 2});
    ParticleSystem& system = MeshShaped(mesh, kMeshPlacementOnTriangle);
    MinMaxAABB bounds;
    // The mesh box from 0 to (2, 2, 5) times (1, 1, 2) ends at (2, 2, 10). Widened by 1 on every
    // side it runs from -1 to 3 in x and y, and from -1 to 11 in z.
    system.GetShapeModule().CalculateProceduralBounds(bounds, Vector3f(1, 1, 2), 0.0f, 1.0f);
    EXPECT_EQ(bounds.GetMin(), Vector3f(-1, -1, -1));
    EXPECT_EQ(bounds.GetMax(), Vector3f(3, 3, 11));

    ShapeModule meshless;
    meshless.type = kShapeMeshSurface;
    // bounds still holds the larger box from above, so the smaller result shows that it is
    // replaced, not grown.
    meshless.CalculateProceduralBounds(bounds, Vector3f::one, 0.0f, 1.0f);
    EXPECT_EQ(bounds.GetMin(), Vector3f(-1, -1, -1));
    EXPECT_EQ(bounds.GetMax(), Vector3f(1, 1, 1));
}

TEST_F(MeshShapeTest, AStripCachesOnlyItsProperTriangles)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {0, 1, 2, 2, 3, 4},
                         kPrimitiveTriangleStrip);
    // Read as a strip, the indices give (0, 1, 2), (1, 2, 2), (2, 2, 3) and (2, 3, 4). The middle
    // two repeat an index and are dropped, which leaves 2 triangles.
    ParticleSystem& system = MeshShaped(mesh, kMeshPlacementOnTriangle);
    const dynamic_array<ShapeTriangle>& triangles = system.GetShapeModule().GetTriangleCache();
    ASSERT_EQ(triangles.size(), 2u);
    for (const ShapeTriangle& t : triangles)
    {
        EXPECT_NE(t.indices[0], t.indices[1]);
        EXPECT_NE(t.indices[1], t.indices[2]);
        EXPECT_NE(t.indices[0], t.indices[2]);
    }
}

TEST_F(MeshShapeTest, AtVertexUsesTheDrawModuloTheVertexCountAndTintsByVertexColour)
{
    Mesh& mesh = NewMesh({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {0, 1, 2});
    const std::vector<ColorRGBA32> red(3, ColorRGBA32(255, 0, 0, 255));
    mesh.SetColors32(red.data(), 3);
    const std::vector<Vector3f> normals(3, Vector3f(0, 1, 0));
    mesh.SetNormals(normals.data(), 3);
    ParticleSystem& system = MeshShaped(mesh, kMeshPlacementAtVertex);
    // A copy of the generator taken before the emission, so it replays the draws that the module
    // is about to make: one per particle, in order.
    ParticleRandom draws = system.GetShapeModule().GetRandom();
    const ParticleBuffer store = Emit(system, 30);
    const Vector3f vertices[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    for (size_t i = 0; i < store.Count(); ++i)
    {
        ExpectNear(store.position[i], vertices[draws.Next() % 3]);
        // The vertex colour multiplies the start colour, so red and alpha stay at 255 while green
        // and blue drop to 0.
        EXPECT_EQ(store.color[i].r, 255);
        EXPECT_EQ(store.color[i].g, 0);
        EXPECT_EQ(store.color[i].b, 0);
        EXPECT_EQ(store.color[i].a, 255);
        // Heading along the mesh normal.
        EXPECT_NEAR(store.velocity[i].x, 0.0f, kTolerance);
        EXPECT_GT(store.velocity[i].y, 0.0f);
    }
}

TEST_F(MeshShapeTest, FollowsTheMeshAndFallsBackToTheOriginWhenItIsDeleted)
{
    Mesh& mesh = NewMesh({{4, 0, 0}, {4, 1, 0}, {4, 0, 1}}, {0, 1, 2});
    ParticleSystem& system = MeshShaped(mesh, kMeshPlacementAtVertex);
    EXPECT_TRUE(system.GetShapeModule().IsLinkedToMesh());
    const std::vector<Vector3f> moved = {{7, 0, 0}, {7, 1, 0}, {7, 0, 1}};
    mesh.SetVertices(moved.data(), 3);
    // The edit of the mesh alone has renewed the cache. All three new vertices have x = 7, so the
    // check does not depend on the order of entries, nor the next one on which vertex is drawn.
    EXPECT_FLOAT_EQ(system.GetShapeModule().GetVertexCache()[0].position.x, 7.0f);
    ParticleBuffer store = Emit(system, 5);
    EXPECT_FLOAT_EQ(store.position[0].x, 7.0f);

    DeleteMesh(mesh);
    // The module has to let go of the mesh as it is deleted, or the next emission would read freed
    // vertices.
    EXPECT_EQ(system.GetShapeModule().GetMeshReference(), nullptr);
    store = Emit(system, 5);
    for (size_t i = 0; i < store.Count(); ++i)
    {
        ExpectNear(store.position[i], Vector3f(0, 0, 0));
        // With no normals to follow, the particles head along +z.
        EXPECT_GT(store.velocity[i].z, 0.0f);
        EXPECT_NEAR(store.velocity[i].x, 0.0f, kTolerance);
    }
}
} // namespace
