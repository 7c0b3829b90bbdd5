// The write-back of an animator's values: 200 floats written through their bound values against
// binding each again every frame before the same write, and 60 transforms' locals written by
// WriteTransformValues (with the one change notification) against the same locals through the
// Transform setters.

#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"

#include "Runtime/AnimatorStateMachines/AnimatorCurveBindings.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"
#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"
#include "Runtime/AnimatorStateMachines/CurveBindingRegistry.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace mecanim;
using namespace mecanim::animation;

// Hashes the characters without the terminating zero. The bindings below hold paths and attributes
// as these hashes, not as strings.
uint32_t Crc(const std::string& text)
{
    return Crc32Compute(text.data(), text.size());
}

// Ten names per transform is a number the rest of this file counts on: the benchmarks turn a
// float's index into its child with `i / 10`, and 20 children give the 200 items reported. A name
// added or removed here must change those figures too.
const char* const kTransformFloats[] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z",
                                        "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z",
                                        "m_LocalRotation.w", "m_LocalScale.x",    "m_LocalScale.y",
                                        "m_LocalScale.z"};

// A root with `children` children "C0".."Cn"; per child its position, rotation and scale bindings,
// or ten float bindings of its transform's fields.
struct WriteBackWorld
{
    // Builds in dependency order: the objects and binding lists, the set that points at the lists,
    // the value constant, the arrays shaped by that constant, and last the bindings. `floats`
    // chooses one list or the other, so a world has either float bindings or transform bindings
    // and the other count is zero.
    explicit WriteBackWorld(int children, bool floats)
    {
        AnimatorTest::EnsureClassesRegistered();
        root = CreateGameObject("Root", 1, 0, "Transform", nullptr);
        for (int i = 0; i < children; ++i)
        {
            // g++ 12 reports an overlapping copy when a literal is put before a moved string; the
            // library's insert copies into a fresh buffer or moves with memmove, never overlapping.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            const std::string name = "C" + std::to_string(i);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            GameObject* child = CreateGameObject(name.c_str(), 1, 0, "Transform", nullptr);
            child->QueryTransform()->SetParent(root->QueryTransform(), kParentKeepLocal);
            transforms.push_back(child->QueryTransform());
            if (floats)
                for (const char* attribute : kTransformFloats)
                {
                    ::GenericBinding binding;
                    // The path is relative to the root, so for a direct child it is the hash of
                    // its bare name.
                    binding.path = Crc(name);
                    binding.attribute = Crc(attribute);
                    binding.classID = 4;
                    floatBindings.push_back(binding);
                }
            else
                for (uint32_t kind = 1; kind <= 3; ++kind)
                    transformBindings.push_back(mecanim::TransformBinding{Crc(name), kind});
        }
        // The set borrows the vectors' storage. The pointers are taken only once the loop is done,
        // because a later push_back could reallocate and leave them dangling.
        set.m_FloatBindingCount = uint32_t(floatBindings.size());
        set.m_FloatBindings = floatBindings.data();
        set.m_TransformBindingCount = uint32_t(transformBindings.size());
        // With the animated count equal to the whole count, no transform falls into the constant
        // tail, so the set needs no constant values.
        set.m_AnimatedTransformCount = set.m_TransformBindingCount;
        set.m_TransformBindings = transformBindings.data();
        constant = allocator.Construct<ValueArrayConstant>();
        const uint32_t count = uint32_t(floatBindings.size() + transformBindings.size());
        constant->m_ValueArray.Resize(count, &allocator);
        uint32_t v = 0;
        for (uint32_t k = 0; k < floatBindings.size(); ++k)
            constant->m_ValueArray[v++] = ValueConstant{floatBindings[k].attribute, 0, kFloatType, k};
        // One running index per kind, since positions, rotations and scales are stored in separate
        // arrays. The bindings come child by child, so child 1's rotation (attribute 2, the fifth
        // binding) takes next[1] = 1. A value's index within its kind is therefore its child's
        // index, which Advance and the setter benchmark rely on.
        uint32_t next[3] = {};
        for (const mecanim::TransformBinding& t : transformBindings)
        {
            const uint32_t type = t.m_Attribute == 1 ? kPositionType : t.m_Attribute == 2 ? kQuaternionType : kScaleType;
            constant->m_ValueArray[v++] = ValueConstant{t.m_Path, 0, type, next[t.m_Attribute - 1]++};
        }
        values = CreateValueArray(constant, allocator);
        // The float benchmarks alternate between two frames of values made here, so what they
        // time is the write and not the making of its values.
        for (ValueArray*& frame : floatFrames)
        {
            // Fills the first frame with 1.0 to 1.9 and the second with 2.0 to 2.9, so each float
            // differs between the two and an alternating write changes it every time.
            frame = CreateValueArray(constant, allocator);
            for (uint32_t i = 0; i < frame->m_FloatValues.size(); ++i)
                frame->m_FloatValues[i] = (frame == floatFrames[0] ? 1.0f : 2.0f) + float(i % 10) * 0.1f;
        }
        // Comes last, when the set is filled and the children already hang under the root that is
        // passed in.
        bindings = CreateAnimatorCurveBindings(set, *root->QueryTransform(), nullptr, false, allocator);
    }
    // The bindings go first, while the transforms they were made for still exist, and while the
    // allocator, a member, is still alive.
    ~WriteBackWorld()
    {
        DestroyAnimatorCurveBindings(bindings, allocator);
        DestroyObjectChecked(root, false);
    }
    // Fresh values each frame, so every write changes something.
    void Advance(float frame)
    {
        for (uint32_t i = 0; i < values->m_FloatValues.size(); ++i)
            values->m_FloatValues[i] = frame + float(i % 10) * 0.1f;
        // One count serves three arrays because the constructor makes one binding of each kind per
        // child. For frame 5, child 2 gets position (5, 1, 2) and a y scale of 1.005.
        for (uint32_t i = 0; i < values->m_PositionValues.size(); ++i)
        {
            values->m_PositionValues[i] = float4{frame, 1.0f, float(i), 0.0f};
            values->m_QuaternionValues[i] = float4{0.0f, 0.0f, 0.0f, 1.0f};
            values->m_ScaleValues[i] = float4{1.0f, 1.0f + frame * 0.001f, 1.0f, 1.0f};
        }
    }

