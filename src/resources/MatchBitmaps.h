#pragma once
// The lights of the matching question window, drawn in code in the skin's 16 colours: a round
// lamp on the host's grey, dark when off ("INDLEFTT"), gold when steady ("INDLEFTF") and bright
// gold with a white centre in the on phase of a blink ("INDLEFTB").
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace res {

inline constexpr int kMatchLightSize = 12;

std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawMatchLights();

}  // namespace res
