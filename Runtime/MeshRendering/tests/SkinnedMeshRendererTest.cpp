// The skinned mesh renderer: which renderers the frame's pass skins, the vertices it writes for
// bones, roots and blend shapes, its transform type and bounds, its weights, and the blend-shape
// curve binding.
#include "Runtime/MeshRendering/BlendshapePropertyBinding.h"
#include "Runtime/MeshRendering/tests/SkinnedMeshRendererTestSupport.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace SkinTest;

namespace
{
// Turns a point counterclockwise about z with plain trigonometry, so expected positions do not
// depend on the quaternion code that poses the bones. For example (1, 0, 0) at 90 degrees becomes
// (0, 1, 0), and z passes through.
Vector3f RotatedAboutZ(const Vector3f& p, float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return Vector3f(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z);
}

// Uses the same degree-to-radian factor as RotatedAboutZ, so a bone's pose and the expected vertex
// describe the same angle.
Quaternionf ZRotation(float degrees)
{
    return AxisAngleToQuaternion(Vector3f(0, 0, 1), degrees * 3.14159265f / 180.0f);
}

// The undeformed positions, read from the mesh itself; skinning writes to the renderer's own
// buffer, so these stay usable as the reference after an update.
std::vector<Vector3f> SourcePositions(const Mesh& mesh)
{
    std::vector<Vector3f> out(mesh.GetVertexCount());
    mesh.GetVerticesFloat3(out.data());
    return out;
}
} // namespace

class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    SkinnedWorld m_World;
};

// Follows one renderer through visible, invisible, visible again and disabled. A bone is moved
// while the renderer is invisible, so the buffer shows whether the pass touched it.
TEST_F(SkinnedMeshRendererTest, OnlyVisibleRenderersAreSkinnedAndAReturningOneBeforeItsDraw)
{
    SkinnedBar bar = m_World.MakeBar2();
    SkinnedMeshRenderer& renderer = *bar.renderer;
    EXPECT_FALSE(renderer.IsInSkinUpdateList()) << "not visible yet";
    renderer.OnBecameVisible();
    EXPECT_TRUE(renderer.IsInSkinUpdateList());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    const std::vector<Vector3f> source = SourcePositions(*bar.mesh);
    std::vector<Vector3f> skinned = m_World.SkinnedPositions(renderer);
    ASSERT_EQ(skinned.size(), source.size());
    for (size_t v = 0; v < source.size(); ++v)
        ExpectNear(skinned[v], source[v], "rest pose " + std::to_string(v));

    bar.bones[1]->SetLocalRotation(ZRotation(30));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    skinned = m_World.SkinnedPositions(renderer);
    const Vector3f up(0, 1, 0);
    // Rings have four vertices, so vertex 8 is the first of ring 2. Bone 1 sits at y = 1, hence
    // the point is moved down by one, turned and moved back: a point (0, 2, 0) would go to (0, 1,
    // 0), then (-0.5, 0.866, 0), then (-0.5, 1.866, 0).
    ExpectNear(skinned[8], RotatedAboutZ(source[8] - up, 30) + up, "ring 2 follows bone 1");
    ExpectNear(skinned[0], source[0], "ring 0 stays with bone 0");

    renderer.OnBecameInvisible();
    EXPECT_FALSE(renderer.IsInSkinUpdateList());
    bar.bones[1]->SetLocalRotation(ZRotation(60));
    // The bone now stands at 60 degrees, yet the buffer must still hold the 30 degree result,
    // since the pass goes over listed renderers.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    ExpectNear(m_World.SkinnedPositions(renderer)[8], RotatedAboutZ(source[8] - up, 30) + up,
               "invisible: kept");

    renderer.OnBecameVisible();
    EXPECT_TRUE(renderer.IsSkinDirty());
    // No pass runs between becoming visible and this draw, so Render itself has to bring the dirty
    // skin up to the 60 degree pose.
    renderer.Render(0, VertexChannelBindings());
    EXPECT_FALSE(renderer.IsSkinDirty());
    ExpectNear(m_World.SkinnedPositions(renderer)[8], RotatedAboutZ(source[8] - up, 60) + up,
               "skinned before draw");

    // The renderer is still visible here, so being disabled is what takes it off the list.
    renderer.SetEnabled(false);
    renderer.UpdateSceneState();
    EXPECT_FALSE(renderer.IsInSkinUpdateList()) << "disabled";
}

