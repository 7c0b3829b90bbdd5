#include "Libraries/Plugins/iOS/fuzz/StoreInfoFuzzEntries.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Platform/Foundation/SystemLog.h"

#include <json/value.h>

#include <cstdlib>
#include <optional>
#include <string>

int FuzzStoreInfoFromJSONStringOneInput(const uint8_t* data, size_t size)
{
    // the reader's error lines are recorded and dropped with each input
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    KestroUtils::setLoggingEnabled(false);
    StoreInfo& info = StoreInfo::getInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (info.fromJSONString(text))
    {
        const Json::Value document = info.toDictionary();
        // a text the writer refuses (not UTF-8) is the writer's to report
        if (const std::optional<std::string> written = KestroUtils::dictToJsonString(document))
        {
            if (!info.fromJSONString(*written) || info.toDictionary() != document)
                abort();
        }
    }
    StoreInfo::resetForTesting();
    Foundation::ClearRecordedSystemLog();
    return 0;
}
