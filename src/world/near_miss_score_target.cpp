/*
 * Tests and sets one flag, so later claims fail until OnEnable clears it.
 */
#include "world/near_miss_score_target.h"

namespace rl {

bool NearMissScoreTarget::TryClaim() {
    if (scored) return false;
    scored = true;
    return true;
}

}  // namespace rl
