#pragma once
// The sound of an AudioClip source: a sine at 44100 Hz (peak 0.5 unless given), as a PCM16 WAV file or Ogg
// Vorbis (a fixed stream serial, so equal sources give equal bytes), appended to the serialized
// file's resource file; the clip's format fields and resource range describe it.

#include <cstdint>
#include <string>
#include <vector>

class AudioClip;
class JsonValue;

// make: {"tone": Hz, "seconds": s, "channels": n, "format": "wav" | "ogg", optionally "amplitude":
// the peak, more than 0 and at most 1}. False with why set on a malformed make.
bool MakeClipTone(AudioClip& clip, const JsonValue& make, const std::string& resourceName,
                  std::vector<uint8_t>& resource, std::string& why);
