#pragma once
// Collects the errors the engine log receives while a test runs, and puts the callback back.

#include "Runtime/PlatformServices/Log.h"

#include <string>
#include <vector>

class ImageLogCapture
{
public:
    ImageLogCapture()
    {
        Errors().clear();
        SetLogCallback(&Record, false);
    }
    ~ImageLogCapture() { SetLogCallback(nullptr, false); }
    ImageLogCapture(const ImageLogCapture&) = delete;
    ImageLogCapture& operator=(const ImageLogCapture&) = delete;

    const std::vector<std::string>& GetErrors() const { return Errors(); }

private:
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static void Record(const std::string& message, const std::string&, int logType)
    {
        if (logType == kLogTypeError)
            Errors().push_back(message);
    }
};
