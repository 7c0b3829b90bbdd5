/*
 * Holds one process-wide bundle: a folder path and the settings dictionary that belongs to it,
 * both kept in a heap-allocated State. Construction only works out the program's folder and reads
 * no settings, so the dictionary stays empty until SetPath, LoadInfoSettings or a caller of Info
 * fills it. The typed getters look their key up on every call, so a change made through Info shows
 * at once.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace Foundation
{
namespace
{
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    // readlink writes no terminating null, so the text is built from the returned length.
    std::string text(path, size_t(length));
    const size_t slash = text.rfind('/');
    // "/opt/app/game" gives "/opt/app"; for "/game" the slash is at 0 and is itself kept, giving
    // "/".
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash == 0 ? 1 : slash);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
} // namespace

struct Bundle::State
{
    std::string m_Path;
    SettingsFile m_Info;
};

Bundle::Bundle() : m_State(new State)
{
    m_State->m_Path = ProgramFolder();
}

Bundle& Bundle::Main()
{
    // Never deleted, so the reference stays valid even in destructors that run at exit.
    static Bundle* s_Main = new Bundle;
    return *s_Main;
}

const std::string& Bundle::Path() const
{
    return m_State->m_Path;
}

bool Bundle::SetPath(const std::string& path)
{
    m_State->m_Path = path;
    // Cleared before the existence check, or a folder with no settings file would keep the
    // previous folder's values.
    m_State->m_Info.Clear();
    const std::string info = path + "/Info.settings";
    if (!FileExists(info))
        return true;
    // On failure the path stays at the new folder; only the dictionary is emptied.
    return LoadInfoSettings(info.c_str());
}

bool Bundle::LoadInfoSettings(const char* path)
{
    std::string error;
    if (!m_State->m_Info.Load(path, &error))
    {
        m_State->m_Info.Clear();
        SystemLog("Bundle: could not read the Info settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

SettingsFile& Bundle::Info()
{
    return m_State->m_Info;
}

bool Bundle::StatusBarHidden() const
{
    return m_State->m_Info.GetBool("UIStatusBarHidden", true);
}

std::string Bundle::StatusBarStyle() const
{
    return m_State->m_Info.GetString("UIStatusBarStyle");
}

std::vector<std::string> Bundle::SupportedOrientations() const
{
    return m_State->m_Info.GetList("UISupportedInterfaceOrientations");
}

bool Bundle::LaunchStoryboardName(std::string& out) const
{
    const std::string* value = m_State->m_Info.Find("UILaunchStoryboardName");
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

int Bundle::LoadingActivityIndicatorStyle() const
{
    return int(m_State->m_Info.GetInt("Orvex_LoadingActivityIndicatorStyle", -1));
}

void Bundle::Reset()
{
    m_State->m_Path = ProgramFolder();
    m_State->m_Info.Clear();
}
} // namespace Foundation
