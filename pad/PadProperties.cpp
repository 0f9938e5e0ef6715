/*
 * Looks up the property name of a slot in static tables, which are built on the first call and
 * live on, so the returned references stay valid.
 */
#include "pad/PadProperties.h"

namespace vorn::pad::props
{
    const juce::Identifier& axisTarget (int slot)
    {
        static const juce::Identifier ids[] { "t0", "t1", "t2", "t3" };
        return ids[juce::jlimit (0, 3, slot)];
    }

    const juce::Identifier& cornerTarget (int slot)
    {
        static const juce::Identifier ids[] { "c0", "c1", "c2", "c3" };
        return ids[juce::jlimit (0, 3, slot)];
    }

    const juce::Identifier& cornerDown (int slot)
    {
        static const juce::Identifier ids[] { "d0", "d1", "d2", "d3" };
        return ids[juce::jlimit (0, 3, slot)];
    }
}
