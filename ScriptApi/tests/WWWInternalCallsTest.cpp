// OrvexEngine.WWW and OrvexEngine.AsyncOperation natives over requests and operations the tests
// control: what InitWWW hands the request maker, the accessors' answers and refusals, the
// request's lifetime through DestroyWWW, and the asset-bundle property through the bundle loading.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/Foundation/URLConnection.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/ScreenReadingAllowed.h"
#include "ScriptApi/WWWInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The scripting API's managed web request, as far as the natives see it: the pointer field.
struct WWWStandIn : Managed::ObjectHeader
{
    // Filled by WWW_InitWWW and emptied by WWW_DestroyWWW. The tests read it through GetScriptWWW
    // and expect null once the request was given back.
    void* m_Ptr;

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<WWWStandIn>("ScriptApiWWWStandIns.dll", "OrvexEngine", "WWWStandIn")
            .Field("m_Ptr", &WWWStandIn::m_Ptr, Managed::kFieldPrivate)
            .Done();
    }
};

// What the fake request answers and what happened to it; outlives the request.
struct FakeState
{
    // MakeFakeRequest writes the first five fields from its arguments. The tests set the rest, and
    // FakeRequest reads them at each call, so an answer can change while a request lives.
    std::string url;
    WWWHeaders headers;
    // Kept apart from postLength because a null array and an empty one reach the request maker
    // differently: null pointer with -1 against non-null pointer with 0.
    bool postWasNull = false;
    int postLength = 0;
    std::vector<uint8_t> postBody;

    // Drives IsTransferDone, IsDownloadFinished and GetProgress together, so a test can't set them
    // against each other.
    bool done = false;
    // With 1 the request counts as an ordinary download. With 2 it counts as a cached one, whose
    // bytes and texture are refused and whose bundle comes from the cached-bundle loader.
    int kind = 1;
    // When false, an ordinary finished download raises on get_bytes and gives an unreadable
    // texture from GetTexture.
    bool policy = true;
    // When false, GetData answers null while GetSize still reports data.size(), so a caller has to
    // check the pointer and not the size alone.
    bool hasData = true;
    std::vector<uint8_t> data;
    int cancels = 0;
    int destroyed = 0;
    // The last request made, borrowed: the managed object holds the reference, so this dangles
    // after the last Release.
    WWW* request = nullptr;
};
// Global because the factory is a plain function pointer with no context argument. It also lets
// the counters be read after the request is deleted.
FakeState g_State;

class FakeRequest final : public WWW
{
public:
    FakeRequest() : WWW(false, nullptr, 0) {}
    ~FakeRequest() override { ++g_State.destroyed; }
    // The pointer leads straight into g_State.data, so a test that rewrites the vector changes the
    // buffer the request handed out.
    const uint8_t* GetData() override { return g_State.hasData ? g_State.data.data() : nullptr; }
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override { return g_State.data.size(); }
    size_t GetPartialSize() override { return GetSize(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override { ++g_State.cancels; }
    float GetProgress() override { return g_State.done ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return g_State.url.c_str(); }
    bool IsTransferDone() override { return g_State.done; }
    bool HasCrossDomainPolicy() override { return g_State.policy; }
    int GetRequestKind() override { return g_State.kind; }
    bool IsDownloadFinished() override { return g_State.done; }
    uint32_t GetExpectedSize() override { return 0; }
};

// Has the signature SetWWWFactory expects. It copies what it is given into g_State, so tests can
// inspect the arguments after the managed strings and arrays are out of use.
WWW* MakeFakeRequest(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool,
                     const uint32_t*, uint32_t)
{
    g_State.url = url;
    g_State.headers = headers;
    g_State.postWasNull = postData == nullptr;
    g_State.postLength = postLength;
    // Without a body postBody keeps its former content, so it says something only after a request
    // that had one.
    if (postData != nullptr && postLength > 0)
        g_State.postBody.assign(static_cast<const uint8_t*>(postData),
                                static_cast<const uint8_t*>(postData) + postLength);
    // The new request starts with one reference, which passes to the caller; g_State.request adds
    // none.
    g_State.request = new FakeRequest();
    return g_State.request;
}

// A function-local static shared by the tests in this group, so SetUp has to clear it before a
// test counts its lines.
std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Matches the log hook's signature and keeps the message alone; the string references are left as
// they came.
void RecordError(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    LoggedErrors().push_back(message);
}

// An empty list gives a managed array of length 0, not null; tests that want a null array pass
// nullptr themselves.
ScriptingArrayPtr Strings(const std::vector<const char*>& texts)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_String, int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetElement(array, int(i),
                                 reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(texts[i])));
    return array;
}

