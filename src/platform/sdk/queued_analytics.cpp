#include "platform/sdk/queued_analytics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/app.h"
#include "platform/core/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/device/web_page.h"
#endif
#include "platform/storage/asset_reader.h"
#include "platform/storage/files.h"

namespace rl {

namespace {

constexpr size_t kMaxReply = 64 * 1024;

// Fills from the right with the low `digits` hex digits, zero padded: Hex(0x2f, 4) gives "002f".
// Higher digits that do not fit are dropped.
std::string Hex(uint64_t v, int digits) {
    static const char* d = "0123456789abcdef";
    std::string s(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[size_t(i)] = d[v & 15];
    return s;
}

void AppendEscaped(std::string& out, const std::string& s) {
    out += '"';
    // Unsigned matters: as a signed char, the bytes of UTF-8 text above 0x7f would be negative,
    // pass the test below 0x20 and be escaped as control characters. This way they are copied
    // unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

// Leaves `out` alone on failure, so the caller's default stands. Empty text, a negative number or
// one too big for long long is refused; text after the digits is ignored, so "12\n" reads as 12.
bool ReadOffset(const std::string& path, long long& out) {
    std::string text;
    if (!Files::ReadAllText(path, text)) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || v < 0) return false;
    out = v;
    return true;
}

// Up to `length` bytes of a file from `offset`.
bool ReadRange(const std::string& path, long long offset, size_t length, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.resize(length);
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, out.data() + got, length - got, off_t(offset) + off_t(got));
        // A signal can interrupt the read before any byte arrives; that is not an error, so the
        // same range is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // Near the end of the file fewer bytes come back than were asked for. That is still a success,
    // and callers must go by the size of `out`.
    out.resize(got);
    return true;
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

#ifdef __EMSCRIPTEN__
// What the browser's own URL parser takes; the request would throw on anything else.
EM_JS(int, rl_browser_takes_url, (const char* url), {
    try {
        new URL(UTF8ToString(url));
        return 1;
    } catch (e) {
        return 0;
    }
});
#else
size_t WriteReply(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (reply->size() + n > kMaxReply) return 0;  // a reply this big is not ours: abort
    reply->append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// A request of the page's uploader. The browser answers a fetch later, between frames; the
// request owns itself until then, so a stopped queue only has to let go of it (a fetch of
// this Emscripten cannot be aborted safely: its callbacks would still write into it).
struct QueuedAnalytics::WebRequest {
    QueuedAnalytics* owner;
    std::string body;
    static void Done(emscripten_fetch_t* fetch);
};
#endif

// One mutable instance for the process. Analytics() copies it when it creates the SDK, so a change
// made later does not reach an SDK that already exists.
AnalyticsOptions& AnalyticsOptions::Defaults() {
    static AnalyticsOptions defaults;
    return defaults;
}

bool AnalyticsOptions::ValidUrl(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    if (url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

QueuedAnalytics::QueuedAnalytics(AnalyticsOptions options) : options_(std::move(options)) {
    if (options_.queuePath.empty()) options_.queuePath = Files::InData("analytics-queue.jsonl");
    options_.batchSize = std::clamp(options_.batchSize, 1, 10000);
    options_.readWindowBytes = std::clamp(options_.readWindowBytes, 64, 64 << 20);
    options_.maxQueueBytes = std::clamp<int64_t>(options_.maxQueueBytes, 1024, int64_t(1) << 32);
    if (!options_.collectorUrl.empty() && !AnalyticsOptions::ValidUrl(options_.collectorUrl)) {
        Log::Warning("analytics: the collector URL \"" + options_.collectorUrl +
                     "\" is not an http or https URL; events stay in " + options_.queuePath);
        options_.collectorUrl.clear();
    }
#ifdef __EMSCRIPTEN__
    if (!options_.collectorUrl.empty() && !rl_browser_takes_url(options_.collectorUrl.c_str())) {
        Log::Warning("analytics: the browser cannot parse the collector URL \"" + options_.collectorUrl +
                     "\"; events stay in " + options_.queuePath);
        options_.collectorUrl.clear();
    }
#endif
    line_.reserve(512);
}

QueuedAnalytics::~QueuedAnalytics() {
    // The worker uses fd_ through Rotate, so it has to be joined before the descriptor is closed.
    Stop();
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void QueuedAnalytics::Stop() {
    stop_ = true;
#ifdef __EMSCRIPTEN__
    WebSchedule(WebState::Off, 0.0);
    if (webRequest_) webRequest_->owner = nullptr;  // its answer, when it comes, goes nowhere
    webRequest_ = nullptr;
#endif
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        pending_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void QueuedAnalytics::OpenQueue() {
    fd_ = ::open(options_.queuePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    queueBytes_ = 0;
    if (fd_ < 0) {
        Log::Warning("analytics: cannot open " + options_.queuePath + ": " + std::strerror(errno) +
                     "; events are not kept");
        return;
    }
    // A game killed in the middle of a line left it unfinished: end it, so the next line
    // starts clean (the broken one is dropped by the uploader).
    const int rd = ::open(options_.queuePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (rd >= 0) {
        char last = '\n';
        const off_t size = ::lseek(rd, 0, SEEK_END);
        if (size > 0) queueBytes_ = int64_t(size);
        if (size > 0 && ::pread(rd, &last, 1, size - 1) == 1 && last != '\n') {
            if (::write(fd_, "\n", 1) == 1) ++queueBytes_;
        }
        ::close(rd);
    }
    // A queue left over from a build without the bound may be far past it.
    if (queueBytes_ > options_.maxQueueBytes) TrimQueue(0);
}

namespace {
// The "time" of the queue line starting at `offset` (empty when it has none in its head).
std::string TimeOfLineAt(const std::string& path, long long offset) {
    std::string head;
    if (!ReadRange(path, offset, 512, head)) return {};
    const size_t end = head.find('\n');
    if (end != std::string::npos) head.resize(end);
    const std::string key = "\"time\":\"";
    const size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const size_t close = head.find('"', at + key.size());
    return close == std::string::npos ? std::string() : head.substr(at + key.size(), close - at - key.size());
}
}  // namespace

void QueuedAnalytics::TrimQueue(size_t incoming) {
    const int64_t bound = options_.maxQueueBytes;
    if (trimFailedAt_ >= 0 && queueBytes_ < trimFailedAt_ + bound / 4) return;
    const std::string& path = options_.queuePath;
    const long long size = FileSize(path);
    if (size < 0) return;
    // Keep the newest whole lines that fit in three quarters of the bound, so that the
    // next trim is a few hundred events away rather than at the next event.
    const long long keepAtMost = std::max<long long>(0, bound * 3 / 4 - (long long)incoming);
    const long long from = size - keepAtMost;
    if (from <= 0) {
        queueBytes_ = size;
        return;
    }
    std::string tail;  // from the byte before `from`, to see whether a line starts there
    if (!ReadRange(path, from - 1, size_t(size - from + 1), tail)) return;
    const size_t nl = tail.find('\n');
    const std::string kept = nl == std::string::npos ? std::string() : tail.substr(nl + 1);
    const long long cut = size - (long long)kept.size();

    // What goes: how many lines, and the times of the first and the last of them.
    long long lines = 0, lastStart = 0, lineStart = 0;
    {
        std::string chunk;
        for (long long at = 0; at < cut; at += (long long)chunk.size()) {
            if (!ReadRange(path, at, size_t(std::min<long long>(64 * 1024, cut - at)), chunk) || chunk.empty()) break;
            for (size_t i = 0; i < chunk.size(); ++i)
                if (chunk[i] == '\n') {
                    ++lines;
                    lastStart = lineStart;
                    lineStart = at + (long long)i + 1;
                }
        }
    }
    const std::string firstTime = TimeOfLineAt(path, 0), lastTime = lines > 0 ? TimeOfLineAt(path, lastStart) : "";

    std::string error;
    if (!Files::WriteAllTextAtomic(path, kept, &error)) {
        trimFailedAt_ = queueBytes_;
        Log::Warning("analytics: " + path + " is past its bound of " + std::to_string(bound) +
                     " bytes and could not be cut: " + error + "; it keeps growing");
        return;
    }
    trimFailedAt_ = -1;
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    queueBytes_ = (int64_t)kept.size();
    if (fd_ < 0)
        Log::Warning("analytics: cannot open " + path + " again: " + std::strerror(errno) + "; events are not kept");
    dropped_ += lines;
    std::string span;
    if (!firstTime.empty() && !lastTime.empty()) span = ", written " + firstTime + " to " + lastTime;
    const std::string message = "analytics: " + path + " reached its bound of " + std::to_string(bound) +
                                " bytes; its " + std::to_string(lines) + " oldest events (" + std::to_string(cut) +
                                " bytes" + span + ") were dropped";
    if (collecting()) Log::Warning(message + " before the collector took them");
    else Log::Info(message + " (no collector is set to send them to)");
}

void QueuedAnalytics::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    std::random_device rd;
    session_ = Hex((uint64_t(rd()) << 32) | rd(), 16);
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        OpenQueue();
    }
    if (!options_.collectorUrl.empty()) {
        stop_ = false;
#ifdef __EMSCRIPTEN__
        WebSchedule(WebState::Batching, 0.0);  // what an earlier visit left queued
#else
        static std::once_flag curlOnce;
        std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        worker_ = std::thread([this] { Worker(); });
#endif
    }
}

void QueuedAnalytics::SetCustomDimension01(const std::string& value) { dimension_ = value; }

void QueuedAnalytics::Begin(const char* kind) {
    line_.clear();
    line_ += "{\"id\":";
    if (group_.empty()) {
        skip_ = false;
        line_ += '"';
        line_ += session_;
        line_ += '-';
        std::snprintf(number_, sizeof number_, "%llu", (unsigned long long)++seq_);
        line_ += number_;
        line_ += '"';
    } else {
        const std::string id = group_ + "-" + std::to_string(++groupIndex_);
        skip_ = groupQueued_.count(id) > 0;
        AppendEscaped(line_, id);
    }
    line_ += ",\"time\":\"";
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&now, &tm);
    std::strftime(number_, sizeof number_, "%Y-%m-%dT%H:%M:%SZ", &tm);
    line_ += number_;
    line_ += "\",\"kind\":\"";
    line_ += kind;
    line_ += '"';
    if (!dimension_.empty()) Field("dimension01", dimension_);
}

// Only the value is escaped; the key goes in as it is, so it must be a plain name without quotes
// or backslashes.
void QueuedAnalytics::Field(const char* key, const std::string& value) {
    line_ += ",\"";
    line_ += key;
    line_ += "\":";
    AppendEscaped(line_, value);
}

void QueuedAnalytics::Field(const char* key, double value) {
    if (!std::isfinite(value)) value = 0.0;  // JSON has no NaN
    // 17 significant digits are enough to read back exactly the same double; 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(number_, sizeof number_, "%.17g", value);
    line_ += ",\"";
    line_ += key;
    line_ += "\":";
    line_ += number_;
}

void QueuedAnalytics::Field(const char* key, int value) {
    std::snprintf(number_, sizeof number_, "%d", value);
    line_ += ",\"";
    line_ += key;
    line_ += "\":";
    line_ += number_;
}

void QueuedAnalytics::Finish() {
    if (skip_) return;  // this event of a report sent again is queued already
    line_ += "}\n";
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (fd_ >= 0 && queueBytes_ + int64_t(line_.size()) > options_.maxQueueBytes) TrimQueue(line_.size());
        if (fd_ < 0) return;
        // One write per line: a kill can cut the queue only between lines or inside the last.
        const char* p = line_.data();
        size_t left = line_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            p += n;
            left -= size_t(n);
            queueBytes_ += n;
        }
    }
    ++written_;
#ifdef __EMSCRIPTEN__
    // The queue is a file of the page's memory until the browser's storage has it.
    WebPage::PersistDataFolder();
    // Let the events of the next moment share one request (a back-off or a request in
    // flight goes on: the next batch reads the new lines).
    if (!options_.collectorUrl.empty() && webState_ == WebState::Idle)
        WebSchedule(WebState::Batching, options_.batchDelaySeconds);
    return;
#endif
    if (!options_.collectorUrl.empty()) {
        {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            pending_ = true;
        }
        wake_.notify_one();
    }
}

// Before Initialize there is neither a session id nor an open queue, so the event is dropped. The
// other event methods begin with the same test.
void QueuedAnalytics::DesignEvent(const std::string& eventId) {
    if (!initialized_) return;
    Begin("design");
    Field("event", eventId);
    Finish();
}

void QueuedAnalytics::DesignEvent(const std::string& eventId, double value) {
    if (!initialized_) return;
    Begin("design");
    Field("event", eventId);
    Field("value", value);
    Finish();
}

void QueuedAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
    if (!initialized_) return;
    Begin("progression");
    Field("status", std::string(ProgressionStatusName(status)));
    Field("progression", progression);
    Finish();
}

void QueuedAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression, int score) {
    if (!initialized_) return;
    Begin("progression");
    Field("status", std::string(ProgressionStatusName(status)));
    Field("progression", progression);
    // The overload without a score writes no "score" key at all, so a missing score stays distinct
    // from a score of 0.
    Field("score", score);
    Finish();
}

void QueuedAnalytics::ResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                    const std::string& itemType, const std::string& itemId) {
    if (!initialized_) return;
    Begin("resource");
    Field("flow", std::string(ResourceFlowName(flow)));
    Field("currency", currency);
    Field("amount", double(amount));
    Field("itemType", itemType);
    Field("itemId", itemId);
    Finish();
}

void QueuedAnalytics::AdEvent(AdAction action, AdKind kind, const std::string& network, const std::string& placement) {
    // None leaves the "error" key out of the line.
    AdEvent(action, kind, network, placement, AdError::None);
}

void QueuedAnalytics::AdEvent(AdAction action, AdKind kind, const std::string& network, const std::string& placement,
                              AdError error) {
    if (!initialized_) return;
    Begin("ad");
    Field("action", std::string(AdActionName(action)));
    Field("adType", std::string(AdKindName(kind)));
    Field("network", network);
    Field("placement", placement);
    if (error != AdError::None) Field("error", std::string(AdErrorName(error)));
    Finish();
}

void QueuedAnalytics::BeginEventGroup(const std::string& key, bool resume) {
    group_ = key;
    groupIndex_ = 0;
    groupQueued_.clear();
    if (resume && !key.empty()) FindGroupIds(key);
}

void QueuedAnalytics::EndEventGroup() {
    group_.clear();
    groupIndex_ = 0;
    groupQueued_.clear();
    skip_ = false;
}

// The ids of the report `key` that are whole lines of the queue or of the part being
// sent. A line cut by a kill does not count: the uploader drops it, so it is written again.
void QueuedAnalytics::FindGroupIds(const std::string& key) {
    std::string prefix = "{\"id\":";
    AppendEscaped(prefix, key + "-");
    prefix.pop_back();  // the id goes on after the key
    std::lock_guard<std::mutex> lock(fileMutex_);
    for (const std::string& path : {options_.queuePath, options_.queuePath + ".sending"}) {
        std::string text;
        if (!Files::ReadAllText(path, text)) continue;
        for (size_t pos = 0; pos < text.size();) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            const std::string_view line(text.data() + pos, nl - pos);
            if (line.compare(0, prefix.size(), prefix) == 0) {
                const auto parsed = nlohmann::json::parse(line, nullptr, false);
                if (parsed.is_object() && parsed.contains("id") && parsed["id"].is_string())
                    groupQueued_.insert(parsed["id"].get<std::string>());
            }
            pos = nl + 1;
        }
    }
}

// --- the worker ---

void QueuedAnalytics::Worker() {
    backoff_ = 0.0f;
    while (!stop_) {
        const Step step = UploadSome();
        if (stop_) break;
        // Goes straight on, so a backlog is worked off batch after batch without a delay.
        if (step == Step::Sent) continue;
        std::unique_lock<std::mutex> lock(wakeMutex_);
        if (step == Step::Failed) {
            // Back off, whatever arrives meanwhile: the collector is down or refusing.
            wake_.wait_for(lock, std::chrono::duration<float>(backoff_), [this] { return stop_.load(); });
            continue;
        }
        wake_.wait_for(lock, std::chrono::duration<float>(options_.idlePollSeconds),
                       [this] { return stop_.load() || pending_; });
        if (pending_ && !stop_) {
            // Cleared before the short delay, so an event that arrives during it sets the flag
            // again and is sure of another pass.
            pending_ = false;
            // Let the events of the next moment share one request.
            wake_.wait_for(lock, std::chrono::duration<float>(options_.batchDelaySeconds),
                           [this] { return stop_.load(); });
        }
    }
}

// Moves the queue aside for upload and opens a fresh one, so that game events and the upload never
// share a file. Returns false when there is nothing to move or the rename fails; after a failed
// rename the same queue is reopened and goes on collecting.
bool QueuedAnalytics::Rotate() {
    const std::string sending = options_.queuePath + ".sending";
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (FileSize(options_.queuePath) <= 0) return false;
    // A leftover offset would be applied to the new file: with 500 in it, the first 500 bytes
    // would never be sent.
    std::remove((options_.queuePath + ".sent").c_str());  // belonged to a file that is gone
    // An open descriptor follows a renamed file. Without closing and reopening, Finish would keep
    // appending to the file being uploaded.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const bool moved = std::rename(options_.queuePath.c_str(), sending.c_str()) == 0;
    if (!moved) Log::Warning("analytics: cannot move " + options_.queuePath + " aside: " + std::strerror(errno));
    OpenQueue();
    return moved;
}

QueuedAnalytics::Step QueuedAnalytics::UploadSome() {
    Batch batch;
    const Step step = NextBatch(batch);
    if (step != Step::Sent || batch.ends.empty()) return step;
    int accepted = 0;
    const bool answered = Post(batch.body, accepted);
    return Settle(batch, answered, accepted);
}

QueuedAnalytics::Step QueuedAnalytics::NextBatch(Batch& b) {
    const std::string sending = options_.queuePath + ".sending";
    const std::string sentPath = options_.queuePath + ".sent";
    b = Batch{};
    if (FileSize(sending) < 0 && !Rotate()) return Step::Idle;

    const long long size = FileSize(sending);
    if (size < 0) return Step::Failed;
    long long offset = 0;
    if (!ReadOffset(sentPath, offset) || offset > size) offset = 0;
    b.offset = offset;

    // Only a window after the offset is read, so a long offline backlog costs each batch
    // its own bytes, not the whole file again. It grows until it holds a whole line.
    std::string& text = b.text;
    for (size_t window = size_t(options_.readWindowBytes);; window *= 2) {
        if (!ReadRange(sending, offset, window, text)) return Step::Failed;
        if (text.find('\n') != std::string::npos || offset + (long long)text.size() >= size) break;
    }
    b.toTheEnd = offset + (long long)text.size() >= size;

    // The next batch: up to batchSize whole lines. A line that is not a JSON object (cut by
    // a kill) is dropped here; `ends` marks where each good line ends, for the offset.
    std::string& body = b.body;
    body = "{\"events\":[";
    size_t& pos = b.pos;
    while (pos < text.size() && int(b.ends.size()) < options_.batchSize) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;  // runs past the window, or cut by a kill at the end
        const std::string_view line(text.data() + pos, nl - pos);
        const auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_object()) {
            if (!b.ends.empty()) body += ',';
            body.append(line);
            b.ends.push_back(nl + 1);
        } else if (!line.empty() && offset + (long long)pos != warnedBrokenAt_) {
            warnedBrokenAt_ = offset + (long long)pos;  // a batch that is retried warns about it once
            Log::Warning("analytics: dropping a broken line of " + sending);
        }
        pos = nl + 1;
    }
    body += "]}";

    // Nothing to send here: only broken lines, or the file is used up.
    if (b.ends.empty()) SaveOffset(b, pos);
    return Step::Sent;
}

