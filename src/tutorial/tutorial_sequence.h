#pragma once
// Lessons as data: a sequence of steps, each one message of the tutorial character, with
// the targets it spotlights and how it is answered. Sequences are read from the data
// asset "Tutorial Sequences" (TutorialLibrary) and handed to the director of each scene.
#include <memory>
#include <string>
#include <vector>

namespace rl {

class AssetReader;

enum class TutorialAdvance { TapAnywhere = 0, PressFocusedButton = 1 };
enum class TutorialPanelPlacement { Auto = 0, Top = 1, Center = 2, Bottom = 3 };

struct TutorialStep {
    std::string text;
    // The character's pose by name; empty keeps the previous pose.
    std::string character;
    std::vector<std::string> focusTargets;
    float focusPadding = 22.0f;
    bool revealHiddenTargets = false;
    TutorialAdvance advance = TutorialAdvance::TapAnywhere;
    TutorialPanelPlacement placement = TutorialPanelPlacement::Auto;
    std::string hintOverride;
};

class TutorialSequence {
public:
    std::string id = "tutorial";
    // Sequences that must be completed first; an empty entry (an unknown id) is ignored.
    std::vector<std::weak_ptr<const TutorialSequence>> prerequisites;
    std::vector<std::string> requireVisibleTargets;
    std::vector<std::string> blockWhileVisibleTargets;
    float startDelay = 0.35f;
    bool pauseGame = false;
    std::vector<TutorialStep> steps;

    const std::string& Id() const { return id; }
    const std::vector<std::weak_ptr<const TutorialSequence>>& Prerequisites() const { return prerequisites; }
    const std::vector<std::string>& RequireVisibleTargets() const { return requireVisibleTargets; }
    const std::vector<std::string>& BlockWhileVisibleTargets() const { return blockWhileVisibleTargets; }
    float StartDelay() const { return startDelay; }
    bool PauseGame() const { return pauseGame; }
    const std::vector<TutorialStep>& Steps() const { return steps; }
};

using TutorialSequenceRef = std::shared_ptr<const TutorialSequence>;

// Every sequence of the asset, and the ordered list each scene's director watches.
class TutorialLibrary {
public:
    static constexpr const char* ResourcePath = "Tutorial Sequences";

    // Loaded once per process from the asset; a missing or broken asset gives no lessons.
    static const TutorialLibrary& Get();
    // Reads a library from an asset (warnings name the file, field and value).
    static TutorialLibrary Read(const AssetReader& asset);

    TutorialSequenceRef Find(const std::string& id) const;
    // The sequences a scene teaches, in the order its director examines them.
    std::vector<TutorialSequenceRef> ForScene(const std::string& sceneName) const;
    const std::vector<TutorialSequenceRef>& All() const { return all_; }

private:
    std::vector<TutorialSequenceRef> all_;
    std::vector<std::pair<std::string, std::vector<std::string>>> scenes_;
};

}  // namespace rl