ScriptingArrayPtr Bytes(const std::vector<uint8_t>& bytes)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_Byte, int(bytes.size()));
    // data() of an empty vector may be null, and memcpy must not get a null pointer even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

// Copies the content out, so a later change to the array doesn't alter the result. The array must
// not be null; length 0 gives an empty vector.
std::vector<uint8_t> BytesOf(ScriptingArrayPtr array)
{
    const int length = ScriptingArrayLength(array);
    const uint8_t* first = static_cast<const uint8_t*>(ScriptingArrayElementAddress(array, 0, 1));
    return std::vector<uint8_t>(first, first + length);
}

// Installs the fake request maker and the log hooks around each test. Tests build objects with
// Start, steer the answers through g_State and call the natives directly; TearDown gives back what
// is still held.
class WWWCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterWWWInternalCalls();
        // The previous test's TearDown deletes requests and so raises g_State.destroyed; without
        // this reset those counts would run into the next test.
        g_State = FakeState();
        SetWWWFactory(&MakeFakeRequest);
        LoggedErrors().clear();
        SetLogMessageHook(&RecordError);
        SetPrintConsoleHook(&QuietConsole);
    }
    void TearDown() override
    {
        // Objects a test has already destroyed may stay in the list, because destroying an empty
        // object does nothing. No cancel is asked for, just the release.
        for (ScriptingObjectPtr object : m_Objects)
            WWW_DestroyWWW(object, false);
        // The factory and both hooks are process-wide, so they must not outlast the test that
        // installed them.
        SetWWWFactory(nullptr);
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
    }

    // A managed request after its constructor ran with these arguments.
    ScriptingObjectPtr Start(const char* url = "file:///data/config.xml",
                             ScriptingArrayPtr postData = nullptr, ScriptingArrayPtr headers = nullptr)
    {
        // No managed constructor runs here: the object is allocated and InitWWW called on it
        // directly, with the same arguments a constructor would hand over.
        ScriptingObjectPtr object = ScriptingObjectNew(Managed::ClassOf<WWWStandIn>());
        WWW_InitWWW(object, ScriptingStringNew(url), postData, headers);
        m_Objects.push_back(object);
        return object;
    }

    // Every object made by Start, for TearDown to destroy.
    std::vector<ScriptingObjectPtr> m_Objects;
};

TEST(WWWInternalCallsRegistration, EveryNameResolves)
{
    RegisterWWWInternalCalls();
    RegisterAsyncOperationInternalCalls();
    for (const char* name :
         {"OrvexEngine.WWW::InitWWW", "OrvexEngine.WWW::DestroyWWW", "OrvexEngine.WWW::get_isDone",
          "OrvexEngine.WWW::get_error", "OrvexEngine.WWW::get_responseHeadersString",
          "OrvexEngine.WWW::get_bytes", "OrvexEngine.WWW::get_assetBundle", "OrvexEngine.WWW::GetTexture",
          "OrvexEngine.AsyncOperation::InternalDestroy", "OrvexEngine.AsyncOperation::get_isDone",
          "OrvexEngine.AsyncOperation::get_progress"})
        EXPECT_NE(nullptr, FindInternalCall(name)) << name;
    using Init = void(ScriptingObjectPtr, ScriptingStringPtr, ScriptingArrayPtr, ScriptingArrayPtr);
    // The loop above shows that each bare name leads to something. Comparing addresses shows that
    // a name with its parameter list leads to the right function.
    EXPECT_EQ(&WWW_InitWWW, ResolveInternalCall<Init>(
                                "OrvexEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"));
    EXPECT_EQ(&AsyncOperation_get_progress,
              ResolveInternalCall<float(ScriptingObjectPtr)>("OrvexEngine.AsyncOperation::get_progress()"));
}