// `at` counts from the window's start. The moved-aside file never grows again, so an
// unfinished line at its very end is all that can be left and goes with it.
void QueuedAnalytics::SaveOffset(const Batch& b, size_t at) {
    const std::string sending = options_.queuePath + ".sending";
    const std::string sentPath = options_.queuePath + ".sent";
    const bool rest = b.text.find('\n', at) != std::string::npos || !b.toTheEnd;
    if (!rest) {
        std::remove(sending.c_str());
        std::remove(sentPath.c_str());
    } else {
        Files::WriteAllTextAtomic(sentPath, std::to_string(b.offset + (long long)at));
    }
}

QueuedAnalytics::Step QueuedAnalytics::Settle(const Batch& b, bool answered, int accepted) {
    if (!answered || accepted <= 0) {
        backoff_ = backoff_ <= 0.0f ? options_.minBackoffSeconds : std::min(backoff_ * 2.0f, options_.maxBackoffSeconds);
        return Step::Failed;
    }
    backoff_ = 0.0f;
    accepted = std::min(accepted, int(b.ends.size()));
    uploaded_ += accepted;
    // All of the batch taken: broken lines scanned after its last event go with it.
    SaveOffset(b, accepted == int(b.ends.size()) ? b.pos : b.ends[size_t(accepted) - 1]);
    return Step::Sent;
}

