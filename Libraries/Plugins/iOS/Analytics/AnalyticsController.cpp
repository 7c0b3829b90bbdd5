/*
 * Keeps one choice of countly server: a saved server if there is one, else the one given at
 * start-up. Initialise loads the saved JSON from the user defaults and passes the result to
 * SetCountlyServer; later each usable data set rewrites that JSON and passes the server on if it
 * changed. Both paths decide through GetServer, so m_SaveData must be updated before it is asked
 * again.
 */
#include "Libraries/Plugins/iOS/Analytics/AnalyticsController.h"

#include "Libraries/Plugins/iOS/Analytics/AnalyticsEntryPoints.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>

namespace Analytics
{
namespace Controller
{
namespace
{
cAnalyticsController sAnalyticsController;

// Tests for an object first because JsonCpp's find raises an error on arrays, texts and numbers;
// callers get null for a wrong shape and for a missing member alike.
const Json::Value* AnalyticsMember(const Json::Value& object, const char* name)
{
    return object.isObject() ? object.find(name, name + std::char_traits<char>::length(name)) : nullptr;
}

bool AnalyticsParseJson(const char* text, size_t length, Json::Value& out)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text, text + length, &out, &errors);
}
} // namespace

cAnalyticsController& GetAnalyticsController()
{
    return sAnalyticsController;
}

void cAnalyticsController::Initialise(const std::string& countlyServer)
{
    m_DefaultServer = countlyServer;
    const std::string saved = QuilAppTrunk::ReadUserDefaultString(kSaveDataKey);
    if (!saved.empty())
    {
        Json::Value document;
        // An unreadable state keeps the document null, so the start-up server holds.
        m_SaveData = AnalyticsParseJson(saved.data(), saved.size(), document) ? std::move(document) : Json::Value();
    }
    SetCountlyServer(GetServer());
}

std::string cAnalyticsController::GetServer() const
{
    // A saved state of another shape (not an object) is no saved server.
    const Json::Value* server = AnalyticsMember(m_SaveData, "server");
    return server != nullptr && server->isString() ? server->asString() : m_DefaultServer;
}

void cAnalyticsController::OnNewData(const char* text, size_t length)
{
    Json::Value root;
    if (text == nullptr || !AnalyticsParseJson(text, length, root) || !root.isObject())
        return;
    const Json::Value* analytics = AnalyticsMember(root, "analytics");
    if (analytics == nullptr || analytics->isNull())
        return;
    // Stays empty when "lyServer" is missing or no text. The empty text is saved too and still
    // counts as a saved server, so it overrides the start-up server on later launches.
    std::string newServer;
    if (const Json::Value* server = AnalyticsMember(*analytics, "lyServer"); server != nullptr && server->isString())
        newServer = server->asString();
    // Read before m_SaveData changes, so that a data set naming the server already in use is saved
    // without another SetCountlyServer call.
    const std::string oldServer = GetServer();
    if (!m_SaveData.isObject())
        m_SaveData = Json::Value(Json::objectValue);
    m_SaveData["server"] = newServer;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    QuilAppTrunk::WriteUserDefaultString(kSaveDataKey, Json::writeString(writer, m_SaveData));
    if (GetServer() != oldServer)
        SetCountlyServer(newServer);
}
} // namespace Controller
} // namespace Analytics
