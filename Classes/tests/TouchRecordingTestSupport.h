#pragma once
// A recorded run's touches: a small text file, one touch a line, "<frame> <phase> <x> <y>", the
// frame counted from the replay's first frame (60 a second), the phase one of "began", "moved",
// "stationary", "ended", "cancelled", the position in screen pixels from the screen's bottom left
// (as the mouse position reads). Blank lines and lines starting with '#' are comments. One finger:
// it goes down with "began" and up with "ended" or "cancelled"; the frames never go back.
// Nothing here touches the engine, so the reader is tested on its own.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace TouchRecording
{
enum class Phase
{
    kBegan = 0,
    kMoved = 1,
    kStationary = 2,
    kEnded = 3,
    kCancelled = 4,
};

struct RecordedTouch
{
    int frame = 0;
    Phase phase = Phase::kBegan;
    float x = 0.0f;
    float y = 0.0f;
};

inline const char* PhaseName(Phase phase)
{
    switch (phase)
    {
    case Phase::kBegan: return "began";
    case Phase::kMoved: return "moved";
    case Phase::kStationary: return "stationary";
    case Phase::kEnded: return "ended";
    case Phase::kCancelled: return "cancelled";
    }
    return "?";
}

inline bool PhaseFromName(const std::string& name, Phase& phase)
{
    for (Phase candidate : {Phase::kBegan, Phase::kMoved, Phase::kStationary, Phase::kEnded, Phase::kCancelled})
        if (name == PhaseName(candidate))
        {
            phase = candidate;
            return true;
        }
    return false;
}

// Reads a recording's text; false with "line N: why" in `error` (and `touches` empty) when a line
// is not a touch, a frame goes back, or the finger's phases do not follow one another.
inline bool Parse(const std::string& text, std::vector<RecordedTouch>& touches, std::string& error)
{
    touches.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool down = false;
    auto refuse = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        touches.clear();
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        RecordedTouch touch;
        std::string phase;
        std::string rest;
        if (!(fields >> touch.frame >> phase >> touch.x >> touch.y) || (fields >> rest))
            return refuse("not \"<frame> <phase> <x> <y>\": \"" + line + "\"");
        if (touch.frame < 0)
            return refuse("the frame " + std::to_string(touch.frame) + " is before the replay");
        if (!touches.empty() && touch.frame < touches.back().frame)
            return refuse("the frame " + std::to_string(touch.frame) + " comes after frame " +
                          std::to_string(touches.back().frame));
        if (!PhaseFromName(phase, touch.phase))
            return refuse("no touch phase \"" + phase + "\"");
        if (touch.phase == Phase::kBegan && down)
            return refuse("\"began\" while the finger is down");
        if (touch.phase != Phase::kBegan && !down)
            return refuse("\"" + phase + "\" while the finger is up");
        if (!touches.empty() && touch.frame == touches.back().frame)
            return refuse("a second touch in frame " + std::to_string(touch.frame));
        down = touch.phase == Phase::kBegan || touch.phase == Phase::kMoved || touch.phase == Phase::kStationary;
        touches.push_back(touch);
    }
    if (down)
    {
        ++number;
        return refuse("the recording ends with the finger down");
    }
    return true;
}

// Reads the recording file; false with the reason (the file named) otherwise.
inline bool Load(const std::string& path, std::vector<RecordedTouch>& touches, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "no recording at " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (Parse(text, touches, error))
        return true;
    error = path + ": " + error;
    return false;
}

// The recording's text, as Parse reads it back (positions to a hundredth of a pixel).
inline std::string Write(const std::vector<RecordedTouch>& touches, const std::string& heading = {})
{
    std::string text = heading;
    char line[96];
    for (const RecordedTouch& touch : touches)
    {
        std::snprintf(line, sizeof(line), "%d %s %.2f %.2f\n", touch.frame, PhaseName(touch.phase), double(touch.x),
                      double(touch.y));
        text += line;
    }
    return text;
}
} // namespace TouchRecording