namespace {
// The collector's answer: a 2xx status and {"accepted": N}. Anything else is no answer.
bool ParseAccepted(long status, const std::string& reply, int& accepted) {
    if (status < 200 || status > 299) return false;
    const auto parsed = nlohmann::json::parse(reply, nullptr, false);
    if (!parsed.is_object()) return false;
    const auto it = parsed.find("accepted");
    if (it == parsed.end() || !it->is_number_integer()) return false;
    const long long n = it->get<long long>();
    accepted = int(std::clamp<long long>(n, 0, 1000000));
    return true;
}
}  // namespace

#ifndef __EMSCRIPTEN__
bool QueuedAnalytics::Post(const std::string& body, int& accepted) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    std::string reply;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip: a collector that does not answer it would
    // hold every batch over a kilobyte for a second.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, options_.collectorUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options_.requestTimeoutSeconds * 1000.0f));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(options_.requestTimeoutSeconds, 5.0f) * 1000.0f));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop_);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK && ParseAccepted(status, reply, accepted);
}
#else
// The page's uploader (see WebSlice).
void QueuedAnalytics::WebRequest::Done(emscripten_fetch_t* fetch) {
    auto* request = static_cast<WebRequest*>(fetch->userData);
    const long status = fetch->status;
    std::string reply;
    if (fetch->data && fetch->numBytes <= kMaxReply) reply.assign(fetch->data, size_t(fetch->numBytes));
    // Closing a fetch that is not done calls its error handler again: it is done here.
    fetch->__attributes.onerror = nullptr;
    emscripten_fetch_close(fetch);
    QueuedAnalytics* owner = request->owner;
    delete request;
    if (!owner) return;
    owner->webRequest_ = nullptr;
    int accepted = 0;
    const bool answered = ParseAccepted(status, reply, accepted);
    owner->WebAnswered(answered, accepted);
}

