/*
 * Turns one JSON document into typed settings while keeping the caller's defaults where the
 * document has nothing usable. The output argument of a read is also its default: a missing field
 * leaves it alone silently, a field of the wrong kind leaves it alone with a warning that names
 * the path. Readers for nested objects and list entries point into one parsed tree and share
 * ownership of it, together with the file name and the warning count. A lookup goes through Find,
 * then the type and range checks, and complaints leave through Warn, which limits how many reach
 * the log.
 */
#include "platform/storage/asset_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace rl {

using nlohmann::json;

namespace {

// Wording for warnings, article included, so it fits after "is". The default branch takes the
// library's three number kinds: signed, unsigned and floating point.
const char* KindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a text";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::binary: return "binary data";
        case json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

// Shortest decimal text that reads back as the same T, so the type matters: 0.1f gives "0.1",
// while the same value widened to double would show its rounding digits.
template <class T>
std::string Shortest(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v)) return "nan";
        if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    }
    char buf[64];
    // Whole numbers in full (200000, not 2e+05) unless they are huge (1e+30).
    if constexpr (std::is_floating_point_v<T>) {
        // A whole value under 1e15 needs at most 15 digits and a sign, so fixed notation fits the
        // buffer easily.
        if (v == std::trunc(v) && std::fabs(v) < T(1e15)) {
            auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
            return std::string(buf, r.ptr);
        }
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator; r.ptr marks the end of the text.
    return std::string(buf, r.ptr);
}

std::string Range(const std::string& lo, const std::string& hi) { return "[" + lo + ", " + hi + "]"; }

std::string DescribeColor(const Color& c) {
    return "[" + Shortest(c.r) + ", " + Shortest(c.g) + ", " + Shortest(c.b) + ", " + Shortest(c.a) + "]";
}

}  // namespace

AssetReader::AssetReader(std::string assetName, json root) : AssetReader(std::move(assetName), std::move(root), true) {}

// With a top level that is not an object, node_ becomes null and lookups find nothing, so the
// reader still works and hands back defaults.
AssetReader::AssetReader(std::string assetName, json root, bool reportTopLevel) {
    shared_ = std::make_shared<Shared>();
    shared_->fileName = assetName + ".json";
    shared_->root = std::move(root);
    // Taken only after the move, because node_ must point at the copy that shared_ keeps alive,
    // not at the argument.
    node_ = &shared_->root;
    // Null is what a missing file gives: already reported where it was loaded.
    if (!node_->is_object()) {
        if (!node_->is_null() && reportTopLevel) Warn("", TopLevelProblem());
        node_ = nullptr;
    }
}

std::string AssetReader::TopLevelProblem() const {
    return std::string("the top level is ") + KindOf(shared_->root) + ", not an object; using the defaults";
}

// Makes a reader for a part of the same document. Holding shared_ keeps the tree that node points
// into alive, even after the parent reader is gone. A null node means a reader of defaults that
// still knows its path.
AssetReader::AssetReader(std::shared_ptr<Shared> shared, const json* node, std::string path)
    : shared_(std::move(shared)), node_(node), path_(std::move(path)) {}

AssetReader AssetReader::Load(const std::string& resourcePath, LoadReport report) {
    json root;
    std::string message;
    const AssetStatus status = Resources::ReadJson(resourcePath, root, message);
    // The null left here also keeps the constructor quiet, so a failed load is not reported a
    // second time as a wrong top level.
    if (status != AssetStatus::Loaded) root = json();  // a half-parsed document must not be read
    const bool quiet = report == LoadReport::None;
    if (status == AssetStatus::Malformed && !quiet) Log::Warning(message);
    // A missing file is mentioned only under LoadReport::All, a malformed one under anything but
    // None.
    if (status == AssetStatus::Missing && report == LoadReport::All) Log::Warning(message);
    // A file holding just "null" is no object either, and is said so.
    const bool null = status == AssetStatus::Loaded && root.is_null();
    // The null test above has to come before this line, which moves root away.
    AssetReader reader(resourcePath, std::move(root), !quiet);
    reader.shared_->status = status;
    if (null && !quiet) reader.Warn("", reader.TopLevelProblem());
    return reader;
}

