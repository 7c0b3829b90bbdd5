/*
 * Turns an emitter's particles into quads and keeps the renderer's bounds and scene membership in
 * step with them. UpdateSceneState asks for new bounds while particles exist, UpdateTransformInfo
 * derives the world and local boxes from the emitter's figures, and Render fills a chunk of the
 * dynamic vertex buffer through BuildVertices and draws it. The texture-sheet table is made by
 * BuildUVFrames and read during vertex building, so changed tile counts show only after another
 * build. The particles belong to the emitter: in the sorted mode, drawing reorders the emitter's
 * own array.
 */
#include "Runtime/ParticleSystems/Legacy/ParticleRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ParticleSystems/Legacy/Internal/LegacyParticleConstants.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ParticleRenderer)

namespace
{
// The constant exists for its initializer: running the lambda during static initialization hands
// over the class registration without an explicit call.
const bool s_ParticleRendererProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ParticleRenderer::kClassID, &ParticleRenderer::RegisterClass,
                                                     &ParticleRenderer::InitializeClass, nullptr,
                                                     &ParticleRenderer::CleanupClass});
    return true;
}();

constexpr int kRendererVersion = 2;
// sqrt(2) / 2, the distance from the centre of a unit square to its corner, so the farthest a
// corner reaches at any rotation.
constexpr float kHalfDiagonal = 0.70710677f;
// Compared with squared lengths, so the cut-off in plain units is about 0.00316.
constexpr float kMinSpeedSq = 0.00001f;
constexpr float kMinAxisLength = 0.00001f;

// The sort keys of mode 2, shared by every particle renderer (main thread).
dynamic_array<float>& SortKeys()
{
    // Created on first use and kept between draws, so it can hold more entries than the emitter
    // being drawn has particles.
    static dynamic_array<float> keys(kMemParticles);
    return keys;
}

// The serialized "UV Animation" record.
struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0f;

    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(yTile, "y Tile", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(cycles, "cycles", LegacyParticleConstants::kHideFlag);
    }
};

VertexDeclaration* LegacyParticleDeclaration(const VertexChannelBindings& channels)
{
    // The format is set up once and shared; the declaration is then picked by the channel mask of
    // the draw. Null comes back when there is no format.
    static VertexFormat::Lazy s_Format{kLegacyParticleVertexChannels, nullptr};
    VertexFormat* format = VertexFormat::GetLazy(s_Format);
    return format != nullptr ? format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr;
}

Vector3f Mul(const Matrix4x4f& m, const Vector3f& p)
{
    return m.MultiplyPoint3(p);
}

// The texture sheet's total frame count over a life, saturated to the int range.
float SheetTotal(int32_t frames, float cycles)
{
    // Worked in double because an out-of-range conversion to int32_t is undefined. The result is
    // cut to whole frames: 4 frames x 1.6 cycles = 6.4 gives 6.
    const double product = double(frames) * double(cycles);
    // Written as a negated test so that NaN also ends as 0, along with zero and negative products.
    if (!(product > 0.0))
        return 0.0f;
    if (product >= double(INT_MAX))
        return float(INT_MAX);
    return float(int32_t(product));
}
} // namespace

ParticleRenderer::ParticleRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererParticle, label, mode)
{
}

ParticleRenderer::~ParticleRenderer()
{
    FreeFrames();
}

template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRendererVersion);
    // None of these fields is an object reference, so the reference-remapping transfer passes over
    // them.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_StretchParticles, "m_StretchParticles", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_LengthScale, "m_LengthScale", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (!transfer.IsCurrentVersion())
            {
                // Older data kept only the column count.
                transfer.Transfer(m_XTile, "m_AnimatedTextureCount");
                // Leaving here keeps the row count and the cycles at the values they already had.
                return;
            }
        // Starts from the current members so that a writing transfer stores them; after a reading
        // one the loaded values are copied back below.
        UVAnimation uv{m_XTile, m_YTile, m_Cycles};
        transfer.Transfer(uv, "UV Animation");
        m_XTile = uv.xTile;
        m_YTile = uv.yTile;
        m_Cycles = uv.cycles;
    }
}

ORVEX_IMPLEMENT_TRANSFER(ParticleRenderer)

void ParticleRenderer::FreeFrames()
{
    // Pointer and count are cleared together because BuildVertices indexes the table whenever the
    // count is at least 1. Deleting null does nothing, so this may be called with no table.
    delete[] m_Frames;
    m_Frames = nullptr;
    m_FrameCount = 0;
}

void ParticleRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Runs once the loaded tile counts are in place, since the table depends on them.
    BuildUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The comparison is false for NaN, so a stored NaN becomes 0 instead of spreading into the
    // size limit; m_Cycles below is treated the same way.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_XTile = m_XTile > 1 ? m_XTile : 1;
    m_YTile = m_YTile > 1 ? m_YTile : 1;
    m_Cycles = m_Cycles > 0.0f ? m_Cycles : 0.0f;
}

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_XTile = 1;
    m_YTile = 1;
    m_Cycles = 1.0f;
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::BuildUVFrames()
{
    // A zero count would divide by zero further down. The members themselves are corrected, not
    // just local copies.
    if (m_XTile <= 0)
        m_XTile = 1;
    if (m_YTile <= 0)
        m_YTile = 1;
    // 64-bit: stored counts such as 100000 x 100000 must not overflow before the size check.
    int64_t n = int64_t(m_XTile) * int64_t(m_YTile);
    // A single tile is the whole texture and needs no table: with a frame count of 0,
    // BuildVertices uses the full 0 to 1 rectangle.
    if (n == 1)
        n = 0;
    // The old table goes before the early exits, so a rejected size or a failed allocation leaves
    // a count of 0 and the whole texture, not frames of a former layout.
    FreeFrames();
    // The frame table's bytes must stay within the signed 32-bit range.
    if (n == 0 || n > int64_t(INT_MAX / int32_t(sizeof(UVFrame))))
        return;
    m_Frames = new (std::nothrow) UVFrame[size_t(n)];
    if (m_Frames == nullptr)
        return;
    m_FrameCount = int32_t(n);
    const float invX = 1.0f / float(m_XTile);
    const float invY = 1.0f / float(m_YTile);
    for (int32_t i = 0; i < m_FrameCount; ++i)
    {
        // Frames run left to right, starting with the row of highest v. On a 4 x 2 sheet, frame 5
        // is row 1, column 1: u = 0.25, v = 0.5 - 0.5 = 0, width 0.25, height 0.5.
        const int32_t row = i / m_XTile;
        const int32_t column = i - row * m_XTile;
        UVFrame& frame = m_Frames[i];
        frame.u = float(column) * invX;
        frame.v = (1.0f - invY) - float(row) * invY;
        frame.width = invX;
        frame.height = invY;
    }
}

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateSceneState()
{
    if (ParticleEmitter* emitter = GetEmitter())
    {
        // Particles move without the transform changing, so the bounds are marked dirty on each
        // call that finds some. With no emitter at all the renderer leaves the global list
        // directly.
        const bool any = !emitter->GetParticles().empty();
        UpdateVisibleInScene(any);
        if (any)
            MarkBoundsDirty();
    }
    else
        SetInGlobalList(false);
    Super::UpdateSceneState();
}