void QueuedAnalytics::OnWebTimer(void* self) {
    auto* q = static_cast<QueuedAnalytics*>(self);
    q->webTimer_ = 0;
    q->WebSlice();
}

void QueuedAnalytics::WebSchedule(WebState state, double seconds) {
    if (webTimer_) emscripten_clear_timeout(webTimer_);
    webTimer_ = 0;
    webState_ = state;
    if (stop_ || state == WebState::Off || state == WebState::InFlight) return;
    webTimer_ = emscripten_set_timeout(OnWebTimer, std::max(0.0, seconds) * 1000.0, this);
}

// One slice: the next batch read and posted, or nothing to do until the next event.
void QueuedAnalytics::WebSlice() {
    if (stop_ || webRequest_) return;
    const Step step = NextBatch(webBatch_);
    if (step == Step::Idle) return WebSchedule(WebState::Idle, options_.idlePollSeconds);
    if (step == Step::Failed) return WebSchedule(WebState::Backoff, std::max(backoff_, options_.minBackoffSeconds));
    if (webBatch_.ends.empty()) return WebSchedule(WebState::Batching, 0.0);  // broken lines skipped

    auto* request = new WebRequest{this, webBatch_.body};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = (unsigned long)(options_.requestTimeoutSeconds * 1000.0f);
    static const char* const headers[] = {"Content-Type", "application/json", nullptr};
    attr.requestHeaders = headers;
    attr.requestData = request->body.data();
    attr.requestDataSize = request->body.size();
    attr.userData = request;
    attr.onsuccess = WebRequest::Done;
    attr.onerror = WebRequest::Done;
    webRequest_ = request;
    WebSchedule(WebState::InFlight, 0.0);
    // The browser may refuse at once and call Done inside; then the request is gone already.
    if (!emscripten_fetch(&attr, options_.collectorUrl.c_str()) && webRequest_ == request) {
        webRequest_ = nullptr;
        delete request;
        WebAnswered(false, 0);
    }
}

