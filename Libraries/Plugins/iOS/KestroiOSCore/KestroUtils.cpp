/*
 * Gives the rest of the kit its logging, device identifier, JSON conversion and folder helpers as
 * static functions. Two pieces of process-wide state stand behind them: an atomic debug switch,
 * and the application folder, which is remembered under its own mutex. Failures are logged here
 * and answered as nil or false, so callers need only test the result.
 */
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/JSONSerialization.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/UIKit/Device.h"

#include <json/value.h>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

namespace
{
const char kUtilsTag[] = "KESTRO KestroUtils";

// Atomic because log calls read it without a lock. It starts off, so debug messages appear only
// after setLoggingEnabled(true).
std::atomic<bool> s_LoggingEnabled{false};

// The remembered folder together with the mutex that guards it; an absent path means that no call
// has succeeded yet.
struct FolderState
{
    std::mutex m_Mutex;
    std::optional<std::string> m_ApplicationDirectory;
};

// Never freed, so the mutex stays valid for calls during process exit.
FolderState& Folders()
{
    static FolderState* s_State = new FolderState;
    return *s_State;
}

// Serves both jsonStringToDict and jsonStringToArray and does not check the top-level kind: "[1]"
// given to jsonStringToDict answers an array, so callers test the kind themselves.
std::optional<Json::Value> ParseJson(const std::string& text)
{
    Json::Value value;
    std::string error;
    if (!Foundation::JSONObjectWithData(text, value, &error))
    {
        KestroUtils::LogErrorWithMessage(kUtilsTag, "There was a problem parsing the given JSON string: " + text +
                                                        " error: " + error);
        return std::nullopt;
    }
    return value;
}

// `kind` goes only into the logged message and does not affect the conversion.
std::optional<std::string> WriteJson(const Json::Value& value, const char* kind)
{
    std::string text;
    std::string error;
    if (!Foundation::DataWithJSONObject(value, true, text, &error))
    {
        KestroUtils::LogErrorWithMessage(kUtilsTag, std::string("There was a problem parsing the given ") + kind +
                                                        ". error: " + error);
        return std::nullopt;
    }
    return text;
}
} // namespace

void KestroUtils::LogDebugWithMessage(const std::string& tag, const std::string& message)
{
    if (s_LoggingEnabled.load())
        Foundation::SystemLog("[Debug] %s: %s", tag.c_str(), message.c_str());
}

void KestroUtils::LogErrorWithMessage(const std::string& tag, const std::string& message)
{
    // Tag and message are passed as arguments, never as the format, so a "%" in them, as in the
    // logged LIKE patterns of KeyValDatabase, prints as it stands.
    Foundation::SystemLog("[*** ERROR ***] %s: %s", tag.c_str(), message.c_str());
}

void KestroUtils::setLoggingEnabled(bool enabled)
{
    s_LoggingEnabled.store(enabled);
}

bool KestroUtils::loggingEnabled()
{
    return s_LoggingEnabled.load();
}

// KestroEncryptor::key appends this answer to the secret, so storing another "UDID_KESTRO" changes
// the key text for values already written.
std::string KestroUtils::deviceId()
{
    const std::optional<Foundation::DefaultsValue> stored = Foundation::UserDefaults::Standard().ObjectForKey("UDID_KESTRO");
    // A stored value of another type or an empty one is passed over as if absent.
    if (stored && stored->IsString() && !stored->Bytes().empty())
        return stored->Bytes();
    return deviceIdPreferVendor();
}

std::string KestroUtils::deviceIdPreferVendor()
{
    std::string vendor;
    if (UIKit::Device::Current().IdentifierForVendor(vendor) && !vendor.empty())
        return vendor;
    return Foundation::Bundle::Main().Info().GetString("KestroFallbackDeviceId");
}

std::optional<Json::Value> KestroUtils::jsonStringToDict(const std::string& text)
{
    return ParseJson(text);
}

std::optional<Json::Value> KestroUtils::jsonStringToArray(const std::string& text)
{
    return ParseJson(text);
}

std::optional<std::string> KestroUtils::dictToJsonString(const Json::Value& dict)
{
    return WriteJson(dict, "NSDictionary");
}

std::optional<std::string> KestroUtils::arrayToJsonString(const Json::Value& array)
{
    return WriteJson(array, "NSArray");
}

std::optional<std::string> KestroUtils::applicationDirectory()
{
    FolderState& state = Folders();
    // Held until the folder exists, so two first callers can't both try to make it.
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    if (state.m_ApplicationDirectory)
        return state.m_ApplicationDirectory;
    const std::string path = Foundation::GetUserFolderLocation(Foundation::UserFolder::kApplicationSupport);
    // No folder location is answered as nil without a log line, unlike a failed creation.
    if (path.empty())
        return std::nullopt;
    std::string error;
    if (!Foundation::FileExistsAtPath(path) && !Foundation::CreateDirectoryAtPath(path, true, &error))
    {
        // not remembered: the next call tries again
        LogErrorWithMessage(kUtilsTag, "Create directory error: " + error);
        return std::nullopt;
    }
    // Set only once the folder is there, so a remembered path skips both checks on later calls.
    state.m_ApplicationDirectory = path;
    return path;
}

bool KestroUtils::addSkipBackupAttributeToItemAtURL(const std::string& path)
{
    std::string error;
    if (Foundation::SetExcludedFromBackup(path, true, &error))
        return true;
    // Only the last path part is logged: "/a/store.db" gives "store.db", and a path without a
    // slash is used whole.
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Foundation::SystemLog("Error excluding %s from backup %s", name.c_str(), error.c_str());
    return false;
}

std::string KestroUtils::getClassName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into the string and then
    // freed. On failure the mangled name is used, and freeing a null pointer does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    free(demangled);
    return name;
}

bool KestroUtils::isEmpty(const std::optional<std::string>& text)
{
    return !text || text->empty();
}

// Forgets only the remembered path; the folder on disk stays.
void KestroUtils::resetForTesting()
{
    s_LoggingEnabled.store(false);
    FolderState& state = Folders();
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    state.m_ApplicationDirectory.reset();
}
