/*
 * Merges the curve bindings of a controller's clips into one ordered list of values and records,
 * per clip, the position of the curve that feeds each value. CreateControllerBindingSet resolves
 * the clips, classes the distinct bindings as animated or constant, numbers the values per kind,
 * and then derives the clip tables, value constant, layer masks and parameter links from that
 * numbering. An index of a given kind therefore means the same value in a clip table, in the value
 * constant and in a layer mask. The steps must run in order, since later ones read what earlier
 * ones left in the map and the lists. The arrays of the result come from the caller's allocator,
 * and the Destroy functions return them to it.
 */
#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"

#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace mecanim
{
namespace
{
constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;
// An Animator binding with this custom type gets no value, yet it still takes up one curve
// position in its clip.
constexpr uint8_t kAnimatorIgnoredCustomType = 8;
// The curve tables hold signed 16-bit positions.
constexpr uint32_t kMaxBindableCurves = 32767;

// Key order of the binding map, which also decides what counts as the same binding. Two transform
// bindings are equal when attribute and path match, whatever their other fields hold; other
// bindings must agree in every field compared below.
struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        if (a.classID == kTransformClassID && b.classID == kTransformClassID)
        {
            // Attribute before path groups all positions, then rotations, then scales, so each
            // kind is numbered in path order.
            if (a.attribute != b.attribute)
                return a.attribute < b.attribute;
            return a.path < b.path;
        }
        // Mapping the transform class to -1 sorts transforms ahead of every other class, including
        // class 0.
        const int32_t ca = a.classID == kTransformClassID ? -1 : int32_t(a.classID);
        const int32_t cb = b.classID == kTransformClassID ? -1 : int32_t(b.classID);
        if (ca != cb)
            return ca < cb;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// State of one binding over all clips. It only moves forward, from unseen to constant to animated,
// so the order in which clips are visited cannot turn an animated binding back into a constant
// one.
enum class BindingState
{
    kUnseen,
    kConstant,
    kAnimated,
};

// What the build learns about one distinct binding: step 2 fills state and values, step 4 fills
// kind and index. The index counts within the kind and stays -1 for bindings without a value.
struct BindingInfo
{
    int32_t kind = kBindNone;
    int32_t index = -1;
    BindingState state = BindingState::kUnseen;
    // Meaningful only while the state is constant; positions and scales use the first three.
    float values[4] = {};
};

// Number of consecutive curves a binding occupies. Summing it over a clip's bindings in order
// gives each binding's first curve: a position, a rotation and a float start at 0, 3 and 7, and
// the next binding starts at 8.
uint32_t ComponentCount(const GenericBinding& binding)
{
    if (binding.classID != kTransformClassID)
        return 1;
    if (binding.attribute == 2)
        return 4;
    return binding.attribute == 1 || binding.attribute == 3 ? 3 : 1;
}

// Curves are numbered streamed first, then dense, then constant, so this sum is also the position
// of the first constant curve.
uint32_t NonConstantCurveCount(const ClipMuscleConstant& muscle)
{
    const Clip* clip = muscle.m_Clip.Get();
    return clip != nullptr ? clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount : 0;
}

// The memory is not initialised, so callers fill it. A count of zero gives null, which
// ReleaseSetArray accepts, and the alignment is at least 4.
template <class T> T* AllocateSetArray(uint32_t count, memory::Allocator& allocator, size_t align = alignof(T))
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(sizeof(T) * count, align < 4 ? 4 : align));
}

void ReleaseSetArray(void* p, memory::Allocator& allocator)
{
    if (p != nullptr)
        allocator.Deallocate(p);
}

