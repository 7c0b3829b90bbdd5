#pragma once
// The analytics controller: remembers the countly server across launches. It is fed the
// "analytics" data set; "analytics"."lyServer" names the server (anything else, or no member,
// turns countly off), saved under "ANALYTICS_SAVEDATA" in the user defaults. Main thread.

#include "Libraries/Plugins/iOS/QuilAppTrunk/CRCXmlComponent.h"

#include <json/value.h>

#include <string>

namespace Analytics
{
namespace Controller
{
class cAnalyticsController : public QuilAppTrunk::cCRCXmlComponent
{
public:
    static constexpr const char* kSaveDataKey = "ANALYTICS_SAVEDATA";

    // The server given at start-up.
    std::string m_DefaultServer;
    // {"server": text} once a data set was applied; null before.
    Json::Value m_SaveData;

    // Takes the start-up server, reads the saved state (an unreadable one is ignored) and hands
    // the server to the layer.
    void Initialise(const std::string& countlyServer);
    // The saved server when there is one, else the start-up server.
    std::string GetServer() const;

    void OnNewData(const char* text, size_t length) override;
    const char* GetDataName() const override { return "analytics"; }
    const char* GetDataFormat() const override { return "json"; }
};

cAnalyticsController& GetAnalyticsController();
} // namespace Controller
} // namespace Analytics
