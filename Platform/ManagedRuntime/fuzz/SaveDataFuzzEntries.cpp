/*
 * Runs one input through the save-file reader and traps when a rule is broken. The first byte
 * picks the root class and the array limits that go with it. An accepted graph is written, read
 * and written again, and the two written forms are compared.
 */
#include "Platform/ManagedRuntime/fuzz/SaveDataFuzzEntries.h"

#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/fuzz/SaveRecordShapes.h"

#include <string>
#include <vector>

namespace
{
// A trap works in every build, where assert would vanish under NDEBUG.
void FuzzSaveCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

int FuzzSaveDataOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Managed::RuntimeEnsureReady();
    using namespace SaveRecordShapes;
    const bool achievements = (data[0] & 1) != 0;
    Managed::ClassRecord* rootClass = achievements ? Managed::ClassOf<cSaveDataAchievements>() : Managed::ClassOf<cSaveDataMissions>();
    const auto& limits = achievements ? AchievementLimits() : MissionLimits();
    std::string error;
    Managed::ObjectHeader* root = Managed::BinaryFormatterDeserialize(data + 1, size - 1, rootClass, limits, &error);
    if (root == nullptr)
    {
        // The last match counts, since the message can quote names taken from the input.
        const size_t at = error.rfind(" at offset ");
        FuzzSaveCheck(at != std::string::npos);
        // The marker is 11 characters long, so the number starts right behind it. The selector
        // byte is no part of the file, hence size - 1.
        FuzzSaveCheck(std::stoull(error.substr(at + 11)) <= size - 1);
        return 0;
    }
    FuzzSaveCheck(root->m_Class == rootClass);
    std::vector<uint8_t> again;
    FuzzSaveCheck(Managed::BinaryFormatterSerialize(root, again));
    std::vector<uint8_t> third;
    Managed::ObjectHeader* copy = Managed::BinaryFormatterDeserialize(again.data(), again.size(), rootClass, limits, &error);
    // The second writing is compared with the first, not with the input: a file that lacks a
    // member is accepted but written back with all of them.
    FuzzSaveCheck(copy != nullptr && Managed::BinaryFormatterSerialize(copy, third) && third == again);
    return 0;
}
