/*
 * Turns a finished drag into one undoable action: the values taken at the press are compared with
 * those at the release, and the pairs that differ go to the undo manager. From then on undo and
 * redo share one write routine, which picks a side of each pair. The action keeps a reference to
 * the engine and bare parameter pointers, so both must outlive the undo history.
 */
#include "pad/PadHandStep.h"

#include <cmath>

namespace vorn::pad
{
    namespace
    {
        constexpr int kUnitsPerValue = 10; // as a ValueTree property change counts
    }

    std::vector<HandStep::Value> HandStep::valuesOf (Engine& engine)
    {
        std::vector<Value> values;
        for (int axis = 0; axis < Engine::kNumAxes; ++axis)
            if (auto* p = engine.padParams[(size_t) axis])
                values.push_back ({ p, axis, p->getValue(), p->getValue() });

        // Two slots may share a target, so a parameter already in the list is skipped and is later
        // written back once.
        for (int slot = 0; slot < kNumSlots; ++slot)
        {
            const int position = engine.target (slot);
            if (position < 0 || position >= (int) engine.setup.targets.size() || engine.setup.targets[(size_t) position] == nullptr)
                continue;
            auto* p = engine.setup.targets[(size_t) position];
            bool kept = false;
            for (const auto& v : values)
                kept = kept || v.parameter == p;
            if (! kept)
                values.push_back ({ p, -1, p->getValue(), p->getValue() });
        }
        return values;
    }

    void HandStep::record (Engine& engine, std::vector<Value> atPress)
    {
        std::vector<Value> moved;
        for (auto& v : atPress)
        {
            v.after = v.parameter->getValue();
            if (std::abs (v.after - v.before) > Engine::kMoveThreshold)
                moved.push_back (v);
        }
        // The undo manager takes ownership of the step and calls its perform() at once.
        if (! moved.empty() && engine.parameters.undoManager != nullptr)
            engine.parameters.undoManager->perform (new HandStep (engine, std::move (moved)));
    }

    HandStep::HandStep (Engine& engineToUse, std::vector<Value> moved) : engine (engineToUse), values (std::move (moved)) {}

    bool HandStep::perform()
    {
        // Only later calls, the redos, write the values.
        if (firstPerform)
            firstPerform = false;
        else
            write (true);
        return true;
    }

    bool HandStep::undo()
    {
        write (false);
        return true;
    }

    int HandStep::getSizeInUnits() { return kUnitsPerValue * (int) values.size(); }

    void HandStep::write (bool after)
    {
        for (const auto& v : values)
        {
            const float value = after ? v.after : v.before;
            if (v.axis >= 0)
                engine.placeAxis (v.axis, value);
            else
                v.parameter->setValueNotifyingHost (value);
        }
        // The panel's timer compares this counter and refreshes when it has changed.
        ++engine.revision;
    }
}
