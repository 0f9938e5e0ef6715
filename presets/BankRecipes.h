#pragma once

#include "presets/Preset.h"

#include <vector>

// The generated banks of the factory list, each giving back its members in name order.
namespace vorn::tembra::factory
{
    std::vector<Preset> madrugadaBank();
    std::vector<Preset> ocupadaBank();
    std::vector<Preset> equivocadoBank();
    std::vector<Preset> sinTonoBank();
    std::vector<Preset> distanciaBank();
    std::vector<Preset> estaticaBank();
    std::vector<Preset> mananaBank();
    std::vector<Preset> esperaBank();
    std::vector<Preset> discadoBank();
    std::vector<Preset> cruceBank();
    std::vector<Preset> operadorBank();
    std::vector<Preset> plieguesBank();
}
