/*
 * Checks which text the editor's status line shows: a notice set with say comes first, then the
 * hint of what the mouse is over, then the reason why a line is silent. Age is tested without
 * waiting, by setting messageTime back and calling expireMessage or timerCallback by hand. The
 * rules for silence are tested apart from the editor, by giving silenceHintFor a plain table of
 * values to read.
 */
#include "EditorRig.h"

#include "editor/StatusLine.h"

using vorn::test::EditorRig;

TEST (StatusLine, aNoticeReplacesTheLastAtOnceAndExpiresAfterFiveSeconds)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.say ("FIRST");
    e.say ("SECOND");
    EXPECT_EQ (e.statusText(), "SECOND");
    const auto stamped = e.messageTime;
    // Shows that say stamped the notice with the present time; the 1000 ms leave room for a slow
    // machine.
    EXPECT_LE (juce::Time::getMillisecondCounter() - stamped, 1000u);

    // 4900 and 5100 ms lie on either side of the 5000 ms limit. The 100 ms of slack keep the time
    // that passes before the call from tipping the first case over.
    e.messageTime = juce::Time::getMillisecondCounter() - 4900;
    e.expireMessage();
    EXPECT_EQ (e.message, "SECOND") << "not yet 5000 ms old";

    e.messageTime = juce::Time::getMillisecondCounter() - 5100;
    e.expireMessage();
    EXPECT_TRUE (e.message.isEmpty());
}

TEST (StatusLine, aNoticeStaysWhileAMidiLearnIsArmed)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.say ("MIDI LEARN  |  MOVE A CONTROL");
    // A minute is far past the limit, so only the armed learn can keep the notice.
    e.messageTime = juce::Time::getMillisecondCounter() - 60000;
    rig.processor->midiMap->learnTarget.store (7);
    e.expireMessage();
    EXPECT_EQ (e.message, "MIDI LEARN  |  MOVE A CONTROL");

    // -1 stands for no learn, and the old notice then goes at the next call.
    rig.processor->midiMap->learnTarget.store (-1);
    e.expireMessage();
    EXPECT_TRUE (e.message.isEmpty()) << "the learn ended and the notice is old";
}

TEST (StatusLine, theNoticeGoesBeforeTheHoverHintAndTheHintBeforeTheSilence)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.setPlain (0, 0.0f); // line 1 muted
    e.updateSilenceHint();
    EXPECT_EQ (e.statusText(), "LINE 1 IS MUTED (ITS KEY)  |  IT PLAYS NOTHING");

    // Calling an empty std::function throws, so the test stops here if the editor has not
    // connected the hint.
    ASSERT_TRUE (e.boardView.onHint != nullptr);
    e.boardView.onHint ("A CORD");
    EXPECT_EQ (e.statusText(), "A CORD");
    e.say ("A NOTICE");
    // The hint is stored although the notice hides it, which is why it appears as soon as the
    // notice is cleared.
    e.sequenceGrid.onHint ("A STEP");
    EXPECT_EQ (e.hint, "A STEP");
    EXPECT_EQ (e.statusText(), "A NOTICE");
    e.say ({});
    EXPECT_EQ (e.statusText(), "A STEP");
    // The board clears a hint that the sequence grid had set: both write the same field, and the
    // last call counts.
    e.boardView.onHint ({});
    EXPECT_EQ (e.statusText(), "LINE 1 IS MUTED (ITS KEY)  |  IT PLAYS NOTHING");
}

TEST (StatusLine, theSilenceHintTakesTheFirstRuleThatHolds)
{
    using vorn::tembra::silenceHintFor;
    struct Case
    {
        const char* what;
        int line;
        // Pairs of parameter index and value. Each line has 50 parameters, so 101 is 2 * 50 + 1,
        // the level of line index 2, and 374 is 7 * 50 + 24, COLGAR of line index 7. 400 (the
        // sequencer) and 413 (the output level) lie behind the eight lines and belong to none.
        std::vector<std::pair<int, float>> values;
        bool anyCord;
        bool trig;
        const char* expected;
    };
    // Rows with two causes fix which rule comes first, and the pairs around 0.01 and -23 fix that
    // both limits are strict: a value exactly on the limit still plays.
    const Case cases[] = {
        { "muted and level 0: the mute", 2, { { 100, 0.0f }, { 101, 0.0f } }, false, false, "LINE 3 IS MUTED (ITS KEY)  |  IT PLAYS NOTHING" },
        { "level below 0.01", 2, { { 101, 0.009f } }, false, false, "LINE 3 LEVEL ALL THE WAY DOWN (CENTRAL)" },
        { "level at 0.01 plays", 2, { { 101, 0.01f } }, false, false, "" },
        { "TIMBRE off without cords", 0, { { 6, 0.0f }, { 24, 0.0f } }, false, false, "TIMBRE OFF  |  NOTHING GOES INTO THE LINE" },
        { "TIMBRE off with a cord: the next rule", 0, { { 6, 0.0f }, { 24, 0.0f } }, true, false, "COLGAR OFF  |  A PLAIN VCA: NO VACTROL, NO TONE" },
        { "COLGAR off", 7, { { 374, 0.0f } }, false, false, "COLGAR OFF  |  A PLAIN VCA: NO VACTROL, NO TONE" },
        { "trigs with the sequencer off", 0, { { 400, 0.0f } }, false, true, "THE SEQUENCER IS OFF (RESET > PLAY TURNS IT ON)  |  THE STEPS WAIT" },
        { "no trigs, sequencer off, output down", 0, { { 400, 0.0f }, { 413, -24.0f } }, false, false, "LEVEL ALL THE WAY DOWN" },
        { "output at exactly -23", 0, { { 413, -23.0f } }, false, false, "" },
        { "output below -23", 0, { { 413, -23.5f } }, false, false, "LEVEL ALL THE WAY DOWN" },
        { "everything on", 4, {}, false, true, "" },
    };
    for (const auto& c : cases)
    {
        std::array<float, 440> values;
        // 1 turns every switch and level on, and the output level at 0 is well above -23, so a row
        // without changes gives no hint.
        values.fill (1.0f);
        values[413] = 0.0f;
        for (const auto& [index, value] : c.values)
            values[(size_t) index] = value;
        vorn::tembra::LineSeq steps;
        steps.length = 4;
        steps.steps[40].trig = c.trig; // beyond the length still counts
        const auto text = silenceHintFor (
            c.line, [&values] (int i)
            { return values[(size_t) i]; },
            c.anyCord, steps);
        EXPECT_EQ (text, c.expected) << c.what;
    }
}

TEST (StatusLine, theRefreshRecomputesTheSilenceHintAndLetsOldNoticesGo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.timerCallback();
    EXPECT_TRUE (e.silenceHint.isEmpty());

    // 2 * 50 + 24 is COLGAR of line index 2, the line selected next.
    rig.setPlain (2 * 50 + 24, 0.0f);
    rig.processor->held.selectedLine = 2;
    e.say ("OLD NEWS");
    // 6000 ms back is past the 5000 ms limit, so the single refresh below has both to drop the
    // notice and to find the new hint.
    e.messageTime -= 6000;
    e.timerCallback();
    EXPECT_EQ (e.silenceHint, "COLGAR OFF  |  A PLAIN VCA: NO VACTROL, NO TONE");
    EXPECT_TRUE (e.message.isEmpty()) << "the refresh lets an old notice go";
    // With the notice gone and nothing hovered, the silence hint is what remains to be shown.
    EXPECT_EQ (e.statusText(), e.silenceHint);
}