// The managed side passes headers as one flat array of name, value, name, value. An odd last
// element has no value: three elements give one pair, a single element gives none.
TEST_F(WWWCallsTest, HeaderArrayIsReadAsPairs)
{
    struct Case
    {
        const char* url;
        std::vector<const char*> elements;
        // Passes null instead of an empty array; both must end in no headers.
        bool nullArray;
        WWWHeaders expected;
    };
    // The third case holds two- and three-byte UTF-8 sequences, which must survive the way into
    // managed strings and back. In the last one the script's own version "0" is replaced by the
    // engine's, while the file URLs get no version header at all.
    const std::vector<Case> cases = {
        {"file:///a", {"A", "1", "B"}, false, {{"A", "1"}}},      // trailing name ignored
        {"file:///a", {"A", "1", "A", "2"}, false, {{"A", "2"}}}, // later duplicate wins
        {"file:///a",
         {"Z", "26", "\xC3\x9C", "\xE2\x82\xAC"},
         false,
         {{"Z", "26"}, {"\xC3\x9C", "\xE2\x82\xAC"}}},
        {"file:///a", {"A"}, false, {}},
        {"file:///a", {}, false, {}},
        {"file:///a", {}, true, {}},
        // The request maker adds the engine's version to web URLs.
        {"http://127.0.0.1/c", {"X-Orvex-Version", "0"}, false, {{"X-Orvex-Version", "5.0.2f1"}}},
    };
    for (const Case& c : cases)
    {
        // The case number is the distance of c from the start of the vector, which works because c
        // is a reference; a copy would have an unrelated address.
        SCOPED_TRACE(std::to_string(&c - cases.data()));
        Start(c.url, nullptr, c.nullArray ? nullptr : Strings(c.elements));
        EXPECT_EQ(c.url, g_State.url);
        EXPECT_EQ(c.expected, g_State.headers);
    }
}

TEST_F(WWWCallsTest, PostDataIsTheArraysBytesOrNone)
{
    // A null array means no post data: the maker gets a null pointer and the length -1.
    ScriptingObjectPtr get = Start("file:///a", nullptr);
    EXPECT_TRUE(g_State.postWasNull);
    EXPECT_EQ(-1, g_State.postLength);
    EXPECT_EQ(g_State.request, GetScriptWWW(get));

    // An empty array is still post data, so the pointer is not null and the length is 0.
    Start("file:///a", Bytes({}));
    EXPECT_FALSE(g_State.postWasNull);
    EXPECT_EQ(0, g_State.postLength);

    // The zero in the middle and the 255 show that the bytes are passed by length, not as text
    // that would end at the zero.
    Start("file:///a", Bytes({7, 0, 255}));
    EXPECT_EQ(3, g_State.postLength);
    EXPECT_EQ((std::vector<uint8_t>{7, 0, 255}), g_State.postBody);
}

TEST_F(WWWCallsTest, WithoutARequestMakerTheObjectStaysEmpty)
{
    // Undoes what SetUp installed. InitWWW then has nothing to make a request with and leaves the
    // pointer null without raising; the accessor reports this with the same message as for a
    // disposed object.
    SetWWWFactory(nullptr);
    ScriptingObjectPtr object = Start();
    EXPECT_EQ(nullptr, GetScriptWWW(object));
    EXPECT_EQ("WWW class has already been disposed.", CatchRaise([&] { WWW_get_isDone(object); }).message);
}

TEST_F(WWWCallsTest, ASecondInitReleasesTheFirstRequest)
{
    ScriptingObjectPtr object = Start();
    WWW* first = g_State.request;
    WWW_InitWWW(object, ScriptingStringNew("file:///b"), nullptr, nullptr);
    // The object held the one reference, so replacing the request deletes it at once.
    EXPECT_EQ(1, g_State.destroyed);
    // first points at a deleted request by now; its address may be compared, but it must not be
    // dereferenced.
    EXPECT_NE(first, GetScriptWWW(object));
    EXPECT_EQ(g_State.request, GetScriptWWW(object));
}

