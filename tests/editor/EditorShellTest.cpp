/*
 * Builds the real editor through EditorRig and checks its first state, stored settings, control
 * wiring and clean-up on closing. Stored values must be in place before a rig is built, since the
 * tests read the result straight after construction. The skin and the default look-and-feel are
 * shared by the whole process and can carry over from one rig to the next. Closing the rig's
 * editor leaves the processor alive, so what the editor left behind can be inspected.
 */
#include "EditorRig.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using vorn::test::EditorRig;

TEST (EditorShell, aFirstStartOpensNocheOnTheBoardWithTheSrcPageAndCableOn)
{
    // The skin outlives a rig, so it starts on the other value here; otherwise a noche left by an
    // earlier test would satisfy the check.
    vorn::tembra::currentSkin() = vorn::tembra::Skin::vorn;
    EditorRig rig;
    auto& e = *rig.editor;

    EXPECT_EQ (vorn::tembra::currentSkin(), vorn::tembra::Skin::noche);
    EXPECT_TRUE (e.boardView.isVisible());
    EXPECT_FALSE (e.sequenceGrid.isVisible());
    EXPECT_FALSE (e.sequenceShown);
    EXPECT_TRUE (e.boardTab.getToggleState());
    EXPECT_FALSE (e.sequenceTab.getToggleState());
    EXPECT_EQ (e.deskPage, 1);
    EXPECT_EQ (e.deskSection, 0);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (e.pageKeys[(size_t) k]->getToggleState(), k == 1) << "page key " << k;
    EXPECT_TRUE (e.cableMode);
    EXPECT_FALSE (e.holdMode);
    EXPECT_FALSE (e.funcMode);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.newTrigStep.note, 48);
    EXPECT_EQ (e.shownLine, 0);
    EXPECT_EQ (e.getWidth(), 1240) << "scale 1 fits the test's screen";
    EXPECT_EQ (e.getHeight(), 900);
    EXPECT_TRUE (e.isResizable());
    // The limits are half and 1.75 times the 1240 by 900 base: 620 by 450 and 2170 by 1575, so
    // both ends keep the fixed aspect ratio.
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 620);
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 2170);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 450);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 1575);
    EXPECT_DOUBLE_EQ (e.getConstrainer()->getFixedAspectRatio(), 1240.0 / 900.0);
    EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (0, 0, 1240, 900));
    EXPECT_EQ (e.vaivenKey.getButtonText(), juce::String::fromUTF8 ("VAIV\xc3\x89N"));
    EXPECT_EQ (e.randomKey.getName(), e.randomKey.getTooltip());
    EXPECT_EQ (e.undoKey.getTooltip(), "UNDO (ctrl-Z)");
    EXPECT_EQ (e.midiKey.getName(), "MIDI");
    EXPECT_EQ (e.wxyzKey.iconType, 7);
}

TEST (EditorShell, theSettingsFileLivesInTheMakersConfigFolderAndKeepsTheView)
{
    const auto file = EditorRig::settingsFile();
    {
        // This scope destroys the first rig before the file is read, so the check sees what a
        // finished session leaves on disk.
        EditorRig rig;
        rig.editor->showSequence (true);
    }
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));

    EditorRig again;
    EXPECT_TRUE (again.editor->sequenceShown);
    EXPECT_TRUE (again.editor->sequenceGrid.isVisible());
    EXPECT_FALSE (again.editor->boardView.isVisible());
    EXPECT_TRUE (again.editor->sequenceTab.getToggleState());
}

TEST (EditorShell, theStoredSkinPicksNocheForAnyNonZeroValue)
{
    struct Case
    {
        juce::var stored;
        vorn::tembra::Skin expected;
    };
    // The values 7 and -2 rule out a test for exactly 1 or for a positive number.
    for (const auto& c : { Case { 0, vorn::tembra::Skin::vorn }, Case { 1, vorn::tembra::Skin::noche }, Case { 7, vorn::tembra::Skin::noche },
                           Case { -2, vorn::tembra::Skin::noche } })
    {
        EditorRig::store ("skin", c.stored);
        EditorRig rig;
        EXPECT_EQ (vorn::tembra::currentSkin(), c.expected) << c.stored.toString();
    }
}

