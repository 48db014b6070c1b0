#pragma once
// The one reader of data assets (tuning, catalogues, libraries, settings): typed,
// range-checked reads by section and field, with one warning line per fault that names
// the file, the field's path and the value, e.g.
//   Game Tuning.json: road.speed = 1e+30 is out of range [1, 120]; using 120
//
//   AssetReader asset = AssetReader::Load("Game Tuning");   // or AssetReader("Game Tuning", json)
//   AssetReader road = asset.Section("road");
//   road.Float("speed", t.speed, 1.0f, 120.0f);                        // clamps into range
//   road.Int("lanes", t.lanes, 4, 64, OutOfRange::UseDefault);         // or keeps the default
//   road.Color("color", t.color);
//   asset.Items("cars", [&](AssetReader car, size_t i) {               // warnings say cars[3].price
//       car.Int("price", cars[i].price, 0, 1000000);
//   });
//
// A missing field (or section) silently keeps the value the caller set as its default.
// A value of the wrong type, a non-finite number or a value outside [lo, hi] warns; out
// of range it is clamped (OutOfRange::Clamp, the default) or the default is kept
// (OutOfRange::UseDefault), whichever suits the field. A top level or a section
// that is not an object warns and leaves every value under it at its default. Each read
// returns true when the asset supplied the value that was stored (clamped or not).
// Checks across fields (a range whose ends are swapped) use Warn() for the same format.
//
// A hostile file costs a few lines, not millions: a list longer than its limit is cut
// with one warning and its first entries are read; after a few bad entries in one list
// the rest are summed up in one line; and past kMaxWarningsShown faults in one file the
// rest are counted but not written.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/storage/resources.h"

namespace rl {

enum class OutOfRange { Clamp, UseDefault };

// Who reports a file that is missing, does not parse or is not an object.
enum class LoadReport {
    All,        // the loader reports each of them
    NotMissing, // the caller says "missing" in its own words; the loader reports the rest
    None,       // another reader of the same file reports them; this one says nothing
};

class AssetReader {
public:
    static constexpr size_t kDefaultMaxItems = 1000;
    static constexpr int kMaxWarningsShown = 100;     // per file; the rest are counted
    static constexpr int kMaxEntryWarningsShown = 3;  // per list, then one line sums up

    // `assetName` is the resource path ("Game Tuning", "Audio/Audio Library"); warnings
    // name it with ".json". The reader keeps the document it is given.
    AssetReader(std::string assetName, nlohmann::json root);
    // Loads assets/<resourcePath>.json; a missing or malformed file gives a reader of
    // defaults (Found() is false) and is reported as `report` says.
    static AssetReader Load(const std::string& resourcePath, LoadReport report = LoadReport::All);

    bool Found() const { return shared_->status == AssetStatus::Loaded; }
    AssetStatus Status() const { return shared_->status; }
    // True when this reader stands on an object (a missing section reads as empty).
    bool IsObject() const { return node_ && node_->is_object(); }
    bool Has(std::string_view field) const;
    // "road.speed" for field "speed" of section "road"; "cars[3].price" inside an item.
    std::string PathOf(std::string_view field) const;
    const std::string& FileName() const { return shared_->fileName; }
    // Faults found by this reader and every reader derived from it (written or not).
    int WarningCount() const { return shared_->warnings; }

    // A section: missing reads as empty; not an object warns and reads as empty.
    AssetReader Section(std::string_view field) const;
    // Each element of an array of objects, in order. Missing: no call. Not an array, or an
    // element that is not an object: warns (the element is skipped). Elements beyond
    // maxItems are reported once, before the first is read, and skipped.
    void Items(std::string_view field, const std::function<void(AssetReader item, size_t index)>& each,
               size_t maxItems = kDefaultMaxItems) const;

    bool Float(std::string_view field, float& out, float lo, float hi, OutOfRange mode = OutOfRange::Clamp) const;
    bool Double(std::string_view field, double& out, double lo, double hi, OutOfRange mode = OutOfRange::Clamp) const;
    // Whole numbers only (12 and 12.0 read, 12.5 warns).
    bool Int(std::string_view field, int& out, int lo, int hi, OutOfRange mode = OutOfRange::Clamp) const;
    bool Bool(std::string_view field, bool& out) const;
    // With `allowed` given, the text must be one of them; otherwise any text, empty
    // only when allowEmpty.
    bool String(std::string_view field, std::string& out, bool allowEmpty = true) const;
    bool String(std::string_view field, std::string& out, std::initializer_list<std::string_view> allowed) const;
    // A text that must never reach the log (a key, a token): its warnings name the field
    // and the problem, never the value or the default.
    bool Secret(std::string_view field, std::string& out, bool allowEmpty = false) const;
    // [r, g, b] or [r, g, b, a] in 0..1 (components outside are clamped, with a warning),
    // or "#RRGGBB" / "#RRGGBBAA".
    bool Color(std::string_view field, rl::Color& out) const;
    // [x, y] / [x, y, z], each component within [lo, hi] (clamped with a warning).
    bool Vector2(std::string_view field, rl::Vector2& out, float lo, float hi) const;
    bool Vector3(std::string_view field, rl::Vector3& out, float lo, float hi) const;
    // An array of texts; an element that is not a text warns and is skipped. With
    // allowEmpty false, empty texts are skipped with a warning too. Like Items, only the
    // first maxItems are read.
    bool Strings(std::string_view field, std::vector<std::string>& out, bool allowEmpty = false,
                 size_t maxItems = kDefaultMaxItems) const;

    // One warning line "<file>: <path of field> <problem>", counted like the reader's own.
    void Warn(std::string_view field, std::string_view problem) const;

    // Short text of a JSON value for messages: numbers as written, long values cut.
    static std::string Describe(const nlohmann::json& value);
    static std::string Number(double v);
    static std::string Number(float v);

private:
    struct Shared {
        std::string fileName;
        nlohmann::json root;
        AssetStatus status = AssetStatus::Loaded;
        int warnings = 0;
    };
    AssetReader(std::shared_ptr<Shared> shared, const nlohmann::json* node, std::string path);
    AssetReader(std::string assetName, nlohmann::json root, bool reportTopLevel);
    // The value at `field` (null when missing) and, when it is a list, how many of its
    // entries to read; a list longer than maxItems is reported here, once.
    const nlohmann::json* List(std::string_view field, size_t maxItems, size_t& count) const;
    // The field's value, or null when this reader or the field is missing.
    const nlohmann::json* Find(std::string_view field) const;
    bool Floats(std::string_view field, float* out, size_t count, float lo, float hi, const char* what) const;

    std::string TopLevelProblem() const;

    std::shared_ptr<Shared> shared_;
    const nlohmann::json* node_ = nullptr;
    std::string path_;  // "" at the top, "road", "cars[3]"
};

}  // namespace rl
