#pragma once

#include "processor/VornTembraProcessor.h"

#include <array>

namespace vorn::tembra
{
    // Catches, for every table parameter whose change gesture begins while a mouse button is down,
    // its value at that moment: the press that began the gesture has not moved it yet.
    class GestureWatch : private juce::AudioProcessorListener
    {
    public:
        explicit GestureWatch (VornTembraProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureWatch() override { processor.removeListener (this); }

        // Puts the caught values into start and forgets them.
        void takeInto (std::array<float, VornTembraProcessor::numParams>& start)
        {
            for (size_t i = 0; i < caught.size(); ++i)
                if (caught[i])
                    start[i] = before[i];
            forget();
        }

        void forget() { caught.fill (false); }

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, ChangeDetails const&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            if (index < 0 || index >= VornTembraProcessor::numParams || ! juce::MessageManager::existsAndIsCurrentThread()
                || ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || caught[(size_t) index])
                return;
            before[(size_t) index] = processor.params[(size_t) index]->convertFrom0to1 (processor.params[(size_t) index]->getValue());
            caught[(size_t) index] = true;
        }

        VornTembraProcessor& processor;
        std::array<float, VornTembraProcessor::numParams> before {};
        std::array<bool, VornTembraProcessor::numParams> caught {};
    };
}
