/*
 * Reports the device once to a configured host as a form post, and builds the parts of that form:
 * escaped text, shortened version, capability flags and hash. HardwareStatsReport passes its gates
 * first, then stores the done mark, collects the facts, builds the body and hands it to
 * CreateWWWRequest. Settings, hooks and the player's request slot are statics of this file,
 * reached through the accessor functions. The new request stays in the slot it was given until the
 * owner of that slot releases it.
 */
#include "Runtime/IosPlayerGlue/HardwareStatsReport.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <openssl/evp.h>

#include <cstdio>

namespace
{
// A true value under this preference key ends reporting for the installation.
constexpr const char* kStatsDoneKey = "StatsDone";
constexpr const char* kStatsPath = "/HWStats.cgi";
constexpr const char* kEngineVersion = "5.0.2f1";
constexpr int kPlatformId = 8;

HardwareStatsSettings s_Settings;
HardwareStatsHooks s_Hooks;
// Filled by PlayerHardwareStatsReport and handed back by PlayerReleaseStatsRequest; null as long
// as no report was sent.
WWW* s_PlayerSlot = nullptr;

std::string Decimal(long long value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and the terminator, so
    // 24 bytes are enough.
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", value);
    return text;
}
} // namespace

HardwareStatsSettings& GetHardwareStatsSettings()
{
    // The host is the player's data: the bundle's Info setting "HardwareStatsHost", read once.
    static bool s_HostRead = false;
    // The settings are reachable through this function alone, so the bundle is read before a
    // caller can assign a host, and a host assigned through the reference is not overwritten
    // later.
    if (!s_HostRead)
    {
        s_HostRead = true;
        s_Settings.host = Foundation::Bundle::Main().Info().GetString("HardwareStatsHost", "");
    }
    return s_Settings;
}

HardwareStatsHooks& GetHardwareStatsHooks()
{
    return s_Hooks;
}

std::string UrlEscape(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    static const char kReserved[] = "@&;:<=>?\"'/\\!#%+";
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        // A plain char may be signed: the byte 0xC3 would then be -61, and its shifted value would
        // index before the start of kHex.
        const unsigned char byte = static_cast<unsigned char>(c);
        // For example "a b&c" becomes "a+b%26c", and a literal plus becomes "%2b", so it stays
        // distinct from an escaped space.
        if (byte == ' ')
            out += '+';
        else if (byte < 0x20 || byte > 0x7E || std::char_traits<char>::find(kReserved, sizeof(kReserved) - 1, c))
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
        else
            out += c;
    }
    return out;
}

std::string ShortenGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    // With version "ES 2.0 drv-7" and driver "drv-7" the match is at 7, and erasing 6 characters
    // from 6 leaves "ES 2.0".
    const size_t at = version.find(driver);
    // At position 0 there is no character in front to erase and at - 1 would wrap around; at
    // position 1 nothing would be left before the driver.
    if (at == std::string::npos || at < 2)
        return version;
    std::string shortened = version;
    // The character before the driver goes too, whatever it is.
    shortened.erase(at - 1, driver.size() + 1);
    return shortened;
}

int HardwareStatsFlags(bool depthTextures, bool nativeShadowMaps)
{
    // All the bits are distinct, so adding them equals or-ing them: the base is 1073743936, and
    // both options bring it to 1124075584, which still fits a positive int.
    int flags = 64 + 2048 + (1 << 30);
    if (depthTextures)
        flags += 1 << 24;
    if (nativeShadowMaps)
        flags += 1 << 25;
    return flags;
}

