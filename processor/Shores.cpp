#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"

#include <cmath>

void VornTembraProcessor::putShores (std::array<std::optional<Shore>, 8> const& s)
{
    shores = s;

    std::array<float, numParams> normalised {};
    for (int i = 1; i < vorn::vaiven::kPlaces; ++i)
    {
        const auto& shore = s[(size_t) i];
        if (! shore.has_value())
        {
            ferry.send (i, nullptr);
            continue;
        }

        // Normalised outside the ferry's lock; a value that is not a number crosses as the
        // parameter's default.
        for (int j = 0; j < numParams; ++j)
        {
            const auto* p = params[(size_t) j];
            const float plain = shore->values[(size_t) j];
            normalised[(size_t) j] = p == nullptr            ? 0.0f
                                     : std::isfinite (plain) ? p->convertTo0to1 (plain)
                                                             : p->getDefaultValue();
        }
        ferry.send (i, normalised.data());
    }
}

bool VornTembraProcessor::changeShores (std::array<std::optional<Shore>, 8> const& s, juce::String const& label)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    using Shores = std::array<std::optional<Shore>, 8>;

    // The shores before and after one change; every perform and undo installs a whole set.
    class ShoresSwap : public juce::UndoableAction
    {
    public:
        ShoresSwap (VornTembraProcessor* owner, Shores const& beforeShores, Shores const& afterShores)
            : processor (owner), before (beforeShores), after (afterShores)
        {
        }

        ~ShoresSwap() override = default;

        bool perform() override
        {
            processor->putShores (after);
            return true;
        }

        bool undo() override
        {
            processor->putShores (before);
            return true;
        }

        int getSizeInUnits() override { return 200; }

    private:
        VornTembraProcessor* processor;
        Shores before;
        Shores after;
    };

    if (label.isNotEmpty())
        undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name (label));

    return undoManager.perform (new ShoresSwap (this, shores, s));
}
