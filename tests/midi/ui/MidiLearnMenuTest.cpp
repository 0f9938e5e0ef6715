/*
 * Drives the MIDI learn menus without showing them: a built menu is flattened to text lines, and
 * item ids go straight to the handlers as if they had been chosen. Each test makes its own Rig,
 * which owns a processor and gathers the notices, then reads the outcome from the map's
 * learnTarget and links. The single menu uses ids 1 to 3; the list menu numbers a learn and forget
 * pair per target from 100 and shares cancel, 3. The last two tests go through the audio block and
 * through callbacks tied to a component.
 */
#include "midi/ui/MidiLearnMenu.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vorn::tembra::ui;
using vorn::MidiMap;

namespace
{
    constexpr int cutoff = 17;   // line 1's CUTOFF
    constexpr int lineOn = 0;    // line 1's own switch
    constexpr int padX = 440;    // the pad's X axis
    constexpr int fill = 100006; // the MIDI action FILL (HOLD)

    // The menu as lines "id text" and "# header", in order.
    juce::StringArray snapshot (juce::PopupMenu const& menu)
    {
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else
            {
                lines.add (juce::String (item.itemID) + " " + item.text);
                // An item that doesn't apply is left out of these menus, not greyed, so each entry
                // must be enabled, unticked and no separator.
                EXPECT_TRUE (item.isEnabled) << item.text;
                EXPECT_FALSE (item.isTicked) << item.text;
                EXPECT_FALSE (item.isSeparator);
            }
        }
        return lines;
    }

    juce::StringArray lines (std::initializer_list<juce::String> texts)
    {
        juce::StringArray a;
        for (const auto& t : texts)
            a.add (t);
        return a;
    }

    struct Rig
    {
        Rig() { processor = std::make_unique<VornTembraProcessor>(); }

        MidiMap& map() { return *processor->midiMap; }
        Say sayInto()
        {
            // The function holds a pointer to this rig, so the rig must outlive whatever keeps it.
            return [this] (juce::String const& text)
            { said.add (text); };
        }

        std::unique_ptr<VornTembraProcessor> processor;
        juce::StringArray said;
    };

    const juce::String learnWords = "  -  then move a knob or fader on your controller";
}

TEST (MidiLearnMenu, theSingleMenuOffersLearnThenForgetThenCancel)
{
    Rig rig;
    // With no link and no learn armed, neither FORGET nor CANCEL has anything to act on.
    EXPECT_EQ (snapshot (buildMidiMenu (*rig.processor, cutoff)),
               lines ({ "# 1 CUTOFF  |  MIDI", "1 MIDI LEARN" + learnWords }));

    rig.map().linkUser (MidiMap::controlChange, 2, 21, cutoff);
    rig.map().armLearn (padX);
    EXPECT_EQ (snapshot (buildMidiMenu (*rig.processor, cutoff)),
               lines ({ "# 1 CUTOFF  |  MIDI", "1 MIDI LEARN" + learnWords, "2 FORGET MIDI  (CC 21, channel 2)",
                        "3 CANCEL MIDI LEARN" }))
        << "a learn armed for another target can be called off here too";

    // A note link is written with the word CC before its number.
    rig.map().linkUser (MidiMap::note, 1, 60, lineOn);
    EXPECT_EQ (snapshot (buildMidiMenu (*rig.processor, lineOn))[2], "2 FORGET MIDI  (CC 60, channel 1)");
}

