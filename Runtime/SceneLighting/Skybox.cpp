/*
 * Draws a camera's sky and builds the geometry for it. RenderSkybox saves the device matrices,
 * sets a world matrix around the camera, a special projection and the sun lighting, then picks
 * cube faces or the sphere and restores the matrices. Both draw paths apply a material pass first
 * and hand its channel bindings to DrawSkyBuffer. The two vertex buffers are file-level state,
 * created by the first draw that needs them and dropped by ReleaseSkyboxBuffers; the sphere's CPU
 * vertices stay cached for the life of the process.
 */
#include "Runtime/SceneLighting/Skybox.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/ReflectionProbeRendering.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/RendererLightmapSetup.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(Skybox)

namespace
{
// Initializing this constant is what runs the registration, during static initialization; the
// value itself carries nothing.
const bool s_SkyboxProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{Skybox::kClassID, &Skybox::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

constexpr int kSkyVecWorldSpaceLightPos0 = 33;
constexpr int kSkyVecLightColor0 = 34;
constexpr uint32_t kSkyWhite = 0xFFFFFFFFu;

// A null slot means not created yet, or that creation failed; either way the next request tries
// again.
VertexBuffer* s_SkyCubeBuffer = nullptr;
VertexBuffer* s_SkySphereBuffer = nullptr;
int s_SkySphereVertexCount = 0;

// Three corners on the unit sphere. The winding, seen from inside the sphere, is the same for all
// triangles and each split below must preserve it.
struct SkyTriangle
{
    Vector3f v[3];
};

// Normalizing pushes the midpoint out onto the unit sphere. Opposite points would sum to zero, but
// the edges split here span at most 90 degrees.
Vector3f SkyMidpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

std::vector<SkyTriangle> SkyOctahedron()
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    return {{{py, nz, px}}, {{py, px, pz}}, {{py, pz, nx}}, {{py, nx, nz}},
            {{ny, px, nz}}, {{ny, pz, px}}, {{ny, nx, pz}}, {{ny, nz, nx}}};
}

// One triangle becomes four: three corners and the centre, so two calls take the octahedron from 8
// to 32 to 128. Neighbours compute the same midpoint for a shared edge, so no cracks open.
std::vector<SkyTriangle> SkySubdivide(const std::vector<SkyTriangle>& in)
{
    std::vector<SkyTriangle> out;
    out.reserve(in.size() * 4);
    for (const SkyTriangle& t : in)
    {
        const Vector3f ab = SkyMidpoint(t.v[0], t.v[1]);
        const Vector3f bc = SkyMidpoint(t.v[1], t.v[2]);
        const Vector3f ca = SkyMidpoint(t.v[2], t.v[0]);
        out.push_back({{t.v[0], ab, ca}});
        out.push_back({{ab, t.v[1], bc}});
        out.push_back({{ca, bc, t.v[2]}});
        out.push_back({{ab, bc, ca}});
    }
    return out;
}

// Halves the two steeper edges of triangles near the horizon.
std::vector<SkyTriangle> SkyRefineHorizon(const std::vector<SkyTriangle>& in, float threshold)
{
    std::vector<SkyTriangle> out;
    out.reserve(in.size() * 2);
    for (const SkyTriangle& t : in)
    {
        const Vector3f& p = t.v[0];
        const Vector3f& q = t.v[1];
        const Vector3f& r = t.v[2];
        // One corner outside the band is enough to keep the triangle whole; a corner exactly at
        // the threshold counts as inside.
        if (std::fabs(p.y) > threshold || std::fabs(q.y) > threshold || std::fabs(r.y) > threshold)
        {
            out.push_back(t);
            continue;
        }
        // The edge with the least height change stays whole, so a triangle at the rim of the band
        // still matches its unsplit neighbour above. With heights 0, 0 and 0.38, pq is 0 and the
        // others 0.38, so b is 2, the apex. When no edge is strictly the flattest, b is 1.
        const float pq = std::fabs(p.y - q.y), qr = std::fabs(q.y - r.y), pr = std::fabs(p.y - r.y);
        // b: the index of the vertex opposite the edge that stays whole.
        int b;
        if (pq < qr && pq < pr)
            b = 2;
        else if (qr < pq && qr < pr)
            b = 0;
        else
            b = 1;
        // A, B, C is a rotation of the original corner order, not a reordering, which keeps the
        // winding.
        const Vector3f& A = t.v[(b + 2) % 3];
        const Vector3f& B = t.v[b];
        const Vector3f& C = t.v[(b + 1) % 3];
        const Vector3f mab = SkyMidpoint(A, B);
        const Vector3f mbc = SkyMidpoint(B, C);
        out.push_back({{B, mbc, mab}});
        // Cutting off the tip at B leaves the quad A, mab, mbc, C. It is split along its shorter
        // diagonal to avoid thin triangles; a tie takes the diagonal from mab to C.
        if (Magnitude(A - mbc) < Magnitude(C - mab))
        {
            out.push_back({{A, mab, mbc}});
            out.push_back({{A, mbc, C}});
        }
        else
        {
            out.push_back({{A, mab, C}});
            out.push_back({{mab, mbc, C}});
        }
    }
    return out;
}

std::vector<SkyboxSphereVertex> BuildSkyboxSphereVertices()
{
    std::vector<SkyTriangle> triangles = SkySubdivide(SkySubdivide(SkyOctahedron()));
    // The band narrows from a height of 0.5 to 0.25, so triangles touching the horizon are refined
    // twice. Each split makes three from one: 128 triangles become 240, then 416.
    for (int pass = 0; pass < 2; ++pass)
        triangles = SkyRefineHorizon(triangles, std::pow(0.5f, float(pass + 1)));
    // Corners are written out per triangle without sharing, because the sphere is drawn without an
    // index buffer; 416 triangles give 1248 vertices.
    std::vector<SkyboxSphereVertex> vertices;
    vertices.reserve(triangles.size() * 3);
    for (const SkyTriangle& t : triangles)
    {
        for (const Vector3f& v : t.v)
        {
            const Vector3f n = Normalize(v);
            vertices.push_back({{n.x, n.y, n.z}, kSkyWhite, {n.x, n.y, n.z}});
        }
    }
    return vertices;
}

// The offsets 0, 12 and 16 must follow SkyboxSphereVertex. The cube is read with the same offsets
// and differs only in having two texture coordinates instead of three, so a change to either
// vertex struct has to be matched here.
VertexChannelLayout SkyLayout(int uvDimension)
{
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, 0, uint8_t(uvDimension)};
    return layout;
}

