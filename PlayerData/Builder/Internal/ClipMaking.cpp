/*
 * Compiles the plain curves of an animation clip into its muscle clip, as the clip's JSON "make"
 * entry asks. MakeClip checks the entry, turns curve references into "<path>|<kind or attribute>"
 * names and hands them to CompileMuscleClip. There each curve that has keys becomes a CurveGroup,
 * and the groups are sorted into streamed, dense and constant parts. That sorted order numbers the
 * curves, and the key stream, samples, constants, value deltas, muscle index table and bindings
 * follow it, so the groups must not be reordered after the sort. Blob memory comes from the clip's
 * own allocator.
 */
#include "PlayerData/Builder/Internal/ClipMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
constexpr uint16_t kTransformClassID = 4;
constexpr int32_t kAnimatorClassID = 95;
// Animator curves that are muscle-table curves bind to no property.
constexpr uint8_t kMuscleCustomType = 8;

// These overloads give floats, vectors and quaternions one way to read a component, so Describe
// can be written once for 1, 3 and 4 components; the float form ignores the index.
inline float Component(const float& v, int)
{
    return v;
}
inline float Component(const Vector3f& v, int i)
{
    return v[i];
}
inline float Component(const Quaternionf& v, int i)
{
    return v[i];
}

// One source curve of 1, 3 or 4 components: its binding, its segments and its values.
struct CurveGroup
{
    std::string name; // "<path>|<kind or attribute>"
    GenericBinding binding;
    int components = 1;
    std::vector<float> times;                           // key times
    // A flat segment has only d, the value it holds. The last key has no segment after it and is
    // stored in that form, as {0, 0, 0, value}.
    std::vector<std::vector<std::array<float, 4>>> keys; // per key, per component: a, b, c, d
    std::function<float(int, float)> value;             // component at a time, clamped to the keys
    bool constant = false;
    // The enumerator order is the curve order: the sort compares these values and the per-part
    // counts are indexed by them, so moving one renumbers the curves.
    enum Part
    {
        kStreamed,
        kDense,
        kConstant
    } part = kStreamed;
};

// Fills the group's times, segments and evaluator from one typed curve and decides whether it is
// constant. Returns false for a curve without keys, which the callers then drop; that is why later
// code may use times.front() and keys.back() without a check.
template <class T>
bool Describe(const AnimationCurveTpl<T>& source, int components, CurveGroup& group)
{
    const int count = source.GetKeyCount();
    if (count == 0)
        return false;
    group.components = components;
    bool constant = true;
    for (int i = 0; i < count; ++i)
    {
        const auto& key = source.GetKey(i);
        group.times.push_back(key.time);
        std::vector<std::array<float, 4>> segment(static_cast<size_t>(components));
        typename AnimationCurveTpl<T>::Cache cache;
        if (i + 1 < count)
            source.CalculateCacheData(cache, i, i + 1, 0.0f);
        for (int c = 0; c < components; ++c)
        {
            if (i + 1 < count)
                segment[size_t(c)] = {Component(cache.coeff[0], c), Component(cache.coeff[1], c),
                                      Component(cache.coeff[2], c), Component(cache.coeff[3], c)};
            else
                segment[size_t(c)] = {0, 0, 0, Component(key.value, c)};
            const std::array<float, 4>& s = segment[size_t(c)];
            // One segment that bends or sits at another value ends the constant state. Two keys of
            // value 5 with flat tangents give {0, 0, 0, 5} twice and stay constant; the same keys
            // with a bulge between them have a nonzero a, b or c and do not. A curve with a single
            // key is constant.
            if (s[0] != 0 || s[1] != 0 || s[2] != 0 || s[3] != Component(source.GetKey(0).value, c))
                constant = false;
        }
        group.keys.push_back(std::move(segment));
    }
    group.constant = constant;
    // The evaluator owns a copy of the curve, shared by all copies of the std::function, so it
    // does not depend on the source reference once Describe has returned.
    auto curve = std::make_shared<AnimationCurveTpl<T>>(source);
    group.value = [curve](int c, float t) { return Component(curve->EvaluateClamp(t), c); };
    return true;
}

// This is the same CRCKey that ControllerMaker applies to the paths of layer masks, so equal paths
// get equal IDs in clips and controllers.
uint32_t HashOf(const std::string& text)
{
    return mecanim::CRCKey(text.c_str(), text.size());
}

