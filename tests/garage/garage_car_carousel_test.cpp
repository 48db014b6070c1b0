/*
 * Checks the garage carousel in two ways: its slot arithmetic on plain numbers, and its turning,
 * closing and tinting on a built garage. Choosing a car only sets the goal of a turn; the frames
 * stepped afterwards bring the position there, so the tests step about 40 frames before they read
 * a settled state.
 */
#include <gtest/gtest.h>

#include "garage_fixture.h"

namespace rl::test {
namespace {

TEST(GarageCarouselSteps, ShortestWayWithTiesGoingForwards) {
    struct Case {
        int from, to, direction, count, steps;
    };
    // Direction 0 takes the shorter way: from 0 to 3 of 5 is 3 forwards or 2 back, hence -2. A
    // given direction is kept even when it is longer, as in the case of -4, and a count of 0 gives
    // 0.
    for (Case c : {Case{4, 0, +1, 5, 1}, {4, 0, 0, 5, 1}, {0, 3, 0, 5, -2}, {0, 2, 0, 4, 2}, {0, 4, -1, 5, -1},
                   {2, 2, 0, 5, 0}, {0, 1, -1, 5, -4}, {0, 3, 0, 0, 0}}) {
        EXPECT_EQ(GarageCarCarousel::StepsTo(c.from, c.to, c.direction, c.count), c.steps)
            << c.from << " -> " << c.to << " dir " << c.direction << " of " << c.count;
    }
    // In C++ -1 % 4 is -1, so a plain remainder would not do for negative slots.
    EXPECT_EQ(GarageCarCarousel::Wrap(-1, 4), 3);
    EXPECT_EQ(GarageCarCarousel::Wrap(9, 4), 1);
    EXPECT_EQ(GarageCarCarousel::Wrap(3, 0), 0);
}

TEST_F(GarageTest, TurnsAreEasedAndViewsArePooled) {
    Build();
    Step();
    garage->OpenGarage();
    Step(40);
    EXPECT_FLOAT_EQ(carousel->OpenBlend(), 1.0f);
    // Front and one neighbour each side are seen, the outermost stay hidden.
    EXPECT_EQ(carousel->LiveViewCount(), 5);
    garage->NextCar();
    Step(5);
    EXPECT_GT(carousel->Position(), 0.0f);
    EXPECT_LT(carousel->Position(), 1.0f);
    Step(40);
    EXPECT_FLOAT_EQ(carousel->Position(), 1.0f);
    EXPECT_GE(carousel->PooledViewCount(), 1);
    garage->PreviousCar();
    Step(40);
    EXPECT_FLOAT_EQ(carousel->Position(), 0.0f);
    EXPECT_GT(carousel->MaterialCopyCount(), 0);  // side cars are darkened through copies
}

TEST_F(GarageTest, ClosingFoldsBackToTheSelectedCarAtOnce) {
    Build();
    Step();
    garage->OpenGarage();
    garage->NextCar();
    garage->NextCar();
    Step(40);
    EXPECT_EQ(carousel->CurrentIndex(), 2);
    garage->CloseGarage();
    // No frame has run since closing, so the way back is a jump and not an eased turn.
    EXPECT_EQ(carousel->CurrentIndex(), 0);
    EXPECT_FLOAT_EQ(carousel->Position(), static_cast<float>(carousel->TargetSlot()));
    Step(40);
    // Closed, only the front car shows.
    int visible = 0;
    for (int k = carousel->TargetSlot() - 2; k <= carousel->TargetSlot() + 2; ++k)
        if (GameObject* v = carousel->ViewInSlot(k); v && v->activeSelf()) ++visible;
    EXPECT_EQ(visible, 1);
}

TEST_F(GarageTest, OneCarHasOnlyTheFrontSlot) {
    catalog->cars.resize(1);
    Build();
    Step();
    garage->OpenGarage();
    garage->NextCar();
    Step(40);
    EXPECT_EQ(carousel->LiveViewCount(), 1);
    EXPECT_EQ(carousel->PooledViewCount(), 0);
}

TEST_F(GarageTest, NoTintMeansNoMaterialCopies) {
    Build();
    carousel->sideBrightness = 1.0f;
    carousel->sideAlpha = 1.0f;
    carousel->Initialize(nullptr);
    Step();
    garage->OpenGarage();
    Step(40);
    // Side cars do exist here, so the count of 0 below is due to the neutral brightness and alpha.
    EXPECT_GT(carousel->LiveViewCount(), 1);
    EXPECT_EQ(carousel->MaterialCopyCount(), 0);
}

}  // namespace
}  // namespace rl::test
