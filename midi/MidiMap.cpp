#include "midi/MidiMap.h"

#include "model/ParamTable.h"

#include <cmath>

namespace vorn
{
    namespace
    {
        constexpr int kFieldMax = 4095; // min and max are packed into 12 bits each

        std::uint32_t packRangeEnd (float value, float fallback) noexcept
        {
            const double v = std::isfinite (value) ? (double) value : (double) fallback;
            // Nearest with ties to even (the default rounding mode): 0.5 * 4095 packs to 2048.
            const double field = std::nearbyint (v * kFieldMax);
            return (std::uint32_t) juce::jlimit (0.0, (double) kFieldMax, field);
        }

        constexpr const char* kPadLetters[] = { "X", "Y", "Z", "W" };
    }

    //==============================================================================
    MidiMap::Layer::Layer() noexcept
    {
        clear();
    }

    void MidiMap::Layer::clear() noexcept
    {
        for (auto& c : ccTarget)
            c.exchange (0);
        for (auto& c : noteTarget)
            c.exchange (0);
        for (auto& c : ccFlags)
            c.exchange (0);
        for (auto& s : nrpnSlots)
        {
            s.slotKey.exchange (0);
            s.target.exchange (0);
            s.flags.exchange (0);
        }
    }

    void MidiMap::Layer::dropTarget (std::int32_t targetPlusOne) noexcept
    {
        for (int i = 0; i < kCells; ++i)
        {
            // Compare-and-swap, so a link made in this cell meanwhile by another writer stays.
            auto expected = targetPlusOne;
            if (ccTarget[(size_t) i].compare_exchange_strong (expected, 0))
                ccFlags[(size_t) i].exchange (0);

            expected = targetPlusOne;
            noteTarget[(size_t) i].compare_exchange_strong (expected, 0);
        }

        for (auto& s : nrpnSlots)
        {
            auto key = s.slotKey.load();
            if (key > 0 && s.target.load() == targetPlusOne)
                s.slotKey.compare_exchange_strong (key, 0);
        }
    }

    void MidiMap::Layer::storeCc (int cell, std::int32_t targetPlusOne, std::uint32_t flagWord) noexcept
    {
        const auto i = (size_t) juce::jlimit (0, kCells - 1, cell);
        ccFlags[i].exchange (flagWord);
        ccTarget[i].exchange (targetPlusOne);
    }

    int MidiMap::Layer::findNrpn (std::int32_t key) const noexcept
    {
        for (int i = 0; i < kNrpnSlots; ++i)
            if (nrpnSlots[(size_t) i].slotKey.load() == key)
                return i;
        return -1;
    }

    bool MidiMap::Layer::storeNrpn (int channel, int number, std::int32_t targetPlusOne, std::uint32_t flagWord) noexcept
    {
        const auto key = nrpnKey (channel, number);
        int chosen = -1;
        int firstFree = -1;

        for (int i = 0; i < kNrpnSlots && chosen < 0; ++i)
        {
            const auto k = nrpnSlots[(size_t) i].slotKey.load();
            if (k == key)
                chosen = i;
            else if (k == 0 && firstFree < 0)
                firstFree = i;
        }

        if (chosen < 0)
            chosen = firstFree;
        if (chosen < 0)
            return false;

        auto& s = nrpnSlots[(size_t) chosen];
        s.slotKey.exchange (0);
        s.target.exchange (targetPlusOne);
        s.flags.exchange (flagWord);
        s.slotKey.exchange (key);
        return true;
    }

    int MidiMap::Layer::countNrpnLinks() const noexcept
    {
        int n = 0;
        for (auto& s : nrpnSlots)
            if (s.slotKey.load() > 0)
                ++n;
        return n;
    }

    bool MidiMap::Layer::hasLinks() const noexcept
    {
        for (int i = 0; i < kCells; ++i)
            if (ccTarget[(size_t) i].load() > 0 || noteTarget[(size_t) i].load() > 0)
                return true;
        return countNrpnLinks() > 0;
    }

    //==============================================================================
    std::vector<MidiMap::Kind> MidiMap::classify (const std::vector<juce::RangedAudioParameter*>& params)
    {
        std::vector<Kind> kinds;
        kinds.reserve (params.size());
        for (size_t i = 0; i < params.size(); ++i)
        {
            const auto* p = params[i];
            if (p == nullptr)
            {
                kinds.push_back (Kind::none);
                continue;
            }
            const bool pad = (int) i >= kFirstPadTarget;
            const int steps = p->getNumSteps();
            if (! pad && (p->isBoolean() || steps == 2))
                kinds.push_back (Kind::onOff);
            else if (p->isDiscrete() && steps > 2)
                kinds.push_back (Kind::stepped);
            else
                kinds.push_back (Kind::continuous);
        }
        return kinds;
    }

    MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> parameters, juce::String product, bool mayWriteFiles)
        : paramList (std::move (parameters)),
          productName (std::move (product)),
          writesFiles (mayWriteFiles),
          targetKinds (classify (paramList)),
          targetsById (indexIds (paramList))
    {
        lastOut.fill (-1.0f);
        nrpnLast.fill (-1.0f);
        loadDefault();
    }

    MidiMap::~MidiMap() = default;

    //==============================================================================
    std::uint32_t MidiMap::packFlags (int mode, float min, float max, bool invert, bool pickup) noexcept
    {
        const auto m = (std::uint32_t) juce::jlimit (0, 4, mode);
        return m | (invert ? 8u : 0u) | (pickup ? 16u : 0u)
               | packRangeEnd (min, 0.0f) << 8
               | packRangeEnd (max, 1.0f) << 20;
    }

    void MidiMap::unpackFlags (std::uint32_t word, Link& link) noexcept
    {
        if (word == 0)
        {
            link.mode = absolute;
            link.min = 0.0f;
            link.max = 1.0f;
            link.invert = false;
            link.pickup = false;
            return;
        }

        link.mode = (word & 4u) != 0 ? (int) fourteenBit : (int) (word & 3u);
        link.invert = (word & 8u) != 0;
        link.pickup = (word & 16u) != 0;
        link.min = (float) ((word >> 8) & 0xFFFu) / (float) kFieldMax;
        link.max = (float) ((word >> 20) & 0xFFFu) / (float) kFieldMax;
    }

    bool MidiMap::isParameterTarget (int target) const noexcept
    {
        return kindOf (target) != Kind::none;
    }

    bool MidiMap::isOnOffTarget (int target) const noexcept
    {
        return kindOf (target) == Kind::onOff;
    }

    bool MidiMap::isSteppedTarget (int target) const noexcept
    {
        return kindOf (target) == Kind::stepped;
    }

    //==============================================================================
    std::vector<MidiMap::Link> MidiMap::getLinks() const
    {
        std::vector<Link> links;

        for (const Layer* layer : { &userLayer, &mapLayer })
        {
            const bool fromMap = layer == &mapLayer;

            // CC links carry their flags; note links always read as the defaults.
            const auto addCells = [&] (const auto& targets, Source source, const auto* flags)
            {
                for (int i = 0; i < kCells; ++i)
                {
                    const auto t = targets[(size_t) i].load();
                    if (t <= 0)
                        continue;
                    Link l;
                    l.channel = i / 128 + 1;
                    l.number = i % 128;
                    l.target = t - 1;
                    l.source = source;
                    unpackFlags (flags != nullptr ? (*flags)[(size_t) i].load() : 0u, l);
                    l.fromMap = fromMap;
                    links.push_back (l);
                }
            };
            addCells (layer->ccTarget, controlChange, &layer->ccFlags);
            addCells (layer->noteTarget, note, static_cast<decltype (&layer->ccFlags)> (nullptr));

            for (auto& s : layer->nrpnSlots)
            {
                const auto key = s.slotKey.load();
                if (key <= 0)
                    continue;
                Link l;
                l.channel = (key - 1) >> 14;
                l.number = (key - 1) & kMaxNrpnNumber;
                l.target = s.target.load() - 1;
                l.source = nrpn;
                unpackFlags (s.flags.load(), l);
                l.fromMap = fromMap;
                links.push_back (l);
            }
        }

        return links;
    }

    void MidiMap::linkUser (Source source, int channel, int number, int target) noexcept
    {
        const auto t = (std::int32_t) target + 1;
        userLayer.dropTarget (t);
        mapLayer.dropTarget (t);

        const int i = cellIndex (channel, number);

        switch (source)
        {
            case note:
                userLayer.noteTarget[(size_t) i].exchange (t);
                break;

            case controlChange:
                userLayer.storeCc (i, t, kLearnedFlags);
                // The learned control no longer also drives what the controller map gave it.
                mapLayer.ccTarget[(size_t) i].exchange (0);
                break;

            case nrpn:
                userLayer.storeNrpn (channel, number, t, kLearnedFlags);
                break;
        }
    }

    void MidiMap::recountNrpnLinks() noexcept
    {
        nrpnLinkCount.exchange (userLayer.countNrpnLinks() + mapLayer.countNrpnLinks());
    }

    bool MidiMap::forget (int target)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        undoTree = toTree();
        const auto t = (std::int32_t) target + 1;
        userLayer.dropTarget (t);
        mapLayer.dropTarget (t);
        recountNrpnLinks();
        return saveDefault();
    }

    //==============================================================================
    juce::String MidiMap::describeControl (const Link& link)
    {
        const auto where = "  ch " + juce::String (link.channel);

        if (link.source == note)
            return "NOTE " + juce::MidiMessage::getMidiNoteName (link.number, true, true, 3) + where;

        if (link.source == nrpn)
            return "NRPN " + juce::String (link.number) + where;

        auto text = "CC " + juce::String (link.number) + where;
        if (link.mode >= relativeTwos && link.mode <= relativeSignBit)
            text << "  ENDLESS";
        else if (link.mode == fourteenBit)
            text << "  14-BIT";
        return text;
    }

    juce::String MidiMap::actionName (int action)
    {
        static const char* const names[kNumActions] = {
            "RANDOM", "NEXT PRESET", "PREVIOUS PRESET", "NEXT LINE", "PLAY / STOP (STANDALONE)",
            "TIDE ON / OFF", "FILL (HOLD)", "UNDO", "REDO"
        };
        return juce::isPositiveAndBelow (action, kNumActions) ? juce::String (names[action]) : juce::String();
    }

    juce::String MidiMap::describeTarget (int target)
    {
        if (target >= kActionBase)
            return actionName (target - kActionBase);
        if (target >= kFirstPadTarget && target < kNumParameterTargets)
            return juce::String ("PAD ") + kPadLetters[target - kFirstPadTarget];
        if (target >= 0 && target < tembra::kNumParams)
            return tembra::getParamSpec (target).name.toUpperCase();
        return {};
    }

    //==============================================================================
    bool MidiMap::armLearn (int target) noexcept
    {
        return armLearn (target, juce::Time::getMillisecondCounter());
    }

    bool MidiMap::armLearn (int target, std::uint32_t nowMs) noexcept
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        if (! isTarget (target))
            return false;

        learnStartMs = nowMs;
        midiBlocksAtArm = midiBlocks.load();
        learnKeysAtArm = learnKeys.load();
        timeoutHintShown = false;
        keyHintShown = false;
        learnTarget.exchange (target);
        return true;
    }

    MidiMap::FollowUp MidiMap::takeFollowUp (std::uint32_t nowMs)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        FollowUp news;

        // A learn that is getting nowhere gets one hint of each kind.
        if (learnTarget.load() >= 0)
        {
            if (! keyHintShown && learnKeys.load() != learnKeysAtArm)
            {
                keyHintShown = true;
                news.hint = FollowUp::Hint::key;
            }
            else if (! timeoutHintShown && learnTimedOut (nowMs))
            {
                timeoutHintShown = true;
                news.hint = midiBlocks.load() != midiBlocksAtArm ? FollowUp::Hint::arrival : FollowUp::Hint::silence;
            }
        }

        // The link the audio thread learned; a result that names no cell is dropped.
        const auto result = learnResult.exchange (0);
        const int cell = (result & 0xFFFF) - 1;
        const int source = result >> 16;
        if (result > 0 && cell < kCells && (source == controlChange || source == note))
        {
            Link link;
            link.channel = cell / 128 + 1;
            link.number = cell % 128;
            link.source = source;
            const auto& targets = source == note ? userLayer.noteTarget : userLayer.ccTarget;
            link.target = targets[(size_t) cell].load() - 1;
            news.learned = link;
            saveDefault();
        }

        news.action = pendingAction.exchange (-1);
        news.program = pendingProgram.exchange (-1);
        return news;
    }

    //==============================================================================
    std::vector<MidiMap::Job> MidiMap::buildJobTable()
    {
        std::vector<Job> table;
        table.reserve (48);

        using namespace tembra;
        static constexpr int mainTargets[16] = { kBocCutoff, kBocRes, kTimColor, kTimShape, kTimMorph, kColDecay,
                                                 kLlaDecay, kBocEnv, kTimSub, kEspRate, kEspDepth, kEchoFeedback, kEchoLevel, kSpaceSize, kCruAmount, kOutput };
        for (int n = 0; n < 16; ++n)
            table.push_back ({ "MAIN " + juce::String (n + 1), mainTargets[n] });

        static constexpr int switchTargets[8] = { kSeqOn, kEchoOn, kSpaceOn, kCruOn, kEscOn, kDirOn, kVaivenOn, kEspOn };
        for (int n = 0; n < 8; ++n)
            table.push_back ({ "SWITCH " + juce::String (n + 1), switchTargets[n] });

        for (int a = 0; a < 4; ++a)
            table.push_back ({ juce::String ("PAD ") + kPadLetters[a], kFirstPadTarget + a });

        for (int line = 0; line < tembra::kNumLines; ++line)
            table.push_back ({ "STRIP " + juce::String (line + 1) + " LEVEL", line * tembra::kParamsPerLine + tembra::kLineLevel });

        table.push_back ({ "LEVEL", tembra::kOutput });
        table.push_back ({ "VAIVEN", tembra::kVaivenPos });
        table.push_back ({ juce::String::fromUTF8 ("VAIV\xc3\x89N"), tembra::kVaivenPos });

        static const char* const actionJobs[kNumActions] = { "RANDOM", "NEXT PRESET", "PREVIOUS PRESET", "NEXT LINE",
                                                             "PLAY", "TIDE", "FILL", "UNDO", "REDO" };
        for (int a = 0; a < kNumActions; ++a)
            table.push_back ({ actionJobs[a], kActionBase + a });

        return table;
    }

    void MidiMap::setJobs (std::vector<Job> table)
    {
        for (auto& job : table)
            job.name = job.name.trim().toUpperCase();
        jobs = std::move (table);
    }
}
