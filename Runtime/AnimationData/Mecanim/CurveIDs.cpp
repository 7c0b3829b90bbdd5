/*
 * Builds two name tables and answers lookups on them: the graph's port names, addressed by fixed
 * index, and the human curves, addressed by slot or by CRC key. Each table is filled once behind
 * its own once_flag, and the lookups trigger that fill themselves, so callers need no set-up call.
 * After the fill the tables are only read, which lets threads share them without a lock. Curve
 * slots come purely from the order in which the names are generated, so reordering any name list
 * renumbers the curves.
 */
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"

#include "Runtime/PlatformServices/Crc32.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <string>

namespace mecanim
{
namespace
{
// Position matters: muscle i lands in curve slot 42 + i, so "Jaw Close" at 16 becomes slot 58 and
// the last entry, 51, becomes slot 93.
const char* const kBodyMuscleNames[52] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
    "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
    "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
    "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
    "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
    "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
    "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out"};
// Each bone takes seven consecutive slots, three for T and four for Q. LeftFoot starts at 14,
// RightFoot at 21, LeftHand at 28 and RightHand at 35.
const char* const kGoalBoneNames[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerMuscleNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

struct CurveTable
{
    // Indexed by slot and never reordered, so a pointer to a name stays valid for the life of the
    // program.
    char names[kMuscleCurveCount][128] = {};
    struct Pair
    {
        // Kept beside the ID because sorting the pairs separates their position from the slot.
        int slot;
        uint32_t id;
    } ids[kMuscleCurveCount] = {};
};

CurveTable gCurveTable;

// Indices are fixed: other code names entries by number.
const char* const kPortNames[kMecanimNameIDCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin",
    "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA",
    "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem",
    "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX",
    "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime",
    "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime",
    "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt",
    "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ",
    "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve"};

// Zero until the one fill; readers after call_once see it complete.
NameIDEntry gPortNameTable[kMecanimNameIDCount];
// Separate from the curve table's flag, so using one table does not build the other.
std::once_flag gPortNameTableOnce;

void BuildPortNameTable()
{
    for (int i = 0; i < kMecanimNameIDCount; ++i)
        gPortNameTable[i] = {CRCKey(kPortNames[i]), kPortNames[i]};
}
std::once_flag gCurveTableOnce;

void SetName(int slot, const std::string& name)
{
    // Copies at most 127 characters; strncpy adds no terminator when the name fills that space, so
    // the next line writes one.
    std::strncpy(gCurveTable.names[slot], name.c_str(), 127);
    gCurveTable.names[slot][127] = '\0';
}

void BuildCurveTable()
{
    static const char* const kFixed[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                           "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                           "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
    // The running slot must end at 134: 14 fixed names, 4 × 7 = 28 goal names, 52 body muscles and
    // 2 × 5 × 4 = 40 finger muscles. A longer list would write past the table.
    int slot = 0;
    for (const char* name : kFixed)
        SetName(slot++, name);
    for (const char* bone : kGoalBoneNames)
    {
        for (const char* axis : {".x", ".y", ".z"})
            SetName(slot++, std::string(bone) + "T" + axis);
        for (const char* axis : {".x", ".y", ".z", ".w"})
            SetName(slot++, std::string(bone) + "Q" + axis);
    }
    for (const char* muscle : kBodyMuscleNames)
        SetName(slot++, muscle);
    // Left-hand fingers fill slots 94 to 113 and right-hand ones 114 to 133. Slot 95, for example,
    // is "LeftHand.Thumb.Spread".
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : kFingerNames)
            for (const char* muscle : kFingerMuscleNames)
                SetName(slot++, std::string(hand) + finger + "." + muscle);
    // Runs after all names are set, since each key is computed from the stored, possibly shortened
    // text.
    for (int i = 0; i < kMuscleCurveCount; ++i)
        gCurveTable.ids[i] = {i, CRCKey(gCurveTable.names[i])};
    // Orders only the pairs by ID; the names stay in slot order, so lookups by slot are
    // unaffected.
    std::sort(std::begin(gCurveTable.ids), std::end(gCurveTable.ids),
              [](const CurveTable::Pair& a, const CurveTable::Pair& b) { return a.id < b.id; });
}
} // namespace

uint32_t CRCKey(const char* name, size_t length)
{
    return Crc32Compute(name, length);
}

uint32_t CRCKey(const char* name)
{
    // The terminator is not part of the key, so this agrees with the length form given the same
    // characters. The name must not be null.
    return CRCKey(name, std::strlen(name));
}

const NameIDEntry* InitMecanimNameIDs()
{
    // Concurrent first callers wait here until the fill is finished, and later calls go straight
    // through to the same table.
    std::call_once(gPortNameTableOnce, BuildPortNameTable);
    return gPortNameTable;
}

uint32_t GetMecanimNameID(int index)
{
    // The range is a caller's precondition: assert is compiled out under NDEBUG, and the index is
    // then used as given.
    assert(index >= 0 && index < kMecanimNameIDCount);
    return InitMecanimNameIDs()[index].m_ID;
}

uint32_t PositionXID()
{
    return GetMecanimNameID(kPositionXNameIndex);
}

uint32_t QuaternionXID()
{
    return GetMecanimNameID(kQuaternionXNameIndex);
}

uint32_t ScaleXID()
{
    return GetMecanimNameID(kScaleXNameIndex);
}

void InitMuscleCurveNames()
{
    std::call_once(gCurveTableOnce, BuildCurveTable);
}

int GetMuscleCurveIndex(uint32_t id)
{
    InitMuscleCurveNames();
    // Compares against every pair until one matches and returns its stored slot, not its position
    // in the sorted array.
    for (const CurveTable::Pair& pair : gCurveTable.ids)
        if (pair.id == id)
            return pair.slot;
    return -1;
}

const char* GetMuscleCurveName(int slot)
{
    InitMuscleCurveNames();
    // An out-of-range slot, including the -1 of a failed lookup, yields an empty string rather
    // than null, so the result can be printed directly.
    return slot >= 0 && slot < kMuscleCurveCount ? gCurveTable.names[slot] : "";
}
} // namespace mecanim
