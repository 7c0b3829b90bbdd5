/*
 * Implements the managed social network classes from a settings file that decides how login and
 * feed requests end, while Graph queries go out as real HTTP requests. Calls change or read one
 * shared session, and results reach managed callbacks from later turns of the main run loop. A
 * held delegate keeps each callback alive until then and drops answers that belong to a time
 * before a test reset. The settings must be loaded before they are read, so public calls enter
 * through the loading accessor.
 */
#include "Platform/SocialNetworkKit/FB.h"

#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/Json.h"

#include <cstdlib>
#include <memory>

namespace Facebook
{
namespace
{
// State of the kit for the whole process. The login fields are copies taken from the settings when
// a login succeeds or is restored.
struct SocialKitSession
{
    Foundation::SettingsFile settings;
    bool loaded = false;
    bool initialized = false;
    bool loggedIn = false;
    std::string userId;
    std::string accessToken; // memory only
    std::vector<std::string> callLog;
    std::vector<FB::FeedRecord> feeds;
    // Number of held delegates that exist now, so callbacks not yet let go.
    int pending = 0;
    unsigned resets = 0; // ResetForTesting's count: what was asked before a reset is not answered
};

// Built on first use, so it does not depend on the order in which other static objects are made.
SocialKitSession& Session()
{
    static SocialKitSession s_Session;
    return s_Session;
}

// Replaces the settings with those of the file. An empty path or an unreadable file still counts
// as loaded, so the attempt is not repeated on each call and the readers get their default values.
void SocialKitLoad(const std::string& path)
{
    SocialKitSession& session = Session();
    session.settings.Clear();
    session.loaded = true;
    if (path.empty())
        return;
    std::string error;
    if (!session.settings.Load(path.c_str(), &error))
        Foundation::SystemLog("Social network settings \"%s\" not read: %s", path.c_str(), error.c_str());
}

// The calls and the feed dialogs asked for: only tests read them, kept while the call records are on.
void SocialKitRecordCall(SocialKitSession& session, std::string call)
{
    if (Foundation::AreCallRecordsKept())
        session.callLog.push_back(std::move(call));
}

// Loads the settings on first access, from the path in the environment. If the variable is not
// set, the empty path leaves the settings empty, and login and feed requests then fail by default.
SocialKitSession& LoadedSession()
{
    SocialKitSession& session = Session();
    if (!session.loaded)
    {
        const char* path = std::getenv("ORVEX_SOCIALNETWORK_SETTINGS");
        SocialKitLoad(path != nullptr ? path : "");
    }
    return session;
}

// Managed code may pass null for a text; it is treated as an empty one.
std::string SocialKitText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// Holds a delegate across run-loop turns (the block is not seen by the collector).
struct SocialKitHeldDelegate
{
    // The handle keeps the delegate reachable for the collector. The reset count of this moment is
    // stored so that Get can tell later whether the session is still the same.
    explicit SocialKitHeldDelegate(Managed::DelegateObject* d)
        : m_Handle(Managed::GCHandleNew(d)), m_Resets(Session().resets)
    {
        ++Session().pending;
    }
    ~SocialKitHeldDelegate()
    {
        Managed::GCHandleFree(m_Handle);
        --Session().pending;
    }
    // A copy would free the handle twice and count the pending call down twice.
    SocialKitHeldDelegate(const SocialKitHeldDelegate&) = delete;
    SocialKitHeldDelegate& operator=(const SocialKitHeldDelegate&) = delete;
    // Null once the kit was reset for a test after the call was made: the answer belongs to the test
    // before, whose objects are gone.
    Managed::DelegateObject* Get() const
    {
        // For example, a call made at reset count 0 gets null once a reset has raised the count to
        // 1.
        if (m_Resets != Session().resets)
            return nullptr;
        return static_cast<Managed::DelegateObject*>(Managed::GCHandleGetTarget(m_Handle));
    }
    Managed::GCHandle m_Handle;
    unsigned m_Resets;
};

// A null callback is skipped, which covers both callers that passed none and answers from before a
// reset. An exception raised by managed code is logged here and does not go on into the run loop.
void SocialKitInvoke(Managed::DelegateObject* callback, void** args)
{
    if (callback == nullptr)
        return;
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(callback, args, &exception);
    if (exception != nullptr)
        Foundation::SystemLog("Social network: a callback raised %s", exception->m_Class->m_Name);
}

// Queues an answer instead of giving it at once, so the callback never runs inside the call that
// asked for it. The flag, not the text, decides whether there is an error: without it the error is
// null.
void SocialKitAnswerLater(FacebookDelegate* callback, std::string error, bool hasError, std::string text)
{
    // Shared because the held delegate cannot be copied; the handle is freed when the last copy of
    // the block goes.
    auto held = std::make_shared<SocialKitHeldDelegate>(callback);
    Foundation::RunLoop::Main().Perform(
        [held, error = std::move(error), hasError, text = std::move(text)]
        {
            // Made only when the block runs, because the collector would not see a managed object
            // stored in the block.
            FBResult* result = FBResult::New(hasError ? error.c_str() : nullptr, text);
            void* args[] = {result};
            SocialKitInvoke(held->Get(), args);
        });
}

// One Graph GET: the body is gathered up to the limit, then the callback gets it or an error.
class SocialKitGraphRequest : public Foundation::URLConnectionDelegate
{
public:
    explicit SocialKitGraphRequest(FacebookDelegate* callback) : m_Callback(callback) {}