// Skinned vertices are relative to the root. The bones are its children and move along with it, so
// moving the root changes the world pose but not the vertices.
TEST_F(SkinnedMeshRendererTest, MovingTheRootWithItsBonesLeavesTheVerticesAndAMissingBoneIsTheIdentity)
{
    SkinnedBar bar = m_World.MakeBar2();
    bar.renderer->OnBecameVisible();
    bar.bones[1]->SetLocalRotation(ZRotation(30));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    const std::vector<Vector3f> before = m_World.SkinnedPositions(*bar.renderer);

    bar.root->GetTransform().SetLocalPosition(Vector3f(5, -2, 3));
    bar.root->GetTransform().SetLocalRotation(ZRotation(45));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    const std::vector<Vector3f> after = m_World.SkinnedPositions(*bar.renderer);
    ASSERT_EQ(after.size(), before.size());
    // The root's offset and turn enter through the bones and are taken out again by the root's
    // inverse, which costs some float precision; hence the wider tolerance.
    for (size_t v = 0; v < before.size(); ++v)
        ExpectNear(after[v], before[v], "vertex " + std::to_string(v), 2e-5f);

    // Bone 1 gone: its vertices get the identity times their bind pose, rooted at the root.
    bar.renderer->SetBones({PPtr<Transform>(bar.bones[0]->GetInstanceID()), PPtr<Transform>(0)});
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    const std::vector<Vector3f> source = SourcePositions(*bar.mesh);
    // The expected value in two steps: bind pose 1 moves vertex 8 down by one, and the identity
    // standing in for the bone leaves that point in world space. The root's inverse then brings it
    // into the root's space, which matters here because the root was moved and turned above.
    Matrix4x4f rootWorldToLocal;
    bar.root->GetTransform().WorldToLocalMatrixNoScale(rootWorldToLocal);
    const Vector3f expected = rootWorldToLocal.MultiplyPoint3(source[8] - Vector3f(0, 1, 0));
    ExpectNear(m_World.SkinnedPositions(*bar.renderer)[8], expected, "missing bone", 2e-5f);
}

TEST_F(SkinnedMeshRendererTest, QualityAboveOneBoneAddsNonUniformScaleToTheTransformType)
{
    // The root is not scaled in these cases, so the type 2 comes from the quality alone: one bone
    // per vertex gives 0, two or four give 2.
    const struct
    {
        int quality;
        uint32_t type;
    } cases[] = {{1, 0}, {2, 2}, {4, 2}};
    for (const auto& c : cases)
    {
        SkinnedBar bar = m_World.MakeBar2();
        bar.renderer->SetQuality(c.quality);
        EXPECT_EQ(bar.renderer->GetTransformInfo().transformType, c.type) << "quality " << c.quality;
    }
}

// The bones are children of the root and already carry its scale, so a skinned mesh gets a world
// matrix without it; otherwise the scale would count twice. Without skin weights nothing else
// applies the scale, so the matrix holds the 2 and the type becomes 1.
TEST_F(SkinnedMeshRendererTest, AScaledRootDrawsUnskinnedMeshesWithItsFullMatrix)
{
    for (bool skin : {false, true})
    {
        SkinnedBar bar = m_World.MakeBar2(3, skin);
        // Quality 1 keeps the non-uniform flag out of the type, so what remains depends on the
        // root's scale.
        bar.renderer->SetQuality(1);
        bar.root->GetTransform().SetLocalScale(Vector3f(2, 2, 2));
        const TransformInfo& info = bar.renderer->GetTransformInfo();
        EXPECT_FLOAT_EQ(info.worldMatrix.Get(0, 0), skin ? 1.0f : 2.0f) << "skin " << skin;
        EXPECT_EQ(info.transformType, skin ? 0u : 1u) << "skin " << skin;
    }
}

