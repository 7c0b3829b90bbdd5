/*
 * Turns two kinds of number into something a caller can use: a result code into an English
 * sentence, and a speaker mode into its count of channels. Both are pure lookups that need no
 * system object and no lock, since they read only constant data. Each has a fixed answer for
 * numbers it doesn't know, a general text for results and 0 for speaker modes, so neither reports
 * an error of its own.
 */
#include "Platform/AudioKit/AudioKitTypes.h"

namespace
{
// One text per result the kit can answer; the numbers are part of its interface.
const char* const kResultTexts[FMOD::kResultTextCount] = {
    "No errors.",                                                                       // 0
    "A tone generator was asked for with an invalid waveform.",                         // 1
    "An input was connected to a unit that cannot take one.",                           // 2
    "The unit's format does not allow that connection.",                                // 3
    "The output device is busy.",                                                    // 4
    "The output device could not be opened.",                                        // 5
    "The output device could not be set up.",                                        // 6
    "The output device reported no outputs.",                                        // 7
    "The output device could not be read back.",                                     // 8
    "The channel could not be allocated.",                                              // 9
    "Every channel is in use: none is free for this sound.",                            // 10
    "A channel's operation failed.",                                                    // 11
    "A compression codec failed.",                                                      // 12
    "The platform's audio service could not be started.",                            // 13
    "The platform's audio buffer could not be made.",                                // 14
    "The sound card cannot do this operation in hardware.",                             // 15
    "A unit is already connected to this input.",                                       // 16
    "The unit does not fit the mixer's format.",                                        // 17
    "The unit was not found in the graph.",                                             // 18
    "The file could not be read: it is bad or could not be seeked.",                    // 19
    "The file's format was not recognised as the asked-for one.",                       // 20
    "A file could not be opened: too many files are open.",                             // 21
    "The end of the file was reached while data was still wanted.",                     // 22
    "The file was not found.",                                                          // 23
    "The file could not be unwound.",                                                   // 24
    "The format of the file is not supported.",                                         // 25
    "The HTTP server refused the request.",                                             // 26
    "The HTTP server answered with a redirect loop.",                                   // 27
    "The HTTP server's answer could not be read.",                                      // 28
    "The HTTP server refused access.",                                                  // 29
    "The HTTP server did not answer in time.",                                          // 30
    "The system is already initialised: the call belongs before init.",                 // 31
    "The system is not initialised: call init first.",                                  // 32
    "A file handle was null or no longer open.",                                        // 33
    "The hardware cannot do this with the sound's format.",                             // 34
    "A resource was freed twice.",                                                      // 35
    "An object handle was null or no longer valid.",                                    // 36
    "A parameter was out of range or invalid.",                                         // 37
    "The operation cannot be done at the sound's position.",                            // 38
    "The operation is not valid for this speaker mode.",                                // 39
    "The sound's type does not allow this operation.",                                  // 40
    "A sync point was invalid.",                                                        // 41
    "The vector was not of unit length.",                                               // 42
    "Not enough memory or resources.",                                                  // 43
    "Not enough memory for the sample's data.",                                         // 44
    "The sound has no 3D setting: it was not created as 3D.",                           // 45
    "No hardware voice is left for this sound.",                                        // 46
    "The output could not be opened or written.",                                       // 47
    "The output's format is not supported.",                                            // 48
    "The output could not be initialised.",                                             // 49
    "The output's buffer could not be made.",                                           // 50
    "A network socket could not be opened or used.",                                    // 51
    "The network stream's server was not found.",                                       // 52
    "The network stream could not be read.",                                            // 53
    "The object is not ready yet: try again later.",                                    // 54
    "A plugin could not be loaded.",                                                    // 55
    "A plugin's entry point was not found.",                                            // 56
    "A plugin's version does not match the kit's.",                                     // 57
    "The plugin's instance could not be made.",                                         // 58
    "A plugin was not found.",                                                          // 59
    "Recording could not be started.",                                                  // 60
    "Reverb could not be set on this channel.",                                         // 61
    "A speaker was not valid for the speaker mode.",                                    // 62
    "A subsound could not be reached.",                                                 // 63
    "A subsound was asked for on a sound that has none.",                               // 64
    "A subsound is already in use by another sound.",                                   // 65
    "The sound is still loading; the operation waits for it.",                          // 66
    "A tag was not found in the file.",                                                 // 67
    "Too many sounds or channels were asked for.",                                      // 68
    "Too many units were connected to one output.",                                     // 69
    "A stream's buffer ran dry.",                                                       // 70
    "The driver's data could not be read.",                                             // 71
    "A group operation failed.",                                                     // 72
    "A named object was not found.",                                                 // 73
    "A description's data was invalid.",                                             // 74
    "A parameter's name was not found.",                                             // 75
    "The data's version does not match the kit's.",                                  // 76
    "A bank of sounds could not be loaded.",                                         // 77
    "The call is not allowed while the system is in this state.",                       // 78
    "A queued operation was dropped.",                                               // 79
    "The operation is not supported by this kit or object.",                            // 80
    "An internal lock could not be taken.",                                             // 81
    "A stream is already in use by another channel.",                                   // 82
    "The playlist's format was not recognised.",                                        // 83
    "The sound's format could not be converted.",                                       // 84
    "An operation was asked for with a null pointer.",                                  // 85
    "The operation was cancelled.",                                                     // 86
    "The kit's profiler is not connected.",                                          // 87
    "A reverb instance could not be made.",                                             // 88
    "The reverb's properties were invalid.",                                            // 89
    "A memory callback answered null.",                                                 // 90
    "The operation reached a unit that was released.",                                  // 91
    "The mixer thread could not be started.",                                           // 92
    "The device was removed while in use.",                                             // 93
    "The file was changed while being read.",                                           // 94
    "The recording device was removed.",                                                // 95
};
} // namespace

