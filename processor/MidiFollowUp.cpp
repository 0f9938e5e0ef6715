#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"
#include "presets/FactoryPresets.h"

namespace
{
    using vorn::MidiMap;

    enum class Hint
    {
        none,
        key,     // a key came while a knob was wanted
        arrival, // MIDI arrives, but nothing learnable
        silence  // nothing at all
    };

    // The product as the hints name it: upper case, without a leading "VORN ".
    juce::String shortProductName (const juce::String& product)
    {
        auto p = product.trim().toUpperCase();
        if (p.startsWithIgnoreCase ("VORN "))
            p = p.substring (5).trim();
        return p;
    }

    // Where to look when no MIDI reaches the instrument at all.
    juce::String placeHint (juce::AudioProcessor::WrapperType wrapper)
    {
        if (wrapper == juce::AudioProcessor::wrapperType_Standalone)
            return "TURN YOUR CONTROLLER ON IN AUDIO / MIDI SETTINGS";
        if (juce::PluginHostType().isAbletonLive())
            return "LIVE: ARM THIS TRACK OR SET MONITOR TO IN";
        return "CHECK YOUR CONTROLLER SENDS TO THIS TRACK";
    }

    void flip (std::atomic<bool>& flag) noexcept
    {
        auto value = flag.load();
        while (! flag.compare_exchange_weak (value, ! value))
        {
        }
    }
}

juce::String VornTembraProcessor::getMidiActionName (int action)
{
    return MidiMap::actionName (action);
}

juce::String VornTembraProcessor::describeMidiTarget (int target) const
{
    return MidiMap::describeTarget (target);
}

void VornTembraProcessor::runMidi()
{
    if (midiMap == nullptr)
        return;

    auto& map = *midiMap;
    const auto tell = [this] (const juce::String& text)
    {
        if (onStatus != nullptr)
            onStatus (text);
    };

    // 1. A learn that is getting nowhere gets one hint of each kind.
    Hint hint = Hint::none;
    if (map.learnTarget.load() >= 0)
    {
        if (! map.keyHintShown && map.learnKeys.load() != map.learnKeysAtArm)
        {
            map.keyHintShown = true;
            hint = Hint::key;
        }
        else if (! map.timeoutHintShown && map.learnTimedOut (juce::Time::getMillisecondCounter()))
        {
            map.timeoutHintShown = true;
            hint = map.midiBlocks.load() != map.midiBlocksAtArm ? Hint::arrival : Hint::silence;
        }
    }

    // 2. The link the audio thread learned, as the user layer now holds it.
    std::optional<MidiMap::Link> learned;
    const auto result = map.learnResult.exchange (0);
    const int cell = (result & 0xFFFF) - 1;
    const int source = result >> 16;
    if (result > 0 && cell < MidiMap::kCells && (source == MidiMap::controlChange || source == MidiMap::note))
    {
        MidiMap::Link link;
        link.channel = cell / 128 + 1;
        link.number = cell % 128;
        link.source = source;
        const auto& targets = source == MidiMap::note ? map.userLayer.noteTarget : map.userLayer.ccTarget;
        link.target = targets[(size_t) cell].load() - 1;
        learned = link;
        map.saveDefault();
    }

    // 3. What else the audio thread posted since the last tick.
    const int action = map.pendingAction.exchange (-1);
    const int program = map.pendingProgram.exchange (-1);

    // 4. and 5. The learned link, then the hint.
    if (learned.has_value())
        tell ("MIDI  |  " + describeMidiTarget (learned->target) + "  <  " + MidiMap::describeControl (*learned));

    switch (hint)
    {
        case Hint::key:
            tell ("MIDI LEARN  |  THAT WAS A KEY  |  MOVE A KNOB OR FADER  |  ESC LETS GO");
            break;
        case Hint::arrival:
            tell ("MIDI LEARN  |  MIDI ARRIVES, NO KNOB YET  |  MOVE A KNOB, FADER OR BUTTON  |  ESC LETS GO");
            break;
        case Hint::silence:
        {
            const int listen = channel.load();
            if (listen >= 1 && listen <= 16)
                tell ("MIDI LEARN  |  NOTHING ON CHANNEL " + juce::String (listen) + "  |  MIDI SETTINGS > LISTENS ON > OMNI HEARS ALL");
            else
                tell ("MIDI LEARN  |  NO MIDI REACHES " + shortProductName (map.productName) + "  |  " + placeHint (wrapperType));
            break;
        }
        case Hint::none:
            break;
    }

    // 6. A program change picks a factory preset; one beyond the list is dropped.
    if (program >= 0 && loadFactoryPreset (program))
        tell ("MIDI  |  PROGRAM " + juce::String (program) + "  |  " + held.presetName.toUpperCase());

    // 7. The action.
    const int n = (int) vorn::tembra::getFactoryPresets().size();
    // The stored program is kept inside the list, so stepping always lands on a preset.
    const int at = juce::jlimit (0, juce::jmax (0, n - 1), (int) held.program);

    switch (action)
    {
        case 0: // RANDOM: the editor's timer rolls the RANDOM dock
            randomRequest = true;
            break;

        case 1: // NEXT PRESET
        case 2: // PREVIOUS PRESET
            if (n > 0 && loadFactoryPreset (action == 1 ? (at + 1) % n : (at + n - 1) % n))
                tell ("MIDI  |  " + held.presetName.toUpperCase());
            break;

        case 3: // NEXT LINE, no undo step
        {
            const int line = (juce::jlimit (0, numLines - 1, (int) held.selectedLine) + 1) % numLines;
            held.selectedLine = line;
            engine.activeLine.store (line);
            tell ("MIDI  |  LINE " + juce::String (line + 1));
            break;
        }

        case 4: // PLAY / STOP (STANDALONE): inside a host the host's transport still rules
            flip (engine.standalonePlay);
            break;

        case 5: // TIDE ON / OFF, one gesture
            if (auto* tide = params[(size_t) vorn::tembra::kVaivenTide])
            {
                const float plain = tide->convertFrom0to1 (tide->getValue());
                tide->beginChangeGesture();
                tide->setValueNotifyingHost (tide->convertTo0to1 (plain > 0.5f ? 0.0f : 1.0f));
                tide->endChangeGesture();
            }
            break;

        case 6: // FILL (HOLD)
            flip (engine.fillOn);
            break;

        case 7: // UNDO
        case 8: // REDO
        {
            const bool back = action == 7;
            const juce::String word = back ? "UNDO" : "REDO";
            if (back ? undoManager.canUndo() : undoManager.canRedo())
            {
                const auto label = vorn::tembra::ui::HistoryNames::labelOf (back ? undoManager.getUndoDescription()
                                                                                 : undoManager.getRedoDescription());
                tell ("MIDI  |  " + word + "  |  " + label.toUpperCase());
                if (back)
                    undoManager.undo();
                else
                    undoManager.redo();
            }
            else
            {
                tell ("MIDI  |  NOTHING TO " + word);
            }
            break;
        }

        default:
            break;
    }
}
