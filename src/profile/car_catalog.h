#pragma once
// The ordered list of cars; the first is the default car. Read from the "Car Catalog" asset.
#include <memory>
#include <string>
#include <vector>

#include "profile/car_definition.h"

namespace rl {

class AssetReader;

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

    static constexpr const char* kResourcePath = "Car Catalog";
    // Reads a catalogue; the authoring limits are applied and every fault is reported with
    // the file, the field and the value. A catalogue without cars gets the default car.
    static std::shared_ptr<const CarCatalog> Read(const AssetReader& asset);
    static std::shared_ptr<const CarCatalog> Load();
};

}  // namespace rl
