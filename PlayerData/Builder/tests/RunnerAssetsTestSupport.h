#pragma once
// The sample's "sharedassets0.assets" built from its sources and read back once for the whole test
// program, its animator controllers and clips woken: what the runner tests play on (the "Runner
// Controller", the box runner's clips). It is kept to the program's end: its objects must not be
// destroyed after the engine's own statics are gone.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The loaded file, or null with the reason in `error`. `sources` is the sample's sources folder
// (the first call's is used).
inline LoadedFile* BuiltRunnerSharedAssets(const std::filesystem::path& sources, std::string& error)
{
    static LoadedFile* s_File = nullptr;
    static std::string s_Error;
    if (s_File == nullptr && s_Error.empty())
    {
        std::ifstream in(sources / "sharedassets0.assets.json");
        std::stringstream text;
        text << in.rdbuf();
        DataBuildOptions options;
        options.sourceFolder = sources.string();
        std::vector<UInt8> bytes;
        if (BuildSerializedFileFromJson(text.str(), "sharedassets0.assets.json", options, bytes, s_Error))
        {
            auto* file = new LoadedFile(bytes);
            if (!file->Ok())
            {
                s_Error = "the built file does not read back";
                delete file;
            }
            else
            {
                s_File = file;
                AfterLoadQueue queue(kMemBaseObject);
                for (const auto& [path, object] : s_File->Objects())
                    if (object != nullptr && (object->GetClassID() == AnimationClip::kClassID ||
                                              object->GetClassID() == AnimatorController::kClassID))
                        queue.Add(*object);
                queue.AfterLoadAllSorted();
            }
        }
    }
    error = s_Error;
    return s_File;
}
