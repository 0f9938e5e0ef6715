#include "presets/Bank.h"
#include "presets/BankRecipes.h"

// The far banks: LARGA DISTANCIA, ESTÁTICA, TRES DE LA MAÑANA and DISCADO.
namespace vorn::tembra::factory
{
    std::vector<Preset> distanciaBank()
    {
        return bank ("LARGA DISTANCIA",
                     { "ULTRAMAR", "ECO DE SATÉLITE", "LLAMADA AL NORTE", "FIORDO", "ESTACIÓN REPETIDORA",
                       "ONDA CORTA", "DOS HUSOS HORARIOS", "COSTA A COSTA" },
                     5, [] (Build&, juce::Random&, int) {});
    }

    std::vector<Preset> estaticaBank()
    {
        return bank ("ESTÁTICA",
                     { "INTERFERENCIA", "LLUVIA EN LA LÍNEA", "NIEVE EN LA PANTALLA", "CHISPA", "ARENA EN EL CABLE",
                       "FRITURA", "MURMULLO", "POSTE EN LA TORMENTA" },
                     6, [] (Build&, juce::Random&, int) {});
    }

    std::vector<Preset> mananaBank()
    {
        return bank ("TRES DE LA MAÑANA",
                     { "VIDRIO", "CAMPANA DE HIELO", "NIEVE QUIETA", "PIANO SIN PIANO", "CRISTALERÍA", "LÁMPARA",
                       "VENTANA EMPAÑADA", "AGUJA DE RELOJ", "SILENCIO DE CASA" },
                     7, [] (Build&, juce::Random&, int) {});
    }

    std::vector<Preset> discadoBank()
    {
        return bank ("DISCADO",
                     { "DISCADO", "RUEDA DE NÚMEROS", "SIETE PULSOS", "DIAL GIRATORIO", "CERO OPERADORA",
                       "MARCACIÓN RÁPIDA", "TECLEO", "CÓDIGO DE ÁREA", "CUENTA REGRESIVA" },
                     9, [] (Build&, juce::Random&, int) {});
    }
}