TEST_F(SkinnedMeshRendererTest, SetBoundsAreReadBackOnlyWithoutUpdateWhenOffscreen)
{
    // A box unlike the bar's own, so reading it back unchanged means that it was stored and not
    // computed from the bones.
    const AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    for (bool offscreen : {false, true})
    {
        SkinnedBar bar = m_World.MakeBar2();
        bar.renderer->SetUpdateWhenOffscreen(offscreen);
        bar.renderer->SetLocalBounds(box);
        const AABB got = bar.renderer->GetLocalBounds();
        const bool same = got.GetCenter() == box.GetCenter() && got.GetExtent() == box.GetExtent();
        EXPECT_EQ(same, !offscreen) << "offscreen " << offscreen;
        if (offscreen)
        {
            // From the bones: the bar's three rings span y 0 to 2.
            EXPECT_NEAR(got.GetCenter().y, 1.0f, 1e-5f);
            EXPECT_NEAR(got.GetExtent().y, 1.0f, 1e-5f);
        }
    }
}

// Writing one weight sizes the list to the mesh's channel count, not just to the index written.
// Reading past the end quietly gives 0, while writing past it logs an error and leaves the list as
// it was.
TEST_F(SkinnedMeshRendererTest, WeightsGrowToTheChannelsAndRefuseIndicesPastThem)
{
    SkinnedBar bar = m_World.MakeBar2();
    BlendShapeData data;
    for (int c = 0; c < 8; ++c)
    {
        BlendShapeData one =
            OneChannel({{Vector3f(0, 0, 1), uint32_t(c)}}, {100.0f}, "C" + std::to_string(c));
        // Each piece is built as a mesh of one channel, so its start positions must be shifted by
        // what is already merged before it is appended. For c = 3 both the first vertex and the
        // frame index become 3; without this the channels would all lead to the first shape.
        one.shapes[0].firstVertex = uint32_t(data.vertices.size());
        one.channels[0].frameIndex = int32_t(data.shapes.size());
        data.vertices.insert(data.vertices.end(), one.vertices.begin(), one.vertices.end());
        data.shapes.insert(data.shapes.end(), one.shapes.begin(), one.shapes.end());
        data.fullWeights.insert(data.fullWeights.end(), one.fullWeights.begin(), one.fullWeights.end());
        data.channels.push_back(one.channels[0]);
    }
    bar.mesh->SetBlendShapeData(data);
    bar.renderer->UpdateCachedMesh();
    ASSERT_EQ(bar.renderer->GetBlendShapeChannelCount(), 8);
    // Index 5 alone would need six entries; the list gets eight, the rest of them 0.
    bar.renderer->SetBlendShapeWeight(5, 40.0f);
    ASSERT_EQ(bar.renderer->GetBlendShapeWeights().size(), 8u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(bar.renderer->GetBlendShapeWeight(i), i == 5 ? 40.0f : 0.0f) << i;
    EXPECT_EQ(bar.renderer->GetBlendShapeWeight(12), 0.0f);
    MeshTest::LoggedErrors errors;
    bar.renderer->SetBlendShapeWeight(9, 1.0f);
    EXPECT_TRUE(errors.Contains("Array index (9) is out of bounds (size=8)"));
    EXPECT_EQ(bar.renderer->GetBlendShapeWeights().size(), 8u);
}

// A bone list that does not fit the mesh is reported, but the renderer is not dropped: without
// bones it still gets its blend shapes.
TEST_F(SkinnedMeshRendererTest, BonelessRendererWithMismatchedBoneHashesAppliesBlendShapesOnly)
{
    SkinnedBar bar = m_World.MakeBar2();
    // One hash against two bind poses is the mismatch that leads to the logged error.
    bar.mesh->SetBoneNameHashes({0x1234u});
    bar.mesh->SetBlendShapeData(OneChannel({{Vector3f(0, 0, 2), 8}}, {100.0f}, "Bulge"));
    bar.renderer->SetBones({});
    bar.renderer->UpdateCachedMesh();
    // Half of the full weight 100, so vertex 8 moves by half of its delta of 2, that is by 1 along
    // z. The bone turned next would bend the same vertex if bones still counted.
    bar.renderer->SetBlendShapeWeight(0, 50.0f);
    bar.bones[1]->SetLocalRotation(ZRotation(30));
    bar.renderer->OnBecameVisible();
    MeshTest::LoggedErrors errors;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_TRUE(errors.Contains("Bones do not match bindpose."));
    const std::vector<Vector3f> source = SourcePositions(*bar.mesh);
    const std::vector<Vector3f> skinned = m_World.SkinnedPositions(*bar.renderer);
    ASSERT_EQ(skinned.size(), source.size());
    ExpectNear(skinned[8], source[8] + Vector3f(0, 0, 1), "blended, not bent");
    // Vertex 9 lies on the same ring as 8 but has no delta, so a bone wrongly applied would show
    // here too.
    ExpectNear(skinned[9], source[9], "untouched");
}

// One bad index is enough to leave out the whole renderer, even though the other vertices are
// valid; no partly skinned buffer appears.
TEST_F(SkinnedMeshRendererTest, BadBoneIndicesSkipTheRendererWithAMessage)
{
    SkinnedBar bar = m_World.MakeBar2();
    std::vector<BoneInfluence> skin = bar.mesh->GetSkin();
    // The renderer has two bones, so valid indices are 0 and 1.
    skin[3].boneIndex[0] = 7;
    bar.mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    bar.renderer->OnBecameVisible();
    MeshTest::LoggedErrors errors;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_TRUE(errors.Contains("Bone influences do not match bones."));
    EXPECT_TRUE(m_World.SkinnedPositions(*bar.renderer).empty()) << "nothing written";
}

// --- Binding -------------------------------------------------------------------------------------

namespace
{
// Stands in for the animation module and notes each registration in order. It keeps the binding
// pointers as given and does not free them.
class RecordingAnimation : public IAnimation
{
public:
    void RegisterBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, bindingType, binding});
    }
    struct Registration
    {
        int classID, bindingType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};
} // namespace

