/*
 * Guards the factory preset list as a whole: its length, the order and names of its programs, and
 * that building it twice gives the same result. The expected names sit in a table whose row number
 * is the program number. Repeatable results rest on seeds: memberSeed turns a bank index and a
 * position into a number, and bank gives each member a generator started from it. The last two
 * tests check those two links directly, and the rebuilding test checks their effect on the shipped
 * presets.
 */
#include "PresetProbe.h"

#include "presets/Bank.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorn::tembra::testing
{
    namespace
    {
        // One row of the expected list. The texts are raw UTF-8 bytes, so they must be decoded
        // before they are compared with a juce::String. A row put in the middle would renumber
        // each row after it.
        struct Entry
        {
            const char* name;
            const char* bank;
        };

        // Program number = position in this table: hosts store these numbers in their projects.
        const Entry kProgramTable[] = {
            { "INIT", "INIT" },
            { "MADRUGADA", "MADRUGADA" },
            { "TEMBRADO", "MADRUGADA" },
            { "VIGILIA", "MADRUGADA" },
            { "INSOMNIO", "MADRUGADA" },
            { "OJOS ABIERTOS", "MADRUGADA" },
            { "LUZ DE VELADOR", "MADRUGADA" },
            { "CAFÉ FRÍO", "MADRUGADA" },
            { "SIN SUEÑO", "MADRUGADA" },
            { "LA HORA AZUL", "MADRUGADA" },
            { "ÚLTIMO CAMIÓN", "MADRUGADA" },
            { "LÍNEA OCUPADA", "LÍNEA OCUPADA" },
            { "TONO DE MARCAR", "LÍNEA OCUPADA" },
            { "TECLAS DE BAQUELITA", "LÍNEA OCUPADA" },
            { "AURICULAR COLGADO", "LÍNEA OCUPADA" },
            { "CLAVIJERO", "LÍNEA OCUPADA" },
            { "RELÉ CANSADO", "LÍNEA OCUPADA" },
            { "TIMBRE SORDO", "LÍNEA OCUPADA" },
            { "MARCACIÓN POR PULSOS", "LÍNEA OCUPADA" },
            { "CENTRALITA DE MADERA", "LÍNEA OCUPADA" },
            { "GOLPES EN LA PARED", "LÍNEA OCUPADA" },
            { "NÚMERO EQUIVOCADO", "NÚMERO EQUIVOCADO" },
            { "VOZ AJENA", "NÚMERO EQUIVOCADO" },
            { "LLAMADA CRUZADA", "NÚMERO EQUIVOCADO" },
            { "OTRA PERSONA", "NÚMERO EQUIVOCADO" },
            { "MAL CONECTADO", "NÚMERO EQUIVOCADO" },
            { "EXTENSIÓN EQUIVOCADA", "NÚMERO EQUIVOCADO" },
            { "CABLE SUELTO", "NÚMERO EQUIVOCADO" },
            { "CLAVIJA FLOJA", "NÚMERO EQUIVOCADO" },
            { "OPERADORA DISTRAÍDA", "NÚMERO EQUIVOCADO" },
            { "SIN TONO", "SIN TONO" },
            { "CUEVA", "SIN TONO" },
            { "POZO", "SIN TONO" },
            { "SÓTANO", "SIN TONO" },
            { "TÚNEL DE CABLE", "SIN TONO" },
            { "ZUMBIDO DE RED", "SIN TONO" },
            { "PISO DE PIEDRA", "SIN TONO" },
            { "AGUA NEGRA", "SIN TONO" },
            { "RAÍZ", "SIN TONO" },
            { "GRAVE DE MINA", "SIN TONO" },
            { "LARGA DISTANCIA", "LARGA DISTANCIA" },
            { "CABLE SUBMARINO", "LARGA DISTANCIA" },
            { "ULTRAMAR", "LARGA DISTANCIA" },
            { "ECO DE SATÉLITE", "LARGA DISTANCIA" },
            { "LLAMADA AL NORTE", "LARGA DISTANCIA" },
            { "FIORDO", "LARGA DISTANCIA" },
            { "ESTACIÓN REPETIDORA", "LARGA DISTANCIA" },
            { "ONDA CORTA", "LARGA DISTANCIA" },
            { "DOS HUSOS HORARIOS", "LARGA DISTANCIA" },
            { "COSTA A COSTA", "LARGA DISTANCIA" },
            { "ESTÁTICA", "ESTÁTICA" },
            { "INTERFERENCIA", "ESTÁTICA" },
            { "LLUVIA EN LA LÍNEA", "ESTÁTICA" },
            { "NIEVE EN LA PANTALLA", "ESTÁTICA" },
            { "CHISPA", "ESTÁTICA" },
            { "ARENA EN EL CABLE", "ESTÁTICA" },
            { "FRITURA", "ESTÁTICA" },
            { "MURMULLO", "ESTÁTICA" },
            { "POSTE EN LA TORMENTA", "ESTÁTICA" },
            { "TRES DE LA MAÑANA", "TRES DE LA MAÑANA" },
            { "VIDRIO", "TRES DE LA MAÑANA" },
            { "CAMPANA DE HIELO", "TRES DE LA MAÑANA" },
            { "NIEVE QUIETA", "TRES DE LA MAÑANA" },
            { "PIANO SIN PIANO", "TRES DE LA MAÑANA" },
            { "CRISTALERÍA", "TRES DE LA MAÑANA" },
            { "LÁMPARA", "TRES DE LA MAÑANA" },
            { "VENTANA EMPAÑADA", "TRES DE LA MAÑANA" },
            { "AGUJA DE RELOJ", "TRES DE LA MAÑANA" },
            { "SILENCIO DE CASA", "TRES DE LA MAÑANA" },
            { "MÚSICA DE ESPERA", "EN ESPERA" },
            { "NO CUELGUE", "EN ESPERA" },
            { "CORO LEJANO", "EN ESPERA" },
            { "NIEBLA", "EN ESPERA" },
            { "VAHO", "EN ESPERA" },
            { "MAREA LENTA", "EN ESPERA" },
            { "AURORA", "EN ESPERA" },
            { "LA LÍNEA RESPIRA", "EN ESPERA" },
            { "SALA VACÍA", "EN ESPERA" },
            { "DISCADO", "DISCADO" },
            { "RUEDA DE NÚMEROS", "DISCADO" },
            { "SIETE PULSOS", "DISCADO" },
            { "DIAL GIRATORIO", "DISCADO" },
            { "CERO OPERADORA", "DISCADO" },
            { "MARCACIÓN RÁPIDA", "DISCADO" },
            { "TECLEO", "DISCADO" },
            { "CÓDIGO DE ÁREA", "DISCADO" },
            { "CUENTA REGRESIVA", "DISCADO" },
            { "CRUCE DE LÍNEAS", "CRUCE DE LÍNEAS" },
            { "LÍNEA COMPARTIDA", "CRUCE DE LÍNEAS" },
            { "CONFERENCIA", "CRUCE DE LÍNEAS" },
            { "TRES EN LÍNEA", "CRUCE DE LÍNEAS" },
            { "UNO LLAMA A OTRO", "CRUCE DE LÍNEAS" },
            { "CADENA", "CRUCE DE LÍNEAS" },
            { "ECO DE VECINO", "CRUCE DE LÍNEAS" },
            { "PUENTE", "CRUCE DE LÍNEAS" },
            { "CONMUTADOR", "CRUCE DE LÍNEAS" },
            { "LA CENTRAL", "CRUCE DE LÍNEAS" },
            { "EL OPERADOR", "EL OPERADOR" },
            { "TURNO DE NOCHE", "EL OPERADOR" },
            { "CLAVIJAS", "EL OPERADOR" },
            { "LÍNEA CRUZADA", "EL OPERADOR" },
            { "TABLERO", "EL OPERADOR" },
            { "CRUCE DE CABLES", "EL OPERADOR" },
            { "CONEXIÓN PERDIDA", "EL OPERADOR" },
            { "LA OPERADORA", "EL OPERADOR" },
            { "DESVÍO", "EL OPERADOR" },
            { "TRASNOCHE", "EL OPERADOR" },
            { "CUADRO CHICO", "PLIEGUES" },
            { "ALMIDÓN", "PLIEGUES" },
            { "PLIEGUE", "PLIEGUES" },
            { "ESCUADRA", "PLIEGUES" },
            { "TENDEDERO", "PLIEGUES" },
            { "PINZAS", "PLIEGUES" },
            { "DOBLEZ EXACTO", "PLIEGUES" },
            { "ROPA BLANCA", "PLIEGUES" },
            { "LA ESCUCHA", "PLIEGUES" },
            { "ORDEN", "PLIEGUES" },
            { "LECCIÓN 1  LOCKS", "LECCIONES" },
            { "LECCIÓN 2  CABLE LOCK", "LECCIONES" },
            { "LECCIÓN 3  CONDITIONS", "LECCIONES" },
            { "LECCIÓN 4  RETRIG", "LECCIONES" },
            { "LECCIÓN 5  CORDS", "LECCIONES" },
            { "LECCIÓN 6  SLIDE", "LECCIONES" },
        };

        // True when name, bank, pattern, values and cords agree. The first difference ends the
        // comparison, so a failing test learns which preset differs but not where.
        bool samePreset (const Preset& a, const Preset& b)
        {
            if (a.name != b.name || a.bank != b.bank || ! (a.pattern == b.pattern) || a.cords.count != b.cords.count)
                return false;
            // memcmp compares bits, which is not the same as ==: 0.0 and -0.0 count as different,
            // while a NaN with the same bits counts as equal.
            if (std::memcmp (a.values.data(), b.values.data(), sizeof (float) * a.values.size()) != 0)
                return false;
            return cordList (a) == cordList (b);
        }
    }

    TEST (FactoryList, holdsEveryProgramWithItsNameAndBankInOrder)
    {
        const auto& presets = getFactoryPresets();
        // The sizes are asserted, not just expected, because the loop uses one index for both
        // lists; with more presets than rows it would read past the end of the table.
        ASSERT_EQ (std::size (kProgramTable), (size_t) kFactoryPresetCount);
        ASSERT_EQ (presets.size(), (size_t) kFactoryPresetCount);
        for (size_t i = 0; i < presets.size(); ++i)
        {
            // fromUTF8 is needed here: the plain const char* constructor of juce::String expects
            // ASCII and would garble the accents.
            EXPECT_EQ (presets[i].name, juce::String::fromUTF8 (kProgramTable[i].name)) << "program " << i;
            EXPECT_EQ (presets[i].bank, juce::String::fromUTF8 (kProgramTable[i].bank)) << "program " << i;
        }
    }

    TEST (FactoryList, namesKeepTheirAccentsAndDoubleBlanks)
    {
        // The two accented letters take two bytes each, so the UTF-8 text has 11 bytes; a length
        // of 11 would mean that it was read byte by byte.
        EXPECT_EQ (program (7).name.length(), 9) << "CAFÉ FRÍO is nine characters, not its UTF-8 bytes";
        EXPECT_TRUE (program (122).name.contains ("6  SLIDE"));
        // The literal is split because A is a hex digit: written in one piece, the last escape
        // would run on into the A of ANA and no longer be the single byte 91.
        EXPECT_EQ (program (59).name, juce::String (juce::CharPointer_UTF8 ("TRES DE LA MA\xc3\x91"
                                                                            "ANA")));
    }

    TEST (FactoryList, theSameListComesBackOnEveryCall)
    {
        // Comparing addresses shows that both calls hand out the same list, so a reference to a
        // preset taken from one call stays good after another.
        EXPECT_EQ (&getFactoryPresets(), &getFactoryPresets());
    }

    TEST (FactoryList, buildingTheListAgainGivesIdenticalPresets)
    {
        const auto& shipped = getFactoryPresets();
        // A fresh build repeats the work from the start. A seed taken from the clock, or a
        // generator still advanced from the first build, would show up as a preset that differs
        // from the shipped one.
        const auto again = factory::buildFactoryList();
        ASSERT_EQ (again.size(), shipped.size());
        for (size_t i = 0; i < shipped.size(); ++i)
            EXPECT_TRUE (samePreset (shipped[i], again[i])) << "program " << i << " " << shipped[i].name;
    }

    TEST (FactoryList, membersAreSeededByBankIndexAndPosition)
    {
        struct Case
        {
            int bankIndex, position, seed;
        };
        // The seed is bankIndex * 1000 + 11 + position * 37: bank 1 position 8 gives 1000 + 11 +
        // 296 = 1307. Positions leave out a hand-set preset at the head of a bank, so TEMBRADO is
        // program 2 but position 0, while MÚSICA DE ESPERA opens its bank and is position 0
        // itself. The bank index is not the bank's place in the list: EL OPERADOR has 14 although
        // it stands before PLIEGUES, which has 11.
        const Case cases[] = {
            { 1, 0, 1011 },         // TEMBRADO
            { 1, 8, 1307 },         // ÚLTIMO CAMIÓN
            { 10, 8, 10011 + 296 }, // LA CENTRAL
            { 14, 8, 14011 + 296 }, // TRASNOCHE
            { 11, 9, 11011 + 333 }, // ORDEN
            { 8, 0, 8011 },         // MÚSICA DE ESPERA
        };
        for (const auto& c : cases)
            EXPECT_EQ (factory::memberSeed (c.bankIndex, c.position), c.seed)
                << "bank " << c.bankIndex << " position " << c.position;
    }

    TEST (FactoryList, aBankGivesEachMemberItsOwnGenerator)
    {
        // Each member sees a generator seeded for its own position only, whatever came before.
        std::vector<juce::int64> firstDraws;
        const auto members = factory::bank ("TEST", { "A", "B", "C" }, 3,
                                            [&] (factory::Build& b, juce::Random& r, int i)
                                            {
                                                firstDraws.push_back (r.nextInt());
                                                b.set (i, 1, 0.5f);
                                            });
        ASSERT_EQ (members.size(), 3u);
        EXPECT_EQ (members[1].name, "B");
        EXPECT_EQ (members[2].bank, "TEST");
        EXPECT_EQ (value (members[2], 2, 1), 0.5f);
        // The seeds are 3011, 3048 and 3085. Were one generator passed along the members, the
        // first draw would still match but the later ones would not.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (firstDraws[(size_t) i], juce::Random (factory::memberSeed (3, i)).nextInt());
    }
}
