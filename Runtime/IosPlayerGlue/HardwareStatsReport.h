#pragma once
// The hardware survey: once per installation, during graphics start-up, a short description of
// the device is posted as a form to the statistics service. Its answer is ignored; a failure is
// never repeated. The service's host and the hash salt are settings: with no host nothing is sent.

#include <string>

class WWW;

// Where the survey goes and how its device hash is salted. The host comes from the bundle's Info
// setting "HardwareStatsHost" on first use (none: no report, and "StatsDone" stays unset).
struct HardwareStatsSettings
{
    std::string host;                                   // e.g. "stats.example.net"
    std::string salt = "Orvex-HW-survey-salt-v1.2.9z"; // 28 ASCII characters, hashed only
};
HardwareStatsSettings& GetHardwareStatsSettings();

// The facts one report carries, gathered from the device, the graphics capabilities and the
// player and build settings.
struct HardwareStatsFacts
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    unsigned screenWidth = 0, screenHeight = 0;
    bool depthTextures = false;
    bool nativeShadowMaps = false;
    std::string appId, uuid, model;
    std::string build = "0.0.0";
};

// Where the survey's facts come from (tests install a fixed source).
struct HardwareStatsHooks
{
    // Null: GatherHardwareStatsFacts.
    void (*gatherFacts)(HardwareStatsFacts& facts) = nullptr;
};
HardwareStatsHooks& GetHardwareStatsHooks();

// Decides, builds and posts the report through the engine's web request (CreateWWWRequest); the
// new request goes into `slot` (left as it is when nothing is sent). The player's quit sequence
// hands the same slot to ReleaseHeldWWW.
void HardwareStatsReport(WWW** slot);

// The player's request slot: graphics start-up reports into it, the quit sequence releases it.
WWW*& PlayerStatsRequestSlot();
// HardwareStatsReport on the player's slot (for the player's graphics start-up).
void PlayerHardwareStatsReport();
// ReleaseHeldWWW on the player's slot (for the end of the quit sequence).
void PlayerReleaseStatsRequest();

// The facts of this device and player.
void GatherHardwareStatsFacts(HardwareStatsFacts& facts);

// The form body in its fixed field order, the hash made with `salt`.
std::string BuildHardwareStatsForm(const HardwareStatsFacts& facts, const std::string& salt);

// The version text without " <driver>" when the driver text occurs at position 2 or later.
std::string ShortenGraphicsVersion(const std::string& version, const std::string& driver);

// The capability bit set: 64 | 2048 | bit 30, plus bit 24 (depth textures), bit 25 (shadow maps).
int HardwareStatsFlags(bool depthTextures, bool nativeShadowMaps);

// MD5 of salt, uuid, os, cpu, renderer, vendor and the shortened version, 32 lower-case hex digits.
std::string HardwareStatsHash(const HardwareStatsFacts& facts, const std::string& salt);

// Form escaping: space to "+", control, non-ASCII and the sixteen reserved bytes to "%xx".
std::string UrlEscape(const std::string& text);