// Runs each listed accessor on a destroyed object and on null. Both must raise the same managed
// exception, so a script can't tell the cases apart and native code doesn't follow a null request.
TEST_F(WWWCallsTest, EveryAccessorRefusesADisposedRequest)
{
    ScriptingObjectPtr disposed = Start();
    WWW_DestroyWWW(disposed, false);
    const std::vector<std::pair<const char*, std::function<void(ScriptingObjectPtr)>>> accessors = {
        {"get_isDone", [](ScriptingObjectPtr o) { WWW_get_isDone(o); }},
        {"get_error", [](ScriptingObjectPtr o) { WWW_get_error(o); }},
        {"get_responseHeadersString", [](ScriptingObjectPtr o) { WWW_get_responseHeadersString(o); }},
        {"get_bytes", [](ScriptingObjectPtr o) { WWW_get_bytes(o); }},
        {"get_assetBundle", [](ScriptingObjectPtr o) { WWW_get_assetBundle(o); }},
    };
    for (ScriptingObjectPtr self : {disposed, ScriptingObjectPtr(nullptr)})
        for (const auto& [name, accessor] : accessors)
        {
            SCOPED_TRACE(name);
            // Before C++20 a lambda can't capture a structured binding, so the accessor gets an
            // ordinary reference first.
            const auto& call = accessor;
            const Raised raised = CatchRaise([&] { call(self); });
            EXPECT_TRUE(raised.raised);
            EXPECT_EQ("NullReferenceException", raised.className);
            EXPECT_EQ("WWW class has already been disposed.", raised.message);
        }
    // Destroying again and destroying nothing are quiet.
    EXPECT_FALSE(CatchRaise([&] { WWW_DestroyWWW(disposed, true); }).raised);
    EXPECT_FALSE(CatchRaise([&] { WWW_DestroyWWW(nullptr, true); }).raised);
    // Both calls asked for a cancel, but there was no request left to pass it to.
    EXPECT_EQ(0, g_State.cancels);
}

// Checks the reference count as well as the deletion: a native that released twice would delete
// the request while the test still holds it.
TEST_F(WWWCallsTest, DestroyCancelsOnlyWhenAskedAndReleasesOnce)
{
    for (bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel);
        // Restarts the counters for the second round. The first round's object stays in m_Objects,
        // empty by now.
        g_State = FakeState();
        ScriptingObjectPtr object = Start();
        WWW* request = g_State.request;
        // The test's own reference shows how many the object gave back.
        request->Retain();
        WWW_DestroyWWW(object, cancel);
        EXPECT_EQ(nullptr, GetScriptWWW(object));
        EXPECT_EQ(cancel ? 1 : 0, g_State.cancels);
        // The request was made with 1 reference and Retain took it to 2; destroying the object
        // gives back 1, which leaves the test's own.
        EXPECT_EQ(1, request->GetRefCount());
        // The pointer is already null, so the second call must neither release nor cancel again:
        // the count stays 1 and cancels stays as it was.
        WWW_DestroyWWW(object, cancel);
        EXPECT_EQ(1, request->GetRefCount());
        EXPECT_EQ(cancel ? 1 : 0, g_State.cancels);
        EXPECT_EQ(0, g_State.destroyed);
        // The last reference goes here, and the destructor raises destroyed from 0 to 1.
        request->Release();
        EXPECT_EQ(1, g_State.destroyed);
    }
}

TEST_F(WWWCallsTest, DoneErrorAndHeadersFollowTheRequest)
{
    ScriptingObjectPtr object = Start();
    EXPECT_FALSE(WWW_get_isDone(object));
    // No error is a null managed string, not an empty one, so scripts can test it against null.
    EXPECT_EQ(nullptr, WWW_get_error(object));
    g_State.request->SetError("Request aborted");
    g_State.done = true;
    EXPECT_TRUE(WWW_get_isDone(object));
    EXPECT_EQ("Request aborted", ScriptingStringToCpp(WWW_get_error(object)));
    // Only the platform request receives headers.
    ScriptingStringPtr headers = WWW_get_responseHeadersString(object);
    // Headers differ from the error: with none received the answer is an empty string, not null.
    ASSERT_NE(nullptr, headers);
    EXPECT_EQ("", ScriptingStringToCpp(headers));
}

TEST_F(WWWCallsTest, ThePlatformRequestsHeadersAreOneText)
{
    // The platform request over a connection the run loop never runs: the test plays the response.
    SetWWWFactory(&CreateIPhoneWWW);
    // The run loop isn't run in this test, so the absent file brings no error of its own and the
    // response below is the first thing the request hears.
    ScriptingObjectPtr object = Start("file:///nonexistent/www-internal-calls-test");
    WWW* request = GetScriptWWW(object);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("", ScriptingStringToCpp(WWW_get_responseHeadersString(object)));
    PlayerWWWReceivedResponse(request, 200, 0, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n");
    // The text comes back unchanged, line breaks and status line included; splitting it into
    // entries is left to the managed side.
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n",
              ScriptingStringToCpp(WWW_get_responseHeadersString(object)));
    // Cancelling has to take the connection off the active list at once, since no run loop turn
    // follows before the count is read.
    WWW_DestroyWWW(object, true);
    EXPECT_EQ(0, Foundation::URLConnection::ActiveCount());
}