std::string HardwareStatsHash(const HardwareStatsFacts& facts, const std::string& salt)
{
    // The texts are joined raw, before any escaping and without separators. Their order is part of
    // the result: swapping two fields gives another hash for the same device.
    const std::string input = salt + facts.uuid + facts.os + facts.cpu + facts.gfxName + facts.gfxVendor +
                              ShortenGraphicsVersion(facts.gfxVersion, facts.gfxDriver);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty string, and the form then carries an empty hash field rather
    // than being dropped.
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i)
    {
        // High half first: the byte 0x0A gives "0a", so leading zeros stay and 16 digest bytes
        // always make 32 digits.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

std::string BuildHardwareStatsForm(const HardwareStatsFacts& facts, const std::string& salt)
{
    char screen[32];
    // Two ten-digit numbers, the " x " and the terminator need 24 bytes of the 32. Escaping later
    // turns "640 x 960" into "640+x+960".
    std::snprintf(screen, sizeof(screen), "%u x %u", facts.screenWidth, facts.screenHeight);
    std::string body;
    body += "os=" + UrlEscape(facts.os);
    body += "&cpu=" + UrlEscape(facts.cpu);
    body += "&gfxname=" + UrlEscape(facts.gfxName);
    body += "&gfxvendor=" + UrlEscape(facts.gfxVendor);
    body += "&gfxversion=" + UrlEscape(ShortenGraphicsVersion(facts.gfxVersion, facts.gfxDriver));
    body += "&gfxdriver=" + UrlEscape(facts.gfxDriver);
    body += "&cpucount=" + Decimal(facts.cpuCount);
    body += "&ram=" + Decimal(facts.ramMB);
    body += "&vram=" + Decimal(facts.vramMB);
    body += "&screen=" + UrlEscape(screen);
    body += "&platform=" + Decimal(kPlatformId);
    body += "&flags=" + Decimal(HardwareStatsFlags(facts.depthTextures, facts.nativeShadowMaps));
    body += "&hash=" + HardwareStatsHash(facts, salt);
    body += "&appId=" + UrlEscape(facts.appId);
    body += "&uuid=" + facts.uuid;
    body += "&model=" + facts.model;
    body += "&orvex=";
    body += kEngineVersion;
    body += "&build=" + facts.build;
    return body;
}

void GatherHardwareStatsFacts(HardwareStatsFacts& facts)
{
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // one.
    auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    const GraphicsCaps& caps = GetGraphicsCaps();
    facts.os = text(GetOperatingSystemString());
    facts.cpu = text(GetProcessorName());
    facts.gfxName = caps.rendererString;
    facts.gfxVendor = caps.vendorString;
    facts.gfxVersion = caps.versionString;
    facts.gfxDriver = caps.driverString;
    facts.cpuCount = GetProcessorCount();
    facts.ramMB = GetPhysicalMemoryMB();
    facts.vramMB = static_cast<int>(caps.videoMemoryMB);
    // Without a screen manager the size keeps the value the caller's struct came with, 0 x 0 for a
    // fresh one.
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        facts.screenWidth = static_cast<unsigned>(screen->GetWidth());
        facts.screenHeight = static_cast<unsigned>(screen->GetHeight());
    }
    facts.depthTextures = caps.hasNativeDepthTexture;
    facts.nativeShadowMaps = caps.hasNativeShadowMap;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        facts.appId = settings->bundleIdentifier;
    // The vendor identifier the shell hands out per installation, never a hardware id.
    facts.uuid = text(GetDeviceUniqueIdString());
    facts.model = text(GetDeviceModelString());
    if (BuildSettings* build = GetBuildSettingsPtr())
        facts.build = build->m_Version;
    else
        facts.build = "0.0.0";
}

void HardwareStatsReport(WWW** slot)
{
    // Returning at any of the checks up to the host leaves the done mark as it was, so a launch
    // that was not allowed to report does not use up the single report.
    if (!IsInteractiveMode())
        return;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !settings->submitAnalytics)
        return;
    if (GetPrefBool(kStatsDoneKey, false))
        return;
    // Without a service to post to there is no report to remember either.
    const HardwareStatsSettings& stats = GetHardwareStatsSettings();
    if (stats.host.empty())
        return;
    // Set before anything is sent: a report that fails is never repeated.
    SetPrefBool(kStatsDoneKey, true);

    HardwareStatsFacts facts;
    // An installed hook replaces the gathering completely; the facts it leaves alone keep their
    // defaults.
    if (s_Hooks.gatherFacts != nullptr)
        s_Hooks.gatherFacts(facts);
    else
        GatherHardwareStatsFacts(facts);
    const std::string url = "http://" + stats.host + kStatsPath;
    const WWWHeaders headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    const std::string body = BuildHardwareStatsForm(facts, stats.salt);
    WWW* request = CreateWWWRequest(url.c_str(), body.data(), static_cast<int>(body.size()), headers);
    // The old pointer is replaced, not released, so the slot has to be empty on entry.
    if (slot != nullptr)
        *slot = request;
}

WWW*& PlayerStatsRequestSlot()
{
    return s_PlayerSlot;
}

void PlayerHardwareStatsReport()
{
    HardwareStatsReport(&s_PlayerSlot);
}

void PlayerReleaseStatsRequest()
{
    ReleaseHeldWWW(s_PlayerSlot);
}
