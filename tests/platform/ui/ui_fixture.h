#pragma once
// A fresh engine with the UI module, a scripted pointer source and a known screen.
#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_module.h"

namespace rl::test {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::AddModule(&UiModule::Instance());
        EventSystem::SetInputSource(&input);
        Screen::SetSize(1080, 1920);
        Screen::ClearSafeArea();
    }
    void TearDown() override {
        EventSystem::SetInputSource(nullptr);
        EngineTest::TearDown();
        Engine::RemoveModule(&UiModule::Instance());
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
    }

    // A root canvas; scale 1 unless a reference resolution is given.
    static Canvas* MakeCanvas(int sortingOrder = 0, Vector2 reference = {0, 0}) {
        GameObject* go = CreateUiObject("Canvas");
        Canvas* c = go->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        CanvasScaler* s = go->AddComponent<CanvasScaler>();
        if (reference.x > 0) {
            s->referenceResolution = reference;
        } else {
            s->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
        }
        Canvas::ForceUpdateCanvases();
        return c;
    }

    // A rectangle with its bottom-left corner at (x, y) in the parent's bottom-left based space.
    template <class T = RectTransform>
    static T* Place(Transform* parent, const char* name, float x, float y, float w, float h) {
        GameObject* go = CreateUiObject(name, parent);
        RectTransform* rt = go->GetComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({w, h});
        if constexpr (std::is_same_v<T, RectTransform>) return rt;
        else return go->AddComponent<T>();
    }

    ScriptedUiInput input;
};

}  // namespace rl::test
