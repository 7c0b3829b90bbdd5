// A clip source's muscle-clip "make": its curves compiled into the streamed, dense and constant
// parts the animator samples, checked by sampling the loaded clip against the source curves' own
// evaluation; bindings, start and stop values, the muscle-curve table and the kept settings; make
// entries that name no curve of the clip are refused.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A 2 s clip: "Body" turns about y through three smooth keys, rises (dense), keeps its scale;
// "Body/Light" switches off at 1 s; the Animator's "RootT.x" and a parameter curve.
const char* const kClipSource = R"({"objects": [{"class": "AnimationClip", "fields": {
  "m_Name": "Compiled", "m_Legacy": false, "m_SampleRate": 10,
  "m_RotationCurves": [{"path": "Body", "curve": {"m_Curve": [
    {"time": 0, "value": {"x": 0, "y": 0, "z": 0, "w": 1}, "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0}, "outSlope": {"x": 0, "y": 0.7, "z": 0, "w": 0}},
    {"time": 1, "value": {"x": 0, "y": 0.5, "z": 0, "w": 0.866}, "inSlope": {"x": 0, "y": 0.2, "z": 0, "w": -0.1}, "outSlope": {"x": 0, "y": 0.2, "z": 0, "w": -0.1}},
    {"time": 2, "value": {"x": 0, "y": 0.7071, "z": 0, "w": 0.7071}, "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0}, "outSlope": {"x": 0, "y": 0, "z": 0, "w": 0}}]}}],
  "m_PositionCurves": [{"path": "Body", "curve": {"m_Curve": [
    {"time": 0, "value": {"x": 0, "y": 1, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 1, "y": 0.5, "z": 0}},
    {"time": 2, "value": {"x": 2, "y": 2, "z": 0}, "inSlope": {"x": 1, "y": 0.5, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}]}}],
  "m_ScaleCurves": [{"path": "Body", "curve": {"m_Curve": [
    {"time": 0, "value": {"x": 2, "y": 2, "z": 2}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}},
    {"time": 2, "value": {"x": 2, "y": 2, "z": 2}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}]}}],
  "m_FloatCurves": [
    {"path": "Body/Light", "attribute": "m_IsActive", "classID": 1, "curve": {"m_Curve": [
      {"time": 0, "value": 1, "inSlope": 0, "outSlope": 0}, {"time": 1, "value": 0, "inSlope": 0, "outSlope": 0}]}},
    {"path": "", "attribute": "RootT.x", "classID": 95, "curve": {"m_Curve": [
      {"time": 0.5, "value": 3, "inSlope": 0, "outSlope": 1}, {"time": 2, "value": 4.5, "inSlope": 1, "outSlope": 0}]}},
    {"path": "", "attribute": "Speed", "classID": 95, "curve": {"m_Curve": [
      {"time": 0, "value": 0.25, "inSlope": 0, "outSlope": 0}]}}],
  "m_MuscleClip": {"m_LoopTime": true, "m_LoopBlendPositionXZ": true, "m_KeepOriginalPositionY": false,
                   "m_CycleOffset": 0.25, "m_Level": 0.5}},
  "make": {"muscleClip": MUSCLE}}]})";

// Puts a make value into the clip source. The text goes in unquoted, so it has to be a whole JSON
// value, such as {} or a string with its own quotes. The search is case-sensitive, so it passes
// over "m_MuscleClip" and finds the one placeholder, whose length is the 6.
std::string SourceWith(const std::string& muscle)
{
    std::string source = kClipSource;
    source.replace(source.find("MUSCLE"), 6, muscle);
    return source;
}

// Asks for one curve in each listed part. Transform curves are picked out by path and kind, float
// curves by path and attribute. Scale and Speed are left out because curves that never change
// become constants without being listed.
const char* const kDenseAndStepped = R"({"dense": [{"path": "Body", "kind": "position"}],
  "stepped": [{"path": "Body/Light", "attribute": "m_IsActive"}]})";

class ClipMakingTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureDataBuilderClassesRegistered(); }

    // Builds the source into file bytes, loads them back and returns the first clip found. On a
    // failed build it returns null with the reason in error. The clip comes from m_File, so it is
    // usable until the next successful Load or the end of the test, and callers do not delete it.
    AnimationClip* Load(const std::string& source, std::string& error)
    {
        std::vector<UInt8> bytes;
        if (!BuildSerializedFileFromJson(source, "clip.json", DataBuildOptions(), bytes, error))
            return nullptr;
        m_File = std::make_unique<LoadedFile>(bytes);
        EXPECT_TRUE(m_File->Ok());
        // Entries may be null, so that is tested before the class ID is read; the ID match is what
        // makes the downcast valid.
        for (const auto& [path, object] : m_File->Objects())
            if (object != nullptr && object->GetClassID() == AnimationClip::kClassID)
                return static_cast<AnimationClip*>(object);
        return nullptr;
    }
    // Held by the fixture because Load hands out a raw pointer to an object of this file.
    std::unique_ptr<LoadedFile> m_File;
};

