/*
 * Answers questions about the device from one set of facts that starts with defaults and can be
 * replaced whole or key by key from settings. ApplySettings checks new values on a copy, and
 * SetFacts stores the result and passes the size on to the main screen. The processor, memory and
 * host statistics queries prefer a configured value and otherwise ask the system through sysconf,
 * uname or /proc/meminfo. A query that returns false leaves its output argument untouched.
 */
#include "Platform/UIKit/Device.h"

#include "Platform/Foundation/PlatformString.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/UIKit/Screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

namespace UIKit
{
Device& Device::Current()
{
    static Device* s_Current = new Device;
    return *s_Current;
}

void Device::SetFacts(const DeviceFacts& facts)
{
    m_Facts = facts;
    // Without a main screen the facts are only stored.
    if (Screen* main = Screen::Main())
        main->SetSize(facts.m_ScreenWidth, facts.m_ScreenHeight, facts.m_ScreenScale);
}

bool Device::LoadSettings(const char* path, std::string* error)
{
    Foundation::SettingsFile settings;
    if (!settings.Load(path, error))
        return false;
    return ApplySettings(settings, error);
}

bool Device::ApplySettings(const Foundation::SettingsFile& settings, std::string* error)
{
    auto fail = [error](const char* message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    // All changes go to this copy, so any failed check below returns with m_Facts and the screen
    // unchanged. The copy starts from the current facts, so settings applied one after another add
    // up: a key absent from the second keeps the value the first gave it.
    DeviceFacts facts = m_Facts;
    facts.m_MachineIdentifier = settings.GetString("machine", facts.m_MachineIdentifier.c_str());
    facts.m_Model = settings.GetString("model", facts.m_Model.c_str());
    facts.m_SystemName = settings.GetString("systemName", facts.m_SystemName.c_str());
    facts.m_SystemVersion = settings.GetString("systemVersion", facts.m_SystemVersion.c_str());
    facts.m_IdentifierForVendor = settings.GetString("identifierForVendor", facts.m_IdentifierForVendor.c_str());
    if (const std::string* idiom = settings.Find("idiom"))
    {
        if (*idiom == "phone")
            facts.m_Idiom = UserInterfaceIdiom::kPhone;
        else if (*idiom == "pad")
            facts.m_Idiom = UserInterfaceIdiom::kPad;
        else
            return fail("idiom must be phone or pad");
    }
    // A present key must hold a number: a typo must not pass as the default.
    bool numbersValid = true;
    // NaN is the fallback because no valid setting equals it, which tells a present but unreadable
    // value from a real number. The flag collects failures over all five keys, so one check after
    // the last read covers them.
    auto number = [&settings, &numbersValid](const char* key, double current) {
        if (!settings.Has(key))
            return current;
        const double nan = std::nan("");
        const double value = settings.GetDouble(key, nan);
        if (std::isnan(value))
            numbersValid = false;
        return value;
    };
    const double width = number("screenWidth", facts.m_ScreenWidth);
    const double height = number("screenHeight", facts.m_ScreenHeight);
    const double scale = number("screenScale", facts.m_ScreenScale);
    const double processors = number("processorCount", facts.m_ProcessorCount);
    const double memory = number("physicalMemory", double(facts.m_PhysicalMemory));
    if (!numbersValid)
        return fail("screenWidth, screenHeight, screenScale, processorCount and physicalMemory must be numbers");
    // A screen of nothing, or of absurd size, would only surface later as a zero-sized surface.
    if (!(width >= 1.0 && width <= 16384.0) || !(height >= 1.0 && height <= 16384.0))
        return fail("screenWidth and screenHeight must be between 1 and 16384 points");
    if (!(scale >= 1.0 && scale <= 4.0))
        return fail("screenScale must be between 1 and 4");
    facts.m_ScreenWidth = float(width);
    facts.m_ScreenHeight = float(height);
    facts.m_ScreenScale = float(scale);
    // Comparing with floor rejects fractions, which the cast to int would silently cut: 2.5 has
    // floor 2 and fails, 4 passes. Zero is allowed and makes ProcessorCount ask the system.
    if (!(processors >= 0.0 && processors <= 1024.0) || processors != std::floor(processors))
        return fail("processorCount must be a whole number between 0 and 1024");
    facts.m_ProcessorCount = int(processors);
    // 2^53: every whole number up to it is exact in a double.
    if (!(memory == -1.0 || (memory >= 0.0 && memory <= 9007199254740992.0)) || memory != std::floor(memory))
        return fail("physicalMemory must be -1 or a whole number of bytes");
    facts.m_PhysicalMemory = int64_t(memory);
    facts.m_ProcessorName = settings.GetString("processorName", facts.m_ProcessorName.c_str());
    // Returns false only for a present value that is none of the four words; the match is
    // case-sensitive, so "Yes" fails. An absent key succeeds and leaves the current value alone.
    auto yesNo = [&settings](const char* key, bool& out) {
        const std::string* value = settings.Find(key);
        if (value == nullptr)
            return true;
        if (*value == "yes" || *value == "true")
            out = true;
        else if (*value == "no" || *value == "false")
            out = false;
        else
            return false;
        return true;
    };
    if (!yesNo("hostStatistics", facts.m_HostStatisticsAvailable))
        return fail("hostStatistics must be yes or no");
    if (!yesNo("otherAudioPlaying", facts.m_OtherAudioPlaying))
        return fail("otherAudioPlaying must be yes or no");
    if (!yesNo("photos.fail", facts.m_PhotosFail))
        return fail("photos.fail must be yes or no");
    if (settings.Has("notificationTypes"))
    {
        // The fallback of -1 lies outside the range, so text that is not a number ends in the same
        // error as a number out of range. The upper limit 7 is all three type bits together, 1 + 2
        // + 4.
        const double types = settings.GetDouble("notificationTypes", -1.0);
        if (!(types >= 0.0 && types <= 7.0) || types != std::floor(types))
            return fail("notificationTypes must be a whole number from 0 to 7");
        facts.m_NotificationTypes = unsigned(types);
    }
    // The only step that commits the new facts; it must stay after the last check.
    SetFacts(facts);
    return true;
}

void Device::Reset()
{
    SetFacts(DeviceFacts());
    m_GeneratingOrientation = false;
    m_Orientation = 0;
}

bool Device::SystemVersionAtLeast(const char* version) const
{
    return Foundation::CompareNumeric(m_Facts.m_SystemVersion.c_str(), version != nullptr ? version : "") >= 0;
}

bool Device::IdentifierForVendor(std::string& out) const
{
    if (m_Facts.m_IdentifierForVendor.empty())
        return false;
    out = m_Facts.m_IdentifierForVendor;
    return true;
}

int Device::ProcessorCount() const
{
    if (m_Facts.m_ProcessorCount > 0)
        return m_Facts.m_ProcessorCount;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, so callers that divide work by this count still get at least
    // 1.
    return online > 0 ? int(online) : 1;
}
} // namespace UIKit

namespace UIKit
{
namespace
{
const char* const kNoProcessorName = "none";
} // namespace

bool Device::ProcessorName(std::string& out) const
{
    // Must come before the test for a configured name, since "none" is itself not empty and would
    // otherwise be returned as the architecture.
    if (m_Facts.m_ProcessorName == kNoProcessorName)
        return false;
    if (!m_Facts.m_ProcessorName.empty())
    {
        out = m_Facts.m_ProcessorName;
        return true;
    }
    struct utsname name;
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return false;
    out = name.machine;
    return true;
}

bool Device::PhysicalMemory(uint64_t& bytes) const
{
    // The sign selects the source: negative makes the query fail, positive is the answer itself,
    // and zero falls through to the machine's own memory.
    if (m_Facts.m_PhysicalMemory < 0)
        return false;
    if (m_Facts.m_PhysicalMemory > 0)
    {
        bytes = uint64_t(m_Facts.m_PhysicalMemory);
        return true;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return false;
    // Both factors are widened first, because the product can exceed a 32-bit long: 2097152 pages
    // of 4096 bytes are 8589934592 bytes.
    bytes = uint64_t(pages) * uint64_t(pageSize);
    return true;
}

bool Device::HostStatistics(HostMemoryStatistics& out) const
{
    if (!m_Facts.m_HostStatisticsAvailable)
        return false;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return false;
    // Filled locally and copied to out only on success.
    HostMemoryStatistics statistics;
    statistics.m_PageSize = uint64_t(pageSize);
    if (m_Facts.m_PhysicalMemory > 0)
    {
        // Whole pages only, a remainder is dropped: 1073741824 bytes at 4096 per page give 262144
        // free pages, and the other counters stay 0.
        statistics.m_FreePages = uint64_t(m_Facts.m_PhysicalMemory) / statistics.m_PageSize;
        out = statistics;
        return true;
    }
    // The host's counters in kilobytes; wired memory has no Linux counterpart beyond the kernel's
    // unevictable pages.
    FILE* file = fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return false;
    char line[256];
    // Set by the free, active and inactive counters only. If none of them is found the call fails,
    // even when an Unevictable line was read.
    bool any = false;
    while (fgets(line, sizeof(line), file) != nullptr)
    {
        char key[64];
        unsigned long long kilobytes = 0;
        // The width 63 leaves room for the terminating zero in key. Lines without a name, a colon
        // and a number are skipped.
        if (sscanf(line, "%63[^:]: %llu", key, &kilobytes) != 2)
            continue;
        // Kilobytes become bytes before the division: 8192 kB with 4096-byte pages give 2048
        // pages.
        const uint64_t pages = kilobytes * 1024ull / statistics.m_PageSize;
        // Whole names are compared, so a line such as "Active(anon)" does not overwrite the
        // "Active" total.
        if (strcmp(key, "MemFree") == 0)
            statistics.m_FreePages = pages, any = true;
        else if (strcmp(key, "Active") == 0)
            statistics.m_ActivePages = pages, any = true;
        else if (strcmp(key, "Inactive") == 0)
            statistics.m_InactivePages = pages, any = true;
        else if (strcmp(key, "Unevictable") == 0)
            statistics.m_WiredPages = pages;
    }
    fclose(file);
    if (!any)
        return false;
    out = statistics;
    return true;
}
} // namespace UIKit
