// The remote-data server's files: the sample's source gives the four files of the game's platform
// folder, the CRC list naming each set's CRC-32 (zlib's) as a signed number; a malformed source
// is refused with its reason.

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "PlayerData/Builder/Internal/RemoteDataMaking.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using RemoteDataFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Turns a JSON text into the remote-data files, held in memory as pairs of path and bytes, and
// leaves the reason in "why" if parsing, the lookup of "remoteData" or the making fails. One test
// runs the sample source from disk through it and recomputes each checksum from the bytes made.
// The other runs malformed sources and looks for part of the reason.
bool RemoteDataMake(const std::string& text, RemoteDataFiles& files, std::string& why)
{
    JsonValue root;
    if (!JsonValue::Parse(text, root, why))
        return false;
    const JsonValue* remoteData = root.Find("remoteData");
    if (remoteData == nullptr)
    {
        why = "no remoteData";
        return false;
    }
    return MakeRemoteDataFiles(*remoteData, files, why);
}
} // namespace

TEST(RemoteDataMakingTest, TheSampleGivesThePlatformFolderAndItsCrcList)
{
    // Three parents up from this file is the PlayerData folder, so the test needs the source tree
    // at the path it was compiled from.
    const std::filesystem::path source =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "Sources" / "remotedata.json";
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    RemoteDataFiles files;
    std::string why;
    // If the sample could not be opened the text is empty, which the parser refuses, so the test
    // stops here.
    ASSERT_TRUE(RemoteDataMake(text.str(), files, why)) << why;
    std::map<std::string, std::string> byName;
    for (const auto& [name, bytes] : files)
        byName[name] = std::string(bytes.begin(), bytes.end());
    const std::string base = "RemoteData/brisko-data/brisko/ios/";
    // Four sets plus the CRC list make five. Counting in the map means two files with the same
    // path would show up as a smaller number.
    ASSERT_EQ(byName.size(), 5u);
    for (const char* name : {"crc.json", "config.json", "qv_message.xml", "ads.json", "tweakables.xml"})
        EXPECT_EQ(byName.count(base + name), 1u) << name;

    Json::Value list;
    std::istringstream listText(byName[base + "crc.json"]);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), listText, &list, &why)) << why;
    ASSERT_EQ(list["crcs"].size(), 4u);
    for (const char* set : {"config.json", "qv_message.xml", "ads.json", "tweakables.xml"})
    {
        const std::string& body = byName[base + set];
        // The checksum starts from 0 and covers exactly the bytes made for the set, so any change
        // to the body after its checksum was taken would be noticed.
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        // The list is keyed by the set's name without its type, so "qv_message.xml" is looked up
        // as "qv_message".
        const std::string name = std::string(set).substr(0, std::string(set).find('.'));
        // Half of all CRC values exceed the signed 32-bit range. ffffffff in hex must be written
        // as -1, since 4294967295 would fail isInt.
        ASSERT_TRUE(list["crcs"][name].isInt()) << name;
        EXPECT_EQ(list["crcs"][name].asInt(), static_cast<int32_t>(crc)) << name;
    }
}

TEST(RemoteDataMakingTest, AMalformedSourceIsRefusedWithItsReason)
{
    // Each source is meant to fail for one reason. "../up" would leave the data folder, "a/b"
    // would add a folder level through the game's name, and two sets named "a" of the same type
    // would claim one file. The last case supplies "crcs" itself, which the maker computes.
    const struct
    {
        const char* source;
        const char* why;
    } cases[] = {
        {R"({"remoteData": []})", "needs an object"},
        {R"({"remoteData": {"game": "g", "platform": "ios", "sets": []}})", "\"folder\" needs a text"},
        {R"({"remoteData": {"folder": "../up", "game": "g", "platform": "ios", "sets": []}})", "must lie under the data folder"},
        {R"({"remoteData": {"folder": "f", "game": "a/b", "platform": "ios", "sets": []}})", "plain names"},
        {R"({"remoteData": {"folder": "f", "game": "g", "platform": "ios"}})", "\"sets\" needs a list"},
        {R"({"remoteData": {"folder": "f", "game": "g", "platform": "ios", "sets": [{"name": "a", "type": "yaml", "text": ""}]}})", "the type"},
        {R"({"remoteData": {"folder": "f", "game": "g", "platform": "ios", "sets": [{"name": "a", "type": "xml", "text": "<a/>"}, {"name": "a", "type": "xml", "text": "<a/>"}]}})", "a plain name of its own"},
        {R"({"remoteData": {"folder": "f", "game": "g", "platform": "ios", "sets": [], "list": {"crcs": {}}}})", "without \"crcs\""},
    };
    for (const auto& c : cases)
    {
        RemoteDataFiles files;
        std::string why;
        EXPECT_FALSE(RemoteDataMake(c.source, files, why)) << c.source;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}
