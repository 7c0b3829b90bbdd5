// The local-to-world cache and the matrices computed on demand, on bare transforms (no game
// object: the cache logic does not need one).

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct TransformDeleter
{
    void operator()(Transform* t) const { delete t; }
};
using TransformPtr = std::unique_ptr<Transform, TransformDeleter>;

// Owns the bare transforms a test builds through Make and destroys them in an order the father
// links allow.
class TransformMatrixTest : public ::testing::Test
{
protected:
    // Runs ahead of each test body, so the allocators are set up before Make constructs a
    // transform under kMemBaseObject.
    void SetUp() override { InitializeMainThreadAllocators(); }

    // Children first, so no father outlives its list entries.
    void TearDown() override
    {
        // Make takes the father as an existing transform, so a father sits earlier in m_Owned than
        // its children and walking backwards deletes each child first.
        for (auto it = m_Owned.rbegin(); it != m_Owned.rend(); ++it)
            it->reset();
    }

    // The returned reference stays good while m_Owned grows, since the vector moves the owning
    // pointers and not the transforms. The father is set before the local values, so those end up
    // exactly as passed in.
    Transform& Make(const Vector3f& position, const Vector3f& eulerDegrees, const Vector3f& scale,
                    Transform* father = nullptr)
    {
        m_Owned.emplace_back(new Transform(kMemBaseObject, kCreateObjectDefault));
        Transform& t = *m_Owned.back();
        t.Reset();
        if (father != nullptr)
        {
            // EXPECT and not ASSERT, because the fatal macros need a function that returns void.
            EXPECT_TRUE(t.SetParent(father, kParentKeepLocal));
        }
        t.SetLocalPosition(position);
        t.SetLocalEulerAngles(eulerDegrees);
        t.SetLocalScale(scale);
        return t;
    }

    std::vector<TransformPtr> m_Owned;
};

// Compares all 16 elements with a tolerance that grows with the expected value but never drops
// below `relative`. At 1e-5, an expected 20 allows 2e-4, while an expected 0.5 still allows 1e-5.
void ExpectRelativelyNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float relative)
{
    for (int i = 0; i < 16; ++i)
    {
        const float tolerance = relative * std::max(1.0f, std::fabs(expected.m_Data[i]));
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], tolerance) << "element " << i;
    }
}

TEST_F(TransformMatrixTest, UnscaledRootIsItsTRMatrix)
{
    Transform& root = Make(Vector3f(1, 2, 3), Vector3f(10, 20, 30), Vector3f::one);
    Matrix4x4f expected;
    // Built from the stored rotation and not from the Euler angles, so both sides start from the
    // same quaternion and can be compared byte for byte.
    expected.SetTR(root.GetLocalPosition(), root.GetLocalRotation());
    Matrix4x4f actual;
    EXPECT_EQ(0, root.LocalToWorldMatrix(actual));
    EXPECT_EQ(0, std::memcmp(expected.m_Data, actual.m_Data, sizeof(expected.m_Data)));
}

TEST_F(TransformMatrixTest, FortyDeepChainComputesProductAndCachesOnlyTheWalkedPart)
{
    constexpr int kDepth = 40;
    std::vector<Transform*> chain; // chain[0] is the root
    // Eight levels (0, 5, ... 35) carry a scale. It is uniform, so the product picks up no shear
    // along the chain.
    for (int i = 0; i < kDepth; ++i)
        chain.push_back(&Make(Vector3f(0.1f * float(i), 0.5f, -0.2f), Vector3f(3.0f, float(i), 1.0f),
                              i % 5 == 0 ? Vector3f(1.01f, 1.01f, 1.01f) : Vector3f::one,
                              i == 0 ? nullptr : chain.back()));
    // With no cache valid up front, whatever is valid at the end was filled by the single
    // LocalToWorldMatrix call below.
    for (Transform* t : chain)
        EXPECT_FALSE(t->IsWorldMatrixCacheValid());

    Matrix4x4f expected;
    expected.SetIdentity();
    for (Transform* t : chain)
    {
        Matrix4x4f local;
        t->GetLocalMatrix(local);
        // Accumulates from the root down, father on the left. The output is also the left operand,
        // so the kernel must cope with writing over its own input.
        MultiplyMatrix4x4Neon(expected.m_Data, local.m_Data, expected.m_Data);
    }
    Matrix4x4f actual;
    chain.back()->LocalToWorldMatrix(actual);
    ExpectRelativelyNear(expected, actual, 1e-5f);

    // From the bottom: the 31 walked and the 32nd (the deep fallback) are valid, the rest not.
    for (int fromBottom = 1; fromBottom <= kDepth; ++fromBottom)
    {
        // fromBottom 1 is chain[39], the leaf, and 32 is chain[8]. From 33 on, chain[7] up to the
        // root, the caches must still be invalid.
        const Transform* t = chain[size_t(kDepth - fromBottom)];
        EXPECT_EQ(fromBottom <= 32, t->IsWorldMatrixCacheValid()) << "transform " << fromBottom << " from the bottom";
    }
}

