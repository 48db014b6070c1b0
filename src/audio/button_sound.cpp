/*
 * Plays a sound when a button is clicked. Set finds or adds the component and fills in its button,
 * cue and audio link; AttachToSceneButtons does this for buttons that have none, choosing the cue
 * from the object's name. OnPointerClick then reads those fields on each click.
 */
#include "audio/button_sound.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "audio/audio_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"

namespace rl {

void ButtonSound::Awake() {
    if (!button) button = GetComponent<Button>();
}

ButtonSound* ButtonSound::Set(AudioManager& audio, Button* b, SoundCue c, bool denied) {
    if (!b) return nullptr;
    ButtonSound* s = b->GetComponent<ButtonSound>();
    if (!s) s = b->gameObject()->AddComponent<ButtonSound>();
    s->button = b;
    s->audio = audio.Link();
    s->cue = c;
    s->deniedWhenLocked = denied;
    return s;
}

void ButtonSound::AttachToSceneButtons(AudioManager& audio) {
    // Collected first and changed afterwards, because Set adds components and the objects are
    // still being walked inside ForEachObject.
    std::vector<Button*> buttons;
    Engine::ForEachObject([&](GameObject* go) {
        if (Button* b = go->GetComponent<Button>(); b && !go->GetComponent<ButtonSound>()) buttons.push_back(b);
    });
    for (Button* b : buttons) Set(audio, b, GuessCue(b->gameObject()->name));
}

SoundCue ButtonSound::GuessCue(const std::string& buttonName) {
    std::string n = buttonName;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"close", "back", "no thanks"})
        if (n.find(word) != std::string::npos) return SoundCue::Back;
    return SoundCue::Click;
}

void ButtonSound::OnPointerClick(PointerEventData&) {
    Button* b = button.get();
    AudioManager* a = audio.get();
    if (!b || !a) return;
    // A locked button still gets here: it plays Denied if deniedWhenLocked is set and otherwise
    // stays silent.
    if (b->IsInteractable()) a->Play(cue, 1.0f, 1.0f);
    else if (deniedWhenLocked) a->Play(SoundCue::Denied, 1.0f, 1.0f);
}

}  // namespace rl
