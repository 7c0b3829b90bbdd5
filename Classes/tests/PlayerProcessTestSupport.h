#pragma once
// The boot tests' child processes: the data builder and the player, each run through the shell with
// its output captured. ORVEX_DATA_BUILDER and ORVEX_PLAYER name the programs.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

struct PlayerRunResult
{
    int status = -1;
    std::string output;
};

// Runs a command line through the shell, standard error joined to standard output.
inline PlayerRunResult RunShellCommand(const std::string& command)
{
    PlayerRunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The text as one shell word, whatever quotes it holds.
inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The data builder writing a bundle's "Data" from a sources folder.
inline PlayerRunResult RunDataBuilder(const std::filesystem::path& sources,
                                      const std::filesystem::path& bundle)
{
    const PlayerRunResult built = RunShellCommand(ShellQuote(ORVEX_DATA_BUILDER) + " " + ShellQuote(sources.string()) + " " +
                                                  ShellQuote((bundle / "Data").string()));
    // the bundle's own files (its Info settings) beside "Data", as ./run lays them out
    const std::filesystem::path bundleFiles = std::filesystem::path(ORVEX_SAMPLE_SOURCES).parent_path() / "Bundle";
    std::error_code error;
    if (built.status == 0)
        std::filesystem::copy(bundleFiles, bundle,
                              std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive, error);
    return built;
}

// The player keeps its whole container (the store's database, the preferences, the caches) under
// its output folder; this folder beside it stands for the user's own folders, so a player that
// wrote outside its output folder would write here and never into the user's.
inline std::filesystem::path PlayerUserFoldersRoot(const std::filesystem::path& output)
{
    return output.string() + "-user";
}

// The player on a bundle, headless, writing into the output folder.
inline PlayerRunResult RunHeadlessPlayer(const std::filesystem::path& bundle,
                                         const std::filesystem::path& output, const std::string& options)
{
    return RunShellCommand("XDG_DATA_HOME=" + ShellQuote(PlayerUserFoldersRoot(output).string()) + " " +
                           ShellQuote(ORVEX_PLAYER) + " -batchmode automated -bundle " +
                           ShellQuote(bundle.string()) + " -output " + ShellQuote(output.string()) + " " +
                           options);
}

// The boots run on a phone a fifth of the default one's size (the same shape at the same scale):
// the software rasteriser's frames cost most of these tests' time, and no check depends on the
// screen's size.
constexpr float kSmallScreenWidth = 75.0f;
constexpr float kSmallScreenHeight = 133.4f;

// Writes the small phone's device settings file, for the player's -device option.
inline void WriteSmallDeviceSettings(const std::filesystem::path& path)
{
    std::ofstream(path, std::ios::binary) << "screenWidth = " << kSmallScreenWidth
                                          << "\nscreenHeight = " << kSmallScreenHeight << "\nscreenScale = 2\n";
}
