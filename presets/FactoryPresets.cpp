/*
 * Assembles the factory list by calling the hand-set builders and the generated banks in one fixed
 * sequence, and keeps a single shared copy for the process. The sequence itself sets the program
 * numbers, so inserting or moving an entry renumbers all that follow.
 */
#include "presets/FactoryPresets.h"

#include "presets/BankRecipes.h"
#include "presets/HandSet.h"

namespace vorn::tembra
{
    namespace
    {
        // Takes the members by value so that they can be moved, not copied, into the list.
        void append (std::vector<Preset>& list, std::vector<Preset> members)
        {
            for (auto& member : members)
                list.push_back (std::move (member));
        }
    }

    namespace factory
    {
        std::vector<Preset> buildFactoryList()
        {
            std::vector<Preset> presets;
            // This only reserves room; the real length comes from the calls below, so the constant
            // must be kept in step with them.
            presets.reserve ((size_t) kFactoryPresetCount);

            presets.push_back (initPreset());
            // Hand-set presets stand directly before the generated members of their bank, where
            // the bank has any.
            presets.push_back (madrugadaHead());
            append (presets, madrugadaBank());
            presets.push_back (ocupadaHead());
            presets.push_back (tonoDeMarcarHead());
            append (presets, ocupadaBank());
            presets.push_back (equivocadoHead());
            append (presets, equivocadoBank());
            presets.push_back (sinTonoHead());
            presets.push_back (cuevaHead());
            append (presets, sinTonoBank());
            presets.push_back (distanciaHead());
            presets.push_back (cableSubmarinoHead());
            append (presets, distanciaBank());
            presets.push_back (estaticaHead());
            append (presets, estaticaBank());
            presets.push_back (mananaHead());
            append (presets, mananaBank());
            append (presets, esperaBank());
            append (presets, discadoBank());
            presets.push_back (cruceHead());
            append (presets, cruceBank());
            presets.push_back (operadorHead());
            append (presets, operadorBank());
            append (presets, plieguesBank());
            presets.push_back (lessonLocks());
            presets.push_back (lessonCableLock());
            presets.push_back (lessonConditions());
            presets.push_back (lessonRetrig());
            presets.push_back (lessonCords());
            presets.push_back (lessonSlide());
            return presets;
        }
    }

    const std::vector<Preset>& getFactoryPresets()
    {
        // Initialised once on first use, so references handed out stay valid afterwards.
        static const std::vector<Preset> presets = factory::buildFactoryList();
        return presets;
    }
}
