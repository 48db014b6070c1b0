// The ability controller in the Game scene, with each ability car of the catalogue.
#include <cmath>

#include "ability_game_fixture.h"
#include "abilities/neutralized_hazard.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"

namespace rl::test {
namespace {

bool Shown(const Component* c) { return c && c->gameObject()->activeSelf(); }

// Which HUD elements each car shows, and what the controller does without abilities.
TEST_F(AbilityGameTest, EachCarShowsItsOwnAbilitiesAndACarWithoutAnyDoesNothing) {
    struct Case {
        const char* car;
        bool nitro, shield, revive, fly;
    };
    for (Case c : {Case{nullptr, false, false, false, false}, {"city_hatch", true, false, false, false},
                   {"family_sedan", false, true, false, false}, {"pickup", false, false, true, false},
                   {"sc01_coupe", true, true, false, false}, {"sc02_jet", false, false, false, true}}) {
        SCOPED_TRACE(c.car ? c.car : "default");
        Load(c.car);
        Step(2);
        EXPECT_EQ(Shown(hud->nitroButton.get()), c.nitro);
        EXPECT_EQ(Shown(hud->shieldChip.get()), c.shield);
        EXPECT_EQ(Shown(hud->reviveChip.get()), c.revive);
        EXPECT_EQ(Shown(hud->flyButton.get()), c.fly);
        EXPECT_EQ(Shown(hud->flyGasBar.get()), c.fly);
        const bool any = c.nitro || c.shield || c.revive || c.fly;
        EXPECT_EQ(abilities->HasAnyAbility(), any);
        EXPECT_EQ(abilities->enabled(), any);
        EXPECT_EQ(abilities->ShieldUp(), c.shield);  // the run starts with the shield up
        if (!any) {
            // Every crash reaches the run's end; the speed stays the world's own.
            EXPECT_FLOAT_EQ(SpeedScale(), 1.0f);
            EXPECT_FALSE(gm->TryHandleCrash(Hazard(Far(0.0f))));
            EXPECT_TRUE(gm->IsGameOver());
        }
    }
}

// The nitro amount follows time, not frames: the same 0.1 s at 60 and at 20 frames a second.
TEST_F(AbilityGameTest, NitroRampsWithTimeAcrossAFrameRateChange) {
    Load("city_hatch");
    NitroButton* b = hud->nitroButton.get();
    ASSERT_NE(b, nullptr);
    b->ForceHeld = true;
    Step(6, 1.0f / 60.0f);
    EXPECT_NEAR(abilities->nitroAmount, 0.4f, 1e-4f);
    Step(2, 1.0f / 20.0f);
    EXPECT_NEAR(abilities->nitroAmount, 0.8f, 1e-4f);
    EXPECT_NEAR(SpeedScale(), 1.0f + 0.5f * 0.8f, 1e-3f);
    Step(60, 1.0f / 60.0f);  // held for long: full boost, indefinitely
    EXPECT_FLOAT_EQ(abilities->nitroAmount, 1.0f);
    EXPECT_NEAR(SpeedScale(), 1.5f, 1e-3f);
    b->ForceHeld = false;
    Step(3, 1.0f / 30.0f);
    EXPECT_NEAR(abilities->nitroAmount, 1.0f - 0.1f / 0.45f, 1e-4f);
    Step(6, 1.0f / 60.0f);
    EXPECT_NEAR(abilities->nitroAmount, 1.0f - 0.2f / 0.45f, 1e-4f);
    Step(60);
    EXPECT_FLOAT_EQ(abilities->nitroAmount, 0.0f);
    EXPECT_NEAR(SpeedScale(), 1.0f, 1e-4f);
    // The flames burn at 60 % from the first frame of a press and go out at once on release.
    CarAbilityEffects* fx = abilities->effects.get();
    ASSERT_NE(fx, nullptr);
    ASSERT_FALSE(fx->flames.empty());
    b->ForceHeld = true;
    Step(1);
    EXPECT_NEAR(fx->nitroEmission, 0.6f * 70.0f, 1e-3f);
    EXPECT_TRUE(fx->flames[0]->isEmitting());
    b->ForceHeld = false;
    Step(1);
    EXPECT_FALSE(fx->flames[0]->isEmitting());
    // Paused: a held button does nothing.
    b->ForceHeld = true;
    Time::SetTimeScale(0.0f);
    Step(5);
    EXPECT_FALSE(b->IsHeld());
    EXPECT_FALSE(abilities->nitroWasHeld);
    Time::SetTimeScale(1.0f);
}

// The shield takes one hit; a second hazard in the same step is caught by the short grace
// after the break; later, with the shield down and no revive, a crash ends the run.
TEST_F(AbilityGameTest, ShieldAbsorbsOneHitAndTheGraceCoversASecondInTheSameStep) {
    Load("family_sedan");
    GameObject* a = Hazard(Far(-3.0f));
    GameObject* b = Hazard(Far(3.0f));
    ASSERT_TRUE(abilities->ShieldUp());
    EXPECT_TRUE(gm->TryHandleCrash(a));
    EXPECT_FALSE(abilities->ShieldUp());
    EXPECT_TRUE(NeutralizedHazard::IsNeutralized(a));
    EXPECT_FLOAT_EQ(abilities->shieldTimer, abilities->shieldOffDuration);
    EXPECT_TRUE(gm->TryHandleCrash(b));
    EXPECT_TRUE(NeutralizedHazard::IsNeutralized(b));
    EXPECT_TRUE(gm->TryHandleCrash(a));  // the same hazard again is no new crash
    EXPECT_TRUE(Shown(hud->popupText.get()));
    EXPECT_EQ(hud->popupText->text(), hud->shieldSavedText);
    Step(30);  // past the 0.35 s grace
    EXPECT_FALSE(gm->TryHandleCrash(Hazard(Far(0.0f))));
    EXPECT_TRUE(gm->IsGameOver());
    Step(2);
    EXPECT_FALSE(abilities->isActiveAndEnabled());
    EXPECT_FALSE(Shown(hud->shieldChip.get()));
}

// The shield's phases: up for its time, down for its time; after a break the off time restarts.
TEST_F(AbilityGameTest, ShieldTimerAndRing) {
    Load("family_sedan");
    Step(60);  // 1 s of the 3 s up phase
    ASSERT_TRUE(abilities->ShieldUp());
    EXPECT_NEAR(hud->shieldRing->fillAmount(), 2.0f / 3.0f, 0.02f);
    ASSERT_TRUE(gm->TryHandleCrash(Hazard(Far(0.0f))));
    Step(5 * 60 - 2);
    EXPECT_FALSE(abilities->ShieldUp());
    EXPECT_NEAR(hud->shieldRing->fillAmount(), 1.0f, 0.02f);
    Step(3);
    EXPECT_TRUE(abilities->ShieldUp());
    // It flickers only in the last 0.6 s of the up phase, and then drops with its timer.
    CarAbilityEffects* fx = abilities->effects.get();
    Step(60);
    EXPECT_EQ(fx->shieldWarning, 0.0f);
    Step(90);
    EXPECT_EQ(fx->shieldWarning, 1.0f);
    Step(40);
    EXPECT_FALSE(abilities->ShieldUp());
    EXPECT_EQ(fx->shieldWarning, 0.0f);
}

// The catch box reaches ahead of the car: a barrier in that reach breaks the shield before the
// car touches it; one further ahead is left alone.
TEST_F(AbilityGameTest, ShieldCatchesHazardsWithinItsFrontReach) {
    for (float gap : {0.35f, 1.2f}) {
        SCOPED_TRACE(gap);
        Load("family_sedan");
        Vector3 c, s;
        abilities->MeasureColliderBounds(c, s);
        BoxCollider* box = abilities->shieldTrigger.get();
        ASSERT_NE(box, nullptr);
        // Measured again here on a car that has settled a little since: within a few millimetres.
        EXPECT_NEAR(box->size.z, s.z + abilities->shieldFrontReach, 0.01f);
        EXPECT_NEAR(box->center.z - box->size.z / 2, c.z - s.z / 2, 0.01f);  // flush with the rear
        Transform* t = car->transform();
        const float front = c.z + s.z / 2;
        GameObject* h = Hazard(t->TransformPoint(Vector3(c.x, c.y, front + gap + 0.1f)), 0.2f);
        Step(3);
        const bool inside = gap < abilities->shieldFrontReach;
        EXPECT_EQ(abilities->ShieldUp(), !inside);
        EXPECT_EQ(NeutralizedHazard::IsNeutralized(h), inside);
        EXPECT_FALSE(gm->IsGameOver());
    }
}

// Fly: take-off needs 0.3 of the bar and costs 0.12; the car climbs towards the tube's axis.
TEST_F(AbilityGameTest, FlyTakeOffNeedsTheMinimumGas) {
    Load("sc02_jet");
    NitroButton* b = hud->flyButton.get();
    ASSERT_NE(b, nullptr);
    const float dt = 1.0f / 60.0f;
    abilities->flyGas = 0.29f;
    b->ForceHeld = true;
    Step(1);
    EXPECT_FALSE(abilities->flyThrust);
    EXPECT_NEAR(abilities->flyGas, 0.29f + dt / abilities->flyRefillTime, 1e-5f);  // refills on the road
    EXPECT_TRUE(Shown(hud->popupText.get()));
    EXPECT_EQ(hud->popupText->text(), hud->flyNoGasText);
    EXPECT_FALSE(b->Usable);
    Step(10);  // holding on does not try again
    EXPECT_FALSE(abilities->flyThrust);
    b->ForceHeld = false;
    Step(1);
    abilities->flyGas = 0.3f;
    b->ForceHeld = true;
    Step(1);
    EXPECT_TRUE(abilities->flyThrust);
    EXPECT_NEAR(abilities->flyGas, 0.18f - dt / abilities->flyGasDuration, 1e-5f);
    EXPECT_TRUE(car->SteeringLocked);
    const float y0 = abilities->restPosition.y;
    Step(50);
    EXPECT_GT(car->transform()->position().y, y0 + 0.5f);
    EXPECT_TRUE(abilities->Flying());
}

// Holding until the bar runs dry: thrust stops once, the car sinks and lands, the bar waits
// empty before it refills, and the held button never takes off again.
TEST_F(AbilityGameTest, GasRunningOutMidAirLandsTheCarAndTheBarWaits) {
    Load("sc02_jet");
    NitroButton* b = hud->flyButton.get();
    abilities->flyGas = 0.42f;  // 0.3 of thrust after the cost: 1.8 s
    b->ForceHeld = true;
    Step(60);
    EXPECT_TRUE(abilities->flyThrust);
    Step(60);
    EXPECT_FALSE(abilities->flyThrust);
    EXPECT_TRUE(abilities->flyEmpty);
    EXPECT_FLOAT_EQ(abilities->flyGas, 0.0f);
    EXPECT_TRUE(abilities->Flying());  // still in the air, sinking
    EXPECT_FALSE(car->SteeringLocked);  // the player steers again while sinking
    const float wait = abilities->flyRefillWait;
    Step(121);  // the fall takes at most 2 s
    EXPECT_FALSE(abilities->Flying());
    EXPECT_LT(abilities->flyRefillWait, wait);  // the empty wait was never restarted
    EXPECT_FLOAT_EQ(abilities->flyGas, 0.0f);
    Step(60);  // the empty wait (3 s) is over now
    EXPECT_FALSE(abilities->flyEmpty);
    Step(30);
    EXPECT_GT(abilities->flyGas, 0.0f);
    EXPECT_FALSE(abilities->flyThrust);
    // A crash high in the air is brushed aside; at the safe height itself the normal rules hold.
    abilities->flyLift = 0.36f;
    EXPECT_TRUE(abilities->TryAbsorbCrash(Hazard(Far(1.0f))));
    abilities->flyLift = 0.35f;
    EXPECT_FALSE(abilities->TryAbsorbCrash(Hazard(Far(2.0f))));
}

// Revive: survives the first crash, slows the world and blinks through the grace time, in
// which a second crash is absorbed; once spent it stays spent, also after an ad revive.
TEST_F(AbilityGameTest, ReviveSurvivesOnceWithGraceAndBlinking) {
    Load("pickup");
    Step(30);
    ASSERT_TRUE(gm->TryHandleCrash(Hazard(Far(0.0f))));
    EXPECT_TRUE(abilities->reviveUsed);
    EXPECT_EQ(hud->reviveIcon->color(), hud->reviveUsedColor);
    Step(1);
    EXPECT_LT(SpeedScale(), 0.35f);
    CarAbilityEffects* fx = abilities->effects.get();
    ASSERT_FALSE(fx->carRenderers.empty());
    Renderer* body = fx->carRenderers[0].get();
    int hiddenFrames = 0;
    for (int i = 0; i < 59; ++i) {
        Step(1);
        hiddenFrames += !body->enabled();
    }
    EXPECT_GT(hiddenFrames, 10);
    EXPECT_LT(hiddenFrames, 35);
    EXPECT_TRUE(gm->TryHandleCrash(Hazard(Far(2.0f))));  // 1 s after: still in grace
    EXPECT_FALSE(gm->IsGameOver());
    Step(60);
    EXPECT_TRUE(body->enabled());  // ends shown
    EXPECT_GT(SpeedScale(), 0.9f);
    EXPECT_FALSE(gm->TryHandleCrash(Hazard(Far(-2.0f))));  // grace over, revive spent
    EXPECT_TRUE(gm->IsGameOver());
    Step(2);
    EXPECT_FALSE(abilities->isActiveAndEnabled());
    EXPECT_FALSE(Shown(hud->reviveChip.get()));
    // An advertisement revive continues the run with the revive still spent (the run
    // controller puts the car back and resumes the abilities).
    car->Revive();
    abilities->ResumeAfterRevive();
    EXPECT_TRUE(abilities->isActiveAndEnabled());
    EXPECT_TRUE(Shown(hud->reviveChip.get()));
    EXPECT_EQ(hud->reviveIcon->color(), hud->reviveUsedColor);
    EXPECT_FALSE(abilities->TryAbsorbCrash(Hazard(Far(3.0f))));
}

// A crash against the road (no hazard) with the shield up: it breaks, and the car stands
// upright just above its learned clearance.
TEST_F(AbilityGameTest, RoadCrashWithShieldSetsTheCarUpright) {
    Load("sc01_coupe");
    Step(150);  // the road watch has learned the clearance
    Rigidbody* rb = abilities->body.get();
    ASSERT_NE(rb, nullptr);
    rb->SetRotation(Euler(0.0f, 10.0f, 120.0f));
    ASSERT_TRUE(gm->TryHandleCrash(nullptr));
    EXPECT_FALSE(abilities->ShieldUp());
    float h = 0.0f;
    ASSERT_TRUE(abilities->TryGetRoadHeight(h, 8.0f));
    EXPECT_NEAR(rb->position().y, h + abilities->roadClearance + 0.25f, 1e-3f);
    EXPECT_GT(glm::dot(rb->rotation() * Vector3(0, 1, 0), Vector3(0, 1, 0)), 0.999f);
    EXPECT_NEAR(EulerAngles(rb->rotation()).y, 10.0f, 0.1f);
}

}  // namespace
}  // namespace rl::test
