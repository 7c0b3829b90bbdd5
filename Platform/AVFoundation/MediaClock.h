#pragma once
// The media layers' clock: every player's current time runs on it. It moves only when a test or
// the host steps it (AdvanceMediaClock), so playback is deterministic; players that need to act
// when time passes (an item reaching its end) observe the steps. Main thread.

#include <functional>
#include <string>

namespace AVFoundation
{
// Seconds since the process started the clock (0 at start and after a reset).
double MediaClockNow();
// Moves the clock on and tells every observer, in registration order.
void AdvanceMediaClock(double seconds);
using MediaClockObserver = std::function<void(double now)>;
// Answers a token for RemoveMediaClockObserver.
int AddMediaClockObserver(MediaClockObserver observer);
void RemoveMediaClockObserver(int token);
// Back to 0 (observers stay).
void ResetMediaClock();

// A movie file's description, read from "<file>.settings": playable, width, height, seconds, fps.
struct MovieDescription
{
    bool playable = false;
    int width = 0;
    int height = 0;
    double seconds = 0.0;
    double fps = 0.0;
};
// False (with a reason) when the file or its description is missing or unreadable, or the values
// are out of range (width and height 1..8192, seconds 0..86400, fps 1..240).
bool LoadMovieDescription(const std::string& path, MovieDescription* description, std::string* error = nullptr);

// A path from a URL: "file://" URLs answer the path, other URLs answer empty.
std::string FilePathFromURL(const std::string& url);
bool IsFileURL(const std::string& url);
// "file://" plus the path.
std::string FileURLWithPath(const std::string& path);
} // namespace AVFoundation