void QueuedAnalytics::WebAnswered(bool answered, int accepted) {
    const Step step = Settle(webBatch_, answered, accepted);
    if (step == Step::Failed) return WebSchedule(WebState::Backoff, backoff_);
    // The offset moved: the browser's storage keeps it, so a reload does not send it again.
    WebPage::PersistDataFolder();
    WebSchedule(WebState::Batching, 0.0);
}

bool QueuedAnalytics::Post(const std::string&, int&) { return false; }  // the page posts in WebSlice
#endif

// --- the SDK of this build and the names of its enumerations ---

namespace {
std::unique_ptr<AnalyticsSdk>& Current() {
    // Kept to the end of the process, like the advertising SDK: its worker is joined by
    // SetAnalyticsSdk or not at all at exit (the queue file is already safe).
    static auto* sdk = new std::unique_ptr<AnalyticsSdk>();
    return *sdk;
}
}  // namespace

AnalyticsSdk& Analytics() {
    auto& sdk = Current();
    if (!sdk) {
        static bool reporting = false;
        if (!reporting) {
            reporting = true;
            Application::AddStatsReporter([] {
                auto* q = dynamic_cast<QueuedAnalytics*>(Current().get());
                if (!q) return std::string("analytics: ") + (Current() ? "another SDK" : "not started");
                return "analytics: " + std::string(q->IsInitialized() ? "" : "not initialised, ") +
                       std::to_string(q->written()) + " events queued in " + q->queuePath() + ", " +
                       (q->collecting() ? std::to_string(q->uploaded()) + " accepted by the collector"
                                        : std::string("no collector")) +
                       (q->dropped() ? ", " + std::to_string(q->dropped()) + " oldest dropped from the full queue"
                                     : std::string());
            });
        }
        AnalyticsOptions options = AnalyticsOptions::Defaults();
        if (options.collectorUrl.empty()) AssetReader::Load("Analytics").String("collectorUrl", options.collectorUrl);
        sdk = std::make_unique<QueuedAnalytics>(options);
    }
    return *sdk;
}