// Also sets s_SkySphereVertexCount, so call it before reading the count.
VertexBuffer* SkySphereBuffer(GfxDevice& device)
{
    if (s_SkySphereBuffer == nullptr)
    {
        const std::vector<SkyboxSphereVertex>& vertices = GetSkyboxSphereVertices();
        s_SkySphereBuffer = device.CreateVertexBuffer();
        if (s_SkySphereBuffer != nullptr)
            device.UpdateVertexBuffer(s_SkySphereBuffer, kBufferUsageStatic, 0,
                                      uint32_t(vertices.size() * sizeof(SkyboxSphereVertex)),
                                      vertices.data());
        s_SkySphereVertexCount = int(vertices.size());
    }
    return s_SkySphereBuffer;
}

void DrawSkyBuffer(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, int firstVertex, int count,
                   int uvDimension, const VertexChannelBindings& channels)
{
    // Creation of the buffer may have failed; the sky is then left out of this draw.
    if (buffer == nullptr)
        return;
    VertexStream stream;
    stream.buffer = buffer;
    stream.stride = stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(SkyLayout(uvDimension)),
                       channels);
}

// Answers null when the material has no shader or the shader has no compiled form. In that case
// index is left untouched, which is why callers initialize it.
ShaderLab::SubShader* SkyActiveSubShader(Material& material, Shader*& shader, int& index)
{
    shader = material.GetShader();
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    if (compiled == nullptr)
        return nullptr;
    index = compiled->GetActiveSubShaderIndex();
    return &compiled->GetActiveSubShader();
}

} // namespace

// The face number selects both the pass and the vertices: face 3 uses pass 3 and the six vertices
// 18 to 23. A face whose pass is absent or not of the normal kind is skipped.
void RenderSkyboxFace(Material& material, int face)
{
    Shader* shader = nullptr;
    int subShaderIndex = 0;
    ShaderLab::SubShader* subShader = SkyActiveSubShader(material, shader, subShaderIndex);
    if (subShader == nullptr || face >= subShader->GetPassCount() ||
        subShader->GetPass(face)->GetKind() != ShaderLab::Pass::kKindNormal)
        return;
    const VertexChannelBindings* channels =
        material.SetPassWithShader(face, shader, GetGlobalShaderState(), subShaderIndex);
    if (channels == nullptr)
        return;
    DrawSkyBuffer(GetGfxDevice(), GetSkyboxCubeVertexBuffer(), sizeof(SkyboxCubeVertex), face * 6, 6, 2,
                  *channels);
}

void RenderSkyboxSphere(Material& material)
{
    Shader* shader = nullptr;
    int subShaderIndex = 0;
    ShaderLab::SubShader* subShader = SkyActiveSubShader(material, shader, subShaderIndex);
    if (subShader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        const ShaderLab::Pass* pass = subShader->GetPass(i);
        const int type = pass->GetPassType();
        // Only these three pass types draw on the sphere; others, such as additive light or shadow
        // passes, are passed over.
        if ((type != ShaderLab::kPassAlways && type != ShaderLab::kPassVertex &&
             type != ShaderLab::kPassForwardBase) ||
            pass->GetKind() != ShaderLab::Pass::kKindNormal)
            continue;
        const VertexChannelBindings* channels =
            material.SetPassWithShader(i, shader, GetGlobalShaderState(), subShaderIndex);
        if (channels == nullptr)
            continue;
        // Kept as its own statement: the call fills s_SkySphereVertexCount, and C++ does not fix
        // the order in which the arguments of the next call are evaluated.
        VertexBuffer* buffer = SkySphereBuffer(device);
        DrawSkyBuffer(device, buffer, sizeof(SkyboxSphereVertex), 0, s_SkySphereVertexCount, 3, *channels);
    }
}