TEST_F(ClipMakingTest, CompiledCurvesSampleAsTheSourceCurvesEvaluate)
{
    std::string error;
    AnimationClip* clip = Load(SourceWith(kDenseAndStepped), error);
    ASSERT_NE(clip, nullptr) << error;
    const mecanim::ClipMuscleConstant* muscle = clip->GetMuscleClip();
    ASSERT_NE(muscle, nullptr);
    const mecanim::Clip& compiled = *muscle->m_Clip;
    // Streamed: rotation (4), the light, RootT.x; dense: position (3); constant: scale (3), Speed.
    EXPECT_EQ(compiled.m_StreamedClip.curveCount, 6u);
    // Counts are of single floats, not of curves: one position curve gives x, y and z.
    EXPECT_EQ(compiled.m_DenseClip.m_CurveCount, 3u);
    // Both ends are sampled: 2 s at 10 samples a second is 20 steps, hence 21 frames.
    EXPECT_EQ(compiled.m_DenseClip.m_FrameCount, 21);
    EXPECT_EQ(compiled.m_DenseClip.m_SampleRate, 10.0f);
    // Scale x, y and z take entries 0 to 2 and Speed, with its single key, takes entry 3.
    ASSERT_EQ(compiled.m_ConstantClip.data.size(), 4u);
    EXPECT_EQ(compiled.m_ConstantClip.data[0], 2.0f);
    EXPECT_EQ(compiled.m_ConstantClip.data[3], 0.25f);
    EXPECT_EQ(muscle->m_StartTime, 0.0f);
    // The stop time comes from the latest key of the whole clip; the light's own last key is at 1
    // s.
    EXPECT_EQ(muscle->m_StopTime, 2.0f);

    const auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    // One binding stands for a whole curve, so 6 bindings cover 13 floats. They follow the order
    // of the values: streamed, then dense, then constant.
    ASSERT_EQ(bindings.size(), 6u);
    EXPECT_EQ(bindings[0].attribute, 2u); // rotation
    EXPECT_EQ(bindings[0].path, mecanim::CRCKey("Body"));
    EXPECT_EQ(bindings[1].classID, 1);
    // Float curves are bound by the hash of their attribute name, while transform curves use the
    // small numbers 1 to 3 checked here.
    EXPECT_EQ(bindings[1].attribute, mecanim::CRCKey("m_IsActive"));
    EXPECT_EQ(bindings[2].attribute, mecanim::CRCKey("RootT.x"));
    EXPECT_EQ(bindings[2].customType, 8);   // a muscle-table curve binds no property
    EXPECT_EQ(bindings[3].attribute, 1u);   // dense position
    EXPECT_EQ(bindings[4].attribute, 3u);   // constant scale
    EXPECT_EQ(bindings[5].customType, 0);   // a parameter curve
    // The table holds a position among the sampled values, not among the bindings: rotation fills
    // 0 to 3 and the light 4, so RootT.x is value 5 although its binding is 2.
    EXPECT_EQ(muscle->m_IndexArray[7], 5);  // RootT.x
    // A muscle curve that the clip does not have is marked with -1.
    EXPECT_EQ(muscle->m_IndexArray[8], -1);
    // The fields' settings are kept.
    EXPECT_TRUE(muscle->m_LoopTime);
    EXPECT_TRUE(muscle->m_LoopBlendPositionXZ);
    EXPECT_FALSE(muscle->m_KeepOriginalPositionY);
    EXPECT_EQ(muscle->m_CycleOffset, 0.25f);
    EXPECT_EQ(muscle->m_Level, 0.5f);

    mecanim::memory::ChainedAllocator allocator;
    // 6 streamed, 3 dense and 4 constant floats; the output array below must have room for them
    // all.
    const uint32_t count = 13;
    mecanim::ClipMemory* memory = mecanim::CreateClipMemory(compiled, count, allocator);
    float values[count];
    mecanim::ClipOutput output{values};
    // Steps of half a dense frame, so that samples fall between frames as well as on them. Since t
    // is accumulated it may miss 1 or 2 by a rounding error, which is why the expected values are
    // worked out from the same t.
    for (float t = 0; t <= 2.0f; t += 0.05f)
    {
        SCOPED_TRACE(t);
        mecanim::SampleClipValues(compiled, t, *memory, output);
        const Quaternionf q = clip->m_RotationCurves[0].curve.EvaluateClamp(t);
        EXPECT_NEAR(values[1], q.y, 1e-5f);
        EXPECT_NEAR(values[3], q.w, 1e-5f);
        // Stepped curves hold each key until the next, so the test is exact and is not made
        // against the source curve, which would fade smoothly from 1 to 0.
        EXPECT_EQ(values[4], t < 1.0f ? 1.0f : 0.0f);
        // Before its first key the root curve holds its first value.
        EXPECT_NEAR(values[5], clip->m_FloatCurves[1].curve.EvaluateClamp(t), 1e-5f);
        // Dense: linear between samples of the curve.
        const Vector3f p = clip->m_PositionCurves[0].curve.EvaluateClamp(t);
        // Position starts at value 6, after the streamed floats. The tolerance is wider than for
        // streamed values because dense ones are interpolated between frames.
        EXPECT_NEAR(values[6], p.x, 2e-2f);
        EXPECT_NEAR(values[7], p.y, 1e-2f);
        // Constants begin at value 9 (6 + 3) and are compared exactly, since their value does not
        // depend on the time.
        EXPECT_EQ(values[9], 2.0f);
        EXPECT_EQ(values[12], 0.25f);
    }
    // At the dense samples the values are the curve's.
    mecanim::SampleClipValues(compiled, 0.7f, *memory, output);
    // At 10 samples a second 0.7 s is frame 7, so no interpolation error is allowed for and the
    // tight tolerance applies.
    EXPECT_NEAR(values[6], clip->m_PositionCurves[0].curve.EvaluateClamp(0.7f).x, 1e-5f);

    // The start and stop values, through the readers.
    ASSERT_EQ(muscle->m_ValueArrayDelta.size(), count);
    EXPECT_NEAR(muscle->m_ValueArrayDelta[1].m_Stop, 0.7071f, 1e-6f);
    EXPECT_EQ(muscle->m_ValueArrayDelta[4].m_Start, 1.0f);
    // The light's last key, 0 at 1 s, is carried on to the clip's stop at 2 s.
    EXPECT_EQ(muscle->m_ValueArrayDelta[4].m_Stop, 0.0f);
    mecanim::xform root;
    // Takes no clip memory, unlike the reader below, because it works from the stored stop values;
    // RootT.x ends at 4.5.
    mecanim::GetRootStopX(root, *muscle);
    EXPECT_NEAR(root.t.x, 4.5f, 1e-6f);
    // Between its keys RootT.x climbs from 3 at 0.5 s with slope 1, so 1.25 s gives 3.75.
    mecanim::GetRootX(root, *muscle, *memory, 1.25f);
    EXPECT_NEAR(root.t.x, clip->m_FloatCurves[1].curve.EvaluateClamp(1.25f), 1e-5f);
    mecanim::DestroyClipMemory(memory, allocator);
}

