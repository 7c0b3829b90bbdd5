#include "Game/Social/QVDatabaseController.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"

cQVDatabaseController* cQVDatabaseController::s_Instance = nullptr;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseUploadGameData;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseDownloadGameData;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseDownloadLegacyData;

void cQVDatabaseController::RequestLogin(Managed::StringObject* userId, Managed::StringObject*)
{
    m_LoginUserId = userId;
    ++m_LoginRequests;
}

void cQVDatabaseController::RequestLogout()
{
    ++m_LogoutRequests;
}

void cQVDatabaseController::RequestDataUpload()
{
    if (m_bLoggedIn)
        ++m_DataUploadRequests;
}

int64_t cQVDatabaseController::GetDeviceTimeSeconds()
{
    return (Managed::DateTime::UtcNow().Ticks() - Managed::DateTime::kUnixEpochTicks) / Managed::DateTime::kTicksPerSecond;
}

int cQVDatabaseController::GetCurrentWeek() const
{
    if (m_TournamentLength <= 0)
        return 0;
    const int64_t since = GetDeviceTimeSeconds() + m_ServerTimeDifference - kTournamentWeekStart;
    int64_t week = since / m_TournamentLength;
    if (since < 0 && since % m_TournamentLength != 0)
        --week; // whole weeks, rounded down before the start too
    return static_cast<int>(week);
}

namespace
{
int DatabaseTimeLeftAt(int64_t deviceSeconds, int32_t serverTimeDifference, int32_t tournamentLength)
{
    if (tournamentLength <= 0)
        return 0;
    int64_t into = (deviceSeconds + serverTimeDifference - cQVDatabaseController::kTournamentWeekStart) % tournamentLength;
    if (into < 0)
        into += tournamentLength;
    const int64_t left = tournamentLength - into;
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

int cQVDatabaseController::GetTimeLeftThisWeek() const
{
    return DatabaseTimeLeftAt(GetDeviceTimeSeconds(), m_ServerTimeDifference, m_TournamentLength);
}

int cQVDatabaseController::GetTimeLeftFromPoint(Managed::DateTime timeAtPoint) const
{
    const int64_t ticks = timeAtPoint.ToUniversalTime().Ticks() - Managed::DateTime::kUnixEpochTicks;
    // whole seconds, halves to the even one
    const int64_t perSecond = Managed::DateTime::kTicksPerSecond;
    int64_t seconds = ticks / perSecond;
    int64_t rest = ticks % perSecond;
    if (rest < 0)
    {
        rest += perSecond;
        --seconds;
    }
    if (rest * 2 > perSecond || (rest * 2 == perSecond && seconds % 2 != 0))
        ++seconds;
    return DatabaseTimeLeftAt(seconds, m_ServerTimeDifference, m_TournamentLength);
}

void cQVDatabaseController::RegisterManagedClass()
{
    using Q = cQVDatabaseController;
    const uint16_t state = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<Q>(kGameAssemblyFileName, "", "cQVDatabaseController", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &Q::s_Instance, Managed::kFieldPrivate)
        .Field("m_TournamentLength", &Q::m_TournamentLength, state)
        .Field("m_ServerTimeDifference", &Q::m_ServerTimeDifference, state)
        .Field("m_bLoggedIn", &Q::m_bLoggedIn, state)
        .Field("m_DataUploadRequests", &Q::m_DataUploadRequests, state)
        .Method<&Q::GetTimeLeftThisWeek>("GetTimeLeftThisWeek")
        .Method<&Q::GetTimeLeftFromPoint>("GetTimeLeftFromPoint")
        .Method<&Q::RequestDataUpload>("RequestDataUpload")
        .Method<&Q::IsBusy>("IsBusy")
        .Method<&Q::GetCurrentWeek>("GetCurrentWeek")
        .Done();
}