TEST (EditorShell, theLineFadersCarryTheirLevelsAsMidiTargetsAndEditThem)
{
    EditorRig rig;
    for (int n = 0; n < 8; ++n)
    {
        auto& fader = *rig.editor->lineFaders[(size_t) n];
        const int index = n * 50 + 1;
        EXPECT_EQ ((int) fader.getProperties()["midiTarget"], index);
        EXPECT_EQ (fader.getTooltip(), "LINE " + juce::String (n + 1) + " LEVEL (CENTRAL)");
        // A colour with its top alpha bit set is negative as an int, so the property is cast back
        // to unsigned before comparing.
        EXPECT_EQ ((juce::uint32) (int) fader.getProperties()["tint"], vorn::tembra::lineColour (n).getARGB());
        EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_TRUE (fader.isVisible());

        // Each fader gets its own value, from 0.25 to 0.60, so one wired to the wrong line shows.
        // The synchronous notification runs the listeners before the parameter is read.
        fader.setValue (0.25 + 0.05 * n, juce::sendNotificationSync);
        EXPECT_NEAR (rig.plain (index), 0.25 + 0.05 * n, 1e-4) << "line " << n + 1;
    }
}

TEST (EditorShell, tempoShowsOnlyInTheStandaloneApplication)
{
    for (const bool standalone : { false, true })
    {
        EditorRig rig (standalone);
        auto& e = *rig.editor;
        EXPECT_EQ (e.tempoKnob.isVisible(), standalone);
        EXPECT_EQ (e.playKey.isVisible(), standalone);
        EXPECT_EQ (e.stopKey.isVisible(), standalone);
        EXPECT_EQ ((int) e.tempoKnob.getProperties()["midiTarget"], 414);

        // This runs for the plugin case too: the hidden knob must still edit its parameter.
        e.tempoKnob.setValue (133.0, juce::sendNotificationSync);
        EXPECT_NEAR (rig.plain (414), 133.0f, 0.01f);
    }
}

TEST (EditorShell, noStatusTextReachesAnEditorThatIsGone)
{
    EditorRig rig;
    ASSERT_TRUE (rig.processor->onStatus != nullptr);
    rig.processor->onStatus ("MIDI  |  HELLO");
    EXPECT_EQ (rig.editor->message, "MIDI  |  HELLO");

    // The processor lives on after the editor, so the callback must be cleared or it could still
    // reach a destroyed object.
    rig.close();
    EXPECT_TRUE (rig.processor->onStatus == nullptr);
}

TEST (EditorShell, theEditorHandsTheDesktopLookBackWhenItGoes)
{
    EditorRig rig;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &rig.editor->lookAndFeel);
    EXPECT_EQ (&rig.editor->getLookAndFeel(), &rig.editor->lookAndFeel);
    rig.close();
    EXPECT_EQ (dynamic_cast<vorn::tembra::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (EditorShell, thePluginEntryMakesThisEditorInEveryFormat)
{
    // The processor is declared first so that the editor is destroyed before it, as JUCE requires.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_NE (dynamic_cast<VornTembraEditor*> (editor.get()), nullptr);
}

TEST (EditorShell, aDamagedSettingsFileGivesTheDefaults)
{
    const auto file = EditorRig::settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A file cut off in the middle, ending in bytes that are no text.
    std::string bytes = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"skin\" val=\"0\"/><VALUE name=";
    for (int i = 0; i < 40; ++i)
        bytes += "\x01\xff";
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    {
        EditorRig rig;
        // The skin entry before the cut is complete and says 0, which would select vorn. Getting
        // noche shows that nothing is salvaged from a damaged file.
        EXPECT_EQ (vorn::tembra::currentSkin(), vorn::tembra::Skin::noche);
        EXPECT_FALSE (rig.editor->sequenceShown);
        EXPECT_EQ (rig.editor->getWidth(), 1240);
    }

    // NaN fails every ordered comparison, so a simple range check can let it through, and JUCE
    // reads text without digits as 0. All of these must give scale 1, not the 620 minimum.
    for (const auto* scale : { "nan", "inf", "-inf", "abc", "0" })
    {
        EditorRig::store ("scale", juce::String (scale));
        EditorRig rig;
        EXPECT_EQ (rig.editor->getWidth(), 1240) << scale;
        EXPECT_EQ (rig.editor->getHeight(), 900) << scale;
    }
}
