#pragma once
// The init states of the two ad networks. A state change is logged ("AdFramework:%s:%s:%s":
// network, state name, message) and makes the network ready exactly when it is "init succeeded".
// Messages are diagnostic texts (app ids, the session identifier), never tokens or signatures.

#include <string>

namespace AdFramework
{
namespace Feedback
{
enum eInitState
{
    kInitNotCalled = 0,
    kInitStarted = 1,
    kInitFailed = 2,
    kInitSucceeded = 3,
};

// "init not called", "init started", "init failed", "init succeeded"; "STATE NOT RECOGNISED".
const char* InitStateName(int state);
} // namespace Feedback

struct sInitState
{
    std::string name;
    Feedback::eInitState state = Feedback::kInitNotCalled;
    std::string message;

    void set(Feedback::eInitState newState, const std::string& newMessage);
};

// "Fyber", then "Chartboost".
extern sInitState sState[2];

void SetFyberInitState(Feedback::eInitState state, const std::string& message);
void SetChartboostInitState(Feedback::eInitState state, const std::string& message);
} // namespace AdFramework