// Looks the text up by position, so the order of the table is what ties a text to its result. A
// text inserted or removed in the middle, or a lost comma that makes the compiler join two
// neighbours, shifts every later text onto the wrong number. The table's size comes from
// kResultTextCount: one text too many does not compile, but one too few compiles and leaves a null
// pointer at the end, which this function would return. Change the count and the table together.
const char* FMOD_ErrorString(FMOD::RESULT result)
{
    // Both ends are tested because the value is used directly as an array index, and a caller can
    // cast any integer to a result. For example, -1 and kResultTextCount itself both get the
    // general text, while 0 gets "No errors.". The general text means that a caller can print the
    // answer for an unknown number without testing for null first.
    if (result < 0 || result >= FMOD::kResultTextCount)
        return "Unknown error.";
    // Points at a string literal, which lives as long as the program: the caller may keep the
    // pointer but must not free it or write to it. Result 37, the answer of the DSP calls to a bad
    // argument, gives "A parameter was out of range or invalid."
    return kResultTexts[result];
}

namespace FMOD
{
// Gives the number of samples in one frame of output for a speaker mode, which is what turns
// frames into buffer sizes. A block of 1024 frames needs 1024 samples in mono, 2048 in stereo and
// 6144 in 5.1. The mode comes in as a plain int, so values outside the named modes can arrive and
// must have an answer too.
int SpeakerModeChannels(int speakerMode)
{
    // The counts are written out case by case because they can't be computed from the mode's
    // number. A new mode needs its own case here; without one it falls to the default and counts
    // as having no channels.
    switch (speakerMode)
    {
    case SPEAKERMODE_MONO:
        return 1;
    case SPEAKERMODE_STEREO:
    // Shares the stereo answer in spite of the 5_1 in its name: matrix encoding folds the surround
    // channels into a left and right pair, so only two channels are output. Counting six here
    // would make buffers three times too large for the signal.
    case SPEAKERMODE_SRS5_1_MATRIX:
        return 2;
    case SPEAKERMODE_QUAD:
        return 4;
    // Five full channels with no separate low-frequency one, which is why this is one less than
    // 5.1.
    case SPEAKERMODE_SURROUND:
        return 5;
    // The digit after the point counts as a channel of its own: 5 + 1 = 6 here, and 7 + 1 = 8 for
    // 7.1.
    case SPEAKERMODE_5POINT1:
        return 6;
    case SPEAKERMODE_7POINT1:
        return 8;
    // Zero marks a mode with no known layout. Callers must test for it before they divide by the
    // count or size a buffer with it, since 1024 frames times 0 is an empty buffer.
    default:
        return 0;
    }
}
} // namespace FMOD