// The kind only goes into the name that make entries are matched against; the binding carries the
// attribute number, which the callers give as 1 for position, 2 for rotation and 3 for scale.
void BindTransform(CurveGroup& group, const std::string& path, uint32_t attribute, const char* kind)
{
    group.name = path + "|" + kind;
    group.binding.path = HashOf(path);
    group.binding.attribute = attribute;
    group.binding.classID = kTransformClassID;
}

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Keeps the float's bits instead of converting its value, because the key stream mixes floats and
// integers in one array of 32-bit words: 1.0f becomes 0x3F800000.
uint32_t Word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// "<path>|<kind or attribute>" of one make entry.
bool CurveNameOf(const JsonValue& entry, std::string& name, std::string& why)
{
    const JsonValue* path = entry.IsObject() ? entry.Find("path") : nullptr;
    const JsonValue* kind = entry.IsObject() ? entry.Find("kind") : nullptr;
    const JsonValue* attribute = entry.IsObject() ? entry.Find("attribute") : nullptr;
    // Exactly two members are allowed, so an entry cannot give both a kind and an attribute.
    // {"path": "Hips", "kind": "position"} becomes "Hips|position", the same name BindTransform
    // builds for that curve.
    const bool shaped = path != nullptr && path->IsString() && entry.Size() == 2 &&
                        ((kind != nullptr && kind->IsString() &&
                          (kind->AsString() == "position" || kind->AsString() == "rotation" ||
                           kind->AsString() == "scale")) ||
                         (attribute != nullptr && attribute->IsString()));
    if (!shaped)
    {
        why = "a muscle clip's curve is {\"path\": text, \"kind\": \"position\", \"rotation\" or \"scale\"} or "
              "{\"path\": text, \"attribute\": text}";
        return false;
    }
    name = path->AsString() + "|" + (kind != nullptr ? kind->AsString() : attribute->AsString());
    return true;
}
} // namespace

