/*
 * Checks how preset, kit and sequence files are written, read and loaded, using real files on
 * disk. In most cases a second processor with a rich state writes the file, and the fixture's
 * processor then takes it in by one of two routes. readPresetFile fills a Controls and a Held that
 * the caller owns and must leave the live state alone, while loadPresetFile applies the file to
 * the live processor as an undoable step. Unwanted changes show up through markLive's marker
 * values and a Snapshot, which has to be taken after all setup and before the call under test. The
 * remaining cases feed hand-built or damaged text to the same two calls.
 */
#include "ApplyRig.h"

#include "model/ParamTable.h"
#include "model/PatternText.h"

#include "support/HostileBytes.h"

#include <cmath>
#include <string>

#include <sys/stat.h>

using namespace vorn::tembra;
using FileKind = VornTembraProcessor::FileKind;

namespace vorn::test
{
    namespace
    {
        class PresetFile : public ApplyTest
        {
        protected:
            // A live state whose values, names and line the file reader must not touch.
            void markLive()
            {
                // The markers are unlike anything the test files hold, so a field that is wrongly
                // overwritten or wrongly kept can be told apart. A plain read hands most of them
                // on in its Held, whereas a load replaces some, such as factory, which goes from 9
                // to -1.
                processor->held.presetName = "LIVE";
                processor->held.program = 9;
                processor->held.factory = 9;
                processor->held.selectedLine = 5;
                processor->held.currentPattern = 11;
                processor->held.kitName = "LIVE KIT";
                processor->held.sequenceName = "LIVE SEQUENCE";
            }

