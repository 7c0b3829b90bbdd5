#include "Runtime/IosPlayerGlue/iPhoneWWW.h"

#include "Runtime/IosPlayerGlue/AudioDownloads.h"
#include "Runtime/IosPlayerGlue/WWWConnection.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/DiskCacheFileStreams.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlatformServices/TimeSinceStartup.h"

#include <cstdio>

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int32_t postLength, const WWWHeaders& headers,
                     bool useCache, const uint32_t cacheVersion[4], uint32_t expectedCRC)
    : WWW(useCache, cacheVersion, expectedCRC)
{
    m_StartTime = GetTimeSinceStartup();
    SetURLText(url != nullptr ? url : "");
    if (postData != nullptr && postLength > 0)
        m_Connection = WWWConnectionStartPost(this, headers, url, postData, postLength);
    else
        m_Connection = WWWConnectionStartGet(this, headers, url);
}

iPhoneWWW::~iPhoneWWW()
{
    WWWConnectionDestroy(m_Connection);
}

const uint8_t* iPhoneWWW::GetData()
{
    return static_cast<const uint8_t*>(WWWConnectionGetData(m_Connection));
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    return GetData();
}

size_t iPhoneWWW::GetSize()
{
    return static_cast<size_t>(WWWConnectionGetDataLength(m_Connection));
}

size_t iPhoneWWW::GetPartialSize()
{
    return GetSize();
}

double iPhoneWWW::GetETA()
{
    return m_Done ? 0.0 : m_ETA;
}

void iPhoneWWW::Cancel()
{
    if (m_Done)
        return;
    WWWConnectionRequestAbort(m_Connection);
    OnFailed("Request aborted");
}

float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    if (m_ExpectedLength == 0)
        return 0.0f;
    return float(GetSize()) / float(m_ExpectedLength);
}

float iPhoneWWW::GetUploadProgress()
{
    return m_ResponseReceived ? 1.0f : float(m_UploadProgress);
}

const char* iPhoneWWW::GetUrl()
{
    return WWWConnectionGetURL(m_Connection);
}

std::string iPhoneWWW::GetURLString()
{
    return GetUrl();
}

uint32_t iPhoneWWW::GetExpectedSize()
{
    return m_ExpectedLength != 0 ? m_ExpectedLength : GetStreamTotalSize();
}

void iPhoneWWW::OnStatusError(int32_t status, const char* phrase)
{
    m_Done = true;
    char code[24];
    std::snprintf(code, sizeof(code), "%d: ", int(status));
    SetError(std::string(code) + (phrase != nullptr ? phrase : ""));
}

void iPhoneWWW::OnReceivedResponse(uint32_t expectedLength, const char* headerText)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    if (headerText != nullptr)
        m_ResponseHeaders = headerText;
}

void iPhoneWWW::OnReceivedData(int32_t totalReceived, uint32_t expectedLength)
{
    m_ETA = EstimateDownloadETA(totalReceived, int32_t(expectedLength), m_StartTime);
    FeedStream(false);
}

void iPhoneWWW::OnFailed(const char* message)
{
    m_Done = true;
    SetError(message != nullptr ? message : "");
    FeedStream(true);
}

void iPhoneWWW::OnFinished()
{
    m_Done = true;
    FeedStream(true);
}

void iPhoneWWW::OnSentData(uint32_t written, uint32_t expected)
{
    m_UploadProgress = expected != 0 ? double(float(written) / float(expected)) : 0.0;
}

WWW* CreateIPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool useCache,
                     const uint32_t cacheVersion[4], uint32_t expectedCRC)
{
    return new iPhoneWWW(url, postData, postLength, headers, useCache, cacheVersion, expectedCRC);
}

void InstallIPhoneWWW()
{
    SetWWWFactory(&CreateIPhoneWWW);
    InstallWWWCoroutineWaits();
    // Downloaded bundle streams are recognised and unpacked as they arrive.
    InstallWebStreams();
    // Cached downloads unpack into the disk cache (memory when it cannot be used).
    InstallDiskCacheFileStreams();
    // A finished download's bundle is loaded from its stream's files, and unloads through them.
    InstallAssetBundleLoading();
    // Streamed audio clips read their downloads' bytes.
    InstallAudioDownloads();
}

namespace
{
iPhoneWWW& Request(void* udata)
{
    return *static_cast<iPhoneWWW*>(udata);
}
} // namespace

void PlayerWWWStatusError(void* udata, int32_t status, const char* reasonPhrase)
{
    Request(udata).OnStatusError(status, reasonPhrase);
}

void PlayerWWWReceivedResponse(void* udata, int32_t, uint32_t expectedLength, const char* headerText)
{
    Request(udata).OnReceivedResponse(expectedLength, headerText);
}

void PlayerWWWReceivedData(void* udata, int32_t totalReceived, uint32_t expectedLength)
{
    Request(udata).OnReceivedData(totalReceived, expectedLength);
}

void PlayerWWWFailed(void* udata, const char* message)
{
    Request(udata).OnFailed(message);
}

void PlayerWWWFinished(void* udata)
{
    Request(udata).OnFinished();
}

void PlayerWWWSentData(void* udata, uint32_t written, uint32_t expected)
{
    Request(udata).OnSentData(written, expected);
}
