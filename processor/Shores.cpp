/*
 * Installs whole sets of shores, makes such a change undoable, and works out on the message thread
 * what the crossing is playing. putShores keeps the set and sends it, place by place, through the
 * ferry; changeShores reaches it through an action whose perform and undo both end there.
 * crossingNow repeats the blend from the kept shores and the position the ferry last showed, and
 * keepCrossing turns that blend into knob values.
 */
#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"
#include "model/ControlValues.h"

void VornTembraProcessor::putShores (std::array<std::optional<Shore>, 8> const& s)
{
    shores = s;

    std::array<float, numParams> normalised {};
    // Place 0 is the knobs themselves, so entry 0 of the set is never sent.
    for (int i = 1; i < vorn::vaiven::kPlaces; ++i)
    {
        const auto& shore = s[(size_t) i];
        if (! shore.has_value())
        {
            // An empty place is sent too, as null, so that a shore from the set before does not
            // stay behind.
            ferry.send (i, nullptr);
            continue;
        }

        // Normalised outside the ferry's lock.
        vorn::vaiven::shoreTravel (params, shore->values.data(), normalised.data());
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

    // An empty label opens no new transaction, so the change joins the one already open and is
    // undone with it.
    if (label.isNotEmpty())
        undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name (label));

    // The undo manager owns the action and performs it at once; the constructor has copied the
    // present shores by then, before putShores overwrites them.
    return undoManager.perform (new ShoresSwap (this, shores, s));
}

VornTembraProcessor::Controls VornTembraProcessor::crossingNow() const
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    using namespace vorn::vaiven;

    // The knobs as a block reads them, in knob travel as the crossing takes them.
    Controls knobs {};
    for (int j = 0; j < numParams; ++j)
        knobs[(size_t) j] = rawValues[(size_t) j]->load (std::memory_order_relaxed);

    const auto settings = Settings::read (knobs);
    // With the crossing off, the knobs are what plays and no blend is needed.
    if (! settings.on)
        return knobs;

    std::array<float, numParams> knobTravel {};
    for (int j = 0; j < numParams; ++j)
        knobTravel[(size_t) j] = params[(size_t) j] != nullptr ? params[(size_t) j]->convertTo0to1 (knobs[(size_t) j]) : 0.0f;

    // The shores as they were handed to the crossing.
    std::array<std::array<float, numParams>, kPlaces> travel {};
    // A place without a shore stays null here, which is how blendAt learns that it is empty.
    std::array<const float*, kPlaces> places {};
    places[0] = knobTravel.data();
    for (int i = 1; i < kPlaces; ++i)
        if (const auto& shore = shores[(size_t) i]; shore.has_value())
        {
            shoreTravel (params, shore->values.data(), travel[(size_t) i].data());
            places[(size_t) i] = travel[(size_t) i].data();
        }

    // Where the crossing stood at the end of the last block.
    Point point;
    point.pad = settings.pad;
    point.route = settings.route;
    // These are the values the ferry shows, not the knob's own position.
    point.position = ferry.shownPosition.load (std::memory_order_relaxed);
    point.x = ferry.shownPad[0].load (std::memory_order_relaxed);
    point.y = ferry.shownPad[1].load (std::memory_order_relaxed);

    std::array<float, numParams> blend {};
    blendAt (ferry.kinds.data(), point, places, blend.data());

    auto heard = knobs;
    // A parameter the crossing does not carry keeps its knob value; the others come back from 0..1
    // travel to plain values.
    for (int j = 0; j < numParams; ++j)
        if (ferry.kinds[(size_t) j] != notCarried && params[(size_t) j] != nullptr)
            heard[(size_t) j] = params[(size_t) j]->convertFrom0to1 (blend[(size_t) j]);
    return heard;
}

bool VornTembraProcessor::keepCrossing()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! vorn::tembra::isOnFromHalf (rawValues[(size_t) vorn::tembra::kVaivenOn]->load()))
        return false;

    // The blend becomes the knobs, and VAIVÉN rests at A with what it played; PAD, ROUTE and the
    // tide's and the crossing's settings stay.
    auto values = crossingNow();
    // Cleared only after the blend is taken, and handed on in the same setValues call, so the
    // switch-off and the blended knobs arrive together.
    for (int j : { vorn::tembra::kVaivenOn, vorn::tembra::kVaivenPos, vorn::tembra::kVaivenTide, vorn::tembra::kVaivenPadX,
                   vorn::tembra::kVaivenPadY })
        values[(size_t) j] = 0.0f;

    const bool recorded = setValues (values, vorn::tembra::ui::HistoryNames::name (juce::String::fromUTF8 ("VAIVÉN  KEEP")));
    endRandomRoll();
    return recorded;
}
