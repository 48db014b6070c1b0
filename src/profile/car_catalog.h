#pragma once
// The ordered list of cars; the first is the default car.
#include <string>
#include <vector>

#include "profile/car_definition.h"

namespace rl {

class CarCatalog {
public:
    std::vector<CarDefinition> cars;

    int Count() const { return static_cast<int>(cars.size()); }
    const CarDefinition* DefaultCar() const { return cars.empty() ? nullptr : &cars.front(); }
    const CarDefinition* GetAt(int index) const {
        return index < 0 || index >= Count() ? nullptr : &cars[static_cast<size_t>(index)];
    }
    const CarDefinition* Find(const std::string& carId) const;
    int IndexOf(const std::string& carId) const;

    // The catalogue in use: until the data asset is read, just the default car.
    static const CarCatalog& Active();
};

}  // namespace rl