TEST_F(TransformMatrixTest, UnchangedTransformReturnsItsCacheBitForBitAndAParentChangeRecomputes)
{
    Transform& root = Make(Vector3f(1, 0, 0), Vector3f(0, 45, 0), Vector3f(2, 2, 2));
    Transform& child = Make(Vector3f(0, 1, 0), Vector3f(30, 0, 0), Vector3f::one, &root);
    Matrix4x4f first, second;
    child.LocalToWorldMatrix(first);
    EXPECT_TRUE(child.IsWorldMatrixCacheValid());
    child.LocalToWorldMatrix(second);
    EXPECT_EQ(0, std::memcmp(first.m_Data, second.m_Data, sizeof(first.m_Data)));

    root.SetLocalPosition(Vector3f(5, 0, 0));
    // The child was not touched itself; the change of its father has to reach it and drop its
    // cache.
    EXPECT_FALSE(child.IsWorldMatrixCacheValid());
    child.LocalToWorldMatrix(second);
    // Element 12 is the x translation. The child's offset lies on the y axis the root turns about,
    // so its world x equals the root's x: 1 before, 5 after, a difference of 4.
    EXPECT_FLOAT_EQ(first.m_Data[12] + 4.0f, second.m_Data[12]);
}

// One father and child scale pair with the combined kind. In the table the value acts as bits: 1
// for uniform, 2 for non-uniform, and 4 added to 2 for a mirror, giving 6.
struct KindCase
{
    const char* name;
    Vector3f parentScale;
    Vector3f childScale;
    // When false the child is a root and parentScale is not used.
    bool withParent;
    int expectedKind;
};

class CombinedKindTest : public TransformMatrixTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(CombinedKindTest, CachedPathAndWalkAgree)
{
    const KindCase& c = GetParam();
    Transform* father = c.withParent ? &Make(Vector3f::zero, Vector3f::zero, c.parentScale) : nullptr;
    Transform& child = Make(Vector3f::zero, Vector3f(0, 10, 0), c.childScale, father);
    Matrix4x4f m;
    EXPECT_EQ(c.expectedKind, int(child.LocalToWorldMatrix(m)));
    Vector3f p;
    Quaternionf q;
    // The kind must not depend on which route combined it, the matrix or the separate position and
    // rotation.
    EXPECT_EQ(c.expectedKind, int(child.GetPositionRotationAndScaleKind(p, q)));
    // A parent whose cache is already valid gives the same answer.
    Matrix4x4f again;
    // Sent on the child and not on its father, so the next call has to work the child out again
    // while the father keeps its cache.
    child.SendTransformChanged(kChangePosition);
    EXPECT_EQ(c.expectedKind, int(child.LocalToWorldMatrix(again)));
}