// A request has ended when it is done or has an error. Until then get_bytes gives an empty array
// even if data has arrived; afterwards it gives what was received, including the part fetched
// before a failure.
TEST_F(WWWCallsTest, BytesAreACopyOnceEndedAndEmptyBefore)
{
    struct Case
    {
        const char* name;
        bool done;
        const char* error;
        bool hasData;
        std::vector<uint8_t> expected;
    };
    // The third case has three bytes by size but a null data pointer and must give an empty array.
    // The fourth is not done, yet its error ends it, so its three bytes are given.
    const std::vector<Case> cases = {
        {"downloading", false, nullptr, true, {}},
        {"finished", true, nullptr, true, {'a', 'b', 'c'}},
        {"finished without data", true, nullptr, false, {}},
        {"failed while downloading", false, "Request aborted", true, {'a', 'b', 'c'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr object = Start();
        // Set after Start because the request reads g_State live. Every case sets these fields
        // again, so nothing carries over from the case before.
        g_State.data = {'a', 'b', 'c'};
        g_State.done = c.done;
        g_State.hasData = c.hasData;
        if (c.error != nullptr)
            g_State.request->SetError(c.error);
        ScriptingArrayPtr bytes = WWW_get_bytes(object);
        ASSERT_NE(nullptr, bytes);
        // Checked for the empty arrays too: scripts must get a byte array whatever its length.
        EXPECT_EQ(Managed::Corlib().m_Byte,
                  ScriptingClassFromType(ScriptingClassGetElementType(
                      ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(bytes)))));
        EXPECT_EQ(c.expected, BytesOf(bytes));
        // A copy: the request's buffer may change or go.
        g_State.data.assign(3, 'x');
        // assign wrote three bytes over three, so the vector kept its buffer; an array that shared
        // this memory would now read xxx.
        EXPECT_EQ(c.expected, BytesOf(bytes));
    }
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(WWWCallsTest, CachedRequestsAndRefusedPoliciesGiveNoBytes)
{
    ScriptingObjectPtr object = Start();
    g_State.done = true;
    g_State.data = {1, 2};

    // Both refusals apply at once here. The cached one logs and returns null, so if the policy
    // were looked at first this call would raise instead.
    g_State.kind = 2;
    g_State.policy = false; // the cached refusal comes first
    EXPECT_EQ(nullptr, WWW_get_bytes(object));
    ASSERT_EQ(1u, LoggedErrors().size());
    EXPECT_EQ("WWWCached data can only be accessed using the assetBundle property!", LoggedErrors()[0]);

    // With the kind back to 1 the policy is still refused, and this refusal raises without
    // logging: the error count stays at 1.
    g_State.kind = 1;
    const Raised raised = CatchRaise([&] { WWW_get_bytes(object); });
    EXPECT_EQ("SecurityException", raised.className);
    EXPECT_EQ("No valid crossdomain policy available to allow access", raised.message);
    EXPECT_EQ(1u, LoggedErrors().size());
}

// Adds the loaded manager and the asset-bundle loading to the base fixture, and owns the one
// bundle a test may create.
class WWWAssetBundleTest : public WWWCallsTest
{
protected:
    void SetUp() override
    {
        WWWCallsTest::SetUp();
        ScriptComponentTest::EnsureLoadedManager();
        InstallAssetBundleLoading();
    }
    void TearDown() override
    {
        // Taken out before the bundle is destroyed, so the loader can't hand out a deleted object.
        SetCachedBundleLoader(nullptr);
        if (s_Bundle != nullptr)
            DestroySingleObject(s_Bundle);
        // The bundle pointer is static and outlives the fixture object; left set, the next
        // TearDown would destroy the same bundle again.
        s_Bundle = nullptr;
        WWWCallsTest::TearDown();
    }
    // Static because the loader is registered as a plain function pointer, which is also why
    // s_Bundle can't be an ordinary member.
    static AssetBundle* CachedBundle(WWW&) { return s_Bundle; }
    static inline AssetBundle* s_Bundle = nullptr;
};

TEST_F(WWWAssetBundleTest, APlainDownloadWithoutStreamHasNoBundle)
{
    ScriptingObjectPtr object = Start("http://127.0.0.1/bundle.orvex3d");
    EXPECT_EQ(nullptr, WWW_get_assetBundle(object));
    // Being done changes nothing for an ordinary download without a stream: the answer stays null,
    // and it is not logged as an error.
    g_State.done = true;
    EXPECT_EQ(nullptr, WWW_get_assetBundle(object));
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(WWWAssetBundleTest, ACachedRequestsBundleComesFromItsLoaderWrapped)
{
    s_Bundle =
        AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, s_Bundle);
    SetCachedBundleLoader(&CachedBundle);
    ScriptingObjectPtr object = Start("http://127.0.0.1/bundle.orvex3d");
    g_State.kind = 2;
    // Not before the transfer has ended.
    EXPECT_EQ(nullptr, WWW_get_assetBundle(object));
    g_State.done = true;
    ScriptingObjectPtr wrapper = WWW_get_assetBundle(object);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(s_Bundle, GetCachedNativePointer(wrapper));
    // Asking for the wrapper again gives the same managed object, so scripts can compare bundles
    // by reference.
    EXPECT_EQ(ScriptingWrapperFor(s_Bundle), wrapper);
}

class WWWTextureTest : public WWWCallsTest
{
protected:
    void SetUp() override
    {
        WWWCallsTest::SetUp();
        ScriptComponentTest::EnsureLoadedManager();
        SetLogMessageHook(&RecordError); // the manager's loading may have taken it
    }
    void TearDown() override
    {
        // Textures made by GetTexture are not freed with the request, so the fixture destroys
        // those that TextureOf collected.
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        // The switch is global and a refused download turns it off; later tests need it on.
        SetScreenReadingAllowed(true);
        WWWCallsTest::TearDown();
    }
    // Unwraps the native texture and notes it for TearDown. Call it once per wrapper, since a
    // texture listed twice would be destroyed twice. A null texture is returned but not listed.
    Texture2D* TextureOf(ScriptingObjectPtr wrapper)
    {
        auto* texture = static_cast<Texture2D*>(GetCachedNativePointer(wrapper));
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }
    // The pixels are left unset, because the tests look at size, format and readability but not at
    // colours.
    static std::vector<uint8_t> PNGOf(int width, int height)
    {
        Image image(width, height, kTexFormatRGBA32);
        dynamic_array<uint8_t> png;
        EXPECT_TRUE(EncodeImageToPNG(image, png));
        return std::vector<uint8_t>(png.begin(), png.end());
    }
    std::vector<Texture2D*> m_Textures;
};

TEST_F(WWWTextureTest, ADownloadedPNGGivesATextureOfItsSize)
{
    ScriptingObjectPtr object = Start("http://127.0.0.1/photo.png");
    // Width and height differ and neither is a power of two, so swapped or rounded sizes would
    // show.
    g_State.data = PNGOf(12, 5);
    g_State.done = true;
    Texture2D* texture = TextureOf(WWW_GetTexture(object, false));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(12, texture->GetDataWidth());
    EXPECT_EQ(5, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    EXPECT_TRUE(texture->IsReadable());

    // The second argument asks for a texture that can't be read back. The same request can be
    // asked again and decodes its data anew.
    Texture2D* unreadable = TextureOf(WWW_GetTexture(object, true));
    ASSERT_NE(nullptr, unreadable);
    EXPECT_FALSE(unreadable->IsReadable());
    EXPECT_EQ(12, unreadable->GetDataWidth());
    // Making a texture unreadable on request leaves screen reading on; that switch belongs to the
    // policy refusal tested below.
    EXPECT_TRUE(ScreenReadingAllowed());
}

TEST_F(WWWTextureTest, UnfinishedCachedAndRefusedDownloads)
{
    ScriptingObjectPtr object = Start("http://127.0.0.1/photo.png");
    g_State.data = PNGOf(12, 5);
    // still downloading: the placeholder
    Texture2D* early = TextureOf(WWW_GetTexture(object, false));
    ASSERT_NE(nullptr, early);
    // The full 12 by 5 picture is already in the buffer, but the width of 8 and the RGB24 format
    // show that it wasn't decoded before the end.
    EXPECT_EQ(8, early->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, early->GetTextureFormat());

    g_State.done = true;
    g_State.kind = 2;
    EXPECT_EQ(nullptr, WWW_GetTexture(object, false));
    // Comparing the whole list also shows that the early call logged nothing.
    EXPECT_EQ(std::vector<std::string>{"WWWCached data can only be accessed using the assetBundle property!"},
              LoggedErrors());

    g_State.kind = 1;
    g_State.policy = false;
    // Unlike get_bytes, a refused policy doesn't raise here. The texture is given for display, but
    // it is unreadable and screen reading goes off for the whole player.
    Texture2D* refused = TextureOf(WWW_GetTexture(object, false));
    ASSERT_NE(nullptr, refused);
    EXPECT_FALSE(refused->IsReadable());
    EXPECT_FALSE(ScreenReadingAllowed());
}

// An operation whose answers the test sets; counts its deletion.
class FakeOperation final : public ::AsyncOperation
{
public:
    // The counter belongs to the fixture and must outlive the operation, whose destructor writes
    // to it.
    explicit FakeOperation(int& deleted) : m_Deleted(deleted) {}
    ~FakeOperation() override { ++m_Deleted; }
    bool IsDone() const override { return done; }
    float GetProgress() const override { return progress; }
    bool done = false;
    float progress = 0.0f;

private:
    int& m_Deleted;
};

class AsyncOperationCallsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAsyncOperationInternalCalls(); }
    // A managed object of `klass` holding the only reference to a new fake operation.
    ScriptingObjectPtr Wrap(Managed::ClassRecord* klass = nullptr)
    {
        // The operation starts with the creator's reference. Wrap adds the managed object's own,
        // so the Release has to come after it; the other way round the operation would be deleted
        // before it was wrapped.
        m_Operation = new FakeOperation(m_Deleted);
        ScriptingObjectPtr object = OrvexEngine::AsyncOperation::Wrap(m_Operation, klass);
        m_Operation->Release();
        return object;
    }
    // Borrowed: it dangles once InternalDestroy has released the operation.
    FakeOperation* m_Operation = nullptr;
    int m_Deleted = 0;
};

TEST_F(AsyncOperationCallsTest, AccessorsReadTheOperationUntilDestroyed)
{
    // The natives must accept both classes, so each runs through the same steps with its own new
    // operation.
    for (Managed::ClassRecord* klass :
         {Managed::ClassOf<OrvexEngine::AsyncOperation>(), Managed::ClassOf<OrvexEngine::ResourceRequest>()})
    {
        SCOPED_TRACE(ScriptingClassGetName(klass));
        m_Deleted = 0;
        ScriptingObjectPtr object = Wrap(klass);
        EXPECT_FALSE(AsyncOperation_get_isDone(object));
        m_Operation->done = true;
        m_Operation->progress = 0.75f;
        EXPECT_TRUE(AsyncOperation_get_isDone(object));
        // 0.75 has an exact binary form, so comparing floats for equality is sound here.
        EXPECT_EQ(0.75f, AsyncOperation_get_progress(object));

        AsyncOperation_InternalDestroy(object);
        EXPECT_EQ(1, m_Deleted);
        EXPECT_EQ(nullptr, static_cast<OrvexEngine::AsyncOperation*>(object)->m_Ptr);
        // InternalDestroy is in this list on purpose: a second call raises, whereas WWW_DestroyWWW
        // is quiet on an empty object.
        const std::vector<std::function<void()>> calls = {
            [&] { AsyncOperation_InternalDestroy(object); },
            [&] { AsyncOperation_get_isDone(object); },
            [&] { AsyncOperation_get_progress(object); },
        };
        for (const auto& call : calls)
        {
            const Raised raised = CatchRaise(call);
            EXPECT_EQ("NullReferenceException", raised.className);
            EXPECT_EQ("GetRef", raised.message);
        }
        EXPECT_EQ(1, m_Deleted);
    }
}

TEST_F(AsyncOperationCallsTest, AnObjectOfAnotherClassHasNoOperation)
{
    // A wait object is a live managed object that holds no operation; it must be refused by the
    // same exception as null and not have its fields read as a pointer.
    for (ScriptingObjectPtr object :
         {ScriptingObjectPtr(OrvexEngine::WaitForSeconds::New(1.0f)), ScriptingObjectPtr(nullptr)})
        EXPECT_EQ("GetRef", CatchRaise([&] { AsyncOperation_get_progress(object); }).message);
}
} // namespace
