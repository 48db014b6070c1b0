/*
 * Checks which cue a button asks for when clicked, first by attaching sounds to all buttons in a
 * scene and then by sending clicks by hand. No audio object is started; the cues are read from the
 * manager's list of recent plays, which is kept even when nothing can sound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/audio_manager.h"
#include "audio/button_sound.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "services/game_services.h"

namespace rl::test {

namespace {

struct ButtonSoundTest : ::testing::Test {
    void SetUp() override {
        Engine::ResetForTests();
    }
    void TearDown() override { Engine::ResetForTests(); }
    static Button* MakeButton(const char* name) {
        GameObject* go = GameObject::Create(name);
        return go->AddComponent<Button>();
    }
    // Hands the click to every component on the object that accepts one, so the button and its
    // sound both get it without an event system or a pointer position.
    static void Click(Button* b) {
        PointerEventData e;
        for (auto& c : b->gameObject()->components())
            if (auto* h = dynamic_cast<IPointerClickHandler*>(c.get())) h->OnPointerClick(e);
    }
};

}  // namespace

TEST_F(ButtonSoundTest, SceneButtonsGetAGuessedCueAndALockedButtonIsDeniedOnlyWhenAsked) {
    Button* close = MakeButton("Close Garage");
    Button* play = MakeButton("Play");
    Button* buy = MakeButton("Buy");
    // Set this before the scene-wide attach, which must leave a button alone if it already has a
    // sound.
    ButtonSound::Set(Services().audio(), buy, SoundCue::None, true);
    play->gameObject()->SetActive(false);  // inactive buttons get their sound too
    ButtonSound::AttachToSceneButtons(Services().audio());
    ASSERT_NE(close->GetComponent<ButtonSound>(), nullptr);
    ASSERT_NE(play->GetComponent<ButtonSound>(), nullptr);
    EXPECT_EQ(close->GetComponent<ButtonSound>()->Cue(), SoundCue::Back);
    EXPECT_EQ(play->GetComponent<ButtonSound>()->Cue(), SoundCue::Click);
    EXPECT_EQ(buy->GetComponent<ButtonSound>()->Cue(), SoundCue::None);  // set by its screen, kept

    // "Close Garage" stays silent when locked because its sound was only guessed. "Buy" was set to
    // None with a denied sound, so it is heard only when locked.
    struct Case {
        Button* button;
        bool interactable;
        std::vector<SoundCue> heard;
    } cases[] = {{close, true, {SoundCue::Back}},
                 {close, false, {}},
                 {buy, true, {}},
                 {buy, false, {SoundCue::Denied}}};
    for (const Case& c : cases) {
        // The list keeps growing from case to case, so only entries past this size belong to the
        // current click.
        const size_t before = Services().audio().RecentPlays().size();
        c.button->SetInteractable(c.interactable);
        Click(c.button);
        std::vector<SoundCue> heard;
        const std::vector<CuePlay>& plays = Services().audio().RecentPlays();
        for (size_t i = before; i < plays.size(); ++i) heard.push_back(plays[i].cue);
        EXPECT_EQ(heard, c.heard) << c.button->gameObject()->name << " interactable " << c.interactable;
    }
}

}  // namespace rl::test
