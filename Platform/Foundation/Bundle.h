#pragma once
// The main bundle: the application's folder and its Info settings, read from "Info.settings"
// inside the folder (or from a file named explicitly). Main thread.

#include <string>
#include <vector>

namespace Foundation
{
class SettingsFile;

class Bundle
{
public:
    static Bundle& Main();

    // The bundle folder; by default the folder of the running program.
    const std::string& Path() const;
    // Points the bundle at another folder and reads its "Info.settings" (an absent file gives an
    // empty dictionary). Answers false when the file exists but is malformed (the error goes to
    // the system log and the dictionary is left empty).
    bool SetPath(const std::string& path);
    // Reads the Info settings from that file instead; false and an empty dictionary on error.
    bool LoadInfoSettings(const char* path);
    // The Info dictionary; tests may fill it directly.
    SettingsFile& Info();

    // Keys the shell reads, with the platform's defaults when absent.
    bool StatusBarHidden() const;             // "UIStatusBarHidden", true when absent
    std::string StatusBarStyle() const;       // "UIStatusBarStyle", empty when absent
    std::vector<std::string> SupportedOrientations() const; // "UISupportedInterfaceOrientations"
    // "UILaunchStoryboardName"; false when absent.
    bool LaunchStoryboardName(std::string& out) const;
    int LoadingActivityIndicatorStyle() const; // "Orvex_LoadingActivityIndicatorStyle", -1 when absent

    // Back to the running program's folder with an empty dictionary (tests).
    void Reset();

private:
    Bundle();
    struct State;
    State* m_State;
};
} // namespace Foundation
