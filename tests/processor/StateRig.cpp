/*
 * Shared helpers for tests of saved state: they build a processor with rich contents, save and
 * load it, and compare two processors area by area. fillRichState sets values from fixed seeds, so
 * each run gets the same state. Snapshot::of copies what a test can observe, including the ferry's
 * inbox and the files under the home folder, and changedAreas names the parts in which two
 * snapshots differ. blockOf and textOf convert between plain text and the binary block a host
 * stores.
 */
#include "StateRig.h"

#include "model/ParamTable.h"

#include <cstring>

namespace vorn::test
{
    // Cleared before as well as after each test, so that files left by a run that broke off can't
    // change the next one.
    void StateTest::SetUp()
    {
        musicFolder().getChildFile ("Karvolab").deleteRecursively();
    }

    void StateTest::TearDown()
    {
        musicFolder().getChildFile ("Karvolab").deleteRecursively();
    }

    juce::File StateTest::musicFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    }

    std::unique_ptr<Processor> StateTest::newProcessor()
    {
        auto p = std::make_unique<Processor>();
        // Anything the constructor put in the history is dropped, so tests can count undo steps
        // from zero.
        p->undoManager.clearUndoHistory();
        return p;
    }

    // Takes a value in the parameter's own units and sets it as a host would, normalised and with
    // listeners told. The index must belong to a ranged parameter.
    void setPlain (Processor& p, int index, float plain)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Gives 0 for a parameter that isn't ranged, where setPlain fails the test.
    float plainOf (Processor& p, int index)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }

    juce::MemoryBlock saveState (Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void loadState (Processor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Builds a block of four magic bytes, a four-byte length, the UTF-8 text and a closing zero
    // byte. The text "AB" gives 4 + 4 + 2 + 1 = 11 bytes. magic must point to at least four bytes.
    juce::MemoryBlock blockOf (const juce::String& text, const char* magic, std::optional<juce::uint32> length)
    {
        const auto* utf8 = text.toRawUTF8();
        const auto bytes = (int) std::strlen (utf8);

        juce::MemoryBlock block;
        block.append (magic, 4);
        // The length is stored little-endian on any machine. A caller can pass its own, to make a
        // block whose length doesn't match its text.
        const auto word = juce::ByteOrder::swapIfBigEndian (length.value_or ((juce::uint32) bytes));
        block.append (&word, 4);
        block.append (utf8, (size_t) bytes);
        block.append ("", 1);
        return block;
    }

    // Reverses blockOf but ignores the magic and the stored length: the text is whatever lies
    // between the first 8 bytes and the last one.
    juce::String textOf (const juce::MemoryBlock& block)
    {
        // 8 bytes of header and 1 closing zero make 9, so a block this short has no text, and the
        // subtraction below can't go negative.
        if (block.getSize() <= 9)
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    std::array<float, Processor::numParams> drawnShoreValues (juce::Random& random)
    {
        std::array<float, Processor::numParams> values {};
        for (int j = 0; j < Processor::numParams; ++j)
        {
            const auto& row = tembra::getParamSpec (j);
            const float drawn = row.min + (row.max - row.min) * random.nextFloat();
            // Discrete parameters take whole numbers only, so the drawn value is rounded.
            values[(size_t) j] = row.isDiscrete() ? std::round (drawn) : drawn;
        }
        return values;
    }

    // The same seed gives the same pattern, so two tests or two processors can be compared. The
    // order of the random draws matters: adding or moving one changes every value after it.
    tembra::Pattern richPattern (int seed)
    {
        juce::Random random (seed);
        tembra::Pattern pattern;

        for (auto& line : pattern.lines)
        {
            line.length = 1 + random.nextInt (64);
            line.speed = random.nextInt (7);

            // Moves on by 1 to 5 steps, which leaves gaps of untouched default steps between the
            // filled ones.
            for (int s = 0; s < tembra::kStepsPerLine; s += 1 + random.nextInt (5))
            {
                auto& step = line.steps[(size_t) s];
                step.trig = random.nextBool();
                // Each filled step is either a trig or a lock trig, never both.
                step.lockTrig = ! step.trig;
                step.note = random.nextInt (128);
                // Values such as this are multiples of 1/8 or 1/4, which a float holds exactly, so
                // they can be compared without a tolerance. Here they run from 0.125 to 1.
                step.velocity = 0.125f * (float) (1 + random.nextInt (8));
                step.length = 0.25f * (float) (1 + random.nextInt (16));
                // Runs from -0.5 to 0.5, as nextInt (9) - 4 gives -4 to 4.
                step.micro = 0.125f * (float) (random.nextInt (9) - 4);
                step.retrigCount = random.nextInt (17);
                step.retrigRate = random.nextInt (6);
                step.retrigSlope = 0.25f * (float) (random.nextInt (9) - 4);
                step.condition = random.nextInt (26);
                step.probability = 0.125f * (float) random.nextInt (9);
                step.slide = random.nextBool();

                // Locks on distinct controls of the line, as the editor makes them.
                step.lockCount = random.nextInt (4);
                // Up to three locks follow on from here, so the highest control is 46 + 2 = 48.
                const int firstLock = 1 + random.nextInt (46);
                for (int l = 0; l < step.lockCount; ++l)
                {
                    const int k = firstLock + l;
                    const auto& row = tembra::getLineSpec (k);
                    // Places the value on one of nine points from the control's minimum to its
                    // maximum, in eighths of its range.
                    step.locks[(size_t) l] = { k, row.min + (row.max - row.min) * 0.125f * (float) random.nextInt (9) };
                }

                // At most two, on cables 0 and 1, with amounts from -1 to 1.
                step.cableLockCount = random.nextInt (3);
                for (int c = 0; c < step.cableLockCount; ++c)
                    step.cableLocks[(size_t) c] = { c, 0.125f * (float) (random.nextInt (17) - 8) };
            }
        }
        return pattern;
    }

    // The steps build on each other: the parameters come first, as the pad engine reads them, and
    // held must be complete before it is published.
    void fillRichState (Processor& p)
    {
        juce::Random random (4711);

        // Parameters of every kind, the pad's four among them.
        for (int i = 0; i < (int) p.getParameters().size(); i += 3)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
            const auto& range = parameter->getNormalisableRange();
            setPlain (p, i, range.convertFrom0to1 (random.nextFloat()));
        }
        p.parameters.syncToTree();

        // The pad engine plays its axis targets from the pad values just set on its next tick;
        // run that tick now, so no later message-thread tick changes the state under a test.
        p.padEngine->timerCallback();

        auto& held = p.held;
        // The É is outside ASCII, so text that loses its encoding on the way shows up as a changed
        // name.
        held.presetName = juce::String::fromUTF8 ("NOCHE DE PRUEBA É");
        held.program = 7;
        held.factory = 7;
        held.selectedLine = 3;
        held.pattern = richPattern (1);
        held.cords.count = 3;
        held.cords.cords[0] = { 0, 4, 2, 5, 0.5f, true };
        held.cords.cords[1] = { 7, 13, 1, 19, -0.25f, false };
        held.cords.cords[2] = { 3, 10, 3, 0, 1.0f, false };
        held.kitName = "KIT UNO";
        held.sequenceName = "SECUENCIA";
        held.currentPattern = 9;
        // Handed to the engine as every edit does: otherwise the processor's timer finds the
        // engine on another slot and follows it, as after a switch the engine made itself.
        p.publishHeld();

        // Takes the first slot, one near it and slot 127, each with a different seed, so that
        // mixed-up slots are noticed.
        p.patternBank[0] = richPattern (2);
        p.patternBank[5] = richPattern (3);
        p.patternBank[127] = richPattern (4);
        p.patternBank[20].lines[2].length = 7; // a slot changed only in length is not stored

        Shores shores;
        // Slots B, D and H. A is left out because putShores never hands it to the ferry.
        for (int slot : { 1, 3, 7 })
        {
            Processor::Shore shore;
            shore.name = "SHORE " + juce::String (slot);
            shore.values = drawnShoreValues (random);
            // TEMPO and the VAIVÉN controls are no part of a stored shore.
            for (int j = tembra::kTempo; j <= tembra::kVaivenPadY; ++j)
                shore.values[(size_t) j] = tembra::getParamSpec (j).defaultValue;
            shores[(size_t) slot] = shore;
        }
        // Assigning p.shores directly would leave the ferry's inbox empty, and the snapshot
        // compares that too.
        p.putShores (shores);

        p.midiMap->linkUser (MidiMap::controlChange, 1, 21, 17);
        p.midiMap->linkUser (MidiMap::note, 2, 60, MidiMap::kActionBase + 4);
        p.midiMap->linkUser (MidiMap::nrpn, 3, 300, 440);

        p.channel.store (5);
        p.programChange.store (false);
        p.thru.store (true);
        p.outChannel.store (9);
        p.outsMask.store (0b10100101);
    }

    namespace
    {
        // Turns a link into one line of text that can be compared and printed. min and max keep
        // six decimals, so a smaller difference goes unseen.
        juce::String describe (const MidiMap::Link& link)
        {
            return juce::StringArray { juce::String (link.source), juce::String (link.channel), juce::String (link.number),
                                       juce::String (link.target), juce::String (link.mode), juce::String (link.min, 6),
                                       juce::String (link.max, 6), juce::String ((int) link.invert),
                                       juce::String ((int) link.pickup), juce::String ((int) link.fromMap) }
                .joinIntoString (" ");
        }
    }

    Snapshot Snapshot::of (Processor& p)
    {
        Snapshot s;
        for (int i = 0; i < (int) p.getParameters().size(); ++i)
            s.params.push_back (plainOf (p, i));

        s.held = p.held;
        s.bank = p.patternBank;
        s.shores = p.shores;

        // Place A and absent places stay empty here, so old values still lying in the inbox don't
        // count as a difference.
        s.ferryInbox.resize (vaiven::kPlaces);
        {
            // Held only while the inbox is copied; the slow walk through the files comes after its
            // release.
            const juce::SpinLock::ScopedLockType hold (p.ferry.lock);
            for (int i = 1; i < vaiven::kPlaces; ++i)
                if (p.ferry.present[i])
                    s.ferryInbox[(size_t) i] = p.ferry.inbox[(size_t) i];
        }

        s.channel = p.channel.load();
        s.outChannel = p.outChannel.load();
        s.programChange = p.programChange.load();
        s.thru = p.thru.load();
        s.outsMask = p.outsMask.load();

        for (const auto& link : p.midiMap->getLinks())
            s.links.push_back (describe (link));

        s.undo = p.undoManager.getUndoDescriptions();
        s.canUndo = p.undoManager.canUndo();
        s.canRedo = p.undoManager.canRedo();

        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // Walks all folders below home and keeps a hash for each file, so a file that is added,
        // removed or rewritten shows up as a change.
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFiles))
        {
            const auto& file = entry.getFile();
            s.files[file.getRelativePathFrom (home)] = juce::String (file.loadFileAsString().hashCode64());
        }
        return s;
    }

    // Compares the fields one by one, so a field added to Held has to be added here too, or its
    // changes go unnoticed.
    bool sameHeld (const Processor::Held& a, const Processor::Held& b)
    {
        return a.presetName == b.presetName && a.program == b.program && a.factory == b.factory
               && a.selectedLine == b.selectedLine && a.pattern == b.pattern && a.cords == b.cords
               && a.kitName == b.kitName && a.sequenceName == b.sequenceName && a.currentPattern == b.currentPattern;
    }

    // Two empty slots are equal. Values are compared exactly, so a shore holding a value that is
    // no number differs even from itself.
    bool sameShores (const Shores& a, const Shores& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Checked first, so that the names and values below are read only when both slots are
            // filled.
            if (a[i].has_value() != b[i].has_value())
                return false;
            if (a[i].has_value() && (a[i]->name != b[i]->name || a[i]->values != b[i]->values))
                return false;
        }
        return true;
    }

    // An empty set means that the snapshots agree. Names instead of a plain yes or no let a failed
    // test print which part changed.
    std::set<juce::String> changedAreas (const Snapshot& a, const Snapshot& b)
    {
        std::set<juce::String> areas;
        if (a.params != b.params)
            areas.insert ("params");
        if (! sameHeld (a.held, b.held))
            areas.insert ("held");
        if (a.bank != b.bank)
            areas.insert ("bank");
        if (! sameShores (a.shores, b.shores))
            areas.insert ("shores");
        if (a.ferryInbox != b.ferryInbox)
            areas.insert ("ferry");
        // The four MIDI settings share one name, so the result doesn't tell which of them differs.
        if (a.channel != b.channel || a.outChannel != b.outChannel || a.programChange != b.programChange
            || a.thru != b.thru)
            areas.insert ("midiSettings");
        if (a.outsMask != b.outsMask)
            areas.insert ("outs");
        if (a.links != b.links)
            areas.insert ("links");
        if (a.undo != b.undo || a.canUndo != b.canUndo || a.canRedo != b.canRedo)
            areas.insert ("undo");
        if (a.files != b.files)
            areas.insert ("files");
        return areas;
    }
}