// Adds the trailing end of each moving particle to the box, in simulation space, with the length
// rule BuildVertices uses for its streaks. Nearly still particles have no streak and are skipped,
// which also avoids dividing by a zero speed.
void ParticleRenderer::ExtendBoundsByStretch(const ParticleArray& particles, Vector3f& boundsMin,
                                             Vector3f& boundsMax) const
{
    for (const Particle& p : particles)
    {
        const float sq = SqrMagnitude(p.velocity);
        if (!(sq > kMinSpeedSq))
            continue;
        // k multiplies the velocity, so the streak is m_VelocityScale * speed + m_LengthScale *
        // size long. With speed 4, size 0.5 and scales 0.1 and 2, k = 0.1 + 0.25 = 0.35 and the
        // length is 1.4 = 0.4 + 1.
        const float k = m_VelocityScale + m_LengthScale * p.size * (1.0f / std::sqrt(sq));
        const Vector3f tail = p.position - p.velocity * k;
        boundsMin = Vector3f(std::min(boundsMin.x, tail.x), std::min(boundsMin.y, tail.y), std::min(boundsMin.z, tail.z));
        boundsMax = Vector3f(std::max(boundsMax.x, tail.x), std::max(boundsMax.y, tail.y), std::max(boundsMax.z, tail.z));
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransformForRendering();
    // The two dirty flags are independent: the matrix is refreshed only for a changed transform,
    // the boxes only for changed bounds.
    if (m_TransformDirty)
        m_TransformInfo.transformType = transform.LocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = GetEmitter();
    const AABB zero(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (emitter == nullptr)
    {
        m_TransformInfo.worldAABB = zero;
        m_TransformInfo.localAABB = zero;
        return;
    }
    const ParticleEmitterInfo& info = emitter->GetInfo();
    Vector3f lo = info.boundsMin;
    Vector3f hi = info.boundsMax;
    if (m_StretchParticles == kStretchedBackwards)
        ExtendBoundsByStretch(emitter->GetParticles(), lo, hi);
    // No particle grew the box (it is still reset): an empty box at the emitter.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
        lo = hi = info.useWorldSpace ? transform.GetPosition() : Vector3f(0, 0, 0);
    // Padding by half the diagonal of the largest size keeps a square inside the box at any
    // rotation: size 2 pads by about 1.414 on each side.
    const float pad = info.maxGrownSize * kHalfDiagonal;
    lo -= Vector3f(pad, pad, pad);
    hi += Vector3f(pad, pad, pad);
    const AABB box((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    // The box is in simulation space, so that one is stored as it is and the other is derived from
    // position and rotation. Scale is left out because the simulation space has none.
    if (info.useWorldSpace)
    {
        m_TransformInfo.worldAABB = box;
        InverseTransformAABBByRotation(box, transform.GetPosition(), transform.GetRotation(), m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = box;
        TransformAABBByRotation(box, transform.GetPosition(), transform.GetRotation(), m_TransformInfo.worldAABB);
    }
}

LegacyParticleCamera ParticleRenderer::CurrentCamera()
{
    LegacyParticleCamera info;
    RenderManager* manager = GetRenderManagerPtr();
    // dynamic_cast passes null through and gives null for a camera of another type, so both cases
    // return the default record with valid still false.
    const Camera* camera = manager != nullptr ? dynamic_cast<const Camera*>(manager->GetCurrentCamera()) : nullptr;
    if (camera == nullptr)
        return info;
    info.valid = true;
    info.farPlaneWidth = camera->GetFarPlaneWorldWidth();
    info.farClip = camera->GetFar();
    info.orthographic = camera->GetOrthographic();
    info.velocity = camera->GetVelocity();
    if (Transform* transform = camera->QueryTransform())
        info.forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
    return info;
}

// Walks forward while neighbours are in order and steps back after a swap. Keys -1, -5, -3 become
// -5, -1, -3 and then -5, -3, -1. Sorted input costs one pass, badly mixed input up to quadratic
// time; as the emitter's array keeps the order of the last draw, it usually starts nearly sorted.
void ParticleRenderer::SortByKeys(ParticleArray& particles, float* keys)
{
    const size_t count = particles.size();
    size_t i = 0;
    while (i + 1 < count)
    {
        // The test must stay strict: swapping equal keys would lose their order and could step
        // back and forth forever.
        if (keys[i + 1] < keys[i])
        {
            std::swap(keys[i], keys[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            // After a swap at the front there is no earlier neighbour to check and the first pair
            // is in order, so the walk resumes at 1.
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }
}

bool ParticleRenderer::BuildVertices(ParticleEmitter& emitter, const Matrix4x4f& view,
                                     const LegacyParticleCamera& camera, LegacyParticleVertex* out)
{
    const int32_t mode = m_StretchParticles;
    // Values outside the six modes have no shape: nothing is drawn.
    if (mode < kBillboard || mode > kVerticalBillboard)
        return false;
    ParticleArray& particles = emitter.GetParticles();
    const size_t count = particles.size();

    Vector3f right(0, 0, 0);
    Vector3f up(0, 0, 0);
    if (mode == kHorizontalBillboard)
    {
        right = Vector3f(1, 0, 0);
        up = Vector3f(0, 0, 1);
    }
    else if (mode == kVerticalBillboard)
    {
        const Vector3f f = camera.forward;
        const float length = std::sqrt(f.z * f.z + f.x * f.x);
        // The horizontal direction at right angles to the view: forward (0, 0, 1) gives (1, 0, 0).
        // Looking straight up or down leaves no such direction, and a zero vector flattens the
        // quads instead of dividing by almost nothing.
        right = length > kMinAxisLength ? Vector3f(f.z, 0, -f.x) / length : Vector3f(0, 0, 0);
        up = Vector3f(0, 1, 0);
    }

    Matrix4x4f m = view;
    Vector3f cameraVelocity = camera.velocity;
    if (!emitter.GetInfo().useWorldSpace)
    {
        Matrix4x4f local;
        local.SetIdentity();
        if (Transform* transform = emitter.QueryTransform())
        {
            transform->LocalToWorldMatrixNoScale(local);
            // Particle velocities are local here, so the camera's must be brought into the same
            // space before the stretched modes subtract it.
            cameraVelocity = transform->InverseTransformDirection(camera.velocity);
        }
        // From here m takes simulation space to view space. The axes of the horizontal squares
        // pass through it too, so with local simulation they tilt with the emitter.
        m = view * local;
    }

    // maxSize(z) = slope * z + offset (a negative offset: no limit).
    float slope = 0.0f;
    float offset = -1.0f;
    if (camera.valid)
    {
        if (camera.orthographic)
            offset = camera.farPlaneWidth * m_MaxParticleSize;
        else
        {
            // View-space z is negative in front of the camera, so the limit grows with distance. A
            // far plane 1000 wide at 1000 and a maximum of 0.25 give slope -0.25, so a particle at
            // z = -10 may be 2.5 across. An orthographic view is equally wide at all depths, hence
            // the constant limit above.
            slope = -camera.farPlaneWidth * m_MaxParticleSize / camera.farClip;
            offset = 0.0f;
        }
    }
    const bool limited = camera.valid;
    const auto clampSize = [&](float s0, float depth) {
        if (!limited)
            return s0;
        const float maxSize = slope * depth + offset;
        return maxSize >= s0 ? s0 : maxSize;
    };

    if (mode == kSortedBillboard && count >= 2)
    {
        dynamic_array<float>& keys = SortKeys();
        if (keys.size() < count)
            keys.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            // View-space z without the translation, which is the same for all particles and cannot
            // change their order. Farther means more negative, so ascending keys draw the far
            // particles first.
            keys[i] = m[2] * p.x + m[6] * p.y + m[10] * p.z;
        }
        SortByKeys(particles, keys.data());
    }

    const int32_t frameCount = m_FrameCount;
    const float total = frameCount >= 1 ? SheetTotal(frameCount, m_Cycles) : 0.0f;
    const Vector3f normal(0, 0, 1);

    for (size_t i = 0; i < count; ++i)
    {
        const Particle& particle = particles[i];
        float u = 0.0f, v = 0.0f, w = 1.0f, h = 1.0f;
        if (frameCount >= 1)
        {
            float t = particle.energy / particle.startEnergy;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            // NaN, as from 0 / 0, slips through both comparisons above; it is taken as the end of
            // life.
            if (!(t == t))
                t = 0.0f;
            // Falling energy moves the position from 0 up to total, and the remainder repeats the
            // sheet. With 4 frames and 1.5 cycles total is 6; a quarter of life left gives 4.5, so
            // 4 % 4 = frame 0 in the second round.
            const float position = (1.0f - t) * total;
            const int64_t whole = position >= 9.2e18f ? INT64_MAX : int64_t(position);
            const UVFrame& frame = m_Frames[size_t(whole % frameCount)];
            u = frame.u;
            v = frame.v;
            w = frame.width;
            h = frame.height;
        }
        // In the corner order of q: the first two corners take the upper edge of the frame, v + h.
        const float uvs[4][2] = {{u, v + h}, {u + w, v + h}, {u + w, v}, {u, v}};

        const Vector3f& p = particle.position;
        const float s0 = particle.size;
        Vector3f q[4];
        if (mode == kBillboard || mode == kSortedBillboard)
        {
            const Vector3f c = Mul(m, p);
            const float half = clampSize(s0, c.z) * 0.5f;
            if (particle.rotation == 0.0f)
            {
                q[0] = Vector3f(c.x - half, c.y + half, c.z);
                q[1] = Vector3f(c.x + half, c.y + half, c.z);
                q[2] = Vector3f(c.x + half, c.y - half, c.z);
                q[3] = Vector3f(c.x - half, c.y - half, c.z);
            }
            else
            {
                // Positive rotation turns clockwise on screen. At a quarter turn a is 0 and b is
                // half, which moves q[0] from the upper left to the upper right corner.
                const float a = std::cos(particle.rotation) * half;
                const float b = std::sin(particle.rotation) * half;
                q[0] = Vector3f(c.x - a + b, c.y + a + b, c.z);
                q[1] = Vector3f(c.x + a + b, c.y + a - b, c.z);
                q[2] = Vector3f(c.x + a - b, c.y - a - b, c.z);
                q[3] = Vector3f(c.x - a - b, c.y - a + b, c.z);
            }
        }
        else if (mode == kStretched || mode == kStretchedBackwards)
        {
            const Vector3f vel = particle.velocity - cameraVelocity * m_CameraVelocityScale;
            const float sq = SqrMagnitude(vel);
            // A nearly still particle gets k = 0, which avoids the division; head and tail then
            // coincide and its quad has no area.
            const float k = sq > kMinSpeedSq ? m_VelocityScale + m_LengthScale * s0 / std::sqrt(sq) : 0.0f;
            const Vector3f head = Mul(m, p);
            Vector3f tail;
            float nx = 0.0f, ny = 0.0f;
            if (mode == kStretched)
            {
                tail = Mul(m, p + vel * k);
                float dx = tail.x - head.x;
                float dy = tail.y - head.y;
                const float dd = dx * dx + dy * dy;
                // A streak seen end-on has no direction on screen; a fixed one keeps the division
                // below finite and the side offset defined.
                if (dd < kMinSpeedSq)
                {
                    dx = 1.0f;
                    dy = 0.0f;
                }
                else
                {
                    const float inv = 1.0f / std::sqrt(dd);
                    dx *= inv;
                    dy *= inv;
                }
                nx = -dy;
                ny = dx;
            }
            else
            {
                tail = Mul(m, p - vel * k);
                // The view-space origin is the eye, so this cross product is normal to the plane
                // through the eye and the streak, and its x and y give the direction to widen in.
                // A streak pointing at the eye has no such normal and gets zero width.
                const Vector3f n = Cross(head, head - tail);
                const float length = std::sqrt(n.x * n.x + n.y * n.y);
                if (length > 0.0f)
                {
                    nx = n.x / length;
                    ny = n.y / length;
                }
            }
            // One limit, taken at the tail's depth, serves both ends, so the streak has the same
            // width throughout.
            const float half = clampSize(s0, tail.z) * 0.5f;
            nx *= half;
            ny *= half;
            q[0] = Vector3f(head.x + nx, head.y + ny, head.z);
            q[1] = Vector3f(tail.x + nx, tail.y + ny, tail.z);
            q[2] = Vector3f(tail.x - nx, tail.y - ny, tail.z);
            q[3] = Vector3f(head.x - nx, head.y - ny, head.z);
        }
        else
        {
            // Squares in fixed planes turn by the rotation like a billboard (clockwise in their
            // plane); rotation 0 gives the plain square.
            const float z = Mul(m, p).z;
            // The depth is moved away by half a diagonal, the farthest a corner of the unclamped
            // square can lie, so the limit is slightly looser than at the centre.
            const float half = clampSize(s0, z - kHalfDiagonal * s0) * 0.5f;
            float a = half;
            float b = 0.0f;
            if (particle.rotation != 0.0f)
            {
                a = std::cos(particle.rotation) * half;
                b = std::sin(particle.rotation) * half;
            }
            const float offsets[4][2] = {{-a + b, a + b}, {a + b, a - b}, {a - b, -a - b}, {-a - b, -a + b}};
            for (int k = 0; k < 4; ++k)
                q[k] = Mul(m, p + right * offsets[k][0] + up * offsets[k][1]);
        }
        for (int k = 0; k < 4; ++k)
        {
            // A quad without area still fills its four slots, so the vertex count reserved by
            // Render is written in full.
            LegacyParticleVertex& vertex = out[4 * i + size_t(k)];
            vertex.position = q[k];
            vertex.normal = normal;
            vertex.color = particle.color;
            vertex.uv[0] = uvs[k][0];
            vertex.uv[1] = uvs[k][1];
        }
    }
    return true;
}

void ParticleRenderer::Render(int, const VertexChannelBindings& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    // BuildVertices makes the same test, but here it must come before the chunk is reserved, or
    // unwritten vertices would be drawn.
    if (m_StretchParticles < kBillboard || m_StretchParticles > kVerticalBillboard)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const LegacyParticleCamera camera = CurrentCamera();
    // Kept in a local copy because it is needed twice: to build the vertices and to restore the
    // device after the draw.
    const Matrix4x4f view = device.GetViewMatrix();
    const uint32_t vertexCount = uint32_t(4 * emitter->GetParticles().size());
    void* vertices = nullptr;
    if (!vbo->GetChunk(sizeof(LegacyParticleVertex), vertexCount, 0, kPrimitiveQuads, &vertices, nullptr))
        return;
    BuildVertices(*emitter, view, camera, static_cast<LegacyParticleVertex*>(vertices));
    vbo->ReleaseChunk(vertexCount, 0);
    // The vertices are already in view space; with the camera's matrix still set they would be
    // transformed twice.
    device.SetViewMatrix(Matrix4x4f::identity);
    if (GetPropertyBlock() != nullptr)
        device.SetMaterialProperties(*GetPropertyBlock());
    vbo->DrawChunk(channels, LegacyParticleDeclaration(channels));
    // Puts the camera's matrix back so that later draws do not inherit the identity.
    device.SetViewMatrix(view);
}