uint32_t CountLeaves(const BlendTreeConstant& tree, uint32_t node)
{
    const BlendTreeNodeConstant* n = tree.m_NodeArray[node].Get();
    if (n == nullptr)
        return 0;
    uint32_t count = n->IsLeaf() ? 1 : 0;
    // A 1D blend plays at most two neighbouring children at once, so the largest sum of an
    // adjacent pair counts instead of the total. Children with 3, 1 and 2 leaves give sums of 3, 4
    // and 3, hence 4.
    if (n->m_BlendType == kSimple1D)
    {
        uint32_t previous = 0;
        uint32_t best = count;
        for (uint32_t child : n->m_ChildIndices)
        {
            const uint32_t here = CountLeaves(tree, child);
            best = std::max(best, previous + here);
            previous = here;
        }
        return best;
    }
    // Other blend types may give weight to all children at the same time, so their leaves add up.
    for (uint32_t child : n->m_ChildIndices)
        count += CountLeaves(tree, child);
    return count;
}

void RefuseOversizedClip(const AnimationClip& clip, uint32_t curveCount)
{
    char text[400];
    // snprintf cuts the message at the buffer size, so a long clip name cannot overrun it.
    std::snprintf(text, sizeof text,
                  "AnimationClip '%s' has %u curves, more than an Animator can bind; the clip is not animated",
                  clip.GetName(), unsigned(curveCount));
    ErrorString(text);
}
} // namespace

uint32_t GetClipCurveCount(const ClipMuscleConstant& muscle)
{
    const Clip* clip = muscle.m_Clip.Get();
    if (clip == nullptr)
        return 0;
    return clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.data.size();
}

uint32_t CountBlendTreeMaxLeaves(const BlendTreeConstant& tree)
{
    return tree.m_NodeArray.empty() ? 0 : CountLeaves(tree, 0);
}

// Allocates the set with its per-clip, per-parameter and per-layer arrays in their empty state.
// Clip tables, masks and the value constant stay null until CreateControllerBindingSet fills them.
// Layers, state machines and states are followed without null tests, so their links must be valid.
ControllerClipSet* CreateControllerClipSet(const ControllerConstant& constant, uint32_t clipCount,
                                           memory::Allocator& allocator)
{
    auto* set = allocator.Construct<ControllerClipSet>();
    set->m_LayerCount = constant.m_LayerArray.size();
    set->m_ClipCount = clipCount;
    set->m_Clips = clipCount != 0 ? allocator.Construct<ControllerClipEntry>(clipCount) : nullptr;
    const ValueArrayConstant* values = constant.m_Values.Get();
    set->m_ParameterCount = values != nullptr ? values->m_ValueArray.size() : 0;
    set->m_ParameterCurve = AllocateSetArray<int32_t>(set->m_ParameterCount, allocator);
    // -1 means that no curve drives the parameter; step 10 overwrites the entries that have one.
    std::fill_n(set->m_ParameterCurve, set->m_ParameterCount, -1);
    set->m_LayerMasks = AllocateSetArray<ValueArrayMask*>(set->m_LayerCount, allocator);
    std::fill_n(set->m_LayerMasks, set->m_LayerCount, nullptr);

    uint32_t most = 0;
    for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
    {
        const uint32_t machine = layer->m_StateMachineIndex;
        if (machine == kValueIndexNone || machine >= constant.m_StateMachineArray.size())
            continue;
        for (const OffsetPtr<StateConstant>& state : constant.m_StateMachineArray[machine]->m_StateConstantArray)
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                if (!tree.IsNull())
                    most = std::max(most, CountBlendTreeMaxLeaves(*tree));
    }
    // Twice the largest tree, and never below 2: a largest tree of 3 leaves gives 6, and a
    // controller without blend trees gives 2.
    set->m_MaxBlendedClips = std::max(2u, 2 * most);
    return set;
}