// The steps depend on their order: gather the groups, settle their parts, find the time range,
// save the old settings, replace the muscle clip, then fill the new one. Unknown curve names and a
// missing time range are found before NewMuscleClip, so those failures leave the old muscle clip
// in place.
bool CompileMuscleClip(AnimationClip& clip, const std::vector<std::string>& denseCurves,
                       const std::vector<std::string>& steppedCurves, std::string& why)
{
    mecanim::InitMuscleCurveNames();
    std::vector<CurveGroup> groups;
    for (const QuaternionCurve& c : clip.m_RotationCurves)
    {
        CurveGroup g;
        BindTransform(g, c.path, 2, "rotation");
        if (Describe(c.curve, 4, g))
            groups.push_back(std::move(g));
    }
    for (const Vector3Curve& c : clip.m_PositionCurves)
    {
        CurveGroup g;
        BindTransform(g, c.path, 1, "position");
        if (Describe(c.curve, 3, g))
            groups.push_back(std::move(g));
    }
    for (const Vector3Curve& c : clip.m_ScaleCurves)
    {
        CurveGroup g;
        BindTransform(g, c.path, 3, "scale");
        if (Describe(c.curve, 3, g))
            groups.push_back(std::move(g));
    }
    for (const FloatCurve& c : clip.m_FloatCurves)
    {
        CurveGroup g;
        g.name = c.path + "|" + c.attribute;
        g.binding.path = HashOf(c.path);
        g.binding.attribute = HashOf(c.attribute);
        g.binding.script = c.script;
        g.binding.classID = uint16_t(c.classID);
        // The custom type is set only for an animator curve whose attribute hash is in the muscle
        // table; other float curves keep the type that a new binding has.
        if (c.classID == kAnimatorClassID && mecanim::GetMuscleCurveIndex(g.binding.attribute) != -1)
            g.binding.customType = kMuscleCustomType;
        if (Describe(c.curve, 1, g))
            groups.push_back(std::move(g));
    }
    // A listed name without a matching group is an error rather than ignored. A curve without keys
    // counts as missing too, since Describe kept it out of the groups.
    for (const std::vector<std::string>* list : {&denseCurves, &steppedCurves})
        for (const std::string& name : *list)
            if (std::none_of(groups.begin(), groups.end(), [&](const CurveGroup& g) { return g.name == name; }))
            {
                why = "the muscle clip of \"" + std::string(clip.GetName()) + "\" names the curve \"" + name +
                      "\", which the clip does not have";
                return false;
            }
    for (CurveGroup& g : groups)
    {
        // Stepping keeps only d: a segment {a, b, c, 5} becomes {0, 0, 0, 5}, which holds 5 until
        // the next key.
        if (Listed(steppedCurves, g.name))
            for (auto& key : g.keys)
                for (auto& segment : key)
                    segment[0] = segment[1] = segment[2] = 0;
        // Constant wins over the lists: a curve named dense that holds one value is stored once in
        // the constant part instead of once per frame.
        g.part = g.constant ? CurveGroup::kConstant
                            : (Listed(denseCurves, g.name) ? CurveGroup::kDense : CurveGroup::kStreamed);
    }
    // Curve order: streamed, dense, constant.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CurveGroup& a, const CurveGroup& b) { return a.part < b.part; });

    // The clip's range as its curves and events give it (the clip's cached range is not made
    // before it is loaded).
    float start = std::numeric_limits<float>::infinity();
    // The range starts inverted, with start above stop, so the first time seen sets both ends.
    float stop = -start;
    for (const CurveGroup& g : groups)
    {
        start = std::min(start, g.times.front());
        stop = std::max(stop, g.times.back());
    }
    for (const AnimationEvent& event : clip.m_Events)
    {
        start = std::min(start, event.time);
        stop = std::max(stop, event.time);
    }
    // A clip with neither curves nor events gets the range 0 to 1; without this the ends would
    // still be infinite and the check below would fail it.
    if (groups.empty() && clip.m_Events.empty())
    {
        start = 0;
        stop = 1;
    }
    if (!std::isfinite(start) || !std::isfinite(stop) || stop < start)
    {
        why = "the muscle clip of \"" + std::string(clip.GetName()) + "\" has no time range";
        return false;
    }

    // The settings the source's fields gave, which compiling keeps (the fields' blob goes with
    // NewMuscleClip).
    struct Settings
    {
        bool flags[10] = {};
        float cycleOffset = 0, orientationOffsetY = 0, level = 0;
        mecanim::float4 averageSpeed;
        float averageAngularSpeed = 0;
    } settings;
    // The flags are saved from the old constant and restored to the new one through this same
    // list, so they pair up by position alone. A further flag needs an entry here and a larger
    // size both here and in Settings.
    auto flagsOf = [](mecanim::ClipMuscleConstant& m) {
        return std::array<bool*, 10>{&m.m_Mirror,
                                     &m.m_LoopTime,
                                     &m.m_LoopBlend,
                                     &m.m_LoopBlendOrientation,
                                     &m.m_LoopBlendPositionY,
                                     &m.m_LoopBlendPositionXZ,
                                     &m.m_KeepOriginalOrientation,
                                     &m.m_KeepOriginalPositionY,
                                     &m.m_KeepOriginalPositionXZ,
                                     &m.m_HeightFromFeet};
    };
    clip.m_MuscleClipSize = clip.MeasureMuscleClipSize();
    if (mecanim::ClipMuscleConstant* old = clip.GetMuscleClip())
    {
        const auto flags = flagsOf(*old);
        for (size_t i = 0; i < flags.size(); ++i)
            settings.flags[i] = *flags[i];
        settings.cycleOffset = old->m_CycleOffset;
        settings.orientationOffsetY = old->m_OrientationOffsetY;
        settings.level = old->m_Level;
        settings.averageSpeed = old->m_AverageSpeed;
        settings.averageAngularSpeed = old->m_AverageAngularSpeed;
    }
    else
    {
        // Without an earlier muscle clip the flags take the values of a default-constructed
        // constant, while the scalar settings stay at the zeros of Settings.
        mecanim::ClipMuscleConstant defaults;
        const auto flags = flagsOf(defaults);
        for (size_t i = 0; i < flags.size(); ++i)
            settings.flags[i] = *flags[i];
    }

    mecanim::ClipMuscleConstant& muscle = clip.NewMuscleClip();
    mecanim::memory::ChainedAllocator& allocator = clip.GetClipAllocator();
    {
        const auto flags = flagsOf(muscle);
        for (size_t i = 0; i < flags.size(); ++i)
            *flags[i] = settings.flags[i];
    }
    muscle.m_CycleOffset = settings.cycleOffset;
    muscle.m_OrientationOffsetY = settings.orientationOffsetY;
    muscle.m_Level = settings.level;
    muscle.m_AverageSpeed = settings.averageSpeed;
    muscle.m_AverageAngularSpeed = settings.averageAngularSpeed;
    muscle.m_StartTime = start;
    muscle.m_StopTime = stop;
    mecanim::Clip* compiled = allocator.Construct<mecanim::Clip>();
    muscle.m_Clip.Set(compiled);

    // Curve indices of each group's first component, and the parts' sizes.
    std::vector<uint32_t> first(groups.size());
    uint32_t counts[3] = {};
    uint32_t next = 0;
    // For example, a streamed rotation, a dense float and a constant position get first = 0, 4 and
    // 5, counts 4, 1 and 3, and next ends at 8. Each part thus owns one unbroken run of curve
    // indices.
    for (size_t g = 0; g < groups.size(); ++g)
    {
        first[g] = next;
        next += uint32_t(groups[g].components);
        counts[groups[g].part] += uint32_t(groups[g].components);
    }

    // The key stream: one frame per key time, each key a segment of its curve; a curve whose
    // first key comes later holds its first value from the first frame; a last frame at the
    // largest float.
    struct StreamKey
    {
        float time;
        uint32_t curve;
        std::array<float, 4> segment;
    };
    std::vector<StreamKey> streamKeys;
    float firstTime = std::numeric_limits<float>::infinity();
    for (const CurveGroup& g : groups)
        if (g.part == CurveGroup::kStreamed)
            firstTime = std::min(firstTime, g.times.front());
    for (size_t gi = 0; gi < groups.size(); ++gi)
    {
        const CurveGroup& g = groups[gi];
        if (g.part != CurveGroup::kStreamed)
            continue;
        for (int c = 0; c < g.components; ++c)
        {
            const uint32_t curve = first[gi] + uint32_t(c);
            // A curve that starts at 0.5 s in a stream starting at 0 s gets an extra flat key at 0
            // s, so the first frame holds a key for each streamed curve.
            if (g.times.front() > firstTime)
                streamKeys.push_back({firstTime, curve, {0, 0, 0, g.keys.front()[size_t(c)][3]}});
            for (size_t k = 0; k < g.times.size(); ++k)
                streamKeys.push_back({g.times[k], curve, g.keys[k][size_t(c)]});
        }
    }
    // Merges the keys of the streamed curves by time, which puts equal times side by side for the
    // framing below. Being stable, the sort leaves the keys of one time in curve order.
    std::stable_sort(streamKeys.begin(), streamKeys.end(),
                     [](const StreamKey& a, const StreamKey& b) { return a.time < b.time; });
    std::vector<uint32_t> words;
    // Each pass writes one frame: its time, its key count, then five words per key (the curve
    // index and four coefficients). A frame with the three components of one position takes 2 + 3
    // * 5 = 17 words. Times are compared exactly, so keys that differ in the last bit land in
    // separate frames.
    for (size_t k = 0; k < streamKeys.size();)
    {
        size_t end = k;
        while (end < streamKeys.size() && streamKeys[end].time == streamKeys[k].time)
            ++end;
        words.push_back(Word(streamKeys[k].time));
        words.push_back(uint32_t(end - k));
        for (; k < end; ++k)
        {
            words.push_back(streamKeys[k].curve);
            for (float f : streamKeys[k].segment)
                words.push_back(Word(f));
        }
    }
    // Curve 0 belongs to groups.front() here, because streamed groups sort first and the count
    // shows that there is one.
    if (counts[CurveGroup::kStreamed] != 0)
    {
        // Curve 0 holds its last value there too, whatever time reaches the frame.
        const CurveGroup& g = groups.front();
        words.push_back(Word(std::numeric_limits<float>::max()));
        words.push_back(1);
        words.push_back(0);
        for (float f : {0.0f, 0.0f, 0.0f, g.keys.back()[0][3]})
            words.push_back(Word(f));
    }
    compiled->m_StreamedClip.curveCount = counts[CurveGroup::kStreamed];
    if (!compiled->m_StreamedClip.data.Resize(words.size(), &allocator))
    {
        why = "the muscle clip of \"" + std::string(clip.GetName()) + "\" could not be allocated";
        return false;
    }
    std::copy(words.begin(), words.end(), compiled->m_StreamedClip.data.begin());

    // The dense part: every sample period from the start to the stop, both ends included.
    mecanim::DenseClip& dense = compiled->m_DenseClip;
    if (counts[CurveGroup::kDense] != 0)
    {
        if (!(clip.m_SampleRate > 0))
        {
            why = "the muscle clip of \"" + std::string(clip.GetName()) + "\" has dense curves and no sample rate";
            return false;
        }
        // The small subtraction keeps rounding noise from adding a frame: 1 s at 30 samples per
        // second gives ceil(29.999) + 1 = 31. When the range is no whole number of periods the
        // last sample lies past the stop: 0.51 s at 10 gives 7 frames ending at 0.6 s, where the
        // clamped evaluator holds the last value.
        const int32_t frames = int32_t(std::ceil((stop - start) * clip.m_SampleRate - 1e-3f)) + 1;
        dense.m_FrameCount = frames;
        dense.m_CurveCount = counts[CurveGroup::kDense];
        dense.m_SampleRate = clip.m_SampleRate;
        dense.m_BeginTime = start;
        dense.m_SampleArray.Resize(size_t(frames) * dense.m_CurveCount, &allocator);
        float* out = dense.m_SampleArray.data();
        for (int32_t f = 0; f < frames; ++f)
        {
            const float time = start + float(f) / clip.m_SampleRate;
            // Samples lie frame by frame and in curve order within a frame, so dense curve d of
            // frame f sits at f * m_CurveCount + d.
            for (const CurveGroup& g : groups)
                if (g.part == CurveGroup::kDense)
                    for (int c = 0; c < g.components; ++c)
                        *out++ = g.value(c, time);
        }
    }

    // The constant part, and every curve's start and stop values.
    compiled->m_ConstantClip.data.Resize(counts[CurveGroup::kConstant], &allocator);
    muscle.m_ValueArrayDelta.Resize(next, &allocator);
    float* constant = compiled->m_ConstantClip.data.data();
    for (size_t gi = 0; gi < groups.size(); ++gi)
    {
        const CurveGroup& g = groups[gi];
        for (int c = 0; c < g.components; ++c)
        {
            const uint32_t curve = first[gi] + uint32_t(c);
            // Evaluation is clamped, so a curve keyed from 1 s to 2 s in a clip from 0 s to 3 s
            // gives its value at 1 s as the start and its value at 2 s as the stop.
            muscle.m_ValueArrayDelta[curve] = mecanim::ValueDelta{g.value(c, start), g.value(c, stop)};
            if (g.part == CurveGroup::kConstant)
                *constant++ = g.keys.front()[size_t(c)][3];
        }
        // Notes which curve drives a muscle slot. The group's first index is enough, as animator
        // curves come from the float curves and have one component.
        if (g.binding.classID == kAnimatorClassID)
            if (const int slot = mecanim::GetMuscleCurveIndex(g.binding.attribute); slot != -1)
                muscle.m_IndexArray[size_t(slot)] = int32_t(first[gi]);
    }

    // There is one binding per group, not per component, in curve order. The first curve of a
    // binding is therefore the sum of the component counts before it.
    clip.m_ClipBindingConstant.genericBindings.clear();
    for (const CurveGroup& g : groups)
        clip.m_ClipBindingConstant.genericBindings.push_back(g.binding);
    clip.m_MuscleClipSize = clip.MeasureMuscleClipSize();
    if (clip.m_MuscleClipSize == 0)
    {
        why = std::string("the muscle clip of \"") + clip.GetName() + "\" could not be measured";
        return false;
    }
    return true;
}

