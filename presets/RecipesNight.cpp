#include "presets/Bank.h"
#include "presets/BankRecipes.h"

// The night banks: MADRUGADA, LÍNEA OCUPADA, NÚMERO EQUIVOCADO and SIN TONO.
namespace vorn::tembra::factory
{
    std::vector<Preset> madrugadaBank()
    {
        return bank ("MADRUGADA",
                     { "TEMBRADO", "VIGILIA", "INSOMNIO", "OJOS ABIERTOS", "LUZ DE VELADOR", "CAFÉ FRÍO",
                       "SIN SUEÑO", "LA HORA AZUL", "ÚLTIMO CAMIÓN" },
                     1, [] (Build&, juce::Random&, int) {});
    }

    std::vector<Preset> ocupadaBank()
    {
        return bank ("LÍNEA OCUPADA",
                     { "TECLAS DE BAQUELITA", "AURICULAR COLGADO", "CLAVIJERO", "RELÉ CANSADO", "TIMBRE SORDO",
                       "MARCACIÓN POR PULSOS", "CENTRALITA DE MADERA", "GOLPES EN LA PARED" },
                     2, [] (Build&, juce::Random&, int) {});
    }

    std::vector<Preset> equivocadoBank()
    {
        return bank ("NÚMERO EQUIVOCADO",
                     { "VOZ AJENA", "LLAMADA CRUZADA", "OTRA PERSONA", "MAL CONECTADO", "EXTENSIÓN EQUIVOCADA",
                       "CABLE SUELTO", "CLAVIJA FLOJA", "OPERADORA DISTRAÍDA" },
                     3, [] (Build&, juce::Random&, int) {});
    }

    std::vector<Preset> sinTonoBank()
    {
        return bank ("SIN TONO",
                     { "POZO", "SÓTANO", "TÚNEL DE CABLE", "ZUMBIDO DE RED", "PISO DE PIEDRA", "AGUA NEGRA",
                       "RAÍZ", "GRAVE DE MINA" },
                     4, [] (Build&, juce::Random&, int) {});
    }
}
