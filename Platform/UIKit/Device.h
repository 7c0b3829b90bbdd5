#pragma once
// Facts about the device, from a settings file ("key = value", see the folder README) or set
// directly by tests. Without a file the device is an "iPhone7,2" running "iPhone OS" "8.1"
// with a 375 x 667 point screen at scale 2. Main thread.

#include <cstdint>
#include <string>

namespace Foundation
{
class SettingsFile;
}

namespace UIKit
{
enum class UserInterfaceIdiom
{
    kPhone = 0,
    kPad = 1,
};

struct DeviceFacts
{
    std::string m_MachineIdentifier = "iPhone7,2"; // "machine"
    std::string m_Model = "iPhone";                // "model"
    std::string m_SystemName = "iPhone OS";        // "systemName"
    std::string m_SystemVersion = "8.1";           // "systemVersion"
    // "identifierForVendor"; empty: the device gives none.
    std::string m_IdentifierForVendor = "6F1B5D2A-3C4E-4F70-9A81-2B3C4D5E6F70";
    UserInterfaceIdiom m_Idiom = UserInterfaceIdiom::kPhone; // "idiom": phone or pad
    float m_ScreenWidth = 375.0f;  // "screenWidth", points
    float m_ScreenHeight = 667.0f; // "screenHeight", points
    float m_ScreenScale = 2.0f;    // "screenScale"
    int m_ProcessorCount = 0;      // "processorCount"; 0: the machine's own count
    // "processorName": the architecture name; empty: the machine's own; "none": the device
    // gives no architecture information.
    std::string m_ProcessorName;
    // "physicalMemory" in bytes; 0: the machine's own; -1: the query fails.
    int64_t m_PhysicalMemory = 0;
    // "hostStatistics": whether the host's virtual-memory statistics can be read.
    bool m_HostStatisticsAvailable = true;
    // "otherAudioPlaying": another application plays audio (the audio session's answer).
    bool m_OtherAudioPlaying = false;
    // "notificationTypes": the notification types the user allows this application (badge 1,
    // sound 2, alert 4), once it has asked.
    unsigned m_NotificationTypes = 7;
    // "photos.fail": every save to the photo album fails.
    bool m_PhotosFail = false;
};

// The host's virtual-memory statistics in pages.
struct HostMemoryStatistics
{
    uint64_t m_FreePages = 0;
    uint64_t m_ActivePages = 0;
    uint64_t m_InactivePages = 0;
    uint64_t m_WiredPages = 0;
    uint64_t m_PageSize = 0; // bytes
};

class Device
{
public:
    static Device& Current();

    const DeviceFacts& Facts() const { return m_Facts; }
    // Replaces the facts (tests); the main screen follows.
    void SetFacts(const DeviceFacts& facts);
    // Reads the facts from a settings file; absent keys keep their defaults. False (facts left as
    // they were) when the file is missing or malformed or a value is out of range.
    bool LoadSettings(const char* path, std::string* error = nullptr);
    bool ApplySettings(const Foundation::SettingsFile& settings, std::string* error = nullptr);
    // Back to the defaults.
    void Reset();

    const std::string& MachineIdentifier() const { return m_Facts.m_MachineIdentifier; }
    const std::string& Model() const { return m_Facts.m_Model; }
    const std::string& SystemName() const { return m_Facts.m_SystemName; }
    const std::string& SystemVersion() const { return m_Facts.m_SystemVersion; }
    // The system version compared numerically with `version` ("10.2" is not older than "8.0").
    bool SystemVersionAtLeast(const char* version) const;
    // False when the device gives no identifier.
    bool IdentifierForVendor(std::string& out) const;
    UserInterfaceIdiom Idiom() const { return m_Facts.m_Idiom; }
    // The configured count, else the machine's online processors (at least 1).
    int ProcessorCount() const;
    // The architecture name (the configured one, else the machine's); false when there is none.
    bool ProcessorName(std::string& out) const;
    // Physical memory in bytes (the configured amount, else the machine's); false when the query
    // fails.
    bool PhysicalMemory(uint64_t& bytes) const;
    // The host's memory statistics (of the machine; with a configured memory size, pages of that
    // total split as all free); false when they cannot be read.
    bool HostStatistics(HostMemoryStatistics& out) const;

    bool IsGeneratingDeviceOrientationNotifications() const { return m_GeneratingOrientation; }
    void BeginGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = false; }
    // Device orientation (0 unknown, 1 to 4 as the interface orientations, 5 face up, 6 down).
    int Orientation() const { return m_Orientation; }
    void SetOrientation(int orientation) { m_Orientation = orientation; }

private:
    Device() = default;
    DeviceFacts m_Facts;
    bool m_GeneratingOrientation = false;
    int m_Orientation = 0;
};
} // namespace UIKit
