#pragma once
// Name IDs (CRC-32 of a name's bytes), the evaluation graph's reserved port names, and the table of the 134 human curves that compiled clips
// index: root motion, body root, the four IK goals, the 52 body muscles and the finger muscles.

#include <cstddef>
#include <cstdint>

namespace mecanim
{
constexpr int kMuscleCurveCount = 134;
// Slots above this one are goal, muscle or finger curves: a clip animating one is a human motion.
constexpr int kLastRootCurveSlot = 13;

uint32_t CRCKey(const char* name);
uint32_t CRCKey(const char* name, size_t length);

// One reserved port name of the evaluation graph and its name ID.
struct NameIDEntry
{
    uint32_t m_ID;
    const char* m_Name;
};
constexpr int kMecanimNameIDCount = 103;
constexpr int kGravityWeightNameIndex = 43;
constexpr int kPositionXNameIndex = 92;
constexpr int kQuaternionXNameIndex = 95;
constexpr int kScaleXNameIndex = 99;

// The port-name table (entry 0), built on the first call from any thread.
const NameIDEntry* InitMecanimNameIDs();
// The ID of port entry index (0 to 102; others assert).
uint32_t GetMecanimNameID(int index);

// The IDs the clip's generic binding derivation looks for (port entries 92, 95, 99).
uint32_t PositionXID();
uint32_t QuaternionXID();
uint32_t ScaleXID();

// Builds the table once; safe to call again.
void InitMuscleCurveNames();
// The slot of a name ID, or -1.
int GetMuscleCurveIndex(uint32_t id);
const char* GetMuscleCurveName(int slot);
} // namespace mecanim
