#include "docks/HistoryNames.h"

#include "docks/LeadingNumber.h"

namespace vorn::tembra::ui
{
    juce::String HistoryNames::name (juce::String const& label)
    {
        // juce::Time::currentTimeMillis reads the time of day (gettimeofday) and truncates the
        // microseconds, which is the stamp the panel later shows as local time.
        juce::String result (label);
        result << juce::String::charToString (separator) << juce::String (juce::Time::currentTimeMillis());
        return result;
    }

    juce::String HistoryNames::labelOf (juce::String const& name)
    {
        const auto cut = name.indexOfChar (separator);
        const auto label = cut < 0 ? name : name.substring (0, cut);
        return label.isEmpty() ? juce::String ("CHANGE") : label;
    }

    juce::int64 HistoryNames::momentOf (juce::String const& name)
    {
        const auto cut = name.indexOfChar (separator);
        return cut < 0 ? 0 : leadingNumber (name.substring (cut + 1));
    }
}
