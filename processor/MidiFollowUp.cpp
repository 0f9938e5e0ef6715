#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"
#include "model/ControlValues.h"
#include "presets/FactoryPresets.h"

namespace
{
    using vorn::MidiMap;
    using Hint = MidiMap::FollowUp::Hint;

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
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (midiMap == nullptr)
        return;

    const auto tell = [this] (const juce::String& text)
    {
        if (onStatus != nullptr)
            onStatus (text);
    };

    // 1. to 3. The learn's news, the action and the program the audio thread posted.
    const auto news = midiMap->takeFollowUp (juce::Time::getMillisecondCounter());
    const int action = news.action;
    const int program = news.program;

    // 4. and 5. The learned link, then the hint.
    if (news.learned.has_value())
        tell ("MIDI  |  " + describeMidiTarget (news.learned->target) + "  <  " + MidiMap::describeControl (*news.learned));

    switch (news.hint)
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
                tell ("MIDI LEARN  |  NO MIDI REACHES " + shortProductName (midiMap->productName) + "  |  " + placeHint (wrapperType));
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
                tide->setValueNotifyingHost (tide->convertTo0to1 (vorn::tembra::isOn (plain) ? 0.0f : 1.0f));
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
