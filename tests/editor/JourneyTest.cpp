#include "Journey.h"

#include "presets/FactoryPresets.h"

// A musician's journeys through the built standalone application on a virtual screen of their
// own: each one starts the application with a fresh home folder, works it with the mouse and the
// keys, and checks what the application kept when its window was closed (the state it saved,
// the files it wrote) and what the screen showed on the way.

using vorn::test::Journey;

namespace
{
    // Factory preset list position of a name; -1 when there is none.
    int factoryIndex (juce::String const& name)
    {
        const auto& presets = vorn::tembra::getFactoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == name)
                return (int) i;
        return -1;
    }

    // Opens a menu with a click and chooses the item at position index (0 the first) with the
    // keys, as a user walks a long menu; waits for the menu to show first.
    void chooseFromMenu (Journey& j, juce::Point<float> key, int index, int button = 1)
    {
        const auto before = j.picture();
        j.click (key, button);
        // The menu's own window shows over the editor: the screen changes below the key.
        j.awaitPicture ([&] (juce::Image const& now)
                        { return j.at (now, key + juce::Point<float> (0, 40)) != j.at (before, key + juce::Point<float> (0, 40)); });
        juce::StringArray keys;
        for (int i = 0; i <= index; ++i)
            keys.add ("Down");
        keys.add ("Return");
        j.key (keys);
    }

    // The PLAY key's lamp.
    const juce::Point<float> playLamp { 46.0f, 709.0f };

#define START_JOURNEY(j, jack)                 \
    Journey j (jack);                          \
    if (j.skipped.isNotEmpty())                \
        GTEST_SKIP() << j.skipped.toRawUTF8(); \
    if (jack)                                  \
        j.chooseJack();                        \
    ASSERT_TRUE (j.open()) << j.log();
}

// Choose a factory preset from the preset menu, start the clock with Space: the output recorded
// from JACK has sound; Space stops it.
TEST (Journey, aFactoryPresetFromTheMenuPlaysThroughJack)
{
    START_JOURNEY (j, true);
    const int index = factoryIndex ("TEMBRADO");
    ASSERT_GE (index, 0);
    chooseFromMenu (j, Journey::presetKey(), index);

    const auto still = j.at (j.picture(), playLamp);
    j.key ({ "space" });
    EXPECT_TRUE (j.awaitChange (playLamp, still)) << "PLAY lights";

    const auto output = j.recordOutput (2);
    ASSERT_GT (output.getNumSamples(), 48000) << j.log();
    EXPECT_GT (Journey::peak (output), 1e-3f) << "the preset's pattern sounds";
    EXPECT_LE (Journey::peak (output), 1.0f);

    const auto playing = j.at (j.picture(), playLamp);
    j.key ({ "space" });
    EXPECT_TRUE (j.awaitChange (playLamp, playing)) << "PLAY goes out";
    EXPECT_EQ (j.at (j.picture(), playLamp), still);

    ASSERT_TRUE (j.quit()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->held.presetName, "TEMBRADO");
    EXPECT_EQ (saved->held.factory, index);
}

// Open a menu and close the window while it is open: the application ends by itself, keeping
// its state.
TEST (Journey, closingTheWindowWhileAMenuIsOpenEndsCleanly)
{
    START_JOURNEY (j, false);
    const auto before = j.picture();
    const auto below = Journey::presetKey() + juce::Point<float> (0, 60);
    j.click (Journey::presetKey());
    ASSERT_TRUE (j.awaitChange (below, j.at (before, below))) << "the preset menu opened";
    ASSERT_TRUE (j.closeByWindowManager()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->held.presetName, "INIT");
}
