/*
 * Picks the format from the row's unit first and, for rows whose unit matches none, from the
 * range, so the order of the tests matters.
 */
#include "processor/ValueText.h"

namespace vorn::tembra
{
    namespace
    {
        // Whole numbers are rounded with JUCE's roundToInt, which takes a half to the even
        // neighbour (0.125 shows as 12%).
        juce::String whole (float value)
        {
            return juce::String (juce::roundToInt (value));
        }

        juce::String fixed (float value, int decimals)
        {
            return juce::String (value, decimals);
        }

        juce::String signPrefix (float value)
        {
            // A negative number brings its own minus and zero gets no sign.
            return value > 0.0f ? "+" : "";
        }
    }

    juce::String valueText (const ParamSpec& row, float value)
    {
        const auto& unit = row.unit;

        if (unit == "BPM")
            return fixed (value, 1) + " BPM";

        // The limit is tested before rounding: 999.6 shows as "1000 ms", 1000 as "1.00 s".
        if (unit == "ms")
            return value >= 1000.0f ? fixed (value / 1000.0f, 2) + " s" : whole (value) + " ms";

        if (unit == "s")
            return fixed (value, 2) + " s";

        if (unit == "dB")
            return fixed (value, 1) + " dB";

        if (unit == "Hz")
        {
            if (value >= 1000.0f)
                return fixed (value / 1000.0f, 2) + " kHz";
            if (value < 10.0f)
                return fixed (value, 2) + " Hz";
            return whole (value) + " Hz";
        }

        if (unit == "st")
            return signPrefix (value) + fixed (value, 1) + " st";

        // Tested before the percent case, which a row from -1 to 1 would also meet; 0.25 gives
        // "+25".
        if (row.min < 0.0f)
            return signPrefix (value) + whole (value * 100.0f);

        // The row's maximum decides, not the value.
        if (row.max <= 1.5f)
            return whole (value * 100.0f) + "%";

        return fixed (value, 2);
    }
}
