// Around every test: the engine cleared and a fresh owner of the game's services.
#include <gtest/gtest.h>

#include "fresh_services.h"

#include "platform/core/engine.h"

namespace rl::test {
namespace {

class FreshServicesPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Engine::ResetForTests();
        FreshInstall();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // The scene's objects go before the services they hold on to.
        Engine::ResetForTests();
        FreshInstall();
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServicesPerTest);
    return true;
}();

}  // namespace
}  // namespace rl::test