// Joins with a dot only when both parts exist: "waves[2]" and "speed" give "waves[2].speed", and
// an empty field gives the reader's own path.
std::string AssetReader::PathOf(std::string_view field) const {
    if (path_.empty() || field.empty()) return path_ + std::string(field);
    return path_ + "." + std::string(field);
}

void AssetReader::Warn(std::string_view field, std::string_view problem) const {
    // The count belongs to the document, not to this reader, so faults in different sections use
    // up the same allowance. It keeps rising past the limit, which is why the closing notice
    // appears exactly once.
    const int n = ++shared_->warnings;
    if (n > kMaxWarningsShown) {
        if (n == kMaxWarningsShown + 1)
            Log::Warning(shared_->fileName + ": more than " + std::to_string(kMaxWarningsShown) +
                         " faults; the rest are not shown");
        return;
    }
    std::string path = PathOf(field);
    Log::Warning(shared_->fileName + ": " + path + (path.empty() ? "" : " ") + std::string(problem));
}

std::string AssetReader::Number(double v) { return Shortest(v); }
std::string AssetReader::Number(float v) { return Shortest(v); }

std::string AssetReader::Describe(const json& v) {
    std::string s;
    // Floats go through Shortest so that they look like the limits and defaults printed beside
    // them. For the rest, the replace handler matters: dump would otherwise throw on text that is
    // not valid UTF-8.
    if (v.is_number_float()) s = Shortest(v.get<double>());
    else s = v.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr size_t kMax = 48;
    if (s.size() > kMax) {
        s.resize(kMax);
        // Don't leave half a UTF-8 sequence at the cut.
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
        // The loop above removed the continuation bytes, so a high bit here means their lead byte,
        // which goes too. A cut that happens to fall right after a whole multi-byte character
        // drops that character as well; plain ASCII is untouched.
        if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0x80)) s.pop_back();
        s += "...";
    }
    return s;
}

// Null means absent. A field written as null is present: Has says true, and a number read from it
// warns "= null is null, not a number". The pointer stays valid as long as the shared document
// does.
const json* AssetReader::Find(std::string_view field) const {
    if (!node_ || !node_->is_object()) return nullptr;
    auto it = node_->find(field);
    return it == node_->end() ? nullptr : &*it;
}

bool AssetReader::Has(std::string_view field) const { return Find(field) != nullptr; }

// A missing section is no fault: the result is an empty reader whose reads all leave the defaults.
// A present value of another kind gives the same reader, after a warning.
AssetReader AssetReader::Section(std::string_view field) const {
    const json* v = Find(field);
    if (v && !v->is_object()) {
        Warn(field, "= " + Describe(*v) + " is " + KindOf(*v) + ", not an object; using its defaults");
        v = nullptr;
    }
    return AssetReader(shared_, v, PathOf(field));
}

namespace {
// Bad entries of one list: the first few are named, the rest summed up in one line.
class EntryFaults {
public:
    // Keeps a reference and a view, so the list reader and the field name must outlive this
    // object; the closing line is written by the destructor.
    EntryFaults(const AssetReader& list, std::string_view field) : list_(list), field_(field) {}
    void Add(const std::string& entryPath, const std::string& problem) {
        // Counts even what it does not print, for the total. If the limit were 3, seven faults
        // would give three lines and then "has 4 more bad entries".
        if (++count_ <= AssetReader::kMaxEntryWarningsShown) list_.Warn(entryPath, problem);
    }
    ~EntryFaults() {
        const int more = count_ - AssetReader::kMaxEntryWarningsShown;
        if (more > 0) list_.Warn(field_, "has " + std::to_string(more) + " more bad " + (more == 1 ? "entry" : "entries") +
                                             "; skipped");
    }

private:
    const AssetReader& list_;
    std::string_view field_;
    int count_ = 0;
};
}  // namespace

