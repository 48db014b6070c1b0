/*
 * Plays the configured effects on their targets, first putting each target back to the pose stored
 * when it was first played.
 */
#include "platform/sdk/feedback_player.h"

#include "platform/tween/tween.h"

namespace rl {

void FeedbackPlayer::PlayFeedbacks() {
    ++playCount_;
    // A changed number of effects drops the stored poses, and they are read again below.
    if (rest_.size() != feedbacks.size()) rest_.assign(feedbacks.size(), Rest{});
    for (size_t i = 0; i < feedbacks.size(); ++i) {
        const Feedback& f = feedbacks[i];
        Transform* t = f.target.get();
        // An empty target leaves its slot unknown, so its pose is read once a target is there.
        if (!t) continue;
        // Effects that overlap would drift; each starts again from the pose first seen.
        Rest& r = rest_[i];
        if (!r.known) {
            r.position = t->localPosition();
            r.scale = t->localScale();
            r.known = true;
        }
        // The running tween is stopped before the pose is restored and the new one starts.
        Tweens::Kill(t, false);
        t->SetLocalPosition(r.position);
        t->SetLocalScale(r.scale);
        Tween tw;
        switch (f.kind) {
            case Kind::PunchScale: tw = Tweens::PunchScale(t, f.amount, f.duration, f.vibrato); break;
            case Kind::PunchPosition: tw = Tweens::PunchPosition(t, f.amount, f.duration, f.vibrato); break;
            case Kind::ShakePosition: tw = Tweens::ShakePosition(t, f.amount, f.duration, f.vibrato); break;
        }
        if (f.delay > 0.0f) tw.SetDelay(f.delay);
    }
}

}  // namespace rl