    // Declared first, so it is destroyed after the other members. The constant, the value arrays
    // and the bindings are all made from it.
    memory::ChainedAllocator allocator{0x10000};
    GameObject* root = nullptr;
    std::vector<Transform*> transforms;
    std::vector<::GenericBinding> floatBindings;
    std::vector<mecanim::TransformBinding> transformBindings;
    ControllerBindingSet set;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    ValueArray* floatFrames[2] = {};
    AnimatorCurveBindings* bindings = nullptr;
};

// Copies the three fields the world sets on its float bindings; the key's other fields stay as its
// constructor leaves them.
CurveBindingKey KeyOf(const ::GenericBinding& binding)
{
    CurveBindingKey key;
    key.path = binding.path;
    key.attribute = binding.attribute;
    key.classID = binding.classID;
    return key;
}

void BM_WriteFloatValuesBound(benchmark::State& state)
{
    WriteBackWorld world(20, true);
    uint32_t frame = 0;
    // The bindings were made once in the world's constructor, outside the timing. The increment
    // comes before the mask, so the first pass writes floatFrames[1], the next floatFrames[0], and
    // so on.
    for (auto _ : state)
        WriteFloatValues(*world.bindings, *world.floatFrames[++frame & 1]);
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_WriteFloatValuesBound);

void BM_WriteFloatValuesBindingEachFrame(benchmark::State& state)
{
    WriteBackWorld world(20, true);
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    uint32_t frame = 0;
    // Float i belongs to child i / 10, as the constructor pushed ten in a row per child: i = 37 is
    // child 3's m_LocalScale.x. Each bind refills the entry in m_Floats that the write then uses.
    for (auto _ : state)
    {
        // The same write after a fresh bind of every value.
        for (uint32_t i = 0; i < world.floatBindings.size(); ++i)
            BindFloatBinding(registry, KeyOf(world.floatBindings[i]), *world.transforms[i / 10],
                             world.bindings->m_Floats[i]);
        WriteFloatValues(*world.bindings, *world.floatFrames[++frame & 1]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_WriteFloatValuesBindingEachFrame);

void BM_WriteTransformValues60(benchmark::State& state)
{
    WriteBackWorld world(60, false);
    Transform& root = *world.root->QueryTransform();
    float frame = 0.0f;
    for (auto _ : state)
    {
        world.Advance(frame += 1.0f);
        WriteTransformValues(*world.bindings, *world.values, &root);
        // One call on the root after all the writes stands for the 60 children. It is timed with
        // the write, since the setters' figure carries whatever each setter does.
        NotifyTransformChanged(root);
    }
    // An item is a transform, not a value: each one stands for a position, a rotation and a scale.
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
}
BENCHMARK(BM_WriteTransformValues60);

void BM_TransformSetters60(benchmark::State& state)
{
    WriteBackWorld world(60, false);
    float frame = 0.0f;
    for (auto _ : state)
    {
        // Advance is timed here just as in the benchmark above, so its cost is in both figures and
        // they stay comparable.
        world.Advance(frame += 1.0f);
        const ValueArray& v = *world.values;
        for (size_t i = 0; i < world.transforms.size(); ++i)
        {
            Transform& t = *world.transforms[i];
            const float4& p = v.m_PositionValues[i];
            const float4& q = v.m_QuaternionValues[i];
            const float4& s = v.m_ScaleValues[i];
            t.SetLocalPosition(Vector3f(p.x, p.y, p.z));
            t.SetLocalRotation(Quaternionf(q.x, q.y, q.z, q.w));
            t.SetLocalScale(Vector3f(s.x, s.y, s.z));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
}
BENCHMARK(BM_TransformSetters60);
} // namespace
