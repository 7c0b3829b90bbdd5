#pragma once
// The kit's shared utilities: tagged logging to the system log with a debug switch, the device
// identifier, JSON text conversion, the application folder and backup exclusion. Any thread.

#include <optional>
#include <string>
#include <typeinfo>

namespace Json
{
class Value;
}

class KestroUtils
{
public:
    // "[Debug] <tag>: <message>", only while the debug switch is on.
    static void LogDebugWithMessage(const std::string& tag, const std::string& message);
    // "[*** ERROR ***] <tag>: <message>", always.
    static void LogErrorWithMessage(const std::string& tag, const std::string& message);
    static void setLoggingEnabled(bool enabled);
    static bool loggingEnabled();

    // The stored "UDID_KESTRO" of the user defaults when not empty, else deviceIdPreferVendor.
    static std::string deviceId();
    // The vendor identifier, else the bundle's Info setting "KestroFallbackDeviceId" ("" when
    // missing): also when the device answers none at run time, since the key text needs one.
    static std::string deviceIdPreferVendor();

    // Parsed JSON (any top-level kind), or nil with the parse error logged.
    static std::optional<Json::Value> jsonStringToDict(const std::string& text);
    static std::optional<Json::Value> jsonStringToArray(const std::string& text);
    // Pretty-printed JSON text, or nil with the error logged.
    static std::optional<std::string> dictToJsonString(const Json::Value& dict);
    static std::optional<std::string> arrayToJsonString(const Json::Value& array);

    // The application-support folder of the user folders, made when missing; nil (the error
    // logged) when it cannot be made. Remembered after the first success.
    static std::optional<std::string> applicationDirectory();
    // Marks an existing file excluded from backup; false (logged) when the platform refuses.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    static std::string getClassName(const std::type_info& type);
    static bool isEmpty(const std::optional<std::string>& text);

    // Tests: the debug switch off and the application folder forgotten.
    static void resetForTesting();
};
