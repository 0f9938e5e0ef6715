#include "docks/ui/RandomDock.h"

namespace vorn::tembra::ui
{
    RandomDock::RandomDock (std::vector<Chip> const& chips, std::vector<Quick> const&, juce::StringArray const&, Words const& w)
        : words (w)
    {
        for (const auto& chip : chips)
        {
            chipKeys.push_back (std::make_unique<ChipButton> (chip));
            addAndMakeVisible (*chipKeys.back());
        }
        for (int i = 0; i < words.where.size(); ++i)
        {
            whereKeys.push_back (std::make_unique<juce::TextButton> (words.where[i]));
            whereKeys.back()->setTooltip (words.whereTips[i]);
            addAndMakeVisible (*whereKeys.back());
        }
        setWantsKeyboardFocus (true);
    }
}
