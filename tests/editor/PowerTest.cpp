/*
 * Flips power switches through the editor's togglePower and checks what a host, the undo history
 * and the user each get from it. A table drives the first test: for each row a fresh rig sets the
 * switch, toggles it once, compares the value, undo label, notice and gesture counts, then undoes
 * the step. The second test covers a stored value between off and on, and the FUNC key route to
 * muting the selected line.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"

using vorn::test::EditorRig;

namespace
{
    // Counts the change gestures a host sees on one parameter.
    struct GestureCount : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { starting ? ++begun : ++ended; }
        int begun = 0, ended = 0, changes = 0;
    };
}

TEST (Power, eachKindFlipsItsSwitchAsOneNamedUndoStepAndSaysSo)
{
    struct Case
    {
        int line, kind;
        bool on;
        int param;
        const char* label;
        const char* notice;
    };
    const Case cases[] = {
        { 3, 5, true, 150, "LINE 4 MUTED", "LINE 4  MUTED  (EVERY SETTING STAYS)" },
        { 3, 5, false, 150, "LINE 4 ON", "LINE 4  ON" },
        { 0, 1, true, 15, "1 BOCINA OFF", "1 BOCINA  OFF  (EVERY SETTING STAYS)" },
        { 7, 0, true, 356, "8 TIMBRE OFF", "8 TIMBRE  OFF  (EVERY SETTING STAYS)" },
        { 2, 2, false, 124, "3 COLGAR ON", "3 COLGAR  ON" },
        { 1, 3, true, 83, "2 LLAMADA OFF", "2 LLAMADA  OFF  (EVERY SETTING STAYS)" },
        { 4, 4, true, 241, "5 ESPERA OFF", "5 ESPERA  OFF  (EVERY SETTING STAYS)" },
        { 6, 256, false, 403, "ECHO ON", "ECHO  ON" },
        { 0, 256, false, 403, "ECHO ON", "ECHO  ON" },
        { 2, 257, true, 408, "SPACE OFF", "SPACE  OFF  (EVERY SETTING STAYS)" },
        { 0, 258, true, 426, "ESCUCHA OFF", "ESCUCHA  OFF  (EVERY SETTING STAYS)" },
        { 0, 259, false, 430, "DIRECTORIO ON", "DIRECTORIO  ON" },
        { 5, 260, true, 434, "CRUCE OFF", "CRUCE  OFF  (EVERY SETTING STAYS)" },
        { 1, 9, true, 50, "2  OFF", "2   OFF  (EVERY SETTING STAYS)" },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        rig.setPlain (c.param, c.on ? 1.0f : 0.0f);
        rig.processor->parameters.syncToTree();
        const auto before = rig.processor->currentValues();

        GestureCount host;
        rig.processor->params[(size_t) c.param]->addListener (&host);
        // The switch was set before this transaction and the listener, which keeps the setup out
        // of both the undo step and the counts.
        rig.processor->undoManager.beginNewTransaction();
        e.togglePower (c.line, c.kind);
        rig.processor->params[(size_t) c.param]->removeListener (&host);

        const auto what = juce::String (c.line) + ", " + juce::String (c.kind);
        EXPECT_EQ (rig.plain (c.param), c.on ? 0.0f : 1.0f) << what;
        EXPECT_EQ (vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getUndoDescription()), c.label) << what;
        EXPECT_EQ (e.message, c.notice) << what;
        EXPECT_EQ (host.begun, 1) << what;
        EXPECT_EQ (host.ended, 1) << what;
        EXPECT_EQ (host.changes, 1) << what;

        auto after = rig.processor->currentValues();
        after[(size_t) c.param] = before[(size_t) c.param];
        EXPECT_TRUE (after == before) << what << ": only the switch moves";

        rig.processor->undoManager.undo();
        EXPECT_EQ (rig.plain (c.param), c.on ? 1.0f : 0.0f) << what << ": undo restores";
    }
}

TEST (Power, halfwayCountsAsOffAndFuncMuteMutesTheSelectedLine)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->rawValues[403]->store (0.5f);
    e.togglePower (0, 256);
    EXPECT_EQ (e.message, "ECHO  ON");

    rig.processor->held.selectedLine = 3;
    e.funcKey.onClick();
    e.trigKeyPressed (15, {});
    EXPECT_EQ (rig.plain (150), 0.0f);
    EXPECT_EQ (vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getUndoDescription()), "LINE 4 MUTED");
    EXPECT_FALSE (e.funcMode);
}
