/*
 * Sets up the processor and engine pair that the pad tests run on, and counts change gestures. The
 * processor comes first, then an engine on its parameter tree, and the engine's two clock
 * functions are replaced by ones that read the rig's own counters. From then on a test changes pad
 * parameters with move, and tick advances both counters before it runs the timer callback by hand.
 * The clock functions hold a pointer to the rig, so the rig must stay where it was built.
 */
#include "PadRig.h"

#include "model/ParamTable.h"

namespace vorn::pad::test
{
    namespace
    {
        using vorn::tembra::ParamSpec;
        constexpr int kReal = ParamSpec::kindReal, kInteger = ParamSpec::kindInteger;
        // TEMPO and the VAIVÉN controls are not played by the pad.
        constexpr int kFirstUnplayable = vorn::tembra::kTempo, kLastUnplayable = vorn::tembra::kVaivenPadY;
    }

    //==============================================================================================
    GestureCounter::GestureCounter (std::vector<juce::RangedAudioParameter*> watched)
        : params (std::move (watched))
    {
        // Registered here and removed in the destructor, so the watched parameters must outlive
        // the counter.
        for (auto* p : params)
            p->addListener (this);
    }

    GestureCounter::~GestureCounter()
    {
        for (auto* p : params)
            p->removeListener (this);
    }

    void GestureCounter::parameterGestureChanged (int index, bool starting)
    {
        // Chooses the map first; a parameter seen for the first time starts at 0 and becomes 1.
        ++(starting ? begins : ends)[index];
    }

    int GestureCounter::begun (int index) const
    {
        // Looks the entry up without creating it, so a parameter without gestures gives 0 and the
        // map stays unchanged.
        const auto found = begins.find (index);
        return found == begins.end() ? 0 : found->second;
    }

    int GestureCounter::ended (int index) const
    {
        const auto found = ends.find (index);
        return found == ends.end() ? 0 : found->second;
    }

    int GestureCounter::totalBegun() const
    {
        int total = 0;
        for (const auto& entry : begins)
            total += entry.second;
        return total;
    }

    int GestureCounter::totalEnded() const
    {
        int total = 0;
        for (const auto& entry : ends)
            total += entry.second;
        return total;
    }

    //==============================================================================================
    Engine::Setup PadRig::tableSetup (juce::AudioProcessorValueTreeState& parameters, std::vector<int>& indices)
    {
        Engine::Setup setup;
        // Emptied first, because positions in this list must match those in the target list.
        indices.clear();
        for (int i = 0; i < vorn::tembra::kNumParams; ++i)
        {
            const int kind = vorn::tembra::getParamSpec (i).kind;
            // Each accepted row goes into both lists in the same step, which is what lets
            // positionOf turn a row into a target position.
            if ((kind == kReal || kind == kInteger) && (i < kFirstUnplayable || i > kLastUnplayable))
            {
                setup.targets.push_back (parameters.getParameter (vorn::tembra::getParamSpec (i).id));
                indices.push_back (i);
            }
        }
        setup.groupName = [] (int)
        { return juce::String(); };
        setup.factoryTemplates = padTemplates();
        // This only puts a path together; no folder or file is made here.
        setup.userFile = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                             .getChildFile ("Karvolab")
                             .getChildFile ("VORN TEMBRA")
                             .getChildFile ("Pad Templates.xml");
        setup.allowRandom = true;
        // Must agree with the prefix that pad() uses to find the axis parameters.
        setup.idPrefix = "pad";
        return setup;
    }

    PadRig::PadRig()
        : processor (std::make_unique<TestProcessor> (tableLayout()))
    {
        // targetIndices is declared before engine, so it is already constructed when tableSetup
        // fills it.
        engine = std::make_unique<Engine> (processor->parameters, tableSetup (processor->parameters, targetIndices));
        engine->clock.milliseconds = [this]
        { return nowMs; };
        engine->clock.hiResMilliseconds = [this]
        { return nowHiResMs; };
    }

    // This way leaves targetIndices empty, so positionOf gives -1 for any row.
    PadRig::PadRig (Layout layout, const std::function<Engine::Setup (juce::AudioProcessorValueTreeState&)>& makeSetup)
        : processor (std::make_unique<TestProcessor> (std::move (layout)))
    {
        engine = std::make_unique<Engine> (processor->parameters, makeSetup (processor->parameters));
        engine->clock.milliseconds = [this]
        { return nowMs; };
        engine->clock.hiResMilliseconds = [this]
        { return nowHiResMs; };
    }

    PadRig::~PadRig()
    {
        // The engine works on the processor's tree, so it has to go before the processor does.
        engine.reset();
    }

    int PadRig::positionOf (int tableIndex) const
    {
        for (size_t p = 0; p < targetIndices.size(); ++p)
            if (targetIndices[p] == tableIndex)
                return (int) p;
        return -1;
    }

    // The row's id must exist in the processor's layout, since the result is a reference and
    // cannot say that nothing was found.
    juce::RangedAudioParameter& PadRig::param (int tableIndex) const
    {
        return *processor->parameters.getParameter (vorn::tembra::getParamSpec (tableIndex).id);
    }

    juce::RangedAudioParameter& PadRig::pad (int axis) const
    {
        return *processor->parameters.getParameter ("pad" + axisLetter (axis));
    }

    void PadRig::move (int axis, float value)
    {
        // The value is normalised, 0 to 1. Listeners run on the calling thread, so the engine has
        // flagged the move when this returns.
        pad (axis).setValueNotifyingHost (value);
    }

    void PadRig::tick (juce::uint32 advanceMs)
    {
        // Time moves on before the callback, which therefore sees the new time; 0 runs a tick at
        // the present time. This counter is 32 bits wide and wraps.
        nowMs += advanceMs;
        nowHiResMs += advanceMs;
        engine->timerCallback();
    }
}
