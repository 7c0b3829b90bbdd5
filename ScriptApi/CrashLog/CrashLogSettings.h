#pragma once
// The crash-log client's settings (shaped as the hardware survey's), the test seam for its
// connectivity ping, and the scrubbing of secrets from what it reports. Main thread.

#include <cstdint>
#include <functional>
#include <string>

namespace OrvexEngine::CrashLog
{
struct CrashLogSettings
{
    // The configuration service, e.g. "https://config.example.net", from the bundle's Info setting
    // "CrashLogConfigServiceBase" on first use; empty: no download is made, lookups stay queued and
    // nothing is posted.
    std::string configServiceBase;
    // The connectivity check pings this address.
    std::string pingTarget = "8.8.8.8";
};
CrashLogSettings& GetCrashLogSettings();

namespace Util
{
// A ping still waiting for its answer.
constexpr int32_t kPingPending = -2;
// Stands in for the engine's ping in tests: called every frame a connectivity check looks, with
// the check's serial number (0 for the process's first check); answers kPingPending, or the ping's
// time in milliseconds (at least 0: an echo came back), or -1 (no echo: timed out or failed).
using PingRunner = std::function<int32_t(int32_t check)>;
// Empty: the engine's Ping.
void SetPingRunner(PingRunner runner);
const PingRunner& GetPingRunner();

// True when `url` begins with "https://".
bool IsHttpsUrl(const std::string& url);
// Logs, once per process, that an address was refused for not being https (without the address).
void ReportNotHttps();
void ResetCrashLogReportsForTesting();

// Replaces the user-info of every URL ("https://u:p@h" -> "https://<redacted>@h") and the value of
// every query parameter named access_token, token or password (up to the next '&', white space or
// quote) by "<redacted>".
std::string RedactSecrets(const std::string& text);
// Header names whose values text forms never show: Authorization, Cookie, Set-Cookie (any case).
bool IsSecretHeader(const std::string& name);
} // namespace Util
} // namespace OrvexEngine::CrashLog
