#pragma once
// Every Persian text the game writes from code, in one table: the screens ask for a text by
// its id, and one test reads the whole table (with the texts of the data assets) and checks
// the spelling, the digits and that each fits its box.
//
// Texts are in logical order, as Persian is typed, with the zero-width non-joiner (U+200C)
// where the spelling needs it. Numbers stay Western digits here; labels show them Persian.
// "{0}", "{1}", ... stand for values filled in by Format.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rl {

enum class TextId : int {
    // Main menu
    MenuTitle,
    MenuStatsButton,
    MenuPlay,
    MenuGarage,
    MenuMissions,
    MenuSound,
    CoinGlyph,
    NutGlyph,
    ConsentTitle,
    ConsentQuestion,
    ConsentAgree,
    ConsentDecline,

    // Garage
    GarageSpeed,
    GarageCollectionRange,
    GarageSteering,
    AbilityNitro,
    AbilityShield,
    AbilityRevive,
    AbilityFly,
    GaragePrice,
    GarageRepairPrice,
    GarageActionMissing,
    GarageActionBroken,
    GarageActionSelected,
    GarageActionSelect,
    GarageActionBuy,
    GarageActionLocked,
    GarageRepairNotEnoughNuts,
    GarageRepairFull,
    GarageRepairInfinite,
    GarageRepairHealthy,
    GarageRepairLocked,
    GarageRepairMissing,
    GaragePurchasedAndSelected,
    GarageSelected,
    GarageNotEnoughCoins,
    GarageAlreadyOwned,
    GarageBrokenCannotSelect,
    GarageCarUnavailable,
    GarageRepaired,
    GarageFullHealth,
    GarageNotEnoughNutsForRepair,
    GarageNoRepairNeeded,
    GarageBuyFirst,
    GarageRepairImpossible,
    GarageCoinsRewarded,
    GarageNutsRewarded,
    GarageStatusBroken,
    GarageStatusActive,
    GarageStatusOwned,
    GarageStatusAffordable,
    GarageStatusNeedCoins,
    GarageHealth,
    GarageHealthInfinite,
    GarageHealthValue,
    GarageSpeedTitle,
    GarageSpeedHint,
    SpeedMultiplier,
    PurchaseConfirmTitle,
    PurchaseConfirmPrice,
    PurchaseConfirmBalance,
    PurchaseConfirmYes,
    PurchaseConfirmNo,
    PurchaseCelebration,

    // Daily missions
    MissionsTitle,
    MissionsCompletion,
    MissionsStreak,
    MissionsReset,
    MissionProgress,
    MissionClaimed,
    MissionInProgress,
    MissionClaim,
    MissionClaimSuccess,
    MissionNotComplete,
    MissionAlreadyClaimed,
    MissionsChanged,
    MissionCoinsName,
    MissionCoinsDescription,
    MissionScoreName,
    MissionScoreDescription,
    MissionDistanceName,
    MissionDistanceDescription,
    MissionRunsName,
    MissionRunsDescription,
    MissionGatesName,
    MissionGatesDescription,
    MissionNearMissesName,
    MissionNearMissesDescription,
    MissionNutsName,
    MissionNutsDescription,

    // Statistics
    StatsTitle,
    StatsBestScore,
    StatsLongestRun,
    StatsBestDistance,
    StatsLifetimeHeading,
    StatsLastRunHeading,
    StatsTotalRuns,
    StatsTotalScore,
    StatsTotalPlayTime,
    StatsTotalDistance,
    StatsGatesPassed,
    StatsNearMisses,
    StatsNearMissScore,
    StatsCoinsCollected,
    StatsNutsCollected,
    StatsCoinsBalanceLifetime,
    StatsNutsBalanceLifetime,
    StatsLastNearMissScore,
    StatsLastCoinsNuts,

    // A run's lines (statistics, game over)
    Meters,
    NewRecord,
    RunScore,
    RunTime,
    RunDistance,
    RunGates,
    RunNearMisses,
    RunCoins,
    RunNuts,
    BestScoreLine,
    BestDistanceLine,

    // The run's screens
    HudScore,
    HudDistance,
    HudCoins,
    HudBest,
    GameOverTitle,
    GameOverAgain,
    GameOverMenu,
    GameOverDoubleCoins,
    GameOverCoinsDoubled,
    ReviveTitle,
    ReviveOffer,
    ReviveDecline,
    ReviveWaiting,
    ReviveNotReady,
    PauseTitle,
    PauseResume,
    PauseBackToMenu,
    ResumeGetReady,
    AbilityNoGas,
    AbilityShieldSaved,
    AbilityReviveUsed,

    // The advertisement offer (and the revive offer's button)
    OfferCoinsTitle,
    OfferCoinsMessage,
    OfferCoinsReward,
    OfferNutsTitle,
    OfferNutsMessage,
    OfferNutsReward,
    OfferWatch,
    OfferLoading,
    OfferShowing,
    OfferSkipped,
    OfferFailed,

    // Lessons
    TutorialTapHint,
    TutorialPressHint,

    Count
};

class GameTexts {
public:
    struct Entry {
        std::string_view name;  // the id's name, for messages
        std::string_view text;
    };

    // The text of an id (an id out of range gives an empty text).
    static const std::string& Get(TextId id);
    // The text with "{0}", "{1}", ... replaced by the arguments in order; a placeholder
    // without an argument stays as it is.
    static std::string Format(TextId id, std::initializer_list<std::string_view> args);
    // The praise that pops up when points land, in their fixed order.
    static std::span<const std::string_view> Praise();
    // Every text above and the praise, for checks over all of them.
    static std::span<const Entry> All();
};

}  // namespace rl