    void DidReceiveResponse(Foundation::URLConnection&, const Foundation::URLResponse& response) override
    {
        // A response that is not HTTP has no status, so it counts as 200 and passes the success
        // check at the end.
        m_Status = response.isHTTP ? response.statusCode : 200;
        // A declared length over the limit marks the answer before any body arrives. The
        // comparison is signed, so a negative length does not count as too big.
        if (response.expectedContentLength > static_cast<int64_t>(FB::kMaxAnswerBytes))
            m_TooBig = true;
    }
    void DidReceiveData(Foundation::URLConnection& connection, const char* bytes, size_t size) override
    {
        // The sum is checked before the append, so the body never grows past the limit; a body of
        // exactly the limit is accepted.
        if (m_TooBig || m_Body.size() + size > FB::kMaxAnswerBytes)
        {
            m_TooBig = true;
            connection.Cancel();
            Finish("The Graph answer is larger than 1 MiB");
            return;
        }
        m_Body.append(bytes, size);
    }
    void DidFailWithError(Foundation::URLConnection&, const std::string& message) override { Finish(message.c_str()); }
    void DidFinishLoading(Foundation::URLConnection&) override
    {
        // Reached with the mark set when the declared length was too big but no data followed to
        // trigger the cancel.
        if (m_TooBig)
            Finish("The Graph answer is larger than 1 MiB");
        else if (m_Status < 200 || m_Status > 299)
            Finish((std::to_string(m_Status) + " " + Foundation::HTTPReasonPhrase(m_Status)).c_str());
        else
            Finish(nullptr);
    }

    // Set by FB::API once the connection has started; the cleanup in Finish destroys it.
    Foundation::URLConnection* m_Connection = nullptr;

private:
    // Reports the outcome to the callback and queues the cleanup; a null error means success. The
    // flag makes later calls do nothing, so the callback runs once and the deletion is queued
    // once.
    void Finish(const char* error)
    {
        if (m_Done)
            return;
        m_Done = true;
        // A failed HTTP status still hands over the body received, next to the error. An answer
        // that was too big gives an empty text, not a cut-off one.
        FBResult* result = FBResult::New(error, error == nullptr ? m_Body : (m_TooBig ? std::string() : m_Body));
        void* args[] = {result};
        SocialKitInvoke(m_Callback.Get(), args);
        // the connection and this request go once the transfer has reported its end
        Foundation::URLConnection* connection = m_Connection;
        // Finish runs inside a call from the connection, which still uses both objects after it
        // returns. Deleting them has to wait for a later block.
        Foundation::RunLoop::Main().Perform(
            [this, connection]
            {
                if (connection != nullptr)
                    connection->Destroy();
                delete this;
            });
    }

