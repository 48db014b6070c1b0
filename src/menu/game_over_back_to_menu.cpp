#include "menu/game_over_back_to_menu.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "run/game_manager.h"

namespace rl {

void GameOverBackToMenu::Update() {
    if (isLoading || !Input::GetKeyDown(KeyCode::Escape)) return;
    const GameManager* gm = manager.get();
    // Only from the game-over panel: the run has been recorded by then.
    if (!gm || !gm->IsGameOver() || !gm->runFinished || !gm->gameOverPanelShown) return;
    isLoading = true;
    SceneManager::LoadScene("MainMenu");
}

}  // namespace rl
