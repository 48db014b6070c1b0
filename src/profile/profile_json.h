#pragma once
// The save file's JSON form of PlayerProfileData: keys in declaration order, pretty
// printed; reading keeps defaults for missing keys and ignores unknown ones.
#include <string>
#include <vector>

#include "profile/player_profile_data.h"

namespace rl {

class ProfileJson {
public:
    static std::string Serialize(const PlayerProfileData& data);
    // Throws std::exception when the text is not JSON or not an object. Fields of the
    // wrong type keep their defaults; their paths ("daily.missions[2].target") are
    // added to wrongFields.
    static PlayerProfileData Parse(const std::string& text, std::vector<std::string>& wrongFields);
};

}  // namespace rl
