/*
 * Keeps the cable locks of stored patterns in step with the live cords. makeCordFlip records the
 * place maps and a copy of each stored pattern that the change alters; StoredPatternsFollow then
 * moves the patterns ahead or back on perform and undo. Both walk the patterns through
 * forStoredPatterns, whose place numbers tie a pattern to its original.
 */
#include "processor/StoredPatterns.h"

#include "processor/VornTembraProcessor.h"

namespace vorn::tembra
{
    namespace
    {
        // Every bank slot but the live pattern's own (whose bank copy is replaced from the live
        // pattern before anyone reads it) and the clipboard, as (place, pattern); the live pattern
        // too, under its slot, when it is not the one of liveSlot.
        template <typename Visit>
        void forStoredPatterns (VornTembraProcessor& processor, int liveSlot, Visit&& visit)
        {
            // The live slot is read at each walk, so a pattern switch since the last one is
            // noticed.
            const int live = processor.held.currentPattern;
            for (int slot = 0; slot < (int) processor.patternBank.size(); ++slot)
                if (slot != live)
                    visit (slot, processor.patternBank[(size_t) slot]);
            if (processor.patternClipboard.has_value())
                visit (-1, *processor.patternClipboard);
            // makeCordFlip passes the current slot, so this visit never happens there; an action
            // passes the slot that was live when it was made.
            if (live != liveSlot)
                visit (live, processor.held.pattern);
        }

        Pattern renumbered (Pattern pattern, const CordMap& map) noexcept
        {
            renumberCableLocks (pattern, map);
            return pattern;
        }
    }

    std::shared_ptr<const CordFlip> makeCordFlip (VornTembraProcessor& processor, const Cords& from, const Cords& to,
                                                  const CordMap& ahead)
    {
        auto flip = std::make_shared<CordFlip>();
        flip->from = from;
        flip->to = to;
        flip->ahead = ahead;
        flip->back = invertedCordMap (ahead);

        forStoredPatterns (processor, processor.held.currentPattern, [&flip] (int place, const Pattern& pattern)
                           {
            // Only patterns the map really alters are copied; the others can be moved back by the
            // inverse map alone.
            if (! (renumbered (pattern, flip->ahead) == pattern))
                flip->originals.emplace_back (place, pattern); });
        return flip;
    }

    StoredPatternsFollow::StoredPatternsFollow (VornTembraProcessor& owner, std::shared_ptr<const CordFlip> cordFlip,
                                                Move performMove, Move undoMove)
        : processor (owner), flip (std::move (cordFlip)), onPerform (performMove), onUndo (undoMove),
          liveSlot (owner.held.currentPattern)
    {
    }

    bool StoredPatternsFollow::perform()
    {
        move (onPerform);
        return true;
    }

    bool StoredPatternsFollow::undo()
    {
        move (onUndo);
        return true;
    }

    // The originals are held once for the flip; they count for the action that may bring them back.
    int StoredPatternsFollow::getSizeInUnits()
    {
        const bool bringsBack = onPerform == Move::back || onUndo == Move::back;
        // With three originals an action that can go back counts 1501 units, any other 1.
        return 1 + (bringsBack ? 500 * (int) flip->originals.size() : 0);
    }

    void StoredPatternsFollow::move (Move direction)
    {
        if (direction == Move::none || flip == nullptr)
            return;

        const int live = processor.held.currentPattern;
        // Copied before the walk, as the visitor may change the live pattern in place.
        const auto liveBefore = processor.held.pattern;

        forStoredPatterns (processor, liveSlot, [this, direction] (int place, Pattern& pattern)
                           {
            if (direction == Move::ahead)
            {
                renumberCableLocks (pattern, flip->ahead);
                return;
            }
            for (const auto& [where, original] : flip->originals)
            {
                // Equality shows that the pattern has not been edited since the flip. A lock on
                // cord 2 with ahead[2] = -1 is gone from the pattern and the inverse map cannot
                // bring it back, but the original still has it. After an edit the original would
                // wipe out the newer work, so the inverse map is used instead.
                if (where == place && renumbered (original, flip->ahead) == pattern)
                {
                    pattern = original;
                    return;
                }
            }
            renumberCableLocks (pattern, flip->back); });

        // Published only when the walk changed it, which needs a switch away from liveSlot.
        if (! (processor.held.pattern == liveBefore))
            processor.publishPattern (processor.held.pattern, live);
        // Comes last, when the stored patterns already have their new places.
        processor.refreshQueuedPattern();
    }
}
