/*
 * Routes taps on the play and sound buttons to the menu controller while enabled, using this
 * component as the key that removes those subscriptions on disable.
 */
#include "menu/main_menu_ui_preset.h"

#include "audio/button_sound.h"
#include "menu/main_menu.h"
#include "platform/ui/button.h"
#include "services/game_services.h"

namespace rl {

void MainMenuUIPreset::OnEnable() {
    MainMenu* menu = menuController.get();
    if (!menu) return;
    // Each handler looks the menu up again through this Ref, so a null result turns the tap into
    // nothing.
    Ref<MainMenu> ref = menu;
    if (Button* b = playButton.get())
        b->onClick.Subscribe([ref] {
            if (MainMenu* m = ref.get()) m->StartGame();
        }, this);
    if (Button* b = soundButton.get()) {
        b->onClick.Subscribe([ref] {
            if (MainMenu* m = ref.get()) m->Mute();
        }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::Toggle);
    }
}

void MainMenuUIPreset::OnDisable() {
    if (Button* b = playButton.get()) b->onClick.Unsubscribe(this);
    if (Button* b = soundButton.get()) b->onClick.Unsubscribe(this);
}

}  // namespace rl
