#pragma once
// The desktop analytics SDK. Every event is first appended as one JSON line to a queue
// file in the data folder, so nothing is lost when the game is killed or offline. When a
// collector URL is set, a worker thread uploads the lines in batches over HTTP, with
// retry and back-off, and forgets only what the collector accepted.
//
// Upload protocol: POST <url> with {"events": [<line>, ...]}; each line carries a unique
// "id" (session and sequence number), so a collector that keeps ids it has seen counts a
// batch resent after a lost reply once. The reply must be 2xx with {"accepted": N}: the
// first N events of the batch are stored. Anything else is retried later. Replies are
// untrusted: size-capped, parsed without exceptions, and N is clamped to the batch.
//
// Files: <queue> is appended to by the game; the worker moves it aside to
// <queue>.sending before uploading and keeps the accepted byte offset in
// <queue>.sent, so a restarted game resumes where the last one stopped.
//
// Bound: <queue> never grows past maxQueueBytes. An event that would take it past
// drops the oldest whole lines first, down to three quarters of the bound, and the log
// says how many events of which times went. Without a collector that is all the queue
// ever does; with one it only happens while the collector stays out of reach (what was
// moved to <queue>.sending is left alone: the worker is sending it).
//
// In a browser the same queue, batches, offsets and retries run without a thread: the page
// is built without threads, since a page may share memory between threads only when it is
// served cross-origin isolated, which a plain static server is not. Each step (one batch
// read and posted with the browser's fetch, or one back-off) is a short slice on the main
// thread, started by a browser timer; the reply comes back as a callback between frames.
// The queue and its offset are written back to the browser's storage after each change.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/analytics_sdk.h"

namespace rl {

struct AnalyticsOptions {
    std::string queuePath;     // empty: "analytics-queue.jsonl" in the data folder
    std::string collectorUrl;  // empty: no upload, the queue only grows
    int batchSize = 100;
    int readWindowBytes = 256 * 1024;  // of the queue read per batch (grows to hold a whole line)
    float minBackoffSeconds = 1.0f;
    float maxBackoffSeconds = 60.0f;
    float requestTimeoutSeconds = 10.0f;
    float idlePollSeconds = 2.0f;   // how often an idle worker looks for work left behind
    float batchDelaySeconds = 1.0f; // after an event, wait this long for more to share its request
    int64_t maxQueueBytes = 1 << 20;  // about 400 runs' events

    // From the command line (--analytics-log, --analytics-url), used by Analytics(); without
    // a URL there, "collectorUrl" of the data asset "Analytics" names the collector.
    static AnalyticsOptions& Defaults();
    // A collector URL we are willing to use: http or https, no spaces or control bytes.
    static bool ValidUrl(const std::string& url);
};

class QueuedAnalytics final : public AnalyticsSdk {
public:
    explicit QueuedAnalytics(AnalyticsOptions options = AnalyticsOptions::Defaults());
    ~QueuedAnalytics() override;
    QueuedAnalytics(const QueuedAnalytics&) = delete;
    QueuedAnalytics& operator=(const QueuedAnalytics&) = delete;

    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    void SetCustomDimension01(const std::string& value) override;
    void DesignEvent(const std::string& eventId) override;
    void DesignEvent(const std::string& eventId, double value) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& progression, int score) override;
    void ResourceEvent(ResourceFlow flow, const std::string& currency, float amount, const std::string& itemType,
                       const std::string& itemId) override;
    void AdEvent(AdAction action, AdKind kind, const std::string& network, const std::string& placement) override;
    void AdEvent(AdAction action, AdKind kind, const std::string& network, const std::string& placement,
                 AdError error) override;
    void BeginEventGroup(const std::string& key, bool resume) override;
    void EndEventGroup() override;

    const std::string& queuePath() const { return options_.queuePath; }
    bool collecting() const { return !options_.collectorUrl.empty(); }
    // Events written and events the collector accepted in this process.
    int64_t written() const { return written_.load(); }
    int64_t uploaded() const { return uploaded_.load(); }
    // Events dropped from the full queue in this process, oldest first.
    int64_t dropped() const { return dropped_; }
    // Stops the worker (a request in flight is abandoned; its events stay queued).
    void Stop();

private:
    // The line being built; a member so a steady stream of events reuses its storage.
    void Begin(const char* kind);
    void Field(const char* key, const std::string& value);
    void Field(const char* key, double value);
    void Field(const char* key, int value);
    void Finish();
    void OpenQueue();
    // Drops the oldest lines so that `incoming` more bytes fit; under fileMutex_.
    void TrimQueue(size_t incoming);
    void FindGroupIds(const std::string& key);
    void Worker();
    enum class Step { Sent, Idle, Failed };
    // One batch of <queue>.sending: the window read, where it starts, and the request.
    struct Batch {
        std::string text;
        long long offset = 0;
        bool toTheEnd = false;
        std::string body;
        std::vector<size_t> ends;  // where each event of the body ends in `text`
        size_t pos = 0;            // where the scan stopped in `text`
    };
    Step UploadSome();
    // Reads the next batch. Sent with no events: only broken lines, skipped already.
    Step NextBatch(Batch& batch);
    // After the collector's answer: moves the offset past what it accepted, or backs off.
    Step Settle(const Batch& batch, bool answered, int accepted);
    void SaveOffset(const Batch& batch, size_t at);
    bool Rotate();
    bool Post(const std::string& body, int& accepted);
#ifdef __EMSCRIPTEN__
    struct WebRequest;
    enum class WebState { Off, Idle, Batching, InFlight, Backoff };
    void WebSchedule(WebState state, double seconds);
    static void OnWebTimer(void* self);
    void WebSlice();
    void WebAnswered(bool answered, int accepted);
    WebState webState_ = WebState::Off;
    long webTimer_ = 0;
    WebRequest* webRequest_ = nullptr;  // owned by its fetch; told when we go first
    Batch webBatch_;
#endif

    AnalyticsOptions options_;
    bool initialized_ = false;
    std::string session_;
    std::string dimension_;
    uint64_t seq_ = 0;
    std::string line_;
    char number_[64];

    std::mutex fileMutex_;  // the queue's descriptor; the worker takes it to move the file
    int fd_ = -1;
    int64_t queueBytes_ = 0;       // size of the file behind fd_
    int64_t trimFailedAt_ = -1;    // a failed trim is tried again a quarter of the bound later
    int64_t dropped_ = 0;

    // The report being written (BeginEventGroup): its key, the number of its last event,
    // the ids of it already queued, and whether the event being built is one of those.
    std::string group_;
    int groupIndex_ = 0;
    std::set<std::string> groupQueued_;
    bool skip_ = false;

    std::thread worker_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> written_{0};
    std::atomic<int64_t> uploaded_{0};
    float backoff_ = 0.0f;
    long long warnedBrokenAt_ = -1;
};

// Before exit: stops the analytics worker (what it had not sent stays queued on disk).
void ShutdownSdks();

}  // namespace rl
