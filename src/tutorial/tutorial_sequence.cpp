/*
 * Turns the lesson asset into a TutorialLibrary. Read works in three passes: it builds the
 * sequences, links their prerequisites by id, then stores a list of known ids for each scene. Get
 * does this on its first call and hands out the same library from then on. Find and ForScene
 * search those lists in order, and the sequences they return are shared with the library, not
 * copied.
 */
#include "tutorial/tutorial_sequence.h"

#include "platform/storage/asset_reader.h"

namespace rl {

namespace {

// Limits of the lists; anything longer is cut with one warning. The game has about a
// dozen lessons of a few steps, each naming a few buttons.
constexpr size_t kMaxSequences = 256;
constexpr size_t kMaxSteps = 64;
constexpr size_t kMaxNames = 64;  // targets, prerequisites

TutorialStep ReadStep(const AssetReader& s) {
    TutorialStep step;
    if (!s.String("text", step.text, false)) s.Warn("text", "is missing; the step shows no message");
    s.String("character", step.character);
    s.Strings("focusTargets", step.focusTargets, false, kMaxNames);
    s.Float("focusPadding", step.focusPadding, 0.0f, 400.0f);
    s.Bool("revealHiddenTargets", step.revealHiddenTargets);
    std::string advance = "TapAnywhere";
    if (s.String("advance", advance, {"TapAnywhere", "PressFocusedButton"}))
        step.advance = advance == "PressFocusedButton" ? TutorialAdvance::PressFocusedButton : TutorialAdvance::TapAnywhere;
    std::string placement = "Auto";
    if (s.String("placement", placement, {"Auto", "Top", "Center", "Bottom"})) {
        step.placement = placement == "Top"      ? TutorialPanelPlacement::Top
                         : placement == "Center" ? TutorialPanelPlacement::Center
                         : placement == "Bottom" ? TutorialPanelPlacement::Bottom
                                                 : TutorialPanelPlacement::Auto;
    }
    s.String("hintOverride", step.hintOverride);
    return step;
}

}  // namespace

const TutorialLibrary& TutorialLibrary::Get() {
    static const TutorialLibrary library = Read(AssetReader::Load(ResourcePath));
    return library;
}

TutorialLibrary TutorialLibrary::Read(const AssetReader& asset) {
    TutorialLibrary lib;
    std::vector<std::shared_ptr<TutorialSequence>> made;
    std::vector<std::vector<std::string>> prereqIds;
    asset.Items("sequences", [&](AssetReader item, size_t) {
        auto seq = std::make_shared<TutorialSequence>();
        if (!item.String("id", seq->id, false)) item.Warn("id", "is missing; using \"tutorial\"");
        for (const auto& other : made)
            if (other->id == seq->id) {
                // The return leaves only this item's callback, so reading goes on and the first
                // sequence with an id wins. Two entries without an id both become "tutorial", so
                // the second is dropped here. Leaving before both push_backs keeps made and
                // prereqIds aligned by index.
                item.Warn("id", "= \"" + seq->id + "\" is used twice; the later sequence is skipped");
                return;
            }
        // Prerequisites stay as plain ids for now, because a sequence may name one that comes
        // later in the asset.
        std::vector<std::string> prereqs;
        item.Strings("prerequisites", prereqs, false, kMaxNames);
        item.Strings("requireVisibleTargets", seq->requireVisibleTargets, false, kMaxNames);
        item.Strings("blockWhileVisibleTargets", seq->blockWhileVisibleTargets, false, kMaxNames);
        item.Float("startDelay", seq->startDelay, 0.0f, 600.0f);
        item.Bool("pauseGame", seq->pauseGame);
        item.Items("steps", [&](AssetReader step, size_t) { seq->steps.push_back(ReadStep(step)); }, kMaxSteps);
        made.push_back(seq);
        prereqIds.push_back(std::move(prereqs));
    }, kMaxSequences);
    // Prerequisites name other sequences; an unknown name stays as an empty entry.
    for (size_t i = 0; i < made.size(); ++i) {
        for (const std::string& pid : prereqIds[i]) {
            std::shared_ptr<TutorialSequence> found;
            // Ids in made are unique, so running on after a match can't replace it.
            for (const auto& m : made)
                if (m->id == pid) found = m;
            if (!found)
                asset.Warn("sequences[" + std::to_string(i) + "].prerequisites",
                           "names \"" + pid + "\", which is no sequence; it is ignored");
            // Held as a weak_ptr, so two sequences that name each other do not keep each other
            // alive; all_ is the owner that must outlive them. A null found becomes an empty
            // entry.
            made[i]->prerequisites.push_back(found);
        }
        lib.all_.push_back(made[i]);
    }
    const AssetReader scenes = asset.Section("scenes");
    if (scenes.IsObject()) {
        // Scene lists keep the asset's order: a director examines them first to last.
        for (const std::string& name : {std::string("MainMenu"), std::string("Game")}) {
            std::vector<std::string> ids;
            // A scene whose list can't be read gets no entry, and ForScene then returns an empty
            // vector for it.
            if (!scenes.Strings(name, ids, false, kMaxSequences)) continue;
            std::vector<std::string> known;
            for (const std::string& id : ids) {
                // Dropping unknown ids here is what lets ForScene push the result of Find without
                // a null check.
                if (lib.Find(id)) known.push_back(id);
                else scenes.Warn(name, "names \"" + id + "\", which is no sequence; it is skipped");
            }
            lib.scenes_.emplace_back(name, std::move(known));
        }
    }
    return lib;
}

// Null means no sequence has this id; Read relies on that to filter the scene lists.
TutorialSequenceRef TutorialLibrary::Find(const std::string& id) const {
    for (const auto& s : all_)
        if (s->id == id) return s;
    return nullptr;
}

std::vector<TutorialSequenceRef> TutorialLibrary::ForScene(const std::string& sceneName) const {
    std::vector<TutorialSequenceRef> out;
    for (const auto& [name, ids] : scenes_)
        if (name == sceneName)
            for (const std::string& id : ids) out.push_back(Find(id));
    return out;
}

}  // namespace rl
