/*
 * Runs the dock against a real processor: its keys and boxes must write their parameters and
 * follow them back, and its strip must pass notices on. The fixture records notices and close
 * requests, and converts between plain and normalised parameter values. Keeping the blend is
 * checked through its notice, the parameters and the undo history together. Tests that count undo
 * steps first bring pending parameter changes into the tree and then clear the history.
 */
#include "docks/ui/VaivenDock.h"
#include "docks/ui/HistoryPanel.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    namespace
    {
        using vorn::tembra::ui::HistoryPanel;
        using vorn::tembra::ui::VaivenDock;
        using Processor = VornTembraProcessor;

        class Dock : public ::testing::Test
        {
        protected:
            Dock()
            {
                // The first size lays the pieces out; the layout test relies on exactly these
                // numbers.
                dock.setSize (688, 268);
                dock.onNotice = [this] (juce::String const& text)
                { notices.add (text); };
                dock.onClose = [this]
                { ++closes; };
                // Whatever building the processor and the dock recorded is dropped, so a test
                // counts from zero.
                p.undoManager.clearUndoHistory();
            }

            float plain (int index) const
            {
                const auto* parameter = p.params[(size_t) index];
                // The parameter stores 0 to 1; this gives the value in its own range, such as a
                // choice index.
                return parameter->convertFrom0to1 (parameter->getValue());
            }

            void setPlain (int index, float value)
            {
                auto* parameter = p.params[(size_t) index];
                // The change is framed as one gesture, as a host expects from a control that is
                // touched and released.
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                parameter->endChangeGesture();
            }

            Processor p;
            // Declared after the processor it is built from, so it is also destroyed before it.
            VaivenDock dock { p };
            juce::StringArray notices;
            int closes = 0;
        };

        TEST_F (Dock, TheLayoutAtItsFixedSize)
        {
            // The right column runs from x 496 to 672, which is 688 less a margin of 16. Pairs
            // fill its 176 with a gap of 6: 84 + 6 + 86 for the upper keys, 85 + 6 + 85 for the
            // tide boxes.
            const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
                { &dock.strip, { 16, 36, 468, 182 } },
                { &dock.vaivenKey, { 496, 38, 84, 24 } },
                { &dock.padKey, { 586, 38, 86, 24 } },
                { &dock.routeBox, { 496, 84, 176, 24 } },
                { &dock.tideKey, { 496, 116, 176, 24 } },
                { &dock.tideRateBox, { 496, 162, 85, 24 } },
                { &dock.tideShapeBox, { 587, 162, 85, 24 } },
                { &dock.crossingBox, { 496, 208, 176, 24 } },
                { &dock.keepKey, { 514, 232, 76, 24 } },
                { &dock.closeKey, { 596, 232, 76, 24 } },
            };
            for (const auto& [c, bounds] : places)
            {
                EXPECT_EQ (c->getBounds(), bounds) << c->getName() << " " << c->getBounds().toString();
                EXPECT_TRUE (c->isVisible());
                EXPECT_EQ (c->getParentComponent(), &dock);
            }
            // JUCE draws children in order, so the last one lies on top of its siblings.
            EXPECT_EQ (dock.getChildComponent (dock.getNumChildComponents() - 1), &dock.strip) << "the strip is the last child";
            // 33 milliseconds is about 30 looks a second.
            EXPECT_EQ (dock.getTimerInterval(), 33) << "the strip follows the crossing";

            // A dock too small for its pieces gives none of them a negative size.
            dock.setSize (100, 40);
            // The bounds in the table no longer apply here; only the signs of the sizes are
            // tested.
            for (const auto& [c, bounds] : places)
                EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << c->getBounds().toString();
        }

        TEST_F (Dock, KeysAndBoxesFollowTheirParametersBothWays)
        {
            const std::pair<juce::TextButton*, int> keys[] = { { &dock.vaivenKey, 415 }, { &dock.tideKey, 418 }, { &dock.padKey, 422 } };
            // For each key the parameter is moved first and the key must light, then the key is
            // switched off and the parameter must fall to 0. A link working one way would fail one
            // half.
            for (const auto& [key, index] : keys)
            {
                // The property must carry the same index as the parameter the key controls.
                EXPECT_EQ ((int) key->getProperties()["midiTarget"], index);
                EXPECT_EQ (key->getProperties()["style"].toString(), "pill");
                EXPECT_FALSE (key->getToggleState());

                setPlain (index, 1.0f);
                EXPECT_TRUE (key->getToggleState()) << index << " lights its key";
                key->setToggleState (false, juce::sendNotificationSync);
                EXPECT_EQ (plain (index), 0.0f) << index << " follows its key";
            }

            const std::pair<juce::ComboBox*, int> boxes[] = { { &dock.routeBox, 417 }, { &dock.tideRateBox, 419 }, { &dock.tideShapeBox, 420 }, { &dock.crossingBox, 421 } };
            for (const auto& [box, index] : boxes)
            {
                const auto& row = tembra::getParamSpec (index);
                EXPECT_EQ ((int) box->getProperties()["midiTarget"], index);
                // Stops on a wrong count, since the loop below uses the same index for the box and
                // the choices.
                ASSERT_EQ (box->getNumItems(), row.choices.size());
                for (int i = 0; i < box->getNumItems(); ++i)
                {
                    // Ids are the choice index plus one, because a juce::ComboBox keeps id 0 for
                    // nothing selected. So value 2 selects id 3, and id 2 writes value 1.
                    EXPECT_EQ (box->getItemId (i), i + 1);
                    EXPECT_EQ (box->getItemText (i), row.choices[i]);
                }

                setPlain (index, 2.0f);
                EXPECT_EQ (box->getSelectedId(), 3) << index << " selects its choice";
                box->setSelectedId (2, juce::sendNotificationSync);
                EXPECT_EQ (plain (index), 1.0f) << index << " follows its box";
            }
            EXPECT_EQ (dock.routeBox.getItemText (0), "2 SHORES");
            EXPECT_EQ (dock.keepKey.getProperties()["style"].toString(), "pill");
        }

        TEST_F (Dock, EscapeAloneAndCloseAskToClose)
        {
            using juce::KeyPress;
            using juce::ModifierKeys;
            const std::pair<KeyPress, bool> keys[] = {
                { KeyPress (KeyPress::escapeKey), true },
                { KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0), false },
                { KeyPress (KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0), false },
                { KeyPress (KeyPress::escapeKey, ModifierKeys::altModifier, 0), false },
                { KeyPress (KeyPress::returnKey), false },
                { KeyPress ('k'), false },
            };
            // Running count of closes: a key that is not taken must leave it where it was.
            int want = 0;
            for (const auto& [key, taken] : keys)
            {
                EXPECT_EQ (dock.keyPressed (key), taken) << key.getTextDescription();
                want += taken ? 1 : 0;
                EXPECT_EQ (closes, want) << key.getTextDescription();
            }
            dock.closeKey.onClick();
            EXPECT_EQ (closes, want + 1);
        }

        TEST_F (Dock, KeepSaysWhatItDid)
        {
            // Off: nothing is kept and the notice says so, promising no undo.
            setPlain (tembra::kVaivenPos, 0.6f);
            // The setup change goes into the tree before the history is cleared; in the other
            // order it could still arrive later and be counted as a step.
            p.parameters.syncToTree();
            p.undoManager.clearUndoHistory();
            // A snapshot of the values, to show that a refused keep changes none of them.
            const auto before = p.currentValues();
            dock.keepKey.onClick();
            EXPECT_EQ (notices, juce::StringArray { juce::String::fromUTF8 ("VAIVÉN IS OFF  |  NOTHING TO KEEP: THE KNOBS ARE WHAT YOU HEAR") });
            EXPECT_EQ (p.currentValues(), before);
            EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 0);

            // On: the knobs take the blend, VAIVÉN rests at A, one undo step.
            setPlain (tembra::kVaivenOn, 1.0f);
            p.parameters.syncToTree();
            p.undoManager.clearUndoHistory();
            notices.clear();
            dock.keep();
            EXPECT_EQ (notices, juce::StringArray { juce::String::fromUTF8 ("VAIVÉN  |  KEPT: THE KNOBS ARE THE BLEND NOW  |  UNDO TAKES IT BACK") });
            EXPECT_EQ (plain (tembra::kVaivenOn), 0.0f);
            EXPECT_EQ (plain (tembra::kVaivenPos), 0.0f);
            // Switching off, the position and the knobs change together, yet one undo must take
            // them back.
            ASSERT_EQ (p.undoManager.getUndoDescriptions().size(), 1);
            EXPECT_EQ (HistoryPanel::labelOf (p.undoManager.getUndoDescriptions()[0]), juce::String::fromUTF8 ("VAIVÉN  KEEP"));
        }

        TEST_F (Dock, TheStripsNoticesReachTheDocks)
        {
            const auto at = juce::Point<float> (20.0f, 10.0f); // cell A
            const auto now = juce::Time::getCurrentTime();
            // The press goes to the strip itself, and its text must come out of the dock's own
            // onNotice. At 20, 10 it falls inside the first cell, which spans x 2 to 56.5 and y 0
            // to 30.
            dock.strip.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    &dock.strip, &dock.strip, now, at, now, 1, false });
            EXPECT_EQ (notices, juce::StringArray { "SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES" });
        }
    }
}