// Shared start of the list readers. Null means no such field; a value that is not an array comes
// back with count 0, so the caller can word its own warning. Otherwise count is the number of
// entries to visit, at most maxItems.
const json* AssetReader::List(std::string_view field, size_t maxItems, size_t& count) const {
    count = 0;
    const json* v = Find(field);
    if (!v) return nullptr;
    if (!v->is_array()) return v;
    count = std::min(v->size(), maxItems);
    if (v->size() > maxItems)
        Warn(field, "has " + std::to_string(v->size()) + " entries, more than " + std::to_string(maxItems) +
                        "; the rest are skipped");
    return v;
}

// Calls each once per object entry, in order and before returning. The index is the position in
// the file, so it has gaps where bad entries were skipped: [{}, 5, {}] gives calls with 0 and 2.
void AssetReader::Items(std::string_view field, const std::function<void(AssetReader, size_t)>& each,
                        size_t maxItems) const {
    size_t count = 0;
    const json* v = List(field, maxItems, count);
    if (!v) return;
    if (!v->is_array()) {
        Warn(field, "= " + Describe(*v) + " is " + KindOf(*v) + ", not a list; using none");
        return;
    }
    const std::string base = PathOf(field);
    EntryFaults faults(*this, field);
    for (size_t i = 0; i < count; ++i) {
        const json& item = (*v)[i];
        std::string at = "[" + std::to_string(i) + "]";
        if (!item.is_object()) {
            // Faults take the path relative to this reader, because Warn puts path_ in front; the
            // entry's own reader below needs the full path from base.
            faults.Add(std::string(field) + at, "= " + Describe(item) + " is " + KindOf(item) + ", not an object; skipped");
            continue;
        }
        each(AssetReader(shared_, &item, base + at), i);
    }
}

// Numbers: the value if it is finite and in range, clamped or refused otherwise.
template <class T>
static bool ReadNumber(const AssetReader& r, std::string_view field, const json* v, T& out, T lo, T hi,
                       OutOfRange mode, bool whole) {
    // Reads out when called, so it must run before out is changed, while that still holds the
    // default.
    auto keep = [&] { return "; using the default " + Shortest(out); };
    if (!v) return false;
    if (!v->is_number()) {
        r.Warn(field, "= " + AssetReader::Describe(*v) + " is " + KindOf(*v) + ", not a number" + keep());
        return false;
    }
    double d = v->get<double>();
    if (!std::isfinite(d)) {
        r.Warn(field, "= " + AssetReader::Describe(*v) + " is not a finite number" + keep());
        return false;
    }
    // Checked before the range, so a fraction is refused and never clamped. 3.0 passes as whole;
    // 3.5 does not.
    if (whole && v->is_number_float() && d != std::trunc(d)) {
        r.Warn(field, "= " + AssetReader::Describe(*v) + " is not a whole number" + keep());
        return false;
    }
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
        std::string range = "is out of range " + Range(Shortest(lo), Shortest(hi));
        if (mode == OutOfRange::UseDefault) {
            r.Warn(field, "= " + AssetReader::Describe(*v) + " " + range + keep());
            return false;
        }
        // A clamped value counts as read. With limits 0 and 10, an entry of 12 stores 10 and
        // returns true; under UseDefault it keeps the default and returns false.
        out = d < static_cast<double>(lo) ? lo : hi;
        r.Warn(field, "= " + AssetReader::Describe(*v) + " " + range + "; using " + Shortest(out));
        return true;
    }
    // The range check has to come first: converting a double that does not fit an int is undefined
    // behaviour.
    out = static_cast<T>(d);
    return true;
}

bool AssetReader::Float(std::string_view field, float& out, float lo, float hi, OutOfRange mode) const {
    return ReadNumber(*this, field, Find(field), out, lo, hi, mode, false);
}

