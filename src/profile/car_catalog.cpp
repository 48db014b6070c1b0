#include "profile/car_catalog.h"

namespace rl {

const CarDefinition* CarCatalog::Find(const std::string& carId) const {
    int i = IndexOf(carId);
    return i < 0 ? nullptr : &cars[static_cast<size_t>(i)];
}

int CarCatalog::IndexOf(const std::string& carId) const {
    if (carId.find_first_not_of(" \t\r\n") == std::string::npos) return -1;
    for (size_t i = 0; i < cars.size(); ++i)
        if (cars[i].id == carId) return static_cast<int>(i);
    return -1;
}

const CarCatalog& CarCatalog::Active() {
    static const CarCatalog catalog = [] {
        CarCatalog c;
        c.cars.push_back(CarDefinition{});
        return c;
    }();
    return catalog;
}

}  // namespace rl