// Frees what the set owns. The muscle clips and object mappings in the entries belong to the
// AnimationClips and are left alone. The allocator must be the one the set was created with.
void DestroyControllerClipSet(ControllerClipSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(set->m_LayerMasks[i], allocator);
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        ControllerClipEntry& entry = set->m_Clips[i];
        for (int16_t* table :
             {entry.m_PositionCurve, entry.m_RotationCurve, entry.m_ScaleCurve, entry.m_FloatCurve, entry.m_ObjectCurve})
            ReleaseSetArray(table, allocator);
    }
    ReleaseSetArray(set->m_Clips, allocator);
    ReleaseSetArray(set->m_ParameterCurve, allocator);
    ReleaseSetArray(set->m_LayerMasks, allocator);
    DestroyValueArrayConstant(set->m_BindingValueConstant, allocator);
    allocator.Deallocate(set);
}

// Builds the whole set in one pass over the steps marked below. The caller owns the result and
// releases it with DestroyControllerBindingSet and the same allocator.
ControllerBindingSet* CreateControllerBindingSet(const ControllerConstant* constant, const AnimationClipVector& clips,
                                                 memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    const uint32_t clipCount = uint32_t(clips.size());
    ControllerClipSet* clipSet = CreateControllerClipSet(*constant, clipCount, allocator);
    clipSet->m_ObjectMappingStride = 4;

    // Step 1: resolve the clips; clips too large for the tables are left without bindings.
    std::vector<const AnimationClip*> sources(clipCount, nullptr);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        ControllerClipEntry& entry = clipSet->m_Clips[i];
        entry.m_ClipIndex = int32_t(i);
        const AnimationClip* clip = DereferenceAs<AnimationClip>(clips[i].GetInstanceID());
        const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        if (muscle == nullptr)
            continue;
        // Stored before the size test, so a refused clip keeps its muscle clip and object mapping
        // but has null curve tables and a used count of 0.
        entry.m_Clip = muscle;
        // Borrowed pointer into the clip's own vector: it is valid only while the clip lives and
        // that mapping is not resized.
        entry.m_ObjectMapping = clip->m_ClipBindingConstant.pptrCurveMapping.data();
        entry.m_ObjectMappingCount = uint32_t(clip->m_ClipBindingConstant.pptrCurveMapping.size());
        if (HasMotionCurves(*muscle))
            clipSet->m_HasMotionCurves = 1;
        uint32_t bound = 0;
        for (const GenericBinding& binding : clip->m_ClipBindingConstant.genericBindings)
            bound += ComponentCount(binding);
        // The curve data and the bindings may disagree on the count. Table positions are derived
        // from the bindings, so both have to stay within the limit.
        const uint32_t curves = std::max(GetClipCurveCount(*muscle), bound);
        if (curves > kMaxBindableCurves)
        {
            // A second entry of the same clip is refused silently: one message per clip.
            if (std::find(clips.begin(), clips.begin() + i, clips[i]) == clips.begin() + i)
                RefuseOversizedClip(*clip, GetClipCurveCount(*muscle));
            continue;
        }
        // From here on a null source means the clip is skipped, while its entry keeps its place so
        // that entries still match the clip list by index.
        sources[i] = clip;
    }

    // Step 2: every distinct binding, animated or constant with its values.
    std::map<GenericBinding, BindingInfo, BindingOrder> map;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        if (sources[i] == nullptr)
            continue;
        const ClipMuscleConstant& muscle = *clipSet->m_Clips[i].m_Clip;
        const uint32_t nonConstant = NonConstantCurveCount(muscle);
        const Clip* clip = muscle.m_Clip.Get();
        // Position of the binding's first curve; it must advance for every binding, in the clip's
        // order, including those that end up without a value.
        uint32_t p = 0;
        for (const GenericBinding& binding : sources[i]->m_ClipBindingConstant.genericBindings)
        {
            // Creates an unseen entry on first sight and otherwise returns what earlier clips left
            // there.
            BindingInfo& info = map[binding];
            const uint32_t components = ComponentCount(binding);
            // Only transform bindings are ever treated as constant; a float or object binding
            // counts as animated even when its curve lies in the constant part.
            if (p < nonConstant || binding.classID != kTransformClassID)
                info.state = BindingState::kAnimated;
            else
            {
                float values[4] = {};
                // Offset into the constant data. With 5 streamed and dense curves, a position at
                // curve 7 reads constants 2 to 4; entries past the end of the data read as 0.
                const uint32_t first = p - nonConstant;
                for (uint32_t c = 0; c < components; ++c)
                    if (clip != nullptr && first + c < clip->m_ConstantClip.data.size())
                        values[c] = clip->m_ConstantClip.data[first + c];
                if (info.state == BindingState::kUnseen)
                {
                    std::memcpy(info.values, values, sizeof values);
                    // The binding stays constant as long as each later clip holding it has the
                    // same constant values. The comparison is bitwise, so 0.0 and -0.0 differ and
                    // make it animated.
                    info.state = BindingState::kConstant;
                }
                else if (info.state == BindingState::kConstant &&
                         std::memcmp(info.values, values, components * sizeof(float)) != 0)
                    info.state = BindingState::kAnimated;
            }
            p += components;
        }
    }

    // Step 3: animated entries first, then constant ones, each in map order.
    using MapEntry = std::pair<const GenericBinding, BindingInfo>;
    // Pointers into the map remain valid because a std::map does not move its nodes and nothing is
    // inserted after this point. Writing through them in step 4 updates the entries that step 6
    // looks up.
    std::vector<MapEntry*> ordered;
    ordered.reserve(map.size());
    // Putting animated entries first makes the animated transforms a prefix of the transform list,
    // so a single count separates them from the constant ones.
    for (MapEntry& entry : map)
        if (entry.second.state == BindingState::kAnimated)
            ordered.push_back(&entry);
    for (MapEntry& entry : map)
        if (entry.second.state != BindingState::kAnimated)
            ordered.push_back(&entry);

    // Steps 4 and 5: kinds, indices and the lists.
    std::vector<GenericBinding> floats, objects;
    std::vector<TransformBinding> transforms;
    std::vector<float> constantValues;
    uint32_t animatedTransforms = 0;
    // Each counter runs on from the animated into the constant entries: with one animated and one
    // constant position, the animated one gets index 0 and the constant one index 1.
    int32_t positions = 0, rotations = 0, scales = 0;
    for (MapEntry* entry : ordered)
    {
        const GenericBinding& binding = entry->first;
        BindingInfo& info = entry->second;
        if (binding.classID == kTransformClassID)
        {
            switch (binding.attribute)
            {
            case 1:
                info.kind = kBindPosition;
                info.index = positions++;
                break;
            case 2:
                info.kind = kBindRotation;
                info.index = rotations++;
                break;
            case 3:
                info.kind = kBindScale;
                info.index = scales++;
                break;
            default:
                info.kind = kBindNone;
                // Continues the loop over the entries, so a transform with another attribute gets
                // no index and never enters the list.
                continue;
            }
            transforms.push_back(TransformBinding{binding.path, binding.attribute});
            // Ends up as the length of the animated prefix, since no animated transform follows a
            // constant one.
            if (info.state == BindingState::kAnimated)
                animatedTransforms = uint32_t(transforms.size());
            else
                constantValues.insert(constantValues.end(), info.values, info.values + ComponentCount(binding));
        }
        else if (binding.isPPtrCurve != 0)
        {
            info.kind = kBindObject;
            info.index = int32_t(objects.size());
            objects.push_back(binding);
        }
        else if (binding.classID == kAnimatorClassID && binding.customType == kAnimatorIgnoredCustomType)
            info.kind = kBindNone;
        else
        {
            info.kind = kBindFloat;
            info.index = int32_t(floats.size());
            floats.push_back(binding);
        }
    }

    // Steps 6 and 7: per clip, which curve feeds each value.
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        if (sources[i] == nullptr)
            continue;
        ControllerClipEntry& entry = clipSet->m_Clips[i];
        // All clips get tables of the same length per kind, so an index valid for one bound clip
        // is valid for the others; -1 marks values the clip does not feed.
        auto table = [&](uint32_t count) {
            int16_t* t = AllocateSetArray<int16_t>(count, allocator);
            std::fill_n(t, count, int16_t(-1));
            return t;
        };
        entry.m_PositionCurve = table(uint32_t(positions));
        entry.m_RotationCurve = table(uint32_t(rotations));
        entry.m_ScaleCurve = table(uint32_t(scales));
        entry.m_FloatCurve = table(uint32_t(floats.size()));
        entry.m_ObjectCurve = table(uint32_t(objects.size()));
        uint32_t p = 0;
        uint32_t end = 0;
        for (const GenericBinding& binding : sources[i]->m_ClipBindingConstant.genericBindings)
        {
            // The lookup cannot fail, because step 2 entered every binding of each clip that still
            // has a source.
            const BindingInfo& info = map.find(binding)->second;
            int16_t* target = nullptr;
            switch (info.kind)
            {
            case kBindFloat: target = entry.m_FloatCurve; break;
            case kBindObject: target = entry.m_ObjectCurve; break;
            case kBindPosition: target = entry.m_PositionCurve; break;
            case kBindRotation: target = entry.m_RotationCurve; break;
            case kBindScale: target = entry.m_ScaleCurve; break;
            default: break;
            }
            // Only the first curve is stored; the remaining components follow it directly. The
            // cast keeps the value because step 1 limited the positions to 16 bits.
            if (target != nullptr)
                target[info.index] = int16_t(p);
            p += ComponentCount(binding);
            // The state covers all clips, so a curve that is constant here but animated through
            // another clip still extends the range. Such a position at curve 7 moves the end to
            // 10.
            if (info.state == BindingState::kAnimated)
                end = p;
        }
        int32_t largest = -1;
        for (int32_t index : entry.m_Clip->m_IndexArray)
            largest = std::max(largest, index);
        // The muscle curves are read through the index array and may lie beyond the bound ones: an
        // end of 12 and a largest index of 20 give 21. Without any index, largest + 1 is 0.
        entry.m_UsedCurveCount = std::max(end, uint32_t(largest + 1));
    }

    // Step 8: the value constant of every animated value.
    const uint32_t valueCount = uint32_t(floats.size() + objects.size() + transforms.size());
    auto* valueConstant = allocator.Construct<ValueArrayConstant>();
    valueConstant->m_ValueArray.Adopt(CreateValueConstantArray(valueCount, 4, allocator), valueCount);
    {
        uint32_t v = 0;
        for (uint32_t k = 0; k < floats.size(); ++k, ++v)
        {
            ValueConstant& c = valueConstant->m_ValueArray[v];
            c.m_ID = floats[k].attribute;
            c.m_Type = kFloatType;
            c.m_Index = k;
        }
        for (uint32_t k = 0; k < objects.size(); ++k, ++v)
        {
            ValueConstant& c = valueConstant->m_ValueArray[v];
            c.m_ID = objects[k].attribute;
            c.m_Type = kIntType;
            c.m_Index = k;
        }
        // Counts positions, rotations and scales separately over the same order as step 4, so
        // m_Index equals the index used in the clip tables. Only attributes 1 to 3 reach this
        // list, which keeps the subscript in range.
        uint32_t next[3] = {0, 0, 0};
        for (const TransformBinding& t : transforms)
        {
            ValueConstant& c = valueConstant->m_ValueArray[v++];
            c.m_ID = t.m_Path;
            c.m_Type = t.m_Attribute == 1 ? kPositionType : t.m_Attribute == 2 ? kQuaternionType : kScaleType;
            c.m_Index = next[t.m_Attribute - 1]++;
        }
    }
    clipSet->m_BindingValueConstant = valueConstant;

    // Step 9: the layers' masks.
    for (uint32_t l = 0; l < clipSet->m_LayerCount; ++l)
    {
        ValueArrayMask* mask = CreateValueArrayMask(valueConstant, allocator);
        clipSet->m_LayerMasks[l] = mask;
        const SkeletonMask* skeleton = constant->m_LayerArray[l]->m_SkeletonMask.Get();
        for (const ValueConstant& value : valueConstant->m_ValueArray)
        {
            // Without a skeleton mask, or with an empty one, everything passes; float values pass
            // in any case.
            bool passes = skeleton == nullptr || skeleton->m_Data.empty() || value.m_Type == kFloatType;
            if (!passes)
                for (const SkeletonMaskElement& element : skeleton->m_Data)
                    if (element.m_Weight > 0.0f && (element.m_PathHash == value.m_ID || value.m_ID == 0))
                    {
                        passes = true;
                        break;
                    }
            switch (value.m_Type)
            {
            case kFloatType: mask->m_FloatValues[value.m_Index] = passes; break;
            case kIntType: mask->m_IntValues[value.m_Index] = passes; break;
            case kPositionType: mask->m_PositionValues[value.m_Index] = passes; break;
            case kQuaternionType: mask->m_QuaternionValues[value.m_Index] = passes; break;
            case kScaleType: mask->m_ScaleValues[value.m_Index] = passes; break;
            default: break;
            }
        }
    }

    // Step 10: parameters driven by an Animator curve.
    for (uint32_t k = 0; k < floats.size(); ++k)
    {
        if (floats[k].classID != kAnimatorClassID)
            continue;
        const uint32_t parameter = FindValueIndex(constant->m_Values.Get(), floats[k].attribute);
        // Links by id: the curve's attribute has to equal the parameter's id. The stored number
        // indexes the float bindings, not the whole value array.
        if (parameter != kValueIndexNone)
            clipSet->m_ParameterCurve[parameter] = int32_t(k);
    }

    // Step 11.
    const uint32_t gravity = FindValueIndex(valueConstant, CRCKey("GravityWeight"));
    // Converts the position in the value array to the index within the value's kind; -1 means no
    // clip binds it.
    clipSet->m_GravityWeightIndex = gravity != kValueIndexNone ? int32_t(valueConstant->m_ValueArray[gravity].m_Index) : -1;

    // Step 12.
    auto* set = allocator.Construct<ControllerBindingSet>();
    // Moves a temporary list into allocator memory, since the vectors end with this function. An
    // empty list leaves a null pointer and a count of 0.
    auto copy = [&](const auto& list, auto*& out, uint32_t& count) {
        using T = typename std::decay_t<decltype(list)>::value_type;
        count = uint32_t(list.size());
        out = AllocateSetArray<T>(count, allocator);
        if (count != 0)
            std::memcpy(static_cast<void*>(out), list.data(), count * sizeof(T));
    };
    copy(floats, set->m_FloatBindings, set->m_FloatBindingCount);
    copy(objects, set->m_ObjectBindings, set->m_ObjectBindingCount);
    copy(transforms, set->m_TransformBindings, set->m_TransformBindingCount);
    copy(constantValues, set->m_ConstantValues, set->m_ConstantValueCount);
    set->m_AnimatedTransformCount = animatedTransforms;
    set->m_ClipSet = clipSet;
    return set;
}

// Also destroys the clip set, which must therefore not be released separately.
void DestroyControllerBindingSet(ControllerBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    ReleaseSetArray(set->m_FloatBindings, allocator);
    ReleaseSetArray(set->m_ObjectBindings, allocator);
    ReleaseSetArray(set->m_TransformBindings, allocator);
    ReleaseSetArray(set->m_ConstantValues, allocator);
    DestroyControllerClipSet(set->m_ClipSet, allocator);
    allocator.Deallocate(set);
}
} // namespace mecanim
