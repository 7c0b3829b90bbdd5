// A 64 MiB loopback download through the engine's platform request (pumped by the main run loop)
// against the same download through libcurl's easy interface.

#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include "Platform/Foundation/RunLoop.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

namespace
{
constexpr size_t kBytes = 64u * 1024u * 1024u;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = new LoopbackHttpServer();
    return *server;
}

std::string BigUrl()
{
    return Server().Url("/big/" + std::to_string(kBytes));
}

void BM_PlatformRequest64MiB(benchmark::State& state)
{
    InstallIPhoneWWW();
    const std::string url = BigUrl();
    for (auto _ : state)
    {
        WWW* request = CreateWWWRequest(url.c_str(), nullptr, 0, {});
        while (!request->IsDone())
            Foundation::RunLoop::Main().RunOnce(0.01);
        if (request->GetSize() != kBytes || request->GetError() != nullptr)
            state.SkipWithError("download incomplete");
        benchmark::DoNotOptimize(request->GetData());
        request->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_PlatformRequest64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Append(char* data, size_t size, size_t count, void* user)
{
    auto& buffer = *static_cast<std::vector<uint8_t>*>(user);
    buffer.insert(buffer.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size * count);
    return size * count;
}

void BM_CurlEasy64MiB(benchmark::State& state)
{
    const std::string url = BigUrl();
    for (auto _ : state)
    {
        std::vector<uint8_t> buffer;
        buffer.reserve(1024);
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &buffer);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || buffer.size() != kBytes)
            state.SkipWithError("download incomplete");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_CurlEasy64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
