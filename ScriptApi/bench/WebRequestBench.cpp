// The script side of a web request: `text` of a finished 4 MiB UTF-8 download (two-byte
// characters) against one direct conversion of the same bytes through the runtime's UTF-8
// decoder, and WWWForm.data of ten 100 KiB text fields against a plain table-driven URL-encoding
// loop over the same bytes.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWForm.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// This is 4194304 bytes, an even number, so the two-byte characters of Body() fill it exactly.
// BM_WWWText4MiB compares the downloaded length with this value.
constexpr size_t kBodyBytes = 4 * 1024 * 1024;
constexpr size_t kFieldBytes = 100 * 1024;
constexpr int kFieldCount = 10;

const std::string& Body()
{
    static const std::string body = [] {
        std::string text;
        text.reserve(kBodyBytes);
        // Each step adds two bytes, so the loop stops at exactly 4194304 bytes, which is 2097152
        // characters. An odd target would overshoot by one byte, and the length check in
        // BM_WWWText4MiB would then fail.
        while (text.size() < kBodyBytes)
            text += "\xC3\xA9"; // é
        return text;
    }();
    return body;
}

// A field's text: letters, spaces, reserved and non-ASCII characters, as a form sends them.
const std::string& FieldValue()
{
    static const std::string value = [] {
        const std::string pattern = "score=1200&name=R\xC3\xBCnner 7 (best)~ok! ";
        std::string text;
        // Only whole copies are added, so the two-byte character in the pattern is never cut. The
        // pattern is 37 bytes, 2767 copies fit, and the text ends at 102379 bytes, 21 short of
        // kFieldBytes.
        while (text.size() + pattern.size() <= kFieldBytes)
            text += pattern;
        return text;
    }();
    return value;
}

// One finished request of the 4 MiB body, kept for the program.
OrvexEngine::WWW* FinishedDownload()
{
    // The initialiser runs once, on the first call, so the download stays outside the timed loops.
    // The handle is not freed, which keeps the request reachable for the collector until the
    // program ends.
    static Managed::GCHandle handle = [] {
        EnsureCoreCallsBenchStarted();
        RegisterWWWInternalCalls();
        InstallIPhoneWWW();
        static LoopbackHttpServer server;
        LoopbackHttpServer::Route route;
        route.body.assign(Body().begin(), Body().end());
        route.extraHeaders = "Content-Type: text/plain; charset=utf-8\r\n";
        server.Serve("/body", route);
        OrvexEngine::WWW* request = OrvexEngine::WWW::New(Managed::StringNew(server.Url("/body").c_str()));
        // The request makes progress while the main run loop is pumped here. Being done does not
        // prove success, so the caller tests the error and the length itself.
        while (!request->get_isDone())
            Foundation::RunLoop::Main().RunOnce(0.005);
        return Managed::GCHandleNew(request);
    }();
    return static_cast<OrvexEngine::WWW*>(Managed::GCHandleGetTarget(handle));
}

void BM_WWWText4MiB(benchmark::State& state)
{
    OrvexEngine::WWW* request = FinishedDownload();
    // The error is tested first, so the bytes are not asked for after a failure. The length test
    // then keeps a short body from being timed as if it were 4 MiB.
    if (request->get_error() != nullptr || request->get_bytes()->m_Length != int(kBodyBytes))
    {
        state.SkipWithError("the download did not finish");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(request->get_text());
    // The rate counts the UTF-8 bytes read, not the size of the string made.
    // BM_DecodeUTF8Direct4MiB counts the same way, so the two rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}
BENCHMARK(BM_WWWText4MiB)->Unit(benchmark::kMillisecond);

void BM_DecodeUTF8Direct4MiB(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    const std::string& body = Body();
    // The length is given in bytes, not characters. Each pass makes a new managed string, so
    // allocation is part of the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(Managed::StringNewLength(body.data(), int(body.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}
BENCHMARK(BM_DecodeUTF8Direct4MiB)->Unit(benchmark::kMillisecond);

void BM_WWWFormDataTenFields(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    RegisterRandomInternalCalls();
    OrvexEngine::WWWForm* form = OrvexEngine::WWWForm::New();
    // The handle keeps the form reachable while the loop allocates, and is freed after the last
    // pass.
    const Managed::GCHandle handle = Managed::GCHandleNew(form);
    Managed::StringObject* value = Managed::StringNew(FieldValue().c_str());
    for (int i = 0; i < kFieldCount; ++i)
        form->AddField(Managed::StringNew(("field" + std::to_string(i)).c_str()), value);
    for (auto _ : state)
        benchmark::DoNotOptimize(form->get_data());
    // Only the field values are counted: 10 * 102379 = 1023790 bytes a pass. Names and separators
    // are left out here and in the plain loop alike.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFieldCount * FieldValue().size()));
    Managed::GCHandleFree(handle);
}
BENCHMARK(BM_WWWFormDataTenFields)->Unit(benchmark::kMillisecond);

void BM_PlainUrlEncodeTenFields(benchmark::State& state)
{
    // The table marks the bytes copied unchanged. A space is not among them because the loop turns
    // it into '+' before it looks here. '=', '&', '!' and all bytes from 0x80 up become three
    // characters.
    bool passes[256] = {};
    for (int b = 0; b < 256; ++b)
        passes[b] = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '(' ||
                    b == ')' || b == '*' || b == '-' || b == '.' || b == '_' || b == '~';
    static const char kHex[] = "0123456789abcdef";
    const std::string& value = FieldValue();
    for (auto _ : state)
    {
        std::string out;
        out.reserve(1024);
        for (int i = 0; i < kFieldCount; ++i)
        {
            if (i > 0)
                out += '&';
            out += "field" + std::to_string(i) + "=";
            const size_t start = out.size();
            // Room is made for the worst case, three characters for each byte, so the inner loop
            // needs no bounds check. The write pointer must be taken after this call, since
            // growing may move the buffer.
            out.resize(start + value.size() * 3);
            char* o = out.data() + start;
            for (unsigned char b : value)
            {
                if (b == ' ')
                    *o++ = '+';
                else if (passes[b])
                    *o++ = char(b);
                else
                {
                    *o++ = '%';
                    *o++ = kHex[b >> 4];
                    *o++ = kHex[b & 15];
                }
            }
            // This cuts the unused tail. One 37-byte pattern has six escaped bytes and becomes 37
            // + 6 * 2 = 49 characters, so a field's value ends at 2767 * 49 = 135583 characters
            // instead of the 307137 reserved.
            out.resize(size_t(o - out.data()));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFieldCount * value.size()));
}
BENCHMARK(BM_PlainUrlEncodeTenFields)->Unit(benchmark::kMillisecond);
} // namespace
