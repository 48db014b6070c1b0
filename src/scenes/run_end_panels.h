#pragma once
// The panels between two runs in the Game scene, laid out for a phone upright and on its
// side: the game-over card with its buttons (again, the menu, doubling the run's coins), the
// revive offer with its countdown ring, and the 3-2-1 shown after a resume from the pause.
#include <memory>

namespace rl {

class Button;
class GameManager;
class OrientationLayout;
class ResumeCountdown;
struct Sprite;
class Transform;

// Built under `canvas`; fills the run controller's references to them.
void BuildGameOverPanel(GameManager* gm, Transform* canvas, OrientationLayout* layout,
                        const std::shared_ptr<Sprite>& rounded);
// Returns the offer's close and watch buttons for the button controller.
void BuildReviveOffer(GameManager* gm, Transform* canvas, OrientationLayout* layout,
                      const std::shared_ptr<Sprite>& rounded, Button*& close, Button*& watch);
ResumeCountdown* BuildResumeCountdown(Transform* canvas, const std::shared_ptr<Sprite>& rounded);

}  // namespace rl
