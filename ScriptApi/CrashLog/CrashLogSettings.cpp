/*
 * Supplies helpers for the crash log: settings read once from the bundle, a replaceable ping
 * runner, an https check with a one-time error, and the recognition of secrets in text and header
 * names. The settings, the runner and the reported flag are process-wide state. RedactSecrets
 * makes two passes, the second reading the output of the first.
 */
#include "ScriptApi/CrashLog/CrashLogSettings.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"

#include <cctype>

namespace OrvexEngine::CrashLog
{
// Returns a mutable reference to the one instance, so a change made by any caller is seen by later
// ones.
CrashLogSettings& GetCrashLogSettings()
{
    // The configuration service is the player's data: the bundle's Info setting
    // "CrashLogConfigServiceBase", read on first use.
    static CrashLogSettings settings = []
    {
        CrashLogSettings read;
        read.configServiceBase = Foundation::Bundle::Main().Info().GetString("CrashLogConfigServiceBase", "");
        return read;
    }();
    return settings;
}

namespace Util
{
namespace
{
PingRunner& CrashLogPingRunnerSlot()
{
    static PingRunner runner;
    return runner;
}

bool s_CrashLogNotHttpsReported = false;

// Only the text is lowered, so word must be given in lower case. Running past the end of the text
// is a mismatch.
bool CrashLogEqualsIgnoringCase(const std::string& text, size_t at, const char* word)
{
    for (size_t i = 0; word[i] != '\0'; ++i)
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(word[i]))
            return false;
    return true;
}

bool CrashLogEndsValue(char c)
{
    return c == '&' || c == '"' || c == '\'' || std::isspace(static_cast<unsigned char>(c));
}

bool CrashLogEndsAuthority(char c)
{
    return c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || std::isspace(static_cast<unsigned char>(c));
}

const char kCrashLogRedacted[] = "<redacted>";
} // namespace

void SetPingRunner(PingRunner runner)
{
    CrashLogPingRunnerSlot() = std::move(runner);
}

const PingRunner& GetPingRunner()
{
    return CrashLogPingRunnerSlot();
}

bool IsHttpsUrl(const std::string& url)
{
    // Searching backwards from position 0 can match only at the start, making this a
    // case-sensitive prefix test.
    return url.rfind("https://", 0) == 0;
}

void ReportNotHttps()
{
    if (s_CrashLogNotHttpsReported)
        return;
    s_CrashLogNotHttpsReported = true;
    Debug::LogError(Managed::StringNew("CrashLog: the configured address is not an https URL; nothing is sent"));
}

void ResetCrashLogReportsForTesting()
{
    s_CrashLogNotHttpsReported = false;
}

std::string RedactSecrets(const std::string& text)
{
    // User-info first: between "://" and the last '@' of the authority.
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const size_t scheme = text.find("://", i);
        if (scheme == std::string::npos)
        {
            out.append(text, i, std::string::npos);
            break;
        }
        const size_t start = scheme + 3;
        size_t end = start;
        while (end < text.size() && !CrashLogEndsAuthority(text[end]))
            ++end;
        // Taking the last '@' covers a password that contains one: of "u:p@q@h" only "@h" remains.
        // An '@' found before start belongs to earlier text and is rejected below.
        const size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        out.append(text, i, start - i);
        if (at != std::string::npos && at >= start && at < end)
        {
            out += kCrashLogRedacted;
            // Resuming at the '@' copies it and the host with the next piece.
            i = at;
        }
        else
            i = start;
    }

    // Then the secret query parameters: a name right after '?' or '&', then '='.
    static const char* const kNames[] = {"access_token", "token", "password"};
    std::string result;
    result.reserve(out.size());
    for (size_t k = 0; k < out.size();)
    {
        result += out[k];
        if (out[k] != '?' && out[k] != '&')
        {
            ++k;
            continue;
        }
        ++k;
        for (const char* name : kNames)
        {
            const size_t length = std::char_traits<char>::length(name);
            // Requiring '=' directly after the name leaves "tokens=1" alone.
            if (CrashLogEqualsIgnoringCase(out, k, name) && k + length < out.size() && out[k + length] == '=')
            {
                result.append(out, k, length + 1);
                k += length + 1;
                // The ending character is not consumed, so an '&' here still introduces the next
                // parameter. An empty value also gets the marker.
                while (k < out.size() && !CrashLogEndsValue(out[k]))
                    ++k;
                result += kCrashLogRedacted;
                break;
            }
        }
    }
    return result;
}

// The whole name must match, in any letter case.
bool IsSecretHeader(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "authorization" || lower == "cookie" || lower == "set-cookie";
}
} // namespace Util
} // namespace OrvexEngine::CrashLog
