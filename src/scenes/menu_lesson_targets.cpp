// The main menu's lesson targets: the ids the menu's lessons point at, on the menu's own
// controls and on the garage and missions panels it opens. The lessons' set-up runs this
// when the menu scene loads; it lives with the scenes because the lessons sit below the
// menu and may not reach up into it.
#include "ads/ad_reward_offer_panel.h"
#include "garage/daily_mission_card.h"
#include "garage/daily_missions_controller.h"
#include "garage/garage_controller.h"
#include "menu/main_menu.h"
#include "menu/main_menu_ui_preset.h"
#include "menu/profile_stats_controller.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "tutorial/tutorial_scene_setup.h"
#include "tutorial/tutorial_target.h"

namespace rl {

namespace {

void MarkMenuTargets() {
    if (MainMenuUIPreset* p = GameObject::FindFirstObjectByType<MainMenuUIPreset>(true)) {
        TutorialTarget::Mark(p->playButton, "menu_play");
        TutorialTarget::Mark(p->garageButton, "menu_garage");
        TutorialTarget::Mark(p->missionsButton, "menu_missions");
        TutorialTarget::Mark(p->soundButton, "menu_sound");
        TutorialTarget::Mark(p->coinBalanceLabel, "menu_coins");
    }
    if (MainMenu* m = GameObject::FindFirstObjectByType<MainMenu>(true)) {
        TutorialTarget::Mark(m->personalizedADPanel, "consent_card");
        if (ProfileStatsController* s = m->stats.get()) TutorialTarget::Mark(s->profilePanel, "stats_panel");
        if (AdRewardOfferPanel* o = m->adOfferPanel.get()) TutorialTarget::Mark(o->dimBackground, "offer_panel");
    }
    if (GarageController* g = GameObject::FindFirstObjectByType<GarageController>(true)) {
        TutorialTarget::Mark(g->garagePanel, "garage_panel");
        TutorialTarget::Mark(g->previousButton, "garage_browse");
        TutorialTarget::Mark(g->nextButton, "garage_browse");
        TutorialTarget::Mark(g->actionButton, "garage_action");
        TutorialTarget::Mark(g->repairButton, "garage_repair");
        // The bar with its caption, so the spotlight never cuts through the caption.
        TutorialTarget::Mark(g->healthSlider, "garage_health");
        TutorialTarget::Mark(g->healthLabel, "garage_health");
        TutorialTarget::Mark(g->closeButton, "garage_close");
    }
    if (DailyMissionsController* d = GameObject::FindFirstObjectByType<DailyMissionsController>(true)) {
        TutorialTarget::Mark(d->missionsPanel, "missions_panel");
        for (const auto& card : d->cards) TutorialTarget::Mark(card, "missions_cards");
        TutorialTarget::Mark(d->closeButton, "missions_close");
    }
}

[[maybe_unused]] const bool registered = (TutorialSceneSetup::SetTargetMarker("MainMenu", MarkMenuTargets), true);

}  // namespace

}  // namespace rl