// An object for "muscleClip" compiles, true only measures the muscle clip already there, and false
// or no entry leaves it alone. An empty object compiles as well, with no curve dense or stepped.
bool MakeClip(AnimationClip& clip, const JsonValue& make, std::string& why)
{
    static const char* const kShape =
        "a clip's \"make\" is {\"compressed\": true or false, \"muscleClip\": true, false or {\"dense\": [curve...], "
        "\"stepped\": [curve...]}}";
    // Looks at all members before acting on one, so an unknown or mistyped member fails while the
    // clip is still unchanged.
    for (const auto& [key, value] : make.Members())
    {
        const bool known = (key == "compressed" && value.IsBool()) ||
                           (key == "muscleClip" && (value.IsBool() || value.IsObject()));
        if (!known)
        {
            why = kShape;
            return false;
        }
    }
    if (const JsonValue* compressed = make.Find("compressed"))
        clip.m_Compressed = compressed->AsBool();
    const JsonValue* muscle = make.Find("muscleClip");
    if (muscle != nullptr && muscle->IsObject())
    {
        std::vector<std::string> lists[2];
        for (const auto& [key, value] : muscle->Members())
        {
            if ((key != "dense" && key != "stepped") || !value.IsArray())
            {
                why = kShape;
                return false;
            }
            std::vector<std::string>& list = lists[key == "dense" ? 0 : 1];
            for (size_t i = 0; i < value.Size(); ++i)
            {
                std::string name;
                if (!CurveNameOf(value[i], name, why))
                    return false;
                list.push_back(name);
            }
        }
        return CompileMuscleClip(clip, lists[0], lists[1], why);
    }
    if (muscle != nullptr && muscle->AsBool())
    {
        // The stored size has to describe the muscle clip as it now is; a size of zero means it
        // could not be measured.
        clip.m_MuscleClipSize = clip.MeasureMuscleClipSize();
        if (clip.m_MuscleClipSize == 0)
        {
            why = std::string("the muscle clip of \"") + clip.GetName() + "\" could not be measured";
            return false;
        }
    }
    return true;
}