TEST (MidiLearnMenu, theSingleMenuArmsForgetsAndCancels)
{
    Rig rig;
    auto& map = rig.map();
    const auto name = rig.processor->describeMidiTarget (cutoff);

    map.armLearn (padX);
    // Set beforehand to show that arming clears both hints and copies the block count, 7, into
    // midiBlocksAtArm.
    map.timeoutHintShown = map.keyHintShown = true;
    map.midiBlocks.store (7);
    handleMidiMenu (*rig.processor, cutoff, name, midimenu::learn, rig.sayInto());
    EXPECT_EQ (map.learnTarget.load(), cutoff) << "the learn moves to this target";
    EXPECT_EQ (map.midiBlocksAtArm, 7);
    EXPECT_FALSE (map.timeoutHintShown || map.keyHintShown);
    EXPECT_EQ (rig.said.joinIntoString ("\n"), "MIDI LEARN  |  1 CUTOFF  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");

    handleMidiMenu (*rig.processor, cutoff, name, midimenu::cancel, rig.sayInto());
    // -1 stands for no learn armed.
    EXPECT_EQ (map.learnTarget.load(), -1);
    EXPECT_EQ (rig.said[1], "MIDI LEARN  |  CANCELLED");

    // Linked in both layers and twice in the user's: one FORGET item, the first link's numbers,
    // and choosing it drops them all.
    map.linkUser (MidiMap::controlChange, 1, 30, cutoff);
    // These two go straight into the layers' cells, which hold the target plus one: CUTOFF, 17, is
    // stored as 18.
    map.userLayer.storeCc (MidiMap::cellIndex (1, 31), cutoff + 1, MidiMap::kLearnedFlags);
    map.mapLayer.storeCc (MidiMap::cellIndex (5, 40), cutoff + 1, 0);
    const auto items = snapshot (buildMidiMenu (*rig.processor, cutoff));
    // Header, LEARN and one FORGET: three links to the target still make a single item. CANCEL is
    // absent because the learn was called off above.
    EXPECT_EQ (items.size(), 3);
    EXPECT_EQ (items[2], "2 FORGET MIDI  (CC 30, channel 1)");
    handleMidiMenu (*rig.processor, cutoff, name, midimenu::forget, rig.sayInto());
    for (const auto& link : map.getLinks())
        EXPECT_NE (link.target, cutoff);
    EXPECT_EQ (rig.said[2], "MIDI  |  1 CUTOFF  |  FORGOTTEN");

    // A dismissal or an unknown result does nothing and says nothing.
    for (int result : { 0, 4, 101 })
        handleMidiMenu (*rig.processor, cutoff, name, result, rig.sayInto());
    // Still the three notices from learn, cancel and forget.
    EXPECT_EQ (rig.said.size(), 3);
    EXPECT_EQ (map.learnTarget.load(), -1);

    // Without a notice function the menu still acts.
    handleMidiMenu (*rig.processor, cutoff, name, midimenu::learn, {});
    EXPECT_EQ (map.learnTarget.load(), cutoff);
}

TEST (MidiLearnMenu, theListMenuNumbersItsTargetsInPairs)
{
    Rig rig;
    const std::vector<int> pad { 440, 441, 442, 443 };
    EXPECT_EQ (snapshot (buildMidiMenuFor (*rig.processor, {}, "THE PAD")), lines ({ "# THE PAD  |  MIDI" }));

    rig.map().linkUser (MidiMap::controlChange, 3, 1, 441);
    rig.map().armLearn (cutoff);
    // Learn is 100 plus twice the position in the list, forget is one more: PAD Y at position 1
    // gets 102 and 103. An unlinked target leaves its forget number unused, so 101, 105 and 107
    // are missing.
    EXPECT_EQ (snapshot (buildMidiMenuFor (*rig.processor, pad, "THE PAD")),
               lines ({ "# THE PAD  |  MIDI", "100 MIDI LEARN PAD X" + learnWords, "102 MIDI LEARN PAD Y" + learnWords,
                        "103 FORGET MIDI PAD Y  (CC 1, channel 3)", "104 MIDI LEARN PAD Z" + learnWords,
                        "106 MIDI LEARN PAD W" + learnWords, "3 CANCEL MIDI LEARN" }));
    // CANCEL depends on the armed learn alone, not on the targets listed.
    EXPECT_EQ (snapshot (buildMidiMenuFor (*rig.processor, {}, "THE PAD")),
               lines ({ "# THE PAD  |  MIDI", "3 CANCEL MIDI LEARN" }));
}