bool AssetReader::Double(std::string_view field, double& out, double lo, double hi, OutOfRange mode) const {
    return ReadNumber(*this, field, Find(field), out, lo, hi, mode, false);
}

bool AssetReader::Int(std::string_view field, int& out, int lo, int hi, OutOfRange mode) const {
    return ReadNumber(*this, field, Find(field), out, lo, hi, mode, true);
}

// Accepts only JSON true and false; 1 or "true" is warned about and leaves out as it was.
bool AssetReader::Bool(std::string_view field, bool& out) const {
    const json* v = Find(field);
    if (!v) return false;
    if (!v->is_boolean()) {
        Warn(field, "= " + Describe(*v) + " is " + KindOf(*v) + ", not true or false; using the default " +
                        (out ? "true" : "false"));
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool AssetReader::String(std::string_view field, std::string& out, bool allowEmpty) const {
    const json* v = Find(field);
    if (!v) return false;
    if (!v->is_string()) {
        Warn(field, "= " + Describe(*v) + " is " + KindOf(*v) + ", not a text; using the default " + json(out).dump());
        return false;
    }
    const std::string& s = v->get_ref<const std::string&>();
    if (s.empty() && !allowEmpty) {
        Warn(field, "is empty; using the default " + json(out).dump());
        return false;
    }
    out = s;
    return true;
}

bool AssetReader::String(std::string_view field, std::string& out,
                         std::initializer_list<std::string_view> allowed) const {
    // Starts as the default so that a warning from the call below names the right one. Empty texts
    // are let through there and judged by the list instead, which must match exactly, case
    // included.
    std::string s = out;
    if (!String(field, s, true)) return false;
    for (std::string_view a : allowed)
        if (s == a) {
            out = s;
            return true;
        }
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + json(std::string(a)).dump();
    Warn(field, "= " + Describe(json(s)) + " is not one of " + list + "; using the default " + json(out).dump());
    return false;
}

// Like String, but its warnings show neither the value nor the default, only the kind of a wrong
// value, so the text does not end up in the log.
bool AssetReader::Secret(std::string_view field, std::string& out, bool allowEmpty) const {
    const json* v = Find(field);
    if (!v) return false;
    if (!v->is_string()) {
        Warn(field, std::string("is ") + KindOf(*v) + ", not a text; using the default");
        return false;
    }
    if (v->get_ref<const std::string&>().empty() && !allowEmpty) {
        Warn(field, "is empty; using the default");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool AssetReader::Color(std::string_view field, rl::Color& out) const {
    const json* v = Find(field);
    if (!v) return false;
    std::string fallback = "; using the default " + DescribeColor(out);
    if (v->is_string()) {
        // Parsed into a copy, so a failed parse cannot leave a half-changed colour in out.
        rl::Color c = out;
        if (rl::Color::TryParseHtml(v->get_ref<const std::string&>().c_str(), c)) {
            out = c;
            return true;
        }
        Warn(field, "= " + Describe(*v) + " is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"" + fallback);
        return false;
    }
    if (!v->is_array() || (v->size() != 3 && v->size() != 4)) {
        Warn(field, "= " + Describe(*v) + " is not a colour [r, g, b] or [r, g, b, a]" + fallback);
        return false;
    }
    // Alpha starts at 1, so three components give an opaque colour: [1.5, 0, 0] is stored as [1,
    // 0, 0, 1], with a warning about the clamping.
    float c[4] = {0, 0, 0, 1};
    bool clamped = false;
    for (size_t i = 0; i < v->size(); ++i) {
        const json& e = (*v)[i];
        // An entry that is not a number becomes NaN, so the single finite test below refuses both
        // cases.
        double d = e.is_number() ? e.get<double>() : std::numeric_limits<double>::quiet_NaN();
        if (!std::isfinite(d)) {
            Warn(field, "= " + Describe(*v) + " is not a colour of finite numbers" + fallback);
            return false;
        }
        clamped |= d < 0.0 || d > 1.0;
        c[i] = static_cast<float>(std::clamp(d, 0.0, 1.0));
    }
    out = rl::Color(c[0], c[1], c[2], c[3]);
    if (clamped) Warn(field, "= " + Describe(*v) + " has components outside [0, 1]; using " + DescribeColor(out));
    return true;
}

// Reads exactly count numbers or changes nothing. The local array holds four, so count must not
// exceed that. Too few, too many or non-numeric entries keep the default; out-of-range ones are
// clamped and the read still succeeds.
bool AssetReader::Floats(std::string_view field, float* out, size_t count, float lo, float hi,
                         const char* what) const {
    const json* v = Find(field);
    if (!v) return false;
    auto fallback = [&] {
        std::string s = "; using the default [";
        for (size_t i = 0; i < count; ++i) s += (i ? ", " : "") + Number(out[i]);
        return s + "]";
    };
    if (!v->is_array() || v->size() != count) {
        Warn(field, "= " + Describe(*v) + " is not " + what + fallback());
        return false;
    }
    float values[4] = {};
    bool clamped = false;
    for (size_t i = 0; i < count; ++i) {
        const json& e = (*v)[i];
        double d = e.is_number() ? e.get<double>() : std::numeric_limits<double>::quiet_NaN();
        if (!std::isfinite(d)) {
            Warn(field, "= " + Describe(*v) + " is not " + what + " of finite numbers" + fallback());
            return false;
        }
        clamped |= d < lo || d > hi;
        values[i] = static_cast<float>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
    }
    // Copied only once all entries have passed, since the fallback text above prints out as the
    // default.
    std::copy(values, values + count, out);
    if (clamped) {
        std::string s = "[";
        for (size_t i = 0; i < count; ++i) s += (i ? ", " : "") + Number(out[i]);
        Warn(field, "= " + Describe(*v) + " has components outside " + Range(Number(lo), Number(hi)) + "; using " +
                        s + "]");
    }
    return true;
}

bool AssetReader::Vector2(std::string_view field, rl::Vector2& out, float lo, float hi) const {
    // Passes the address of x as an array, so this needs x and y to lie next to each other as
    // floats; Vector3 needs the same of x, y and z.
    return Floats(field, &out.x, 2, lo, hi, "a pair [x, y]");
}

bool AssetReader::Vector3(std::string_view field, rl::Vector3& out, float lo, float hi) const {
    return Floats(field, &out.x, 3, lo, hi, "a vector [x, y, z]");
}

// Replaces the whole list rather than adding to it. Bad entries are dropped but the read succeeds:
// ["a", 3] gives just "a", and an empty array, or one with only bad entries, empties out and
// returns true.
bool AssetReader::Strings(std::string_view field, std::vector<std::string>& out, bool allowEmpty,
                          size_t maxItems) const {
    size_t count = 0;
    const json* v = List(field, maxItems, count);
    if (!v) return false;
    if (!v->is_array()) {
        Warn(field, "= " + Describe(*v) + " is " + KindOf(*v) + ", not a list of texts; using the default");
        return false;
    }
    std::vector<std::string> list;
    list.reserve(count);
    {
        // Lives only in this block, so the summary of further bad entries is logged as soon as the
        // loop ends.
        EntryFaults faults(*this, field);
        for (size_t i = 0; i < count; ++i) {
            const json& e = (*v)[i];
            std::string at = std::string(field) + "[" + std::to_string(i) + "]";
            if (!e.is_string()) {
                faults.Add(at, "= " + Describe(e) + " is " + KindOf(e) + ", not a text; skipped");
            } else if (e.get_ref<const std::string&>().empty() && !allowEmpty) {
                faults.Add(at, "is empty; skipped");
            } else {
                list.push_back(e.get<std::string>());
            }
        }
    }
    out = std::move(list);
    return true;
}

}  // namespace rl
