#pragma once
// The analytics SDK, by role: initialise, whether initialised, custom dimension 1, and
// design, progression, resource and ad events. Sending is cheap and never blocks on the
// network: the desktop implementation (queued_analytics.h) writes each event to a
// durable queue and uploads it from a worker thread.
#include <memory>
#include <string>

namespace rl {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
enum class AdKind { RewardedVideo };
enum class AdError { None, Unknown, NoFill };

const char* ProgressionStatusName(ProgressionStatus s);
const char* ResourceFlowName(ResourceFlow f);
const char* AdActionName(AdAction a);
const char* AdKindName(AdKind k);
const char* AdErrorName(AdError e);

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetCustomDimension01(const std::string& value) = 0;
    virtual void DesignEvent(const std::string& eventId) = 0;
    virtual void DesignEvent(const std::string& eventId, double value) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression, int score) = 0;
    virtual void ResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                               const std::string& itemType, const std::string& itemId) = 0;
    virtual void AdEvent(AdAction action, AdKind kind, const std::string& network, const std::string& placement) = 0;
    virtual void AdEvent(AdAction action, AdKind kind, const std::string& network, const std::string& placement,
                         AdError error) = 0;

    // The events sent between these two calls make one report that may have to be sent
    // again after the game was killed in the middle of it: they get the ids key-1, key-2,
    // ... in the order sent, the same each time, and with `resume` an SDK that still holds
    // some of them sends only the others (a collector counts an id once).
    virtual void BeginEventGroup(const std::string& key, bool resume) {
        (void)key;
        (void)resume;
    }
    virtual void EndEventGroup() {}
};

// The SDK of this build: the queued desktop analytics unless one was installed.
AnalyticsSdk& Analytics();
void SetAnalyticsSdk(std::unique_ptr<AnalyticsSdk> sdk);

}  // namespace rl
