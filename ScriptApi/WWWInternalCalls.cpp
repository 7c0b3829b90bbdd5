// OrvexEngine.WWW: the script's side of a web request. The natives only read the request through
// its virtual operations; the platform's connection callbacks fill it.

#include "ScriptApi/WWWInternalCalls.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "ScriptApi/ScreenReadingAllowed.h"

#include <cassert>
#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr const char* kPointerField = "m_Ptr";
constexpr int kCachedBundleRequestKind = 2;

// The managed object's pointer field, found by name: the scripting API's class is the one place
// that fixes where it lies. A class without it is a broken scripting API.
void** PointerSlot(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return nullptr;
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(ScriptingObjectGetClass(self), kPointerField);
    const bool usable =
        field != nullptr && !(ScriptingFieldGetFlags(field) & Managed::kFieldStatic) &&
        ScriptingClassValueSize(ScriptingClassFromType(ScriptingFieldGetType(field))) == int(sizeof(void*));
    assert(usable && "the web request class has no pointer field");
    if (!usable)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + ScriptingFieldGetOffset(field));
}

WWW& RequestOrThrow(ScriptingObjectPtr self)
{
    WWW* request = GetScriptWWW(self);
    if (request == nullptr)
        RaiseNullReferenceExceptionFormat("WWW class has already been disposed.");
    return *request;
}

// The data accessors' refusals: a cached bundle's bytes belong to the asset-bundle property alone.
bool RefuseCachedRequest(WWW& request)
{
    if (request.GetRequestKind() != kCachedBundleRequestKind)
        return false;
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return true;
}

// A header from a script (often from downloaded data) must not add header lines or split the
// request: no CR or LF anywhere, and a name that is a name.
bool IsSendableHeader(const std::string& name, const std::string& value)
{
    return !name.empty() && name.find_first_of("\r\n:") == std::string::npos &&
           value.find_first_of("\r\n") == std::string::npos;
}

// The name as the warning shows it: on one line.
std::string Printable(const std::string& name)
{
    std::string out;
    for (char c : name)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

ScriptingArrayPtr NewByteArray(const uint8_t* bytes, size_t size)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_Byte, bytes != nullptr ? int(size) : 0);
    if (bytes != nullptr && size != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes, size);
    return array;
}
} // namespace

WWW* GetScriptWWW(ScriptingObjectPtr self)
{
    void** slot = PointerSlot(self);
    return slot != nullptr ? static_cast<WWW*>(*slot) : nullptr;
}

void WWW_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData,
                 ScriptingArrayPtr headers)
{
    void** slot = PointerSlot(self);
    if (slot == nullptr)
        return;

    WWWHeaders headerMap;
    const int headerCount = ScriptingArrayLength(headers);
    for (int i = 0; i + 1 < headerCount; i += 2)
    {
        std::string name =
            ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(headers, i)));
        std::string value =
            ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(headers, i + 1)));
        if (!IsSendableHeader(name, value))
        {
            WarningString(("WWW: header '" + Printable(name) +
                           "' dropped: it holds a line break or an invalid name")
                              .c_str());
            continue;
        }
        headerMap[std::move(name)] = std::move(value);
    }

    const void* body = nullptr;
    int bodyLength = -1;
    if (postData != nullptr)
    {
        bodyLength = ScriptingArrayLength(postData);
        body = ScriptingArrayElementAddress(postData, 0, 1);
    }

    // A second construction must not leak the first request.
    if (*slot != nullptr)
    {
        WWW* previous = static_cast<WWW*>(*slot);
        *slot = nullptr;
        previous->Release();
    }
    const std::string urlText = ScriptingStringToCpp(url);
    *slot = CreateWWWRequest(urlText.c_str(), body, bodyLength, headerMap);
}

void WWW_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    void** slot = PointerSlot(self);
    if (slot == nullptr || *slot == nullptr)
        return;
    WWW* request = static_cast<WWW*>(*slot);
    // Cleared first: the object must never name a request it no longer holds.
    *slot = nullptr;
    if (cancel)
        request->Cancel();
    request->Release();
}

bool WWW_get_isDone(ScriptingObjectPtr self)
{
    return RequestOrThrow(self).IsDone();
}

ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self)
{
    const char* error = RequestOrThrow(self).GetError();
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self)
{
    WWW& request = RequestOrThrow(self);
    // The platform request is the only kind that receives headers.
    const iPhoneWWW* platformRequest = dynamic_cast<const iPhoneWWW*>(&request);
    return ScriptingStringNew(platformRequest != nullptr ? platformRequest->GetResponseHeaders().c_str()
                                                         : "");
}

ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self)
{
    WWW& request = RequestOrThrow(self);
    if (RefuseCachedRequest(request))
        return nullptr;
    if (!request.HasCrossDomainPolicy())
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    // Still downloading: an empty array, never a half-written copy.
    if (request.GetError() == nullptr && !request.IsDone())
        return NewByteArray(nullptr, 0);
    return NewByteArray(request.GetData(), request.GetSize());
}

ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, bool markNonReadable)
{
    WWW& request = RequestOrThrow(self);
    if (RefuseCachedRequest(request))
        return nullptr;
    Texture2D* texture = CreateTexture2DObject(4, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    // Still downloading: the placeholder picture, never a half-downloaded image.
    if (request.GetError() == nullptr && !request.IsDone())
        texture->LoadImage(nullptr, 0, false, markNonReadable);
    else
        texture->LoadImage(request.GetData(), request.GetSize(), false, markNonReadable);
    if (!request.HasCrossDomainPolicy())
    {
        texture->SetIsReadable(false);
        SetScreenReadingAllowed(false);
    }
    return ScriptingWrapperFor(texture);
}

ScriptingObjectPtr WWW_get_assetBundle(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(GetAssetBundleFromWWW(RequestOrThrow(self)));
}

void RegisterWWWInternalCalls()
{
    AddInternalCall("OrvexEngine.WWW::InitWWW", &WWW_InitWWW);
    AddInternalCall("OrvexEngine.WWW::DestroyWWW", &WWW_DestroyWWW);
    AddInternalCall("OrvexEngine.WWW::get_isDone", &WWW_get_isDone);
    AddInternalCall("OrvexEngine.WWW::get_error", &WWW_get_error);
    AddInternalCall("OrvexEngine.WWW::get_responseHeadersString", &WWW_get_responseHeadersString);
    AddInternalCall("OrvexEngine.WWW::get_bytes", &WWW_get_bytes);
    AddInternalCall("OrvexEngine.WWW::get_assetBundle", &WWW_get_assetBundle);
    AddInternalCall("OrvexEngine.WWW::GetTexture", &WWW_GetTexture);
}
