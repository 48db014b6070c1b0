#include "profile/car_selection_service.h"

#include "profile/car_catalog.h"
#include "profile/player_profile.h"

namespace rl {

bool CarSelectionService::EnsureUsableSelection() {
    PlayerProfileData& d = PlayerProfile::Data();
    if (CarCatalog::Active().Find(d.selectedCarId)) return false;
    const CarDefinition* def = CarCatalog::Active().DefaultCar();
    d.selectedCarId = def ? def->id : "default";
    return true;
}

const CarDefinition* CarSelectionService::SelectedCar() {
    const CarCatalog& c = CarCatalog::Active();
    const CarDefinition* car = c.Find(PlayerProfile::Data().selectedCarId);
    return car ? car : c.DefaultCar();
}

float CarSelectionService::SelectedSpeedMultiplier() {
    const CarDefinition* car = SelectedCar();
    return car ? car->speedMultiplier : 1.0f;
}

float CarSelectionService::SelectedSteeringMultiplier() {
    const CarDefinition* car = SelectedCar();
    return car ? car->steeringMultiplier : 1.0f;
}

}  // namespace rl
