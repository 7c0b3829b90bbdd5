#pragma once
// Name IDs (CRC-32 of a name's bytes) and the table of the 134 human curves that compiled clips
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

// The IDs the clip's generic binding derivation looks for.
uint32_t PositionXID();
uint32_t QuaternionXID();
uint32_t ScaleXID();

// Builds the table once; safe to call again.
void InitMuscleCurveNames();
// The slot of a name ID, or -1.
int GetMuscleCurveIndex(uint32_t id);
const char* GetMuscleCurveName(int slot);
} // namespace mecanim