            // A file whose root element holds the given children.
            juce::File stateFile (const juce::String& name, const juce::String& children)
            {
                // EXPECT is used here because the ASSERT macros return without a value and so
                // cannot stand in a function that returns a File. The children are pasted in as
                // raw XML, so a caller must escape special characters itself.
                auto file = VornTembraProcessor::getUserPresetFolder().getChildFile (name);
                EXPECT_TRUE (file.getParentDirectory().createDirectory());
                EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VORN_TEMBRA presetName=\"X\">"
                                                   + children + "</VORN_TEMBRA>"));
                return file;
            }
        };

        // The pattern as its text brings it back (a step's repeated lock of one control is one lock).
        Pattern throughText (const Pattern& pattern)
        {
            // Comparing against the original pattern directly could fail on repeated locks that
            // the text form merges, so tests pass the expected side through the same conversion
            // before comparing.
            return patternFromText (patternToText (pattern));
        }

        // Takes a table index and not an id, so the tests follow the parameter table if an id
        // changes. The value is inserted unescaped and need not be a number: "abc" and "nan" are
        // passed on purpose.
        juce::String param (int index, const juce::String& value)
        {
            return "<PARAM id=\"" + getParamSpec (index).id + "\" value=\"" + value + "\"/>";
        }
    }

    //==============================================================================
    TEST_F (PresetFile, TheThreeFoldersLieSideBySideUnderTheMusicFolderAndNoneIsMade)
    {
        const auto base = musicFolder().getChildFile ("Karvolab").getChildFile ("VORN TEMBRA");
        EXPECT_EQ (VornTembraProcessor::getUserPresetFolder(), base.getChildFile ("Presets"));
        EXPECT_EQ (VornTembraProcessor::getUserKitFolder(), base.getChildFile ("Kits"));
        EXPECT_EQ (VornTembraProcessor::getUserSequenceFolder(), base.getChildFile ("Sequences"));
        // Asking for a path must not create it. These checks hold only while nothing in the test
        // has written a file, since writing makes the parent folders.
        EXPECT_FALSE (VornTembraProcessor::getUserPresetFolder().exists());
        EXPECT_FALSE (VornTembraProcessor::getUserKitFolder().exists());
        EXPECT_FALSE (VornTembraProcessor::getUserSequenceFolder().exists());

        // The dot belongs to the extension, so a file name is built by plain concatenation, as in
        // "Night Drive" + ".tembra".
        EXPECT_EQ (VornTembraProcessor::fileExtension (FileKind::preset), ".tembra");
        EXPECT_EQ (VornTembraProcessor::fileExtension (FileKind::kit), ".tembrakit");
        EXPECT_EQ (VornTembraProcessor::fileExtension (FileKind::sequence), ".tembraseq");
    }

    TEST_F (PresetFile, AWrittenFileIsTheStateTreeNamedAfterTheFileInJucesXmlTextFormat)
    {
        const struct
        {
            FileKind kind;
            // Null means the "holds" property must be absent, which is how a whole preset is told
            // from a kit or a sequence.
            const char* holds;
        } cases[] = { { FileKind::preset, nullptr }, { FileKind::kit, "KIT" }, { FileKind::sequence, "SEQUENCE" } };

        markLive();
        for (const auto& c : cases)
        {
            // Neither "deep" nor "new folder" exists on the first pass, so the write has to create
            // the whole chain of parents.
            const auto file = musicFolder().getChildFile ("deep/new folder/Night Drive" + VornTembraProcessor::fileExtension (c.kind));
            SCOPED_TRACE (file.getFileName());
            ASSERT_TRUE (processor->writePresetFile (file, c.kind));

            const auto text = file.loadFileAsString();
            EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VORN_TEMBRA"));
            // Once each CRLF pair is removed, any newline left over would be a lone one, so this
            // proves that the line endings are not mixed.
            EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

            const auto tree = juce::ValueTree::fromXml (text);
            EXPECT_TRUE (tree.hasType ("VORN_TEMBRA"));
            EXPECT_EQ (tree["presetName"].toString(), "Night Drive");
            EXPECT_EQ (tree["kitName"].toString(), "LIVE KIT");
            EXPECT_EQ (tree["sequenceName"].toString(), "LIVE SEQUENCE");
            // A missing property also converts to an empty string, so the text comparison below
            // could not tell absent from empty without this check.
            EXPECT_EQ (tree.hasProperty ("holds"), c.holds != nullptr);
            EXPECT_EQ (tree["holds"].toString(), c.holds != nullptr ? c.holds : "");
            // Checked for all three kinds: a kit or sequence file still carries the steps, cords
            // and controls of the full state. That is what lets one kind of file be used as
            // another.
            EXPECT_TRUE (tree.getChildWithName ("SEQUENCE").isValid());
            EXPECT_TRUE (tree.getChildWithName ("CORDS").isValid());
            EXPECT_TRUE (tree.getChildWithProperty ("id", getParamSpec (kTempo).id).isValid());
            EXPECT_EQ (processor->held.presetName, "LIVE"); // writing renames nothing
        }
    }

    TEST_F (PresetFile, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
    {
        // A plain file sits where a parent folder is needed, so creating "Presets" beneath it must
        // fail whatever the permissions are.
        const auto blocker = musicFolder().getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
        EXPECT_FALSE (processor->writePresetFile (blocker.getChildFile ("Presets/A.tembra"), FileKind::preset));
        EXPECT_FALSE (blocker.getChildFile ("Presets").exists());

        // A folder of that name with something in it stays as it is.
        const auto folder = musicFolder().getChildFile ("taken.tembra");
        // The target path itself is a folder here. The file inside reveals a writer that deletes
        // or replaces the target before it finds out that it cannot write.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("inside").replaceWithText ("kept"));
        EXPECT_FALSE (processor->writePresetFile (folder, FileKind::preset));
        EXPECT_EQ (folder.getChildFile ("inside").loadFileAsString(), "kept");
    }

    TEST_F (PresetFile, AReadFileGivesItsValuesAndStepsAndLeavesTheLiveStateAlone)
    {
        // A separate processor writes the file, so matching values can only have come through the
        // file and not from the reader's own live state.
        auto writer = newProcessor();
        fillRichState (*writer);
        const auto file = VornTembraProcessor::getUserKitFolder().getChildFile ("Rich.tembrakit");
        ASSERT_TRUE (writer->writePresetFile (file, FileKind::kit));
        const auto written = writer->currentValues();

        markLive();
        // Taken after markLive, so that the markers count as part of the state that must stay
        // unchanged.
        const auto before = Snapshot::of (*processor);
        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held read;
        ASSERT_TRUE (processor->readPresetFile (file, values, read));

        // The tolerance grows with the value because the numbers pass through decimal text: about
        // 0.0001 near zero, but about 0.5 for a value of 5000.
        for (int i = 0; i < VornTembraProcessor::numParams; ++i)
            EXPECT_NEAR (values[(size_t) i], written[(size_t) i], 1.0e-4f * (1.0f + std::abs (written[(size_t) i]))) << getParamSpec (i).id;
        EXPECT_TRUE (read.pattern == throughText (writer->held.pattern));
        EXPECT_TRUE (VornTembraProcessor::sameCords (read.cords, writer->held.cords));
        EXPECT_EQ (read.kitName, writer->held.kitName);
        EXPECT_EQ (read.sequenceName, writer->held.sequenceName);
        // The rest is the live Held's.
        EXPECT_EQ (read.presetName, "LIVE");
        // These fields are not taken from the file. The reader fills them from the live Held, so
        // the result is a complete Held that could be applied as it stands.
        EXPECT_EQ (read.program, 9);
        EXPECT_EQ (read.factory, 9);
        EXPECT_EQ (read.selectedLine, 5);
        EXPECT_EQ (read.currentPattern, 11);

        EXPECT_TRUE (changedAreas (before, Snapshot::of (*processor)).empty());
    }

    TEST_F (PresetFile, MissingValuesTakeTheirDefaultsAndTextIsReadAsNumbers)
    {
        // These controls are moved first so that a value missing from the file cannot pass by
        // falling back on the live processor; it has to come from the table's default.
        for (const int i : { 17, 18, 10, 11, 12, 413 })
            moveAway (i, 0);
        // Each child tests one rule: index 12 has an id but no value, "noSuchId" matches no
        // control, and index 36 comes in an element not called PARAM. The SEQUENCE has no steps
        // and there is no CORDS child, so the pattern and cords must come out empty.
        const auto file = stateFile ("Sparse.tembra", param (17, "5000") + param (18, "abc") + param (10, "nan") + param (11, "-inf")
                                                          + param (413, "99") + "<PARAM id=\"" + getParamSpec (12).id + "\"/>"
                                                          + "<PARAM id=\"noSuchId\" value=\"1\"/><OTHER id=\"" + getParamSpec (36).id
                                                          + "\" value=\"0.25\"/><SEQUENCE/>");

        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held read;
        ASSERT_TRUE (processor->readPresetFile (file, values, read));

        EXPECT_FLOAT_EQ (values[17], 5000.0f);
        EXPECT_FLOAT_EQ (values[18], 0.0f);                           // no number: 0
        EXPECT_FLOAT_EQ (values[10], getParamSpec (10).defaultValue); // not finite: the default
        EXPECT_FLOAT_EQ (values[11], getParamSpec (11).defaultValue);
        EXPECT_FLOAT_EQ (values[413], 99.0f);                         // left for the parameter to limit
        EXPECT_FLOAT_EQ (values[12], getParamSpec (12).defaultValue); // no value: skipped, so the default
        EXPECT_FLOAT_EQ (values[36], 0.25f);                          // any child with both attributes
        for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        {
            // Only the four controls that got a usable value are left out. Indices 10, 11 and 12
            // stay in the loop, since bad or missing values must end at the default too.
            if (i != 17 && i != 18 && i != 413 && i != 36)
            {
                EXPECT_FLOAT_EQ (values[(size_t) i], getParamSpec (i).defaultValue) << getParamSpec (i).id;
            }
        }
        EXPECT_TRUE (read.pattern == Pattern());
        EXPECT_EQ (read.cords.count, 0);

        // The read handed back 99 unchanged, so limiting happens only on loading, where the
        // parameter itself stops at its maximum.
        ASSERT_TRUE (processor->loadPresetFile (file));
        EXPECT_FLOAT_EQ (plainOf (*processor, 413), getParamSpec (413).max);
    }

    TEST_F (PresetFile, GarbageInsideAGoodRootIsSkippedAndEverythingElseIsRead)
    {
        // 5e30 is far out of range but still fits a float, whose limit is about 3.4e38, so it is
        // kept; 1e40 does not fit and counts as not finite. The nested PARAM checks that a child
        // with children of its own does not upset the reading of its attributes.
        const auto file = stateFile ("Odd.tembra", param (17, "5e30") + param (19, "-5e30") + param (21, "1e40") + param (18, "0.2") + param (18, "0.3")
                                                       + "<SEQUENCE steps=\"%%% not a pattern |||| 99x99\"/>"
                                                       + "<CORDS cords=\"not cords ; at , all\"/><CORDS cords=\"\"/>"
                                                       + "<PARAM id=\"\" value=\"\"/><PARAM value=\"3\" id=\"" + getParamSpec (20).id
                                                       + "\" extra=\"x\"><PARAM id=\"nested\" value=\"1\"/></PARAM>");

        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held read;
        ASSERT_TRUE (processor->readPresetFile (file, values, read));
        EXPECT_FLOAT_EQ (values[17], 5.0e30f);                        // limited by the parameter only
        EXPECT_FLOAT_EQ (values[21], getParamSpec (21).defaultValue); // beyond a float: the default
        EXPECT_FLOAT_EQ (values[18], 0.3f);                           // the later of two children with one id
        EXPECT_FLOAT_EQ (values[20], 3.0f);
        // What the readers of the steps and cords make of the garbage stays within their ranges.
        EXPECT_TRUE (throughText (read.pattern) == read.pattern);
        // An upper bound and not an exact count, as the test does not fix what the cord reader
        // makes of garbage, only that it stays within the maximum.
        EXPECT_LE (read.cords.count, kMaxCords);

        ASSERT_TRUE (processor->loadPresetFile (file));
        // The raw values reach as far as 5e30, so the ranges are checked after loading. The small
        // margin allows for rounding when a parameter converts its value.
        for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        {
            const auto& row = getParamSpec (i);
            const float v = plainOf (*processor, i);
            EXPECT_TRUE (std::isfinite (v) && v >= row.min - 1.0e-3f && v <= row.max + 1.0e-3f) << row.id << " " << v;
        }
        EXPECT_FLOAT_EQ (plainOf (*processor, 17), getParamSpec (17).max);
        EXPECT_FLOAT_EQ (plainOf (*processor, 19), getParamSpec (19).min);
    }

    TEST_F (PresetFile, BrokenUtf8IsReplacedAndDamagedBytesNeverCrashTheReader)
    {
        // R is the UTF-8 form of U+FFFD, the replacement character. The accented name holds a
        // two-byte and a three-byte character, so both lengths are covered.
        const std::string R = "\xef\xbf\xbd";
        const std::string accented = "VAIV\xc3\x89N \xe2\x82\xac";
        auto writer = newProcessor();
        fillRichState (*writer);
        writer->held.kitName = juce::String::fromUTF8 (accented.data(), (int) accented.size());
        const auto file = VornTembraProcessor::getUserKitFolder().getChildFile ("Accents.tembrakit");
        ASSERT_TRUE (writer->writePresetFile (file, FileKind::kit));
        juce::MemoryBlock saved;
        ASSERT_TRUE (file.loadFileAsData (saved));
        // The file as a hand edit or another writer would hold it: its characters as UTF-8 bytes.
        const auto good = withRawCharacters (std::string (static_cast<const char*> (saved.getData()), saved.getSize()));
        // The byte offset of the name inside the file. It stays valid for every case below because
        // each one starts from a fresh copy of the good bytes.
        const auto at = good.find (accented);
        ASSERT_NE (at, std::string::npos);

        const auto readBytes = [&] (const std::string& bytes, VornTembraProcessor::Controls& values, VornTembraProcessor::Held& read)
        {
            // JUCE's replaceWithData deletes the file when given zero bytes, so empty content goes
            // through replaceWithText to leave an empty file in place.
            EXPECT_TRUE (bytes.empty() ? file.replaceWithText ({}) : file.replaceWithData (bytes.data(), bytes.size()));
            return processor->readPresetFile (file, values, read);
        };

        VornTembraProcessor::Controls expectedValues {};
        VornTembraProcessor::Held expectedHeld;
        ASSERT_TRUE (readBytes (good, expectedValues, expectedHeld));
        EXPECT_EQ (bytesOf (expectedHeld.kitName), accented);

        // Each pair gives damaged bytes and the expected text. A sequence cut short becomes one
        // replacement: F0 alone gives one, and so does E2 82. Where no byte can begin or continue
        // a valid character, each byte counts: C0 80 gives two and the surrogate ED A0 80 gives
        // three. The intact C3 89 must survive in all of them.
        const std::pair<std::string, std::string> names[] = {
            { "VAIV\xc3\x89N \xf0", "VAIV\xc3\x89N " + R },
            { "\xc3\x89 \xc0\x80", "\xc3\x89 " + R + R },
            { "\xc3\x89 \xed\xa0\x80", "\xc3\x89 " + R + R + R },
            { "\xc3\x89 \xe2\x82", "\xc3\x89 " + R },
        };
        for (const auto& [name, expected] : names)
        {
            SCOPED_TRACE (expected);
            auto bytes = good;
            bytes.replace (at, accented.size(), name);
            VornTembraProcessor::Controls values {};
            VornTembraProcessor::Held read;
            ASSERT_TRUE (readBytes (bytes, values, read));
            EXPECT_EQ (bytesOf (read.kitName), expected);
            // The damage is confined to the name, so the controls must match exactly. A cut-off
            // sequence that swallowed the closing quote after it would break the rest of the file.
            EXPECT_EQ (values, expectedValues);
        }

        // The fixed seed repeats the same bytes on every run, so the round number printed by a
        // failure is enough to reproduce it.
        juce::Random random (41);
        int readCount = 0;
        for (int round = 0; round < 300; ++round)
        {
            // Every fourth round, 75 of the 300, is pure noise; the other 225 start from the good
            // file, so that many get past the root check and reach the deeper code.
            const auto bytes = round % 4 == 0 ? randomBytes (random, 300) : mangled (good, random);
            VornTembraProcessor::Controls values {};
            VornTembraProcessor::Held read;
            // Refusing a damaged file is a valid outcome. Only files that are accepted have to
            // yield well-formed names and finite values.
            if (! readBytes (bytes, values, read))
                continue;
            ++readCount;
            ASSERT_TRUE (holdsWellFormedUtf8 (read.kitName) && holdsWellFormedUtf8 (read.sequenceName)
                         && holdsWellFormedUtf8 (read.presetName))
                << round;
            for (const auto v : values)
                ASSERT_TRUE (std::isfinite (v)) << round;
        }
        // Guards the loop itself: if nearly every round were refused, the checks above would pass
        // without having tested anything.
        EXPECT_GT (readCount, 50); // many damaged files are still preset files

        // Reading the good bytes once more shows that the 300 damaged reads left nothing behind
        // that alters a later one.
        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held read;
        ASSERT_TRUE (readBytes (good, values, read));
        EXPECT_EQ (values, expectedValues);
        EXPECT_EQ (read.kitName, expectedHeld.kitName);
        EXPECT_TRUE (read.pattern == expectedHeld.pattern);
    }

    TEST_F (PresetFile, AUserPresetIsNamedAfterItsFileAndKeepsTheKeptControls)
    {
        auto writer = newProcessor();
        fillRichState (*writer);
        const auto file = VornTembraProcessor::getUserPresetFolder().getChildFile ("Night Drive.tembra");
        ASSERT_TRUE (writer->writePresetFile (file, FileKind::preset));

        markLive();
        setPlain (*processor, kTempo, 97.0f);
        // The tempo change is pushed into the tree before the history is cleared, so that it
        // cannot appear later as an undo step of its own. The one step counted below is then the
        // load's.
        processor->parameters.syncToTree();
        processor->undoManager.clearUndoHistory();
        // Sets up a roll in progress, so that the checks on liveRoll and rollOriginalValues below
        // show the load ending it.
        pretendRolled();
        const auto before = Snapshot::of (*processor);

        ASSERT_TRUE (processor->loadPresetFile (file));

        const auto& h = processor->held;
        EXPECT_EQ (h.presetName, "Night Drive");
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_EQ (h.factory, -1);
        // The file does carry kit and sequence names from the writer, but loading a whole preset
        // clears both and does not adopt them.
        EXPECT_TRUE (h.kitName.isEmpty());
        EXPECT_TRUE (h.sequenceName.isEmpty());
        // Selected line and current pattern stay as markLive set them, and the tempo stays at 97,
        // although the steps, cords and other controls come from the file.
        EXPECT_EQ (h.selectedLine, 5);
        EXPECT_EQ (h.currentPattern, 11);
        EXPECT_TRUE (h.pattern == throughText (writer->held.pattern));
        EXPECT_TRUE (VornTembraProcessor::sameCords (h.cords, writer->held.cords));
        EXPECT_NEAR (plainOf (*processor, kTempo), 97.0f, 1.0e-3f);
        EXPECT_NEAR (plainOf (*processor, 17), plainOf (*writer, 17), 1.0e-2f);
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (undoLabel(), "PRESET  Night Drive");
        EXPECT_FALSE (processor->liveRoll.has_value());
        EXPECT_FALSE (processor->rollOriginalValues.has_value());

        ASSERT_TRUE (processor->undoManager.undo());
        // Only the controls and the Held are compared after the undo, and the Held includes the
        // names and numbers that markLive set.
        EXPECT_FALSE (changedAreas (before, Snapshot::of (*processor)).count ("params"));
        EXPECT_TRUE (sameHeld (processor->held, before.held));
    }

    TEST_F (PresetFile, AnyKindOfFileServesAsPresetKitOrSequence)
    {
        auto writer = newProcessor();
        fillRichState (*writer);
        const auto kitFile = VornTembraProcessor::getUserKitFolder().getChildFile ("Drums.tembrakit");
        const auto presetFile = VornTembraProcessor::getUserPresetFolder().getChildFile ("Whole.tembra");
        ASSERT_TRUE (writer->writePresetFile (kitFile, FileKind::kit));
        ASSERT_TRUE (writer->writePresetFile (presetFile, FileKind::preset));

        // The kind is not checked on loading, and the preset takes its name from the file name,
        // here "Drums".
        ASSERT_TRUE (processor->loadPresetFile (kitFile));
        EXPECT_EQ (processor->held.presetName, "Drums");

        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held read;
        ASSERT_TRUE (processor->readPresetFile (presetFile, values, read));
        // One read serves both calls: the kit takes the values and cords, the sequence takes the
        // values and the pattern. Each gets its name from the caller, not from the file's content.
        processor->applyKit (values, read.cords, presetFile.getFileNameWithoutExtension());
        EXPECT_EQ (processor->held.kitName, "Whole");
        processor->applySequence (values, read.pattern, "Whole");
        EXPECT_EQ (processor->held.sequenceName, "Whole");
        EXPECT_TRUE (processor->held.pattern == throughText (writer->held.pattern));
        // One step each for the preset, the kit and the sequence, so each can be undone
        // separately.
        EXPECT_EQ (undoSteps(), 3);
    }

    TEST_F (PresetFile, BadFilesAreRefusedAndChangeNothing)
    {
        const auto folder = VornTembraProcessor::getUserPresetFolder();
        ASSERT_TRUE (folder.createDirectory());

        // 100000 elements opened and none closed. A parser that recurses once per level could run
        // out of stack, so such a file has to be turned down before it is parsed that deeply.
        std::string deep;
        for (int i = 0; i < 100000; ++i)
            deep += "<VORN_TEMBRA>";
        // Nesting that a count of tags alone would miss: "/>" inside values and text.
        std::string hiddenDeep;
        // Each piece opens one element and closes none, yet holds "/>" twice, once in the
        // attribute value and once as text. Counting those as closings would make the depth look
        // flat while it really reaches 100000.
        for (int i = 0; i < 100000; ++i)
            hiddenDeep += "<VORN_TEMBRA a=\"/>\">/>";
        // A single well-formed element with a 5 MiB attribute, so a syntax check alone would let
        // it through.
        std::string huge = "<VORN_TEMBRA presetName=\"";
        huge.append (5 * 1024 * 1024, 'x');
        huge += "\"/>";

        const struct
        {
            const char* name;
            // A std::string, since the binary case begins with a zero byte. Its length of 18 is
            // given explicitly, as a plain literal would end at that first byte.
            std::string bytes;
        } files[] = {
            { "empty.tembra", "" },
            { "text.tembra", "just some words" },
            { "other root.tembra", "<?xml version=\"1.0\"?><MIDI_MAP version=\"2\"/>" },
            { "truncated.tembra", "<VORN_TEMBRA presetName=\"A\"><PARAM id=\"l1BocCutoff\" value=" },
            { "binary.tembra", std::string ("\x00\xff\xfe<VORN_TEMBRA/>\x01", 18) },
            { "deep.tembra", deep },
            { "hidden deep.tembra", hiddenDeep },
            { "entity loop.tembra", "<!DOCTYPE V [<!ENTITY a \"x&a;\">]><VORN_TEMBRA presetName=\"&a;\"/>" },
            { "comment.tembra", "<VORN_TEMBRA><!-- a note --></VORN_TEMBRA>" },
            { "huge.tembra", huge },
        };

        std::vector<juce::File> bad;
        for (const auto& f : files)
        {
            const auto file = folder.getChildFile (f.name);
            ASSERT_TRUE (file.replaceWithData (f.bytes.data(), f.bytes.size()));
            bad.push_back (file);
        }
        bad.push_back (folder.getChildFile ("missing.tembra"));
        // A folder whose name ends like a preset's, so judging by the name alone is not enough.
        bad.push_back (folder.getChildFile ("a folder.tembra"));
        ASSERT_TRUE (bad.back().createDirectory());
        // A pipe would block a reader that opened it; it lies outside HOME, which the snapshots read.
        const auto pipe = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vorn-pipe", ".tembra");
        // Opening a pipe for reading waits until something opens it for writing, so a reader that
        // does not check the file type first would hang this test instead of failing it.
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        bad.push_back (pipe);

        markLive();
        // Taken once all the bad files exist, because the snapshot also reads HOME and would
        // otherwise report those files as a change.
        const auto before = Snapshot::of (*processor);
        for (const auto& file : bad)
        {
            SCOPED_TRACE (file.getFileName());
            VornTembraProcessor::Controls values {};
            // The outputs are filled with recognisable values beforehand, which shows that a
            // refused read leaves the caller's Controls and Held untouched and not half filled.
            values.fill (-123.0f);
            VornTembraProcessor::Held read;
            read.presetName = "UNTOUCHED";
            read.pattern.lines[3].length = 5;

            EXPECT_FALSE (processor->readPresetFile (file, values, read));
            EXPECT_EQ (values[0], -123.0f);
            EXPECT_EQ (values[439], -123.0f);
            EXPECT_EQ (read.presetName, "UNTOUCHED");
            EXPECT_EQ (read.pattern.lines[3].length, 5);

            EXPECT_FALSE (processor->loadPresetFile (file));
            EXPECT_TRUE (changedAreas (before, Snapshot::of (*processor)).empty());
        }
        // The pipe lies in the shared temporary folder, so the test has to remove it itself.
        pipe.deleteFile();
    }

    TEST_F (PresetFile, EntitiesOfAFileAreNeverFetched)
    {
        const auto secret = musicFolder().getChildFile ("secret.txt");
        ASSERT_TRUE (secret.replaceWithText ("SECRET"));
        const auto file = VornTembraProcessor::getUserPresetFolder().getChildFile ("Entity.tembra");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // The entity points at a real, readable file, so a parser that resolved it would put that
        // file's text into the kit name.
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE VORN_TEMBRA [<!ENTITY e SYSTEM \""
                                           + secret.getFullPathName() + "\">]>\n<VORN_TEMBRA kitName=\"&e;\"/>"));

        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held read;
        const bool taken = processor->readPresetFile (file, values, read);
        // Two outcomes pass: the file is refused, or it is read without the other file's text. The
        // test does not settle which one happens.
        EXPECT_FALSE (taken && read.kitName.contains ("SECRET")) << read.kitName;
    }
}
