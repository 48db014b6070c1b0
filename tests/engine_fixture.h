#pragma once
// Shared fixture: a fresh engine per test, stepped with a fixed frame time.
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace rl::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::ResetForTests(); }
    void TearDown() override { Engine::ResetForTests(); }
    static void Step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) Engine::Tick(dt);
    }
};

}  // namespace rl::test
