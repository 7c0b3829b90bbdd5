/*
 * Keeps one process-wide clock reading that moves forward only when AdvanceMediaClock adds to it,
 * and calls the registered observers after each step. Observers are kept in registration order
 * under integer tokens. The rest checks a movie's description and converts between paths and file
 * URLs; LoadMovieDescription fills its output only after every check has passed.
 */
#include "Platform/AVFoundation/MediaClock.h"

#include "Platform/Foundation/SettingsFile.h"

#include <sys/stat.h>
#include <utility>
#include <vector>

namespace AVFoundation
{
namespace
{
double s_Now = 0.0;
int s_NextToken = 1;
std::vector<std::pair<int, MediaClockObserver>> s_Observers;
} // namespace

double MediaClockNow()
{
    return s_Now;
}

void AdvanceMediaClock(double seconds)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(seconds > 0.0))
        return;
    s_Now += seconds;
    // Observers may add or remove observers: walk a copy and skip the removed ones.
    const auto observers = s_Observers;
    for (const auto& entry : observers)
    {
        bool present = false;
        for (const auto& live : s_Observers)
            present = present || live.first == entry.first;
        // s_Now is read again for each call, so if an observer advances the clock itself, the
        // observers after it get the newer time.
        if (present)
            entry.second(s_Now);
    }
}

int AddMediaClockObserver(MediaClockObserver observer)
{
    const int token = s_NextToken++;
    s_Observers.emplace_back(token, std::move(observer));
    return token;
}

void RemoveMediaClockObserver(int token)
{
    for (auto it = s_Observers.begin(); it != s_Observers.end(); ++it)
        if (it->first == token)
        {
            s_Observers.erase(it);
            return;
        }
}

void ResetMediaClock()
{
    s_Now = 0.0;
}

bool LoadMovieDescription(const std::string& path, MovieDescription* description, std::string* error)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (error)
            *error = "The file \"" + path + "\" couldn't be opened because there is no such file.";
        return false;
    }
    Foundation::SettingsFile settings;
    std::string reason;
    if (!settings.Load((path + ".settings").c_str(), &reason))
    {
        if (error)
            *error = "The movie \"" + path + "\" has no readable description: " + reason;
        return false;
    }
    MovieDescription result;
    result.playable = settings.GetBool("playable", false);
    result.width = static_cast<int>(settings.GetInt("width", 0));
    result.height = static_cast<int>(settings.GetInt("height", 0));
    result.seconds = settings.GetDouble("seconds", 0.0);
    result.fps = settings.GetDouble("fps", 30.0);
    // Width and height default to 0 and so must be given, while fps falls back to 30 and seconds
    // to 0. The negated ranges also reject NaN.
    if (result.width < 1 || result.width > 8192 || result.height < 1 || result.height > 8192 ||
        !(result.seconds >= 0.0 && result.seconds <= 86400.0) || !(result.fps >= 1.0 && result.fps <= 240.0))
    {
        if (error)
            *error = "The movie \"" + path + "\" has a description out of range.";
        return false;
    }
    *description = result;
    return true;
}

bool IsFileURL(const std::string& url)
{
    return url.rfind("file://", 0) == 0;
}

std::string FilePathFromURL(const std::string& url)
{
    return IsFileURL(url) ? url.substr(7) : std::string();
}

std::string FileURLWithPath(const std::string& path)
{
    return "file://" + path;
}
} // namespace AVFoundation
