/*
 * Turns a "remoteData" object into in-memory files: one per set plus a closing "crc.json". Checks
 * run in order and stop at the first failure, whose reason lands in why. While the sets are
 * walked, two things grow together: the output files and a map from set name to CRC. That map is
 * merged into the optional extra list members and written last, once the sets have all been
 * accepted.
 */
#include "PlayerData/Builder/Internal/RemoteDataMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <json/value.h>
#include <json/writer.h>

namespace
{
// A plain name: one path segment of letters, digits, "_", "-" and ".", not only dots.
bool RemoteDataPlainName(const std::string& name)
{
    // Refusing names made only of dots keeps "." and ".." from becoming path segments; "v1.2"
    // still passes.
    if (name.empty() || name.find_first_not_of(".") == std::string::npos)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// Leaves out untouched on failure. An empty text counts as present, so callers that need more test
// it themselves.
bool RemoteDataText(const JsonValue& object, const char* key, std::string& out, std::string& why)
{
    const JsonValue* value = object.Find(key);
    if (value == nullptr || !value->IsString())
    {
        why = std::string("\"") + key + "\" needs a text";
        return false;
    }
    out = value->AsString();
    return true;
}

Json::Value RemoteDataToJsonCpp(const JsonValue& value)
{
    switch (value.GetKind())
    {
    case JsonValue::kNull: return Json::Value();
    case JsonValue::kBool: return Json::Value(value.AsBool());
    case JsonValue::kNumber:
        // Integers stay 64-bit integers, so large ones are not rounded by a trip through double.
        return value.IsInteger() ? Json::Value(static_cast<Json::Int64>(value.AsInt64())) : Json::Value(value.AsDouble());
    case JsonValue::kString: return Json::Value(value.AsString());
    case JsonValue::kArray:
    {
        Json::Value array(Json::arrayValue);
        for (size_t i = 0; i < value.Size(); ++i)
            array.append(RemoteDataToJsonCpp(value[i]));
        return array;
    }
    case JsonValue::kObject:
    {
        Json::Value object(Json::objectValue);
        for (const auto& [key, member] : value.Members())
            object[key] = RemoteDataToJsonCpp(member);
        return object;
    }
    }
    return Json::Value();
}
} // namespace

bool MakeRemoteDataFiles(const JsonValue& remoteData, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                         std::string& why)
{
    if (!remoteData.IsObject())
    {
        why = "\"remoteData\" needs an object";
        return false;
    }
    std::string folder, game, platform;
    if (!RemoteDataText(remoteData, "folder", folder, why) || !RemoteDataText(remoteData, "game", game, why) ||
        !RemoteDataText(remoteData, "platform", platform, why))
        return false;
    // The ".." test matches anywhere in the folder, so "a..b" is refused too. The emptiness test
    // must come first, since front() and back() need a character.
    if (folder.empty() || folder.front() == '/' || folder.find("..") != std::string::npos || !RemoteDataPlainName(game) ||
        !RemoteDataPlainName(platform))
    {
        why = "\"folder\" must lie under the data folder and \"game\" and \"platform\" be plain names";
        return false;
    }
    // Both "data" and "data/" with game "g" and platform "ios" give "data/g/ios/".
    const std::string base = folder + (folder.back() == '/' ? "" : "/") + game + "/" + platform + "/";
    const JsonValue* sets = remoteData.Find("sets");
    if (sets == nullptr || !sets->IsArray())
    {
        why = "\"sets\" needs a list";
        return false;
    }
    Json::Value list(Json::objectValue);
    if (const JsonValue* extra = remoteData.Find("list"))
    {
        // A "crcs" member here would be overwritten by the computed one below, so it is refused.
        if (!extra->IsObject() || extra->Find("crcs") != nullptr)
        {
            why = "\"list\" needs an object without \"crcs\"";
            return false;
        }
        list = RemoteDataToJsonCpp(*extra);
    }
    Json::Value crcs(Json::objectValue);
    for (size_t i = 0; i < sets->Size(); ++i)
    {
        const JsonValue& set = (*sets)[i];
        std::string name, type, text;
        if (!set.IsObject() || !RemoteDataText(set, "name", name, why) || !RemoteDataText(set, "type", type, why) ||
            !RemoteDataText(set, "text", text, why))
            return false;
        // The CRC map is keyed by name without type, so "config" as json and "config" as xml
        // cannot both appear.
        if (!RemoteDataPlainName(name) || (type != "json" && type != "xml") || crcs.isMember(name))
        {
            why = "set \"" + name + "\" needs a plain name of its own and the type \"json\" or \"xml\"";
            return false;
        }
        // The list carries the CRC as the game compares it: the 32 bits as a signed number.
        crcs[name] = Json::Value(static_cast<Json::Int>(static_cast<int32_t>(Crc32Compute(text.data(), text.size()))));
        // The file holds the same bytes the CRC was taken over; changing the text between the two
        // steps would break the match.
        files.emplace_back(base + name + "." + type, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Starting crcs as an object makes an empty "sets" list give {"crcs":{}} and not null.
    list["crcs"] = crcs;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string listText = Json::writeString(writer, list);
    files.emplace_back(base + "crc.json", std::vector<uint8_t>(listText.begin(), listText.end()));
    return true;
}
