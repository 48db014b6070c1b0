#pragma once
// Puts the lessons into the scenes that teach something: a director with the scene's
// sequences, and the target ids on the controls those sequences point at.
#include <string>

namespace rl {

class TutorialDirector;

class TutorialSceneSetup {
public:
    // Lessons are on unless $ROADLOOM_TUTORIAL is "0" or "off" (tests and measurements
    // that must not be frozen by a lesson waiting for a tap).
    static bool LessonsEnabled();
    // Listens for scene loads and sets each teaching scene up; the game's start-up does it.
    static void Install();
    static void Uninstall();
    // A screen above the lessons (the main menu) marks its own controls: its scene
    // registers the function that adds its targets, run whenever that scene is set up.
    using TargetMarker = void (*)();
    static void SetTargetMarker(const std::string& sceneName, TargetMarker mark);
    // Sets up the active scene by name now ("Game", or a scene with a target marker);
    // returns its director.
    static TutorialDirector* SetUpScene(const std::string& sceneName);
};

}  // namespace rl