// Runs class initialisation by hand with the recorder in place, to see which binding is registered
// and under which class and type.
TEST_F(SkinnedMeshRendererTest, TheModuleRegistersTheBlendShapeBindingWhenAnimationIsPresent)
{
    RecordingAnimation animation;
    IAnimation* saved = GetMecanimAnimation();
    SetMecanimAnimation(&animation);
    SkinnedMeshRenderer::InitializeClass();
    // Put back before the checks: a failing ASSERT leaves the test at once, and the global would
    // then keep pointing at a recorder on a dead stack frame.
    SetMecanimAnimation(saved);
    ASSERT_EQ(animation.registrations.size(), 1u);
    EXPECT_EQ(animation.registrations[0].classID, 137);
    EXPECT_EQ(animation.registrations[0].bindingType, 20);
    EXPECT_NE(dynamic_cast<BlendshapePropertyBinding*>(animation.registrations[0].binding), nullptr);
}

// Walks a curve from its attribute name to a hash, from the hash to a channel index, and from
// there to the weight. Then it goes the other way, between a bound index and the serialized
// property path.
TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindByNameHash)
{
    BlendshapePropertyBinding binding;
    GenericBinding generic;
    EXPECT_TRUE(binding.GenerateBinding("blendShape.Smile", false, generic));
    // The hash covers the part after "blendShape.": it equals the hash of the bare channel name
    // "Smile".
    EXPECT_EQ(generic.attribute, 0xC34B2C0Bu);
    GenericBinding refused;
    EXPECT_FALSE(binding.GenerateBinding("blendShape.Smile", true, refused)) << "object-reference curve";
    EXPECT_FALSE(binding.GenerateBinding("m_Smile", false, refused));

    SkinnedBar bar = m_World.MakeBar2();
    BlendShapeData data = OneChannel({{Vector3f(0, 0, 1), 0}}, {100.0f}, "Frown");
    // Copying the first channel lets both share one frame; only name and hash differ. "Smile"
    // comes second on purpose, so a bound value of 1 shows a real lookup and cannot be mistaken
    // for a default of 0.
    MeshBlendShapeChannel second = data.channels[0];
    second.name = "Smile";
    second.nameHash = NameHash("Smile");
    data.channels.push_back(second);
    bar.mesh->SetBlendShapeData(data);
    bar.renderer->UpdateCachedMesh();

    BoundCurve bound;
    bound.target = bar.renderer;
    EXPECT_EQ(binding.BindValue(*bar.renderer, generic, bound), kAnimationFloatValueType);
    EXPECT_EQ(bound.boundValue, 1u);
    binding.SetFloatValue(bound, 33.0f);
    EXPECT_EQ(bar.renderer->GetBlendShapeWeight(1), 33.0f);
    EXPECT_EQ(binding.GetFloatValue(bound), 33.0f);
    // GenerateBinding works on the text alone and accepts any channel name. Whether the mesh has
    // the channel turns out in BindValue, which answers -1 if not.
    GenericBinding unknown;
    ASSERT_TRUE(binding.GenerateBinding("blendShape.Wink", false, unknown));
    BoundCurve unbound;
    EXPECT_EQ(binding.BindValue(*bar.renderer, unknown, unbound), -1);

    // The bar has two channels, yet 12 is written into the path as it is: this direction does not
    // check the index against the mesh.
    bound.boundValue = 12;
    EXPECT_EQ(binding.CurveAttributeToSerializedPath(bound), "m_BlendShapeWeights.Array.data[12]");
    // Both cases look up index 3. With two channels that is past the end and gives an empty
    // string; with four the list is Frown, Smile, D2, D3, so the answer is the last name.
    const struct
    {
        int channels;
        const char* expected;
    } paths[] = {{2, ""}, {4, "blendShape.D3"}};
    for (const auto& p : paths)
    {
        BlendShapeData more = data;
        while (int(more.channels.size()) < p.channels)
        {
            MeshBlendShapeChannel channel = data.channels[0];
            channel.name = "D" + std::to_string(more.channels.size());
            more.channels.push_back(channel);
        }
        bar.mesh->SetBlendShapeData(more);
        EXPECT_EQ(binding.SerializedPropertyPathToCurveAttribute(*bar.renderer,
                                                                 "m_BlendShapeWeights.Array.data[3]"),
                  p.expected);
    }
    // A path to some other array gives an empty string as well, even with index 0, which would be
    // a valid channel.
    EXPECT_EQ(binding.SerializedPropertyPathToCurveAttribute(*bar.renderer, "m_Materials.Array.data[0]"), "");
}

// The ancestor's own name is left out of the path, so the hash is that of "Child/Renderer" and
// renaming the ancestor would not change it. The literal pins the hash function itself, which
// comparing with NameHash alone would not.
TEST_F(SkinnedMeshRendererTest, TransformPathHashRunsFromBelowTheAncestor)
{
    GameObject& animator = m_World.MakeGameObject("Animator");
    GameObject& child = m_World.MakeGameObject("Child");
    GameObject& renderer = m_World.MakeGameObject("Renderer");
    child.GetTransform().SetParent(&animator.GetTransform());
    renderer.GetTransform().SetParent(&child.GetTransform());
    EXPECT_EQ(SkinnedMeshRenderer::ComputeTransformPathHash(animator.GetTransform(), renderer.GetTransform()),
              0xBF2F0563u);
    EXPECT_EQ(SkinnedMeshRenderer::ComputeTransformPathHash(animator.GetTransform(), renderer.GetTransform()),
              NameHash("Child/Renderer"));
}