TEST (MidiLearnMenu, theListMenuActsOnTheTargetItsIdNames)
{
    Rig rig;
    auto& map = rig.map();
    const std::vector<int> pad { 440, 441, 442, 443 };
    map.linkUser (MidiMap::controlChange, 3, 1, 441);

    // 104 is even, so it learns, and (104 - 100) / 2 = 2 picks pad[2], target 442. 103 below is
    // the odd half of pair 1 and forgets 441.
    handleMidiMenuFor (*rig.processor, pad, 104, rig.sayInto());
    EXPECT_EQ (map.learnTarget.load(), 442);
    EXPECT_EQ (rig.said[0], "MIDI LEARN  |  PAD Z  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");

    handleMidiMenuFor (*rig.processor, pad, 103, rig.sayInto());
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_EQ (rig.said[1], "MIDI  |  PAD Y  |  FORGOTTEN");

    // Ids past the list, between the items and below them do nothing.
    for (int result : { 0, 1, 2, 99, 108, 109, 1000 })
        handleMidiMenuFor (*rig.processor, pad, result, rig.sayInto());
    // 108 and 109 would be pair 4, but four targets end at pair 3. Ids 1 and 2 have a meaning only
    // in the single menu.
    EXPECT_EQ (rig.said.size(), 2);
    EXPECT_EQ (map.learnTarget.load(), 442);

    handleMidiMenuFor (*rig.processor, {}, midimenu::cancel, rig.sayInto());
    EXPECT_EQ (map.learnTarget.load(), -1);
    EXPECT_EQ (rig.said[2], "MIDI LEARN  |  CANCELLED");
}

TEST (MidiLearnMenu, aLearnArmedFromTheMenuTakesTheNextControlThroughTheAudioBlock)
{
    Rig rig;
    auto& p = *rig.processor;
    p.onStatus = rig.sayInto();
    handleMidiMenu (p, fill, p.describeMidiTarget (fill), midimenu::learn, rig.sayInto());
    handleMidiMenu (p, cutoff, p.describeMidiTarget (cutoff), midimenu::learn, rig.sayInto());

    // The processor has to be prepared before it is given a block. The control change sits at
    // sample 10, inside the 256 of that block.
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (4, 74, 100), 10);
    p.processBlock (audio, midi);
    // Links and notices are read only after both steps, the audio block and then runMidi().
    p.runMidi();

    const auto links = rig.map().getLinks();
    ASSERT_EQ (links.size(), 1u) << "the second arm replaced the first";
    EXPECT_EQ (links[0].target, cutoff);
    EXPECT_EQ (links[0].number, 74);
    EXPECT_EQ (links[0].channel, 4);
    // One control uses up the learn, so the next one moved would not be linked as well.
    EXPECT_EQ (rig.map().learnTarget.load(), -1);
    // Two notices come from arming through the menu; the third arrives through onStatus when the
    // link is made.
    ASSERT_EQ (rig.said.size(), 3);
    EXPECT_TRUE (rig.said[2].startsWith ("MIDI  |  1 CUTOFF  <  CC 74")) << rig.said[2];
    p.releaseResources();
}

TEST (MidiLearnMenu, aResultAfterTheMenusComponentIsGoneDoesNothing)
{
    Rig rig;
    auto owner = std::make_unique<juce::Component>();
    // Both callbacks are made while the component lives, as they would be when a menu opens, and
    // are called later with the chosen id.
    const auto single = midiMenuResult (*rig.processor, cutoff, *owner, rig.sayInto());
    const auto list = midiMenuForResult (*rig.processor, { padX }, *owner, rig.sayInto());
    list (100);
    EXPECT_EQ (rig.map().learnTarget.load(), padX) << "while the component lives the result acts";

    owner.reset();
    single (midimenu::learn);
    list (100);
    single (midimenu::cancel);
    // A live callback would have moved the learn to CUTOFF or cancelled it to -1. The repeated
    // list (100) would leave the same target, so only the count of notices shows that it did
    // nothing.
    EXPECT_EQ (rig.map().learnTarget.load(), padX);
    EXPECT_EQ (rig.said.size(), 1);
}