TEST_F(ClipMakingTest, WithoutListsEveryVaryingCurveIsStreamed)
{
    std::string error;
    AnimationClip* clip = Load(SourceWith("{}"), error);
    ASSERT_NE(clip, nullptr) << error;
    const mecanim::Clip& compiled = *clip->GetMuscleClip()->m_Clip;
    // Position joins the streamed part when it is not listed as dense: 4 for rotation, 3 for
    // position, then the light and RootT.x.
    EXPECT_EQ(compiled.m_StreamedClip.curveCount, 9u);
    EXPECT_EQ(compiled.m_DenseClip.m_CurveCount, 0u);
    EXPECT_EQ(compiled.m_ConstantClip.data.size(), 4u);
    mecanim::memory::ChainedAllocator allocator;
    // The total is still 13 floats, but the order has changed: position is now 4 to 6, the light 7
    // and RootT.x 8.
    mecanim::ClipMemory* memory = mecanim::CreateClipMemory(compiled, 13, allocator);
    // Rotation, position, the light, RootT.x. The light fades as its smooth curve does.
    EXPECT_NEAR(mecanim::SampleClipCurve(compiled, 0.5f, *memory, 7), 0.5f, 1e-5f);
    // Value 4 is position x, which was value 6 when the curve was dense.
    EXPECT_NEAR(mecanim::SampleClipCurve(compiled, 1.5f, *memory, 4),
                clip->m_PositionCurves[0].curve.EvaluateClamp(1.5f).x, 1e-5f);
    mecanim::DestroyClipMemory(memory, allocator);
}

// Covers an unknown kind, a path and an attribute with no curve, an unknown member, and a make
// value that is not an object.
TEST_F(ClipMakingTest, MakeEntriesThatNameNoCurveAreRefused)
{
    struct Case
    {
        const char* muscle;
        // Only a fragment of the expected error. A curve is named there as its path and its kind
        // or attribute, joined by a bar.
        const char* message;
    } cases[] = {
        {R"({"dense": [{"path": "Body", "kind": "colour"}]})", "a muscle clip's curve is"},
        {R"({"dense": [{"path": "Arm", "kind": "position"}]})", "names the curve \"Arm|position\""},
        {R"({"stepped": [{"path": "Body/Light", "attribute": "m_Enabled"}]})", "names the curve \"Body/Light|m_Enabled\""},
        {R"({"sparse": []})", "a clip's \"make\" is"},
        {R"("yes")", "a clip's \"make\" is"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.muscle);
        std::string error;
        // Load also returns null for a file without a clip, so the message check that follows is
        // needed to show that the build itself refused the entry.
        EXPECT_EQ(Load(SourceWith(c.muscle), error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
} // namespace