// Two mirrors cancel bit 4 but leave the non-uniform bit, hence 2 and not 6. Uniform over
// non-uniform gives 2 and not 3, as the two bits exclude each other. The names become test name
// suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CombinedKindTest,
    ::testing::Values(KindCase{"TwoMirrorsCancel", Vector3f(-1, 1, 1), Vector3f(-1, 1, 1), true, 2},
                      KindCase{"OneMirror", Vector3f::one, Vector3f(-1, 1, 1), false, 6},
                      KindCase{"MirrorUnderUnscaled", Vector3f::one, Vector3f(-1, 1, 1), true, 6},
                      KindCase{"UniformOverNonUniformClearsUniform", Vector3f(2, 2, 2), Vector3f(1, 2, 1), true, 2},
                      KindCase{"UniformOverNone", Vector3f(2, 2, 2), Vector3f::one, true, 1}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(TransformMatrixTest, WorldToLocalInvertsLocalToWorldAndZeroScaleMapsToZero)
{
    Transform& root = Make(Vector3f(1, 2, 3), Vector3f(0, 30, 0), Vector3f(2, 2, 2));
    Transform& child = Make(Vector3f(0, 1, 0), Vector3f(15, 0, 5), Vector3f(1, 3, 1), &root);
    Matrix4x4f toWorld, toLocal, product;
    child.LocalToWorldMatrix(toWorld);
    child.GetWorldToLocalMatrix(toLocal);
    MultiplyMatrix4x4Neon(toLocal.m_Data, toWorld.m_Data, product.m_Data);
    EXPECT_TRUE(product.IsIdentity(1e-4f));

    Transform& flat = Make(Vector3f::zero, Vector3f::zero, Vector3f(2, 0, 2));
    flat.GetWorldToLocalMatrix(toLocal);
    // The flattened axis has no inverse; its reciprocal is taken as 0, not infinity. So (4, 5, 6)
    // gives 4/2 = 2, 0 and 6/2 = 3.
    const Vector3f local = toLocal.MultiplyPoint3(Vector3f(4, 5, 6));
    EXPECT_FLOAT_EQ(2.0f, local.x);
    EXPECT_EQ(0.0f, local.y);
    EXPECT_FLOAT_EQ(3.0f, local.z);
}

// Levels that only offset (as most UI levels do) take a shorter path through the inverse and the
// point transform; the answers equal the full products of every level.
TEST_F(TransformMatrixTest, OffsetOnlyLevelsGiveTheFullProducts)
{
    // Offset-only levels sit above and below the one level that turns and scales, with two of them
    // in a row at the bottom, so the short path is mixed with the full one in both directions.
    Transform& offsetRoot = Make(Vector3f(5, -7, 2), Vector3f::zero, Vector3f::one);
    Transform& turned = Make(Vector3f(1, 2, 3), Vector3f(10, 40, 0), Vector3f(2, 1, 3), &offsetRoot);
    Transform& offset = Make(Vector3f(-3.25f, 0.5f, 9), Vector3f::zero, Vector3f::one, &turned);
    Transform& leaf = Make(Vector3f(0.125f, 4, -1), Vector3f::zero, Vector3f::one, &offset);

    // The full inverse of one level: its own TR inverse (and inverse scale) before its father's.
    auto fullInverse = [](const Transform& t, auto& self) -> Matrix4x4f
    {
        // The lambda gets itself as `self` because it cannot name itself in its own initializer;
        // the written return type lets the recursive call compile.
        Matrix4x4f own;
        own.SetTRInverse(t.GetLocalPosition(), t.GetLocalRotation());
        if (t.GetLocalScale() != Vector3f::one)
        {
            Matrix4x4f scale, scaled;
            const Vector3f s = t.GetLocalScale();
            // Needs non-zero components. Only `turned` gets here, with reciprocals of 2, 1 and 3.
            scale.SetScale(Vector3f(1.0f / s.x, 1.0f / s.y, 1.0f / s.z));
            MultiplyMatrix4x4Neon(scale.m_Data, own.m_Data, scaled.m_Data);
            own = scaled;
        }
        if (t.GetParent() == nullptr)
            return own;
        const Matrix4x4f father = self(*t.GetParent(), self);
        Matrix4x4f out;
        MultiplyMatrix4x4Neon(own.m_Data, father.m_Data, out.m_Data);
        return out;
    };
    for (const Transform* t : {&offsetRoot, &turned, &offset, &leaf})
    {
        Matrix4x4f actual;
        t->GetWorldToLocalMatrix(actual);
        const Matrix4x4f expected = fullInverse(*t, fullInverse);
        // Exact equality per element, yet unlike a memcmp it accepts 0.0 against -0.0.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(expected.m_Data[i], actual.m_Data[i]) << "element " << i;
    }

    const Vector3f point(3.5f, -2, 0.75f);
    Vector3f expected = point;
    // Goes from the leaf up, scaling, then rotating, then offsetting at each level. The leaf turns
    // (3.5, -2, 0.75) into (3.625, 2, -0.25), the next level into (0.375, 2.5, 8.75), and `turned`
    // scales that to (0.75, 2.5, 26.25) before rotating it.
    for (const Transform* t = &leaf; t != nullptr; t = t->GetParent())
        expected = RotateVectorByQuat(t->GetLocalRotation(), Scale(t->GetLocalScale(), expected)) + t->GetLocalPosition();
    const Vector3f actual = leaf.TransformPoint(point);
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}

TEST_F(TransformMatrixTest, WorldScaleMatrix)
{
    Transform& rotated = Make(Vector3f(4, 0, 0), Vector3f(20, 40, 60), Vector3f::one);
    Matrix4x4f m;
    EXPECT_EQ(0, rotated.GetWorldScaleMatrix4x4(m));
    // Zero tolerance: without scale the result is an exact identity, not a rotation multiplied by
    // its inverse.
    EXPECT_TRUE(m.IsIdentity(0.0f));

    Transform& scaled = Make(Vector3f(4, 0, 0), Vector3f(0, 90, 0), Vector3f(1, 2, 3));
    EXPECT_EQ(2, scaled.GetWorldScaleMatrix4x4(m));
    // The 90 degree turn would move the x and z scales off the diagonal if it were left in. It is
    // cancelled in floating point, hence the small tolerance.
    EXPECT_NEAR(1.0f, m.Get(0, 0), 1e-5f);
    EXPECT_NEAR(2.0f, m.Get(1, 1), 1e-5f);
    EXPECT_NEAR(3.0f, m.Get(2, 2), 1e-5f);
    // The translation is dropped as well, although the transform sits at x = 4.
    EXPECT_EQ(0.0f, m.Get(0, 3));
}
} // namespace