Skybox::Skybox(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() = default;

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", TransferMetaFlags(0x800));
}

ORVEX_IMPLEMENT_TRANSFER(Skybox)

Material* Skybox::GetMaterial() const
{
    return DereferenceAs<Material>(m_CustomSkybox.GetInstanceID());
}

// The function-local static is built on the first call; later calls return the same vector, so the
// reference stays valid.
const std::vector<SkyboxSphereVertex>& GetSkyboxSphereVertices()
{
    static const std::vector<SkyboxSphereVertex> vertices = BuildSkyboxSphereVertices();
    return vertices;
}

VertexBuffer* GetSkyboxCubeVertexBuffer()
{
    if (s_SkyCubeBuffer == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        s_SkyCubeBuffer = device.CreateVertexBuffer();
        if (s_SkyCubeBuffer != nullptr)
            device.UpdateVertexBuffer(s_SkyCubeBuffer, kBufferUsageStatic, 0,
                                      sizeof(SkyboxCubeGeometry::vertices), GetSkyboxCubeGeometry().vertices);
    }
    return s_SkyCubeBuffer;
}

// Nulling the slots lets a later draw create the buffers again. It must run while the device still
// exists, since without one it returns at once.
void ReleaseSkyboxBuffers()
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    for (VertexBuffer** slot : {&s_SkyCubeBuffer, &s_SkySphereBuffer})
    {
        if (*slot != nullptr)
            device.DeleteVertexBuffer(*slot);
        *slot = nullptr;
    }
    s_SkySphereVertexCount = 0;
}

// Replaces the depth terms so that a point at distance d lands at depth 0.999999 - 1.999999 * n /
// d under a perspective camera. That is -1 at d = n and stays just below 1 however far away the
// point is, so the huge sky geometry is never cut off by the far plane.
void GetSkyboxProjection(const LightingCamera& camera, Matrix4x4f& out)
{
    const float n = camera.GetNear() * 0.01f;
    if (camera.GetOrthographic())
        out.SetIdentity();
    else
        camera.BuildProjectionMatrix(n, camera.GetFar(), out);
    // The -1 in row 3 makes w grow with distance even over the identity, so an orthographic camera
    // also sees the sky in perspective, about 90 degrees across each axis.
    out.Get(2, 2) = -0.999999f;
    out.Get(3, 2) = -1.0f;
    out.Get(2, 3) = -1.999999f * n;
}

// Without a sun the colour is black and the direction (0, 0, -1). In a probe render the colour is
// also black, but the direction still follows the sun.
void SetupSkyboxLighting(GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    const Light* sun = settings != nullptr ? settings->GetSunLight() : nullptr;
    Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (sun != nullptr)
    {
        // A probe render must not bake the sun's colour into the sky it reflects.
        if (GetReflectionProbeRenderDepth() == 0)
        {
            const ColorRGBAf& c = sun->GetFinalColor();
            color = Vector4f(c.r, c.g, c.b, c.a);
        }
        // The vector points from the scene towards the sun, against the light's forward axis; the
        // zero w stored below marks it as a direction and not a position.
        if (const Transform* transform = sun->QueryComponent<Transform>())
            direction = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 0.0f, -1.0f));
    }
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    builtins.GetVector(kSkyVecLightColor0) = color;
    builtins.GetVector(kSkyVecWorldSpaceLightPos0) = Vector4f(direction.x, direction.y, direction.z, 0.0f);
    device.DisableLights(0);
    BatchRenderer batch(device);
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    SetupObjectLightProbes(batch, zero);
    batch.Flush();
}

// Needs the camera's view matrix already on the device, as only the world and projection matrices
// are set here.
void RenderSkybox(Material* material, const LightingCamera& camera)
{
    if (material == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState saved;
    saved.Capture(device);

    Matrix4x4f world;
    // Centring on the camera cancels its movement, so the sky shows no parallax. With a far
    // distance of 1000 the unit sphere gets a radius of 10000, which only GetSkyboxProjection's
    // far plane lets through.
    world.SetTranslate(camera.GetPosition());
    const float scale = 10.0f * camera.GetFar();
    world.Scale(Vector3f(scale, scale, scale));
    Matrix4x4f projection;
    GetSkyboxProjection(camera, projection);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    SetupSkyboxLighting(device);

    Shader* shader = material->GetShader();
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    // Six passes alone do not select the cube: a lit pass among them sends the material to the
    // sphere, as does any other pass count. A material without a compiled shader also goes there,
    // and RenderSkyboxSphere then returns without drawing.
    if (material->GetPassCount() == 6 && compiled != nullptr && !compiled->HasLitPass())
    {
        for (int face = 0; face < 6; ++face)
            RenderSkyboxFace(*material, face);
    }
    else
        RenderSkyboxSphere(*material);
    // Nothing returns between Capture and this call; an early exit added there would have to
    // restore the caller's matrices too.
    saved.Restore();
}
