#pragma once
// The platform web request: a WWW run over the shell's URL connection (WWWConnection.h). The
// connection's delegate reports through the six Player* functions below, which update the state
// the engine and the scripts read. Main thread.

#include "Runtime/PlayerAndLoading/Player/WWW.h"

#include <cstdint>
#include <string>

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int32_t postLength, const WWWHeaders& headers, bool useCache,
              const uint32_t cacheVersion[4], uint32_t expectedCRC);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // Not done: stops the transfer at once and ends the request with "Request aborted".
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetUrl() override;
    std::string GetURLString() override;
    // The status line, then one "Name: value" line per header.
    std::string GetResponseHeaders() const { return m_ResponseHeaders; }
    bool IsTransferDone() override { return m_Done; }
    int GetRequestKind() override { return 1; }
    bool IsDownloadFinished() override { return m_Done; }
    uint32_t GetExpectedSize() override;

    // The report functions' side.
    void OnStatusError(int32_t status, const char* phrase);
    void OnReceivedResponse(uint32_t expectedLength, const char* headerText);
    void OnReceivedData(int32_t totalReceived, uint32_t expectedLength);
    void OnFailed(const char* message);
    void OnFinished();
    void OnSentData(uint32_t written, uint32_t expected);

    void* GetConnection() const { return m_Connection; }

protected:
    ~iPhoneWWW() override;

private:
    void* m_Connection = nullptr;
    std::string m_ResponseHeaders;
    double m_StartTime = 0.0;
    double m_ETA = 0.0;
    double m_UploadProgress = 0.0;
    uint32_t m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
};

// The factory CreateWWWRequest calls.
WWW* CreateIPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool useCache,
                     const uint32_t cacheVersion[4], uint32_t expectedCRC);
// Start-up: makes the platform request the engine's, and lets coroutines wait for requests.
void InstallIPhoneWWW();

// Reports of the connection delegate; udata is the iPhoneWWW.
void PlayerWWWStatusError(void* udata, int32_t status, const char* reasonPhrase);
void PlayerWWWReceivedResponse(void* udata, int32_t status, uint32_t expectedLength, const char* headerText);
void PlayerWWWReceivedData(void* udata, int32_t totalReceived, uint32_t expectedLength);
void PlayerWWWFailed(void* udata, const char* message);
void PlayerWWWFinished(void* udata);
void PlayerWWWSentData(void* udata, uint32_t written, uint32_t expected);
