#pragma once
// Gives a button its click sound: its cue when it is pressed, or Denied when it is
// locked and asks for that.
#include <string>

#include "audio/audio_manager.h"
#include "audio/sound_cue.h"
#include "platform/core/object.h"
#include "platform/ui/event_interfaces.h"

namespace rl {

class Button;

class ButtonSound final : public Component, public IPointerClickHandler {
public:
    SoundCue cue = SoundCue::Click;
    bool deniedWhenLocked = false;
    Ref<Button> button;
    AudioLink audio;  // what it plays through

    SoundCue Cue() const { return cue; }
    void SetCue(SoundCue c) { cue = c; }

    // The button's ButtonSound (added if missing), set to `cue` and played through `audio`.
    static ButtonSound* Set(AudioManager& audio, Button* button, SoundCue cue, bool deniedWhenLocked = false);
    // Every button of the loaded scenes (inactive ones too) without a sound gets one.
    static void AttachToSceneButtons(AudioManager& audio);
    // Back for names with "close", "back" or "no thanks" in any case; Click otherwise.
    static SoundCue GuessCue(const std::string& buttonName);

    void OnPointerClick(PointerEventData& e) override;
    bool WantsFrameCallbacks() const override { return false; }

protected:
    void Awake() override;
};

}  // namespace rl