    // Held as a member, so the callback stays pending until the request is deleted, one step after
    // it has been called.
    SocialKitHeldDelegate m_Callback;
    std::string m_Body;
    int m_Status = 200;
    bool m_TooBig = false;
    bool m_Done = false;
};
} // namespace

// The parameter only selects this overload, since an enum cannot have a static member function for
// its registration.
void RegisterManagedClass(HttpMethod*)
{
    Managed::ClassBuilder<HttpMethod>(kSocialNetworkKitAssemblyFileName, "Facebook", "HttpMethod").Done();
}

// A null error stays a null managed string instead of becoming an empty one, so the two can be
// told apart.
FBResult* FBResult::New(const char* error, const std::string& text)
{
    auto* result = static_cast<FBResult*>(Managed::ObjectNewConstructed(Managed::ClassOf<FBResult>()));
    result->m_Error = error != nullptr ? Managed::StringNew(error) : nullptr;
    // The length is passed along, so a zero byte inside the answer does not cut the text short.
    result->m_Text = Managed::StringNewLength(text.data(), static_cast<int>(text.size()));
    return result;
}

void FBResult::RegisterManagedClass()
{
    Managed::ClassBuilder<FBResult>(kSocialNetworkKitAssemblyFileName, "Facebook", "FBResult")
        .Field("m_Error", &FBResult::m_Error, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_Text", &FBResult::m_Text, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&FBResult::get_Error>("get_Error")
        .Method<&FBResult::get_Text>("get_Text")
        .Done();
}

// Delegate types need the runtime's multicast delegate as their base class, and they declare no
// fields or methods of their own here.
void FacebookDelegate::RegisterManagedClass()
{
    Managed::ClassBuilder<FacebookDelegate>(kSocialNetworkKitAssemblyFileName, "Facebook", "FacebookDelegate",
                                            Managed::Corlib().m_MulticastDelegate,
                                            Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void InitDelegate::RegisterManagedClass()
{
    Managed::ClassBuilder<InitDelegate>(kSocialNetworkKitAssemblyFileName, "Facebook", "InitDelegate",
                                        Managed::Corlib().m_MulticastDelegate, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void HideOrvexDelegate::RegisterManagedClass()
{
    Managed::ClassBuilder<HideOrvexDelegate>(kSocialNetworkKitAssemblyFileName, "Facebook", "HideOrvexDelegate",
                                             Managed::Corlib().m_MulticastDelegate,
                                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// The last two parameters are accepted for the managed signature but not used. The session becomes
// initialized in the queued block, not when this call returns.
void FB::Init(InitDelegate* onInitComplete, HideOrvexDelegate*, Managed::StringObject*)
{
    SocialKitSession& session = LoadedSession();
    SocialKitRecordCall(session, "Init");
    auto held = std::make_shared<SocialKitHeldDelegate>(onInitComplete);
    Foundation::RunLoop::Main().Perform(
        [held]
        {
            SocialKitSession& s = Session();
            // Only the first Init restores a kept login. Later ones just call their callback, so
            // they do not bring back a login that was ended in between.
            if (!s.initialized)
            {
                s.initialized = true;
                // a login kept from an earlier launch
                if (s.settings.GetBool("logged.in", false))
                {
                    s.loggedIn = true;
                    s.userId = s.settings.GetString("user.id");
                    s.accessToken = s.settings.GetString("access.token");
                }
            }
            // This delegate is invoked without arguments, unlike the others, which receive a
            // result.
            SocialKitInvoke(held->Get(), nullptr);
        });
}

void FB::Login(Managed::StringObject* scope, FacebookDelegate* callback)
{
    SocialKitSession& session = LoadedSession();
    SocialKitRecordCall(session, "Login " + SocialKitText(scope));
    // The outcome is fixed at the time of the call, while the user and token are read when the
    // block runs. A missing setting means failure.
    const std::string outcome = session.settings.GetString("login", "fail");
    auto held = std::make_shared<SocialKitHeldDelegate>(callback);
    Foundation::RunLoop::Main().Perform(
        [held, outcome]
        {
            SocialKitSession& s = Session();
            std::string text;
            const char* error = nullptr;
            // Declared outside the branch because the error pointer refers to its characters,
            // which must stay valid until the result is made.
            std::string errorText;
            // A cancelled login is no error: the result has a text and a null error, and an
            // existing login is left as it was. Any value other than the two named ones counts as
            // a failure.
            if (outcome == "succeed")
            {
                s.loggedIn = true;
                s.userId = s.settings.GetString("user.id");
                s.accessToken = s.settings.GetString("access.token");
                text = "{\"is_logged_in\":true}";
            }
            else if (outcome == "cancel")
                text = "{\"is_logged_in\":false,\"cancelled\":true}";
            else
            {
                errorText = s.settings.GetString("login.error", "The login failed");
                error = errorText.c_str();
            }
            FBResult* result = FBResult::New(error, text);
            void* args[] = {result};
            SocialKitInvoke(held->Get(), args);
        });
}

// Takes effect at once and has no callback. Only the session's copies are cleared; the loaded
// settings stay as they are.
void FB::Logout()
{
    SocialKitSession& session = LoadedSession();
    SocialKitRecordCall(session, "Logout");
    session.loggedIn = false;
    session.userId.clear();
    session.accessToken.clear();
}

// Problems found before the transfer are answered through the callback in a later turn, like the
// result of a real request, so callers handle one path only.
void FB::API(Managed::StringObject* query, HttpMethod method, FacebookDelegate* callback, Managed::ObjectHeader*)
{
    SocialKitSession& session = LoadedSession();
    const std::string path = SocialKitText(query);
    SocialKitRecordCall(session, "API " + path);
    const std::string base = session.settings.GetString("graph.url");
    if (method != HttpMethod::GET)
    {
        SocialKitAnswerLater(callback, "Only GET requests are supported", true, "");
        return;
    }
    // The address and the path are joined without a separator, so the path has to bring its own
    // slash, as in "/me". The empty test comes before the look at the first character, and a
    // missing address is reported ahead of a bad path.
    if (base.empty() || path.empty() || path[0] != '/')
    {
        SocialKitAnswerLater(callback, base.empty() ? "No Graph address is set" : "A Graph path starts with \"/\"", true, "");
        return;
    }
    Foundation::URLRequest request;
    request.url = base + path;
    // Without a login no header is sent, and the request goes out anonymously.
    if (!session.accessToken.empty())
        request.headers.emplace_back("Authorization", "Bearer " + session.accessToken);
    auto* graph = new SocialKitGraphRequest(callback);
    graph->m_Connection = Foundation::URLConnection::Start(request, graph);
    // Without a connection no delegate call will ever come to finish the request, so it is deleted
    // here and the failure is answered separately.
    if (graph->m_Connection == nullptr)
    {
        delete graph;
        SocialKitAnswerLater(callback, "The Graph request could not start", true, "");
    }
}

// Shows no dialog: the settings decide the outcome, and the arguments serve only the records kept
// for tests. The last two values of a record say merely whether properties and a callback were
// given.
void FB::Feed(Managed::StringObject* toId, Managed::StringObject* link, Managed::StringObject* linkName,
              Managed::StringObject* linkCaption, Managed::StringObject* linkDescription, Managed::StringObject* picture,
              Managed::StringObject* mediaSource, Managed::StringObject* actionName, Managed::StringObject* actionLink,
              Managed::StringObject* reference, Managed::ObjectHeader* properties, FacebookDelegate* callback)
{
    SocialKitSession& session = LoadedSession();
    SocialKitRecordCall(session, "Feed " + SocialKitText(link));
    if (Foundation::AreCallRecordsKept())
        session.feeds.push_back({SocialKitText(toId), SocialKitText(link), SocialKitText(linkName), SocialKitText(linkCaption),
                                 SocialKitText(linkDescription), SocialKitText(picture), SocialKitText(mediaSource),
                                 SocialKitText(actionName), SocialKitText(actionLink), SocialKitText(reference),
                                 properties != nullptr, callback != nullptr});
    const std::string outcome = session.settings.GetString("feed", "fail");
    // Success and cancel both come without an error and differ only in the text; a missing setting
    // counts as failure.
    if (outcome == "succeed")
        SocialKitAnswerLater(callback, "", false, "{\"post_id\":\"1\"}");
    else if (outcome == "cancel")
        SocialKitAnswerLater(callback, "", false, "{\"cancelled\":true}");
    else
        SocialKitAnswerLater(callback, "The feed dialog failed", true, "");
}

bool FB::get_IsLoggedIn()
{
    return LoadedSession().loggedIn;
}

// Gives an empty string, not null, while nobody is logged in; the access token does the same.
Managed::StringObject* FB::get_UserId()
{
    return Managed::StringNew(LoadedSession().userId.c_str());
}

Managed::StringObject* FB::get_AccessToken()
{
    return Managed::StringNew(LoadedSession().accessToken.c_str());
}

Managed::StringObject* FB::get_AppId()
{
    return Managed::StringNew(LoadedSession().settings.GetString("app.id").c_str());
}

bool FB::get_IsInitialized()
{
    return LoadedSession().initialized;
}

// Raising the count makes callbacks already held give null, so their queued blocks no longer reach
// managed code. The pending number is deliberately not cleared here, because those blocks still
// count it down when they let go of their delegates.
void FB::ResetForTesting(const std::string& settingsPath)
{
    SocialKitSession& session = Session();
    ++session.resets;
    session.initialized = false;
    session.loggedIn = false;
    session.userId.clear();
    session.accessToken.clear();
    session.callLog.clear();
    session.feeds.clear();
    SocialKitLoad(settingsPath);
}

// Sets the login state directly, without a callback, a log entry or a change to the initialized
// flag. Logging in takes the user and token from the settings, as a real login does.
void FB::SetLoggedInForTesting(bool loggedIn)
{
    SocialKitSession& session = LoadedSession();
    session.loggedIn = loggedIn;
    session.userId = loggedIn ? session.settings.GetString("user.id") : std::string();
    session.accessToken = loggedIn ? session.settings.GetString("access.token") : std::string();
}

// Swapping with an empty list hands over the entries and clears the log in one step, so each entry
// is returned once.
std::vector<std::string> FB::TakeCallLog()
{
    std::vector<std::string> log;
    log.swap(Session().callLog);
    return log;
}

std::vector<FB::FeedRecord> FB::TakeFeeds()
{
    std::vector<FeedRecord> feeds;
    feeds.swap(Session().feeds);
    return feeds;
}

// Back at zero once the queued answers have run and the Graph requests have been deleted.
int FB::PendingCount()
{
    return Session().pending;
}

void FB::RegisterManagedClass()
{
    using namespace Managed;
    // All methods are registered as static: managed code calls them on the class, and their state
    // is in the shared session.
    ClassBuilder<FB>(kSocialNetworkKitAssemblyFileName, "Facebook", "FB", nullptr, kTypeAttrPublic | kTypeAttrSealed)
        .Method<&FB::Init>("Init", kMethodPublic | kMethodStatic)
        .Method<&FB::Login>("Login", kMethodPublic | kMethodStatic)
        .Method<&FB::Logout>("Logout", kMethodPublic | kMethodStatic)
        .Method<&FB::API>("API", kMethodPublic | kMethodStatic)
        .Method<&FB::Feed>("Feed", kMethodPublic | kMethodStatic)
        .Method<&FB::get_IsLoggedIn>("get_IsLoggedIn", kMethodPublic | kMethodStatic)
        .Method<&FB::get_UserId>("get_UserId", kMethodPublic | kMethodStatic)
        .Method<&FB::get_AccessToken>("get_AccessToken", kMethodPublic | kMethodStatic)
        .Method<&FB::get_AppId>("get_AppId", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace Facebook