// Destroying a QueuedAnalytics joins its worker and closes the queue. References obtained earlier
// from Analytics() are dangling afterwards.
void ShutdownSdks() { Current().reset(); }

void SetAnalyticsSdk(std::unique_ptr<AnalyticsSdk> sdk) {
    // The old SDK is destroyed before the new one becomes current, so its worker has ended by
    // then. Passing null makes the next Analytics() call create the default again.
    Current().reset();
    Current() = std::move(sdk);
}

// These names are written into the queue and reach the collector, so changing one changes the
// recorded data. A value outside the enumeration reads as "Start".
const char* ProgressionStatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "Start";
}

const char* ResourceFlowName(ResourceFlow f) { return f == ResourceFlow::Source ? "Source" : "Sink"; }

const char* AdActionName(AdAction a) {
    switch (a) {
        case AdAction::Clicked: return "Clicked";
        case AdAction::Show: return "Show";
        case AdAction::FailedShow: return "FailedShow";
        case AdAction::RewardReceived: return "RewardReceived";
    }
    return "Show";
}

// The argument is ignored: every kind is recorded as a rewarded video.
const char* AdKindName(AdKind) { return "RewardedVideo"; }

const char* AdErrorName(AdError e) {
    switch (e) {
        case AdError::None: return "None";
        case AdError::Unknown: return "Unknown";
        case AdError::NoFill: return "NoFill";
    }
    // A value outside the enumeration is still reported as an error, not as "None".
    return "Unknown";
}

}  // namespace rl
