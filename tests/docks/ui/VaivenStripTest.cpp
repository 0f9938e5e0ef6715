/*
 * Covers a strip with two faces, a line of eight shore cells with a ferry, and a square pad with a
 * puck and four corner rows. The geometry tests call free functions that turn points into cells,
 * rows and positions. The fixture tests send mouse events to a strip on a real processor and read
 * the result from parameters, shores, notices and undo labels. Menu entries and their result
 * numbers are checked in two steps, first as text, then by handing the numbers to the strip.
 * Painting is read back from single pixels.
 */
#include "docks/ui/VaivenStrip.h"
#include "docks/ui/HistoryPanel.h"
#include "editor/style/Skin.h"
#include "midi/ui/MenuLines.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    namespace
    {
        using vorn::tembra::ui::HistoryPanel;
        using vorn::tembra::ui::VaivenStrip;
        namespace strip = vorn::tembra::ui::strip;
        using Processor = VornTembraProcessor;

        constexpr float kWidth = 468.0f, kHeight = 182.0f; // as the dock lays it out

        // The accent needs fromUTF8, since a juce::String made straight from a char pointer
        // expects plain ASCII.
        juce::String vaiven (const char* rest) { return juce::String::fromUTF8 ("VAIVÉN") + rest; }

        // A processor and its strip at the dock's size, the strip's notices kept.
        class Strip : public ::testing::Test
        {
        protected:
            Strip()
            {
                s.setSize ((int) kWidth, (int) kHeight);
                s.onNotice = [this] (juce::String const& text)
                { notices.add (text); };
                // Drops what building the processor and the strip may have recorded, so undo steps
                // are counted from zero.
                p.undoManager.clearUndoHistory();
            }

            // Takes the value in the parameter's own range and sends no gesture around it; the
            // tests that need a gesture open it themselves.
            void setPlain (int index, float value)
            {
                auto* parameter = p.params[(size_t) index];
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }

            float plain (int index) const
            {
                const auto* parameter = p.params[(size_t) index];
                return parameter->convertFrom0to1 (parameter->getValue());
            }

            juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
            {
                const auto now = juce::Time::getCurrentTime();
                // The place is given as the press point too, so the distance from the start of the
                // drag is zero in each event and only the position tells where the mouse went.
                return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &s, &s, now, at, now, 1, false };
            }

            // The first point is the press, the later ones are drags, and the release comes at the
            // last point. The path needs at least one point, since it is read without a check.
            void drag (std::initializer_list<juce::Point<float>> path)
            {
                auto it = path.begin();
                s.mouseDown (event (*it));
                for (++it; it != path.end(); ++it)
                    s.mouseDrag (event (*it));
                s.mouseUp (event (*(path.end() - 1)));
            }

            juce::StringArray labels() const
            {
                juce::StringArray out;
                // Newest step first, with the stamps cut off so that the names can be compared.
                for (const auto& name : p.undoManager.getUndoDescriptions())
                    out.add (HistoryPanel::labelOf (name));
                return out;
            }

            Processor p;
            // Built from the processor declared above it, and destroyed before it.
            VaivenStrip s { p };
            juce::StringArray notices;
        };

        //==========================================================================================
        // Geometry

        TEST (VaivenStripGeometry, TheLineFacesCellsAndTheFerrysLine)
        {
            // m = 58.5: cell k spans k·m + 2 .. k·m + 56.5.
            EXPECT_EQ (strip::cell (0, kWidth), juce::Rectangle<float> (2.0f, 0.0f, 54.5f, 30.0f));
            EXPECT_EQ (strip::cell (7, kWidth), juce::Rectangle<float> (411.5f, 0.0f, 54.5f, 30.0f));

            // The left edge belongs to the cell and the right edge does not: 2.0 hits cell 0, 56.5
            // hits nothing. The gap up to 60.5, where cell 1 begins, gives -1.
            const std::pair<float, int> hits[] = { { 1.9f, -1 }, { 2.0f, 0 }, { 56.4f, 0 }, { 56.5f, -1 }, { 60.4f, -1 }, { 60.5f, 1 }, { 200.0f, 3 }, { 411.5f, 7 }, { 465.9f, 7 }, { 466.0f, -1 } };
            for (const auto& [x, k] : hits)
                EXPECT_EQ (strip::cellAt (x, kWidth), k) << x;

            // The line runs from the centre of A to the centre of the route's last cell.
            struct Ferry
            {
                float x;
                int route;
                float position;
            };
            // The line ends at 29.25 + (route + 1) * 58.5, so route 0 ends at 87.75 and route 6 at
            // 438.75. On route 1 the end is 146.25 and x 87.75 is halfway. Points before or beyond
            // the line stop at 0 and 1.
            const Ferry ferries[] = { { 29.25f, 0, 0.0f }, { 87.75f, 0, 1.0f }, { 58.5f, 0, 0.5f }, { 500.0f, 0, 1.0f }, { 0.0f, 3, 0.0f }, { 29.25f + 3.5f * 58.5f, 6, 0.5f }, { 29.25f + 58.5f, 1, 0.5f } };
            for (const auto& f : ferries)
                EXPECT_FLOAT_EQ (strip::ferryAt (f.x, kWidth, f.route), f.position) << f.x << " route " << f.route;
            EXPECT_FLOAT_EQ (strip::ferryStart (kWidth), 29.25f);
            EXPECT_FLOAT_EQ (strip::ferryEnd (kWidth, 0), 87.75f);
            EXPECT_FLOAT_EQ (strip::ferryEnd (kWidth, 6), 438.75f);

            // Both 60.5 and 54.5 lie on a half, so the expected numbers come from juce::roundToInt
            // and are not written out by hand.
            EXPECT_EQ (strip::menuArea (1, kWidth), juce::Rectangle<int> (juce::roundToInt (60.5f), 0, juce::roundToInt (54.5f), 30));
        }

        TEST (VaivenStripGeometry, ThePadFacesSquareRowsAndPuck)
        {
            // The side is one less than the height, at most 131 and never below 0: height 132 just
            // reaches the full 131, and 100 gives 99.
            const std::pair<float, float> sides[] = { { 182.0f, 131.0f }, { 133.0f, 131.0f }, { 132.0f, 131.0f }, { 100.0f, 99.0f }, { 0.0f, 0.0f } };
            for (const auto& [height, side] : sides)
                EXPECT_EQ (strip::padSide (height), side) << height;

            const float s = 131.0f;
            struct Press
            {
                float x, y;
                bool grabs;
            };
            // The drawn square runs from 0.5 to s + 0.5, and a press counts up to 4 outside it.
            // That makes -3.5 the first point inside and s + 4.5 the first one past the far edge.
            const Press presses[] = { { 0.0f, 0.0f, true }, { -3.5f, -3.5f, true }, { -3.6f, 10.0f, false }, { s + 4.0f, 10.0f, true }, { s + 4.5f, 10.0f, false }, { 10.0f, s + 4.4f, true }, { 10.0f, s + 4.5f, false } };
            for (const auto& press : presses)
                EXPECT_EQ (strip::onPad (press.x, press.y, s), press.grabs) << press.x << ", " << press.y;

            // The rows: W 0..19, X 21..40, Y 42..61, Z 63..82, from x 160 to the edge.
            const std::pair<juce::Point<float>, int> rows[] = { { { 160.0f, 0.0f }, 0 }, { { 300.0f, 18.9f }, 0 }, { { 300.0f, 19.0f }, -1 }, { { 300.0f, 21.0f }, 1 }, { { 300.0f, 41.0f }, -1 }, { { 300.0f, 42.0f }, 2 }, { { 467.0f, 63.0f }, 3 }, { { 300.0f, 82.0f }, -1 }, { { 468.0f, 10.0f }, -1 }, { { 159.9f, 10.0f }, -1 }, { { 300.0f, 100.0f }, -1 } };
            for (const auto& [at, row] : rows)
                EXPECT_EQ (strip::cornerRowAt (at.x, at.y, kWidth), row) << at.toString();
            EXPECT_EQ (strip::cornerRow (2, kWidth), juce::Rectangle<float> (160.0f, 42.0f, 308.0f, 19.0f));

            // Upwards is 1; off the square the puck stays on its edge.
            const std::pair<juce::Point<float>, juce::Point<float>> pucks[] = { { { 0.5f, s + 0.5f }, { 0.0f, 0.0f } }, { { s + 0.5f, 0.5f }, { 1.0f, 1.0f } }, { { 66.0f, 66.0f }, { 0.5f, 0.5f } }, { { 50.0f, -20.0f }, { 49.5f / s, 1.0f } }, { { -20.0f, 50.0f }, { 0.0f, 81.5f / s } } };
            for (const auto& [at, puck] : pucks)
            {
                EXPECT_FLOAT_EQ (strip::puckAt (at.x, at.y, s).x, puck.x) << at.toString();
                EXPECT_FLOAT_EQ (strip::puckAt (at.x, at.y, s).y, puck.y) << at.toString();
                // Going back to the point works only strictly inside the square, because a value
                // held at an edge has lost where the mouse was. Of these points only the centre
                // qualifies.
                if (puck.x > 0.0f && puck.x < 1.0f && puck.y > 0.0f && puck.y < 1.0f)
                {
                    EXPECT_EQ (strip::drawnAt (puck, s), at);
                }
            }
        }

        //==========================================================================================
        // Drags and hits

        TEST_F (Strip, TheFerryDragIsOneNamedUndoStepOnPositionRightAfterTheRelease)
        {
            setPlain (tembra::kVaivenRoute, 1.0f); // 3 shores: the line runs 29.25 .. 146.25
            // The route set above goes into the tree before the history is cleared, so it cannot
            // turn up later among the counted steps.
            p.parameters.syncToTree();
            p.undoManager.clearUndoHistory();

            // The height changes along the way, but only x decides the position: the last point
            // gives (87.75 - 29.25) / 117 = 0.5.
            drag ({ { 40.0f, 45.0f }, { 70.0f, 50.0f }, { 87.75f, 60.0f } });

            EXPECT_FLOAT_EQ (plain (tembra::kVaivenPos), 0.5f);
            EXPECT_FALSE (s.draggingFerry);
            // In the history at once: the release wrote the drag into its own transaction.
            EXPECT_EQ (labels(), juce::StringArray { vaiven ("  THE FERRY") });
            // The drag is stored although the crossing is off; the notice tells why nothing is
            // heard.
            EXPECT_EQ (notices, juce::StringArray { vaiven (" IS OFF  |  TURN IT ON TO HEAR THE CROSSING") });

            // A knob turned next is a step of its own.
            p.undoManager.beginNewTransaction ("KNOB");
            p.params[0]->beginChangeGesture();
            p.params[0]->setValueNotifyingHost (0.1f);
            p.params[0]->endChangeGesture();
            // Writes the knob's change into the transaction opened for it, so that the count below
            // can tell whether it was merged with the drag.
            p.parameters.syncToTree();
            ASSERT_EQ (p.undoManager.getUndoDescriptions().size(), 2);

            // The first undo takes back the knob, the second the ferry.
            p.undoManager.undo();
            p.undoManager.undo();
            EXPECT_FLOAT_EQ (plain (tembra::kVaivenPos), 0.0f) << "undo sends the ferry back";
        }

        TEST_F (Strip, ThePuckDragIsOneNamedUndoStepOnPadXAndPadY)
        {
            setPlain (tembra::kVaivenPad, 1.0f);
            setPlain (tembra::kVaivenOn, 1.0f);
            // The puck starts in the middle, so undo has two values to restore that differ from
            // both ends of the range.
            setPlain (tembra::kVaivenPadX, 0.5f);
            setPlain (tembra::kVaivenPadY, 0.5f);
            p.parameters.syncToTree();
            p.undoManager.clearUndoHistory();

            // The press is on the square and the last point lies left of it and above it, so the
            // drag must go on outside and x and y must stop at different ends.
            drag ({ { 10.0f, 100.0f }, { 60.0f, -30.0f }, { -40.0f, -30.0f } });

            EXPECT_EQ (plain (tembra::kVaivenPadX), 0.0f) << "left of the square";
            EXPECT_EQ (plain (tembra::kVaivenPadY), 1.0f) << "above the square";
            EXPECT_FALSE (s.draggingPuck);
            // Two parameters moved, but a single undo must bring both back.
            EXPECT_EQ (labels(), juce::StringArray { vaiven ("  THE PUCK") });
            EXPECT_TRUE (notices.isEmpty()) << "VAIVÉN is on";

            p.undoManager.undo();
            EXPECT_FLOAT_EQ (plain (tembra::kVaivenPadX), 0.5f);
            EXPECT_FLOAT_EQ (plain (tembra::kVaivenPadY), 0.5f);
        }

        TEST_F (Strip, PressesThatAreNoDragsOpenNothingOrSayWhatAIs)
        {
            struct Press
            {
                // Chooses the face, so the same area can mean a shore cell or a corner row.
                bool pad;
                juce::Point<float> at;
                juce::String notice;
            };
            // The silent places lie between the targets: y 31 is just under the cells, 19.5 is
            // between rows W and X, and x 140 is past the square's margin at 135.5 but before the
            // rows at 160. Shore A and corner W only explain themselves, because they stand for
            // the knobs.
            const Press presses[] = {
                { false, { 200.0f, 31.0f }, {} },
                { false, { 57.0f, 10.0f }, {} }, // between A and B
                { false, { 20.0f, 10.0f }, "SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES" },
                { true, { 200.0f, 10.0f }, "CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES" },
                { true, { 200.0f, 19.5f }, {} },
                { true, { 140.0f, 150.0f }, {} },
            };
            for (const auto& press : presses)
            {
                setPlain (tembra::kVaivenPad, press.pad ? 1.0f : 0.0f);
                notices.clear();
                s.mouseDown (event (press.at));
                s.mouseUp (event (press.at));
                // Checked after the release, so a drag that was opened and left open would show.
                EXPECT_FALSE (s.draggingFerry || s.draggingPuck);
                EXPECT_EQ (notices, press.notice.isEmpty() ? juce::StringArray() : juce::StringArray { press.notice }) << press.at.toString();
                // The call reports whether a menu was open, and closes it too, so one case cannot
                // leave a menu to the next.
                EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no menu at " << press.at.toString();
            }
            EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 0);
        }

        TEST_F (Strip, APopupClickOffThePadDoesNothing)
        {
            // The places are the ferry's line and cell B on the line face, and corner row X on the
            // pad face. A right press must neither move the ferry nor open a menu there.
            const std::pair<bool, juce::Point<float>> presses[] = { { false, { 30.0f, 60.0f } }, { false, { 100.0f, 10.0f } }, { true, { 300.0f, 30.0f } } };
            for (const auto& [pad, at] : presses)
            {
                setPlain (tembra::kVaivenPad, pad ? 1.0f : 0.0f);
                s.mouseDown (event (at, juce::ModifierKeys::rightButtonModifier));
                s.mouseUp (event (at, juce::ModifierKeys::rightButtonModifier));
                EXPECT_FALSE (s.draggingFerry || s.draggingPuck);
                EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << at.toString();
            }
            EXPECT_EQ (plain (tembra::kVaivenPos), 0.0f);
            EXPECT_EQ (plain (tembra::kVaivenPadX), 0.0f);
            EXPECT_TRUE (notices.isEmpty());
            EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 0);
        }

        //==========================================================================================
        // The shore menu

        TEST_F (Strip, TheShoreMenuOffersTheKnobsEveryFactoryPresetByBankMyPresetsAndEmpty)
        {
            // The header entry shows this name in capitals, which proves that it is read from the
            // held preset.
            p.held.presetName = "Dusk";
            // The helper turns the menu into text: # marks a header, > a submenu, - a separator
            // and [off] a disabled entry. The number in front is the result the entry returns, and
            // two blanks are added for each level.
            const auto lines = vorn::test::menuLines (s.shoreMenu (2, {}));
            // The checks below index from both ends, so the list must have at least the five fixed
            // lines.
            ASSERT_GE (lines.size(), 5);
            EXPECT_EQ (lines[0], "# SHORE C");
            EXPECT_EQ (lines[1], "1 THE KNOBS NOW  (DUSK)");
            EXPECT_EQ (lines[2], "> A FACTORY PRESET");
            EXPECT_EQ (lines[lines.size() - 2], "-");
            EXPECT_EQ (lines[lines.size() - 1], "2 EMPTY [off]");
            EXPECT_FALSE (lines.contains ("> MY PRESETS")) << "no files, no submenu";

            // Every preset once, under its bank's submenu, in list order.
            const auto& presets = tembra::getFactoryPresets();
            juce::StringArray want;
            juce::String bank;
            for (int i = 0; i < (int) presets.size(); ++i)
            {
                // A new submenu starts whenever the bank differs from the one before. INIT keeps
                // its name and the other banks get an S at the end.
                if (presets[(size_t) i].bank != bank)
                {
                    bank = presets[(size_t) i].bank;
                    want.add ("  > " + (bank == "INIT" ? bank : bank + "S"));
                }
                // Factory presets return 100 plus their place in the list, counted across the
                // banks and not from zero in each.
                want.add ("    " + juce::String (100 + i) + " " + presets[(size_t) i].name);
            }
            juce::StringArray got;
            // Skips the header, the knobs entry and the submenu's own line, and stops before the
            // separator and EMPTY.
            for (int i = 3; i < lines.size() - 2; ++i)
                got.add (lines[i]);
            EXPECT_EQ (got, want);
            EXPECT_EQ (got[0], "  > INIT");

            // In the pad face the header names the corner; a filled shore can be emptied; the
            // files come under MY PRESETS in the order given.
            setPlain (tembra::kVaivenPad, 1.0f);
            // An empty set of values is enough: what enables EMPTY is that the shore exists.
            p.shores[1] = Processor::Shore { "B", {} };
            // The test does not create these files; the entries need only their names, shown
            // without the extension.
            const juce::Array<juce::File> files { juce::File ("/tmp/one.tembra"), juce::File ("/tmp/Two Words.tembra") };
            const auto padLines = vorn::test::menuLines (s.shoreMenu (1, files));
            EXPECT_EQ (padLines[0], "# CORNER X  (SHORE B)");
            EXPECT_EQ (padLines[padLines.size() - 1], "2 EMPTY");
            const int mine = padLines.indexOf ("> MY PRESETS");
            ASSERT_GT (mine, 0);
            // Files return 1000 plus their index, so they stay apart from the factory numbers that
            // begin at 100.
            EXPECT_EQ (padLines[mine + 1], "  1000 one");
            EXPECT_EQ (padLines[mine + 2], "  1001 Two Words");
        }

        TEST_F (Strip, EachShoreChoiceGoesToTheShoresAsOneStepAndPromisesUndoOnlyWhenItStores)
        {
            auto folder = Processor::getUserPresetFolder();
            ASSERT_TRUE (folder.createDirectory());
            const auto good = folder.getChildFile ("Good One.tembra");
            // The file is written before the name and a knob are changed below, so its values and
            // those of the knobs differ and cannot be mistaken for each other.
            ASSERT_TRUE (p.writePresetFile (good, Processor::FileKind::preset));
            const auto bad = folder.getChildFile ("Broken.tembra");
            // A readable file with unusable content, to reach the branch where a preset cannot be
            // read.
            ASSERT_TRUE (bad.replaceWithText ("not a preset"));
            const juce::Array<juce::File> files { good, bad };
            p.held.presetName = "Dusk";
            setPlain (5, plain (5) + 0.5f);
            const auto knobs = p.currentValues();
            const auto& presets = tembra::getFactoryPresets();

            // The notice promises undo exactly in the cases that leave an undo label; the others
            // name what the shore still holds.
            struct Choice
            {
                int k, result;
                juce::String label;  // of the undo step, empty for none
                juce::String notice; // after "SHORE <letter>  |  "
                juce::String name;   // the shore's name after it, empty when empty
            };
            // The order matters, since each case starts from the shores the last one left. Shore E
            // is filled from the good file before the broken one is tried and must keep it; shore
            // D is filled with preset 7 (result 107) and later emptied. 1002 is one past the two
            // files, and 999 matches no entry either, so both store nothing.
            const Choice choices[] = {
                { 1, 1, "SHORE B  Dusk (THE KNOBS)", "DUSK  |  UNDO TAKES IT BACK", "Dusk" },
                { 1, 1, {}, "DUSK", "Dusk" }, // the same knobs again: nothing changes
                { 3, 100 + 7, "SHORE D  " + presets[7].name, presets[7].name.toUpperCase() + "  |  UNDO TAKES IT BACK", presets[7].name },
                { 4, 1000, "SHORE E  Good One", "GOOD ONE  |  UNDO TAKES IT BACK", "Good One" },
                { 5, 1001, {}, "EMPTY  |  COULD NOT READ BROKEN.TEMBRA", {} },
                { 4, 1001, {}, "GOOD ONE  |  COULD NOT READ BROKEN.TEMBRA", "Good One" },
                { 6, 2, {}, "EMPTY", {} }, // EMPTY on an empty shore
                { 3, 2, "SHORE D  EMPTY", "EMPTY  |  UNDO TAKES IT BACK", {} },
                { 2, 999, {}, "EMPTY", {} },
                { 2, 1002, {}, "EMPTY", {} },
            };

            for (const auto& c : choices)
            {
                // Shore index 0 is A, so index 4 gives E.
                const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + c.k));
                const auto before = labels();
                notices.clear();
                s.shoreChosen (c.k, files, c.result);

                auto want = before;
                if (c.label.isNotEmpty())
                    want.insert (0, c.label);
                EXPECT_EQ (labels(), want) << c.result;
                EXPECT_EQ (notices, juce::StringArray { "SHORE " + letter + "  |  " + c.notice }) << c.result;
                const auto& shore = p.shores[(size_t) c.k];
                // A shore that is not set is compared as an empty name, which is how the table
                // writes it.
                EXPECT_EQ (shore.has_value() ? shore->name : juce::String(), c.name) << c.result;
            }

            // What each holds: the knobs as they were, the factory preset's and the file's values.
            EXPECT_EQ (p.shores[1]->values, knobs);
            Processor::Controls read {};
            Processor::Held scratch;
            // The file is read again into separate values, so the comparison does not lean on what
            // the strip stored.
            ASSERT_TRUE (p.readPresetFile (good, read, scratch));
            EXPECT_EQ (p.shores[4]->values, read);
            // Shore A is always the knobs, so nothing is ever stored under index 0 here.
            EXPECT_FALSE (p.shores[0].has_value());

            // Dismissed: nothing at all; undo fills D again.
            notices.clear();
            // A popup menu returns 0 when it is closed without a choice.
            s.shoreChosen (2, files, 0);
            EXPECT_TRUE (notices.isEmpty());
            // Emptying D was the last choice that stored something, so one undo brings back preset
            // 7.
            p.undoManager.undo();
            ASSERT_TRUE (p.shores[3].has_value());
            EXPECT_EQ (p.shores[3]->values, presets[7].values);
        }

        //==========================================================================================
        // Painting

        TEST_F (Strip, TheFerryAndThePuckShowWhereTheCrossingIs)
        {
            const auto colourAt = [this] (juce::Point<float> at)
            {
                // A cleared image takes the painting, so the strip needs no window on the screen.
                juce::Image image (juce::Image::ARGB, (int) kWidth, (int) kHeight, true);
                juce::Graphics g (image);
                s.paintEntireComponent (g, false);
                // Pixels are whole numbers, so the point asked for is rounded: x 87.75 reads
                // column 88.
                return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y));
            };

            // Off, the ferry sits where POSITION sends it, in palette colour 7; on, where the
            // crossing is, in palette colour 9.
            setPlain (tembra::kVaivenPos, 1.0f);
            EXPECT_EQ (colourAt ({ 87.75f, 43.0f }), tembra::paletteColour (7));
            setPlain (tembra::kVaivenOn, 1.0f);
            // No audio is processed in this test, so the shown position is stored by hand. The
            // parameter is still 1, so finding the ferry at 29.25 proves that the stored value is
            // used.
            p.ferry.shownPosition.store (0.0f);
            EXPECT_EQ (colourAt ({ 29.25f, 43.0f }), tembra::paletteColour (9));

            setPlain (tembra::kVaivenPad, 1.0f);
            // Index 0 is x and index 1 is y, with 1 at the top.
            p.ferry.shownPad[0].store (0.25f);
            p.ferry.shownPad[1].store (0.75f);
            const auto puck = strip::drawnAt ({ 0.25f, 0.75f }, 131.0f);
            // At a quarter across and three quarters up, drawnAt gives 33.25 for both x and y.
            // Adding 1.5 reads pixel 35, 35, a little beside the puck's centre.
            EXPECT_EQ (colourAt (puck + juce::Point<float> (1.5f, 1.5f)), tembra::paletteColour (9));
            setPlain (tembra::kVaivenOn, 0.0f);
            // The shown values stay at 0.25 and 0.75, so a puck in the middle can only come from
            // the two parameters.
            setPlain (tembra::kVaivenPadX, 0.5f);
            setPlain (tembra::kVaivenPadY, 0.5f);
            const auto resting = strip::drawnAt ({ 0.5f, 0.5f }, 131.0f);
            EXPECT_EQ (colourAt (resting + juce::Point<float> (1.5f, 1.5f)), tembra::paletteColour (7));
        }
    }
}
