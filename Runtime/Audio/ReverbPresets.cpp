/*
 * Holds the table of reverb presets and the filter that passes reverb values to the audio kit's
 * DSP unit. On Update the filter first copies the chosen preset's row over its own fields, then
 * sends the fields to the unit as numbered parameters. With the user preset the copy is skipped
 * and the fields go out as they were set. CheckConsistency limits the fields to their ranges,
 * while rows copied by ApplyPreset are not clamped again.
 */
#include "Runtime/Audio/ReverbPresets.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

#include "Platform/AudioKit/DSP.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioReverbFilter)

namespace
{
// The object model cannot see these classes: this module provides the class table's lines 164.
const bool s_AudioReverbFilterProvided = []
{
    // Runs during static initialisation, before main, through the bool that the lambda sets.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioReverbFilter));
    return true;
}();

// Off, generic, padded cell, room, bathroom, living room, stone room, auditorium, concert hall,
// cave, arena, hangar, carpeted hallway, hallway, stone corridor, alley, forest, city, mountains,
// quarry, plain, parking lot, sewer pipe, underwater, drugged, dizzy, psychotic.
const FMOD::REVERB_PROPERTIES kReverbPresetRows[kReverbPresetCount] = {
    {0,      -1,  1.0f,   -10000, -10000, 0,       1.0f,   1.0f, 1.0f, -2602,
     0.007f, 200, 0.011f, 0.25f,  0.0f,   5000.0f, 250.0f, 0.0f, 0.0f, 0x33f}, // 0
    {0,      0,   1.0f,   -1000, -100, 0,       1.49f,  0.83f,  1.0f,   -2602,
     0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 1
    {0,      1,   1.0f,   -1000, -6000, 0,       0.17f,  0.1f,   1.0f,   -1204,
     0.001f, 207, 0.002f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 2
    {0,      2,  1.0f,   -1000, -454, 0,       0.4f,   0.83f,  1.0f,   -1646,
     0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 3
    {0,      3,    1.0f,   -1000, -1200, 0,       1.49f,  0.54f,  1.0f,  -370,
     0.007f, 1030, 0.011f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 60.0f, 0x3f}, // 4
    {0,      4,     1.0f,   -1000, -6000, 0,       0.5f,   0.1f,   1.0f,   -1376,
     0.003f, -1104, 0.004f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 5
    {0,      5,  1.0f,   -1000, -300, 0,       2.31f,  0.64f,  1.0f,   -711,
     0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 6
    {0,     6,    1.0f,  -1000, -476, 0,       4.32f,  0.59f,  1.0f,   -789,
     0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 7
    {0,     7,  1.0f,   -1000, -500, 0,       3.92f,  0.7f,   1.0f,   -1230,
     0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 8
    {0,      8,    1.0f,   -1000, 0,    0,       2.91f,  1.3f,   1.0f,   -602,
     0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 9
    {0,     9,  1.0f,  -1000, -698, 0,       7.24f,  0.33f,  1.0f,   -1166,
     0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 10
    {0,     10,  1.0f,  -1000, -1000, 0,       10.05f, 0.23f,  1.0f,   -602,
     0.02f, 198, 0.03f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 11
    {0,      11,    1.0f,  -1000, -4000, 0,       0.3f,   0.1f,   1.0f,   -1831,
     0.002f, -1630, 0.03f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 12
    {0,      12,  1.0f,   -1000, -300, 0,       1.49f,  0.59f,  1.0f,   -1219,
     0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 13
    {0,      13,  1.0f,  -1000, -237, 0,       2.7f,   0.79f,  1.0f,   -1214,
     0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 14
    {0,      14, 0.3f,   -1000, -270, 0,       1.49f,  0.86f,  1.0f,   -1204,
     0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 15
    {0,      15,   0.3f,   -1000, -3300, 0,       1.49f,  0.54f, 1.0f,   -2560,
     0.162f, -229, 0.088f, 0.25f, 0.0f,  5000.0f, 250.0f, 79.0f, 100.0f, 0x3f}, // 16
    {0,      16,    0.5f,   -1000, -800, 0,       1.49f,  0.67f, 1.0f,   -2273,
     0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 0x3f}, // 17
    {0,    17,    0.27f, -1000, -2500, 0,       1.49f,  0.21f, 1.0f,   -2780,
     0.3f, -1434, 0.1f,  0.25f, 0.0f,  5000.0f, 250.0f, 27.0f, 100.0f, 0x1f}, // 18
    {0,      18,  1.0f,   -1000, -1000, 0,       1.49f,  0.83f,  1.0f,   -10000,
     0.061f, 500, 0.025f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 19
    {0,      19,    0.21f, -1000, -2000, 0,       1.49f,  0.5f,  1.0f,   -2466,
     0.179f, -1926, 0.1f,  0.25f, 0.0f,  5000.0f, 250.0f, 21.0f, 100.0f, 0x3f}, // 20
    {0,      20,    1.0f,   -1000, 0,    0,       1.65f,  1.5f,   1.0f,   -1363,
     0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 21
    {0,      21,   0.8f,   -1000, -1000, 0,       2.81f,  0.14f, 1.0f,  429,
     0.014f, 1023, 0.021f, 0.25f, 0.0f,  5000.0f, 250.0f, 80.0f, 60.0f, 0x3f}, // 22
    {0,      22,   1.0f,   -1000, -4000,  0,       1.49f,  0.1f,   1.0f,   -449,
     0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 23
    {0,      23,  0.5f,  -1000, 0,    0,       8.39f,  1.39f,  1.0f,   -115,
     0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 24
    {0,     24,   0.6f,  -1000, -400,  0,       17.23f, 0.56f,  1.0f,   -1713,
     0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 25
    {0,     25,  0.5f,  -1000, -151, 0,       7.56f,  0.91f,  1.0f,   -626,
     0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 26
};
} // namespace

// The preset number is the row index, so the order of the rows must not change. The reference
// points into a constant static table and stays valid for the whole run.
const FMOD::REVERB_PROPERTIES& ReverbPresetTable(int preset)
{
    // Numbers outside 0 to 26 get row 1, generic: both -1 and kReverbPresetUser (27) end there.
    // Callers that must leave user values alone have to test the range themselves, as ApplyPreset
    // does.
    return kReverbPresetRows[preset < 0 || preset >= kReverbPresetCount ? 1 : preset];
}

AudioReverbFilter::AudioReverbFilter(MemLabelIdentifier label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    // Selects the kit's SFX reverb as this filter's unit; the parameter numbers used in Update
    // belong to that type.
    m_DSPType = FMOD::DSP_TYPE_SFXREVERB;
}

template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Each value is passed with its member name as a string, so keep the strings unchanged if a
    // member is renamed, or stored data may no longer match.
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // The preset number is transferred along with the plain values, so a loaded filter with a
    // preset from 0 to 26 has its room values overwritten at the next Update.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
ORVEX_IMPLEMENT_TRANSFER(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Levels here are limited to 0 at the top, while reflections and reverb below may go above it,
    // to 1000 and 2000.
    m_DryLevel = ClampFilterValue(m_DryLevel, -10000.0f, 0.0f);
    m_Room = ClampFilterValue(m_Room, -10000.0f, 0.0f);
    m_RoomHF = ClampFilterValue(m_RoomHF, -10000.0f, 0.0f);
    m_RoomRolloff = ClampFilterValue(m_RoomRolloff, 0.0f, 10.0f);
    // The lower limit is 0.1, not 0: a decay time of 0 becomes 0.1 and 25 becomes 20.
    m_DecayTime = ClampFilterValue(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampFilterValue(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = ClampFilterValue(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = ClampFilterValue(m_ReverbLevel, -10000.0f, 2000.0f);
    // Preset rows 18 and 20 use exactly this upper limit of 0.1, so lowering it would put them out
    // of range.
    m_ReverbDelay = ClampFilterValue(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = ClampFilterValue(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampFilterValue(m_Density, 0.0f, 100.0f);
    m_HFReference = ClampFilterValue(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = ClampFilterValue(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = ClampFilterValue(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    // These are the same values as the member initialisers in the class; change both together, or
    // a reset filter will differ from a new one.
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    // The user setting keeps the next Update from replacing the values above with a preset row.
    m_ReverbPreset = kReverbPresetUser;
}

// Overwrites twelve of the fields from the preset's row. The dry level, room rolloff and
// reflections delay keep their present values.
void AudioReverbFilter::ApplyPreset()
{
    // This test must come before the lookup. ReverbPresetTable answers 27 with the generic row,
    // which would wipe out the user's own values.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kReverbPresetCount)
        return;
    const FMOD::REVERB_PROPERTIES& row = ReverbPresetTable(m_ReverbPreset);
    // The row stores the levels as integers, hence the casts. For preset 4, bathroom, Room becomes
    // -1000, RoomHF -1200 and the reverb level 1030.
    m_Room = float(row.Room);
    m_RoomHF = float(row.RoomHF);
    m_RoomLF = float(row.RoomLF);
    m_ReflectionsLevel = float(row.Reflections);
    m_ReverbLevel = float(row.Reverb);
    m_DecayTime = row.DecayTime;
    m_DecayHFRatio = row.DecayHFRatio;
    m_ReverbDelay = row.ReverbDelay;
    m_Diffusion = row.Diffusion;
    m_Density = row.Density;
    m_HFReference = row.HFReference;
    m_LFReference = row.LFReference;
}

void AudioReverbFilter::Update()
{
    // Comes before the null test, so the fields show the preset even while there is no unit. As it
    // runs on every Update, edits to the copied fields last only until the next one unless the
    // user preset is chosen.
    ApplyPreset();
    if (m_DSP == nullptr)
        return;
    // The position in this array is the parameter number given to the unit: 0 is the dry level, 6
    // the reflections delay, 13 the low-frequency reference. Reordering or inserting an entry
    // would send values to the wrong parameters. The order differs from that of the members and of
    // Transfer, and the room rolloff is not sent.
    const float values[14] = {
        m_DryLevel,         m_Room,        m_RoomHF,      m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
        m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,      m_HFReference,
        m_RoomLF,           m_LFReference};
    // The bound must stay equal to the array's length, 14.
    for (int i = 0; i < 14; ++i)
        m_DSP->setParameter(i, values[i]); // the kit's answer is not acted on
}
