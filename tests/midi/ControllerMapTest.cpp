/*
 * Drives a MidiMap through the loading of controller map files: judging whether a map fits the
 * product, turning its assignments into links, and finding and reading map files on disk. JSON
 * text, built in memory or written under the controllers folder, goes through fitsProduct or
 * loadControllerMap, and the tests then check the returned result and the map's own tables. A load
 * fills mapLayer, while links learned by the user sit in userLayer and must survive it.
 * TestProcessor makes the maps, and makeMap (false) gives one that does not save. As a new map
 * clears the Music folder, tests that need files on disk create the map first and write the files
 * afterwards.
 */
#include "TestProcessor.h"

#include "model/ParamTable.h"

#include "support/HostileBytes.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::test
{
    namespace
    {
        // A parse failure is recorded with the offending text and the var is still returned,
        // because gtest's ASSERT macros cannot be used in a function that returns a value. A
        // typing slip in a test's JSON therefore shows up here as well as in the checks that
        // follow.
        juce::var json (const juce::String& text)
        {
            juce::var v;
            const auto parsed = juce::JSON::parse (text, v);
            EXPECT_TRUE (parsed.wasOk()) << text;
            return v;
        }

        // Taking the id from the parameter table lets the tests name targets by number, so
        // renaming an id needs no change here.
        juce::String idOf (int target)
        {
            return tembra::getParamSpec (target).id;
        }

        // A version-1 map with the given controls and templates (JSON texts of the arrays' bodies).
        juce::var mapOf (const juce::String& controls, const juce::String& templates, const juce::String& more = {})
        {
            // The extra members are spliced in ahead of "controller", so a non-empty text must end
            // with its own comma, as in "name": "Good", with the comma included. The controller
            // channel is 1, which is why most checks below look at channel 1.
            return json (R"({ "vornmap": 1, )" + more + R"( "controller": { "channel": 1, "controls": [ )" + controls
                         + R"( ] }, "templates": [ )" + templates + " ] }");
        }

        // The map layer's CC link on a channel and number: target, or -1.
        int ccTargetAt (const MidiMap& map, int channel, int number)
        {
            // Cells hold target + 1, which leaves 0 free to mean no link: a stored 18 reads back
            // as target 17, and a stored 0 as -1.
            return map.mapLayer.ccTarget[(size_t) MidiMap::cellIndex (channel, number)].load() - 1;
        }

        // The flags word packs the mode in its low three bits, invert as 8, pickup as 16, the
        // range's low end in bits 8 to 19 and its high end in bits 20 to 31. Each end is a 12-bit
        // number, from 0 to 4095.
        std::uint32_t ccFlagsAt (const MidiMap& map, int channel, int number)
        {
            return map.mapLayer.ccFlags[(size_t) MidiMap::cellIndex (channel, number)].load();
        }

        // Notes share the cell numbering of CCs but have a table of their own, so note 36 and CC
        // 36 on one channel do not collide.
        int noteTargetAt (const MidiMap& map, int channel, int number)
        {
            return map.mapLayer.noteTarget[(size_t) MidiMap::cellIndex (channel, number)].load() - 1;
        }

        // One good map: CC 20 drives line 1's CUTOFF.
        juce::var oneKnob (const juce::String& name = "Good")
        {
            // The name is pasted into the JSON without escaping, so it must hold no quotes or
            // backslashes. No channel is given for the knob, so it takes the controller's channel
            // 1, and tests check for target 17 at channel 1, CC 20.
            return mapOf (R"({ "id": "K1", "cc": 20 })",
                          R"({ "product": "TEMBRA", "assign": [ { "control": "K1", "param": ")" + idOf (17) + R"(" } ] })",
                          R"("name": ")" + name + R"(",)");
        }

        // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper,
        // so the calling test carries on with the failure recorded.
        void writeFile (const juce::File& file, const juce::String& text)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
        }
    }

    //==============================================================================
    TEST (ControllerMapProduct, ScoresThisProductEveryProductOrAnother)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);

        // Score 2 means the product is named, 1 that a wildcard covers it and 0 that the template
        // is for something else. Names are compared whole, after trimming and without regard to
        // case, and may drop the leading VORN, so "TEMBRA 2" does not match. A list scores as its
        // best entry, even through nested lists: ["*", "OTHER"] gives 1 and ["*", "vorn tembra"]
        // gives 2. An empty list names nobody and gives 0, while null counts as a wildcard.
        const struct
        {
            const char* product; // JSON text of the "product" value
            int score;
        } cases[] = {
            { R"("VORN TEMBRA")", 2 },
            { R"("tembra")", 2 },
            { R"("  Vorn Tembra ")", 2 },
            { R"("TEMBRA 2")", 0 },
            { R"("VORN OTHER")", 0 },
            { R"("OTHER")", 0 },
            { R"("*")", 1 },
            { R"(" all ")", 1 },
            { R"("vorn all")", 1 },
            { R"("")", 1 },
            { R"(null)", 1 },
            { R"(["OTHER", "TEMBRA"])", 2 },
            { R"(["*", "OTHER"])", 1 },
            { R"(["*", "vorn tembra"])", 2 },
            { R"(["OTHER"])", 0 },
            { R"([])", 0 },
            { R"([["OTHER"], ["TEMBRA"]])", 2 },
            { R"({ "name": "TEMBRA" })", 0 },
            { R"(5)", 0 },
        };

        for (const auto& c : cases)
        {
            // JUCE's parser accepts only an object or an array at the top level, so the bare value
            // is wrapped in a member and taken out again.
            const auto product = json (juce::String ("{ \"p\": ") + c.product + " }")["p"];
            EXPECT_EQ (map->matchesProduct (product), c.score) << c.product;
        }
    }

    TEST (ControllerMapProduct, AMapFitsWhenItsVersionIsPositiveAndATemplateServesThisProduct)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);

        // Both conditions must hold: a finite, positive, numeric version and at least one template
        // object with a score above 0. One fitting template is enough, so the third map fits
        // through "ALL" although its first template is for "X".
        const struct
        {
            const char* text;
            bool fits;
        } cases[] = {
            { R"({ "vornmap": 1, "templates": [ { } ] })", true },                     // no product: wildcard
            { R"({ "vornmap": 7, "templates": [ { "product": "TEMBRA" } ] })", true }, // newer still fits
            { R"({ "vornmap": 1, "templates": [ { "product": "X" }, { "product": "ALL" } ] })", true },
            { R"({ "vornmap": 1, "templates": [ { "product": "X" } ] })", false },
            { R"({ "vornmap": 1, "templates": [ ] })", false },
            { R"({ "vornmap": 1, "templates": { "product": "TEMBRA" } })", false },
            { R"({ "vornmap": 1, "templates": [ 1, "TEMBRA" ] })", false }, // no template objects
            { R"({ "vornmap": 1 })", false },
            { R"({ "vornmap": 0, "templates": [ { } ] })", false },
            { R"({ "vornmap": -3, "templates": [ { } ] })", false },
            { R"({ "vornmap": "1", "templates": [ { } ] })", false },   // text is no version
            { R"({ "vornmap": 1e999, "templates": [ { } ] })", false }, // nor infinity
            { R"({ "templates": [ { } ] })", false },
            { R"([ { "vornmap": 1, "templates": [ { } ] } ])", false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (map->fitsProduct (json (c.text)), c.fits) << c.text;
        // Values that are no object at all, such as the void var or plain text, must be turned
        // down without being searched for members.
        EXPECT_FALSE (map->fitsProduct (juce::var()));
        EXPECT_FALSE (map->fitsProduct (juce::var ("TEMBRA")));
    }

    //==============================================================================
    TEST (ControllerMapLoad, RefusedMapsChangeNothingAndKeepNoUndoCopy)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        // The map needs a loaded state to lose. Without it, the checks for an unchanged name, link
        // and undo copy would pass on an empty map.
        ASSERT_TRUE (map->loadControllerMap (oneKnob ("Before"), "file").ok);
        const auto undoBefore = map->undoTree.createCopy();
        const auto generationBefore = map->generation.load();

        // The newer-version case is refused although its template names this product. Fitting and
        // loading thus differ: fitsProduct accepts version 7, so such a map can be listed, and
        // loadControllerMap then explains why it cannot be used.
        const struct
        {
            juce::var json;
            const char* message;
        } cases[] = {
            { juce::var(), "NOT A VORN MAP" },
            { json (R"([ 1, 2 ])"), "NOT A VORN MAP" },
            { json (R"({ "vornmap": 0, "templates": [ { } ] })"), "NOT A VORN MAP" },
            { json (R"({ "name": "X", "templates": [ { } ] })"), "NOT A VORN MAP" },
            { json (R"({ "vornmap": 2, "templates": [ { "product": "TEMBRA", "assign": [ ] } ] })"), "MADE FOR A NEWER VORN: UPDATE THIS PRODUCT" },
            { json (R"({ "vornmap": 1, "templates": [ { "product": "OTHER" } ] })"), "NOTHING IN THIS MAP FOR VORN TEMBRA" },
        };

        for (const auto& c : cases)
        {
            // All the cases run on the same map, so each one also proves that the refusals before
            // it left nothing behind.
            const auto r = map->loadControllerMap (c.json, "refused");
            EXPECT_FALSE (r.ok);
            EXPECT_EQ (r.linked, 0);
            EXPECT_EQ (r.skipped, 0);
            EXPECT_TRUE (r.name.isEmpty());
            EXPECT_EQ (r.message, c.message);
            EXPECT_EQ (map->controllerMapName, "Before");
            EXPECT_EQ (ccTargetAt (*map, 1, 20), 17);
            // A refusal must not overwrite the undo copy, or undo would lose the state from before
            // the last successful load. The unchanged generation shows that no change was
            // announced either.
            EXPECT_TRUE (map->undoTree.isEquivalentTo (undoBefore));
            EXPECT_EQ (map->generation.load(), generationBefore);
        }
    }

    TEST (ControllerMapLoad, ExactProductTemplatesOverrideWildcardsWhateverTheirPlaceInTheFile)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // Control A gets 18 from the first template and 17 from the wildcard after it. B gets 10
        // from the wildcard and then 12 from the last template, which names this product. If file
        // order alone decided, A would end at 17.
        const auto r = map->loadControllerMap (
            mapOf (R"({ "id": "A", "cc": 1 }, { "id": "B", "cc": 2 }, { "id": "C", "cc": 3 })",
                   R"({ "product": ["OTHER", "TEMBRA"], "assign": [ { "control": "A", "param": ")" + idOf (18) + R"(" } ] },
                      { "assign": [ { "control": "A", "param": ")"
                       + idOf (17) + R"(" }, { "control": "B", "param": ")" + idOf (10) + R"(" } ] },
                      { "product": "other", "assign": [ { "control": "C", "param": ")"
                       + idOf (11) + R"(" } ] },
                      { "product": ["*", "tembra"], "assign": [ { "control": "B", "param": ")"
                       + idOf (12) + R"(" } ] })"),
            "Pass");

        EXPECT_TRUE (r.ok);
        EXPECT_EQ (ccTargetAt (*map, 1, 1), 18); // exact beats the wildcard that comes later in the file
        EXPECT_EQ (ccTargetAt (*map, 1, 2), 12); // wildcard plus this product counts as exact
        EXPECT_EQ (ccTargetAt (*map, 1, 3), -1); // another product's template is not applied
        // Links are counted, not assignments: A and B are each assigned twice, yet the count is 2.
        // C's assignment is not counted as skipped, because its whole template belongs to another
        // product.
        EXPECT_EQ (r.linked, 2);
        EXPECT_EQ (r.skipped, 0);
        EXPECT_EQ (r.message, "PASS  |  2 CONTROLS");
    }

    TEST (ControllerMapLoad, ControlsTakeTheirMessageChannelAndModeAsWritten)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // Builds one assignment, giving each control a target of its own so that a link landing in
        // the wrong cell shows by its number.
        const auto assign = [] (const char* control, int target)
        { return juce::String (R"({ "control": ")") + control + R"(", "param": ")" + idOf (target) + R"(" })"; };

        // The limits are those of MIDI: CC numbers end at 127 and NRPN numbers at 16383, so 128
        // and 16384 are each one too high. An out-of-range number drops the control, whereas an
        // out-of-range channel is only clamped. When two controls share an id the later one
        // replaces the earlier, and a control without a usable id can never be assigned.
        const auto r = map->loadControllerMap (
            json (R"({ "vornmap": 1, "controller": { "channel": 3, "controls": [
                       { "id": "both", "note": 36, "cc": 20 },
                       { "id": "deep", "nrpn": 16384 },
                       { "id": "wide", "cc": 128 },
                       { "id": "neg", "cc": -1 },
                       { "id": "none" },
                       { "id": "", "cc": 9 },
                       { "cc": 9 },
                       { "id": "again", "cc": 40 },
                       { "id": "again", "cc": 41, "channel": 0, "mode": " Relative " },
                       { "id": "top", "cc": 42, "channel": 99 },
                       { "id": "fine", "nrpn": 300, "mode": "14bit" }
                   ] }, "templates": [ { "assign": [ )"
                  + assign ("both", 2) + ", " + assign ("deep", 3) + ", " + assign ("wide", 4) + ", " + assign ("neg", 5) + ", "
                  + assign ("none", 6) + ", " + assign ("again", 7) + ", " + assign ("top", 8) + ", " + assign ("fine", 9) + " ] } ] }"),
            "Controls");

        EXPECT_EQ (noteTargetAt (*map, 3, 36), 2); // "note" wins over "cc", on the controller's channel
        EXPECT_EQ (ccTargetAt (*map, 3, 20), -1);
        EXPECT_EQ (ccTargetAt (*map, 1, 41), 7); // the later "again", channel 0 clamped to 1
        EXPECT_EQ (ccTargetAt (*map, 3, 40), -1);
        EXPECT_EQ (ccFlagsAt (*map, 1, 41) & 7u, 1u); // its mode, "relative"
        EXPECT_EQ (ccTargetAt (*map, 16, 42), 8);     // channel 99 clamped to 16
        // NRPN links live in a table of slots searched by a key made from channel and number, not
        // in a cell for each number. The slot holds target + 1 like the other tables, hence 9 + 1
        // below.
        const int slot = map->mapLayer.findNrpn (MidiMap::nrpnKey (3, 300));
        ASSERT_GE (slot, 0);
        EXPECT_EQ (map->mapLayer.nrpnSlots[(size_t) slot].target.load(), 9 + 1);
        EXPECT_EQ (map->nrpnLinkCount.load(), 1);
        // The four links are "both", "again", "top" and "fine".
        EXPECT_EQ (r.linked, 4);
        EXPECT_EQ (r.skipped, 4); // deep, wide, neg and none were ignored, so their assignments name no control
    }

    TEST (ControllerMapLoad, AssignmentsPackTheirRangeInvertPickupAndMode)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        const auto p17 = idOf (17);
        // All four controls drive the same parameter, which is allowed: each keeps its own link
        // and its own flags.
        map->loadControllerMap (
            mapOf (R"({ "id": "A", "cc": 1, "mode": "relative-offset" }, { "id": "B", "cc": 2, "mode": "signbit" },
                      { "id": "C", "cc": 3 }, { "id": "N", "note": 60 })",
                   R"({ "assign": [
                        { "control": "A", "param": ")"
                       + p17 + R"(", "min": 0.5, "max": 2, "invert": true, "pickup": true },
                        { "control": "B", "param": ")"
                       + p17 + R"(", "mode": "fine", "min": -1, "max": 0.25 },
                        { "control": "C", "param": ")"
                       + p17 + R"(", "min": "half", "max": null, "invert": "yes", "pickup": 1 },
                        { "control": "N", "param": ")"
                       + p17 + R"(", "min": 0.5, "invert": true } ] })"),
            "Flags");

        // Mode 2 is relative-offset, 8 is invert and 16 is pickup. The low end 0.5 becomes 0.5 *
        // 4095 = 2047.5, rounded to 2048, and the high end 2 is clamped to 1, which is 4095.
        EXPECT_EQ (ccFlagsAt (*map, 1, 1), 2u | 8u | 16u | 2048u << 8 | 4095u << 20);
        // The low end -1 is clamped to 0, and 0.25 * 4095 = 1023.75 rounds to 1024. Mode 4 is
        // "fine", taken in place of the control's "signbit".
        EXPECT_EQ (ccFlagsAt (*map, 1, 2), 4u | 0u << 8 | 1024u << 20); // the assignment's mode overrides
        // The 16 is there because a pickup of 1 counts as true, while an invert of "yes" does not.
        // The range falls back to the full 0 to 4095.
        EXPECT_EQ (ccFlagsAt (*map, 1, 3), 16u | 4095u << 20);          // wrong types take the defaults
        EXPECT_EQ (noteTargetAt (*map, 1, 60), 17);                     // note links keep no flags
        EXPECT_EQ (map->getLinks().size(), 4u);
    }

    TEST (ControllerMapLoad, TargetsByParameterIdJobOrActionAndTheSkippedCount)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // Only A, B and C can be linked. Job names are trimmed and matched without regard to case,
        // and may lead to an action as well as a parameter. The upper-cased id for D tests exact
        // matching only while parameter 17's id contains a lower-case letter.
        const auto r = map->loadControllerMap (
            mapOf (R"({ "id": "A", "cc": 1 }, { "id": "B", "cc": 2 }, { "id": "C", "cc": 3 }, { "id": "D", "cc": 4 },
                      { "id": "E", "cc": 5 }, { "id": "F", "cc": 6 })",
                   R"({ "product": "TEMBRA", "assign": [
                        { "control": "A", "job": " next preset " },
                        { "control": "B", "action": "tide" },
                        { "control": "C", "job": "strip 3 level", "param": ")"
                       + idOf (17) + R"(" },
                        { "control": "D", "param": ")"
                       + idOf (17).toUpperCase() + R"(" },
                        { "control": "E", "job": "MAIN 99" },
                        { "control": "F" },
                        { "control": "GHOST", "param": ")"
                       + idOf (17) + R"(" },
                        7 ] })",
                   R"("name": "Pad Knobs",)"),
            "file");

        EXPECT_EQ (ccTargetAt (*map, 1, 1), MidiMap::kActionBase + 1);
        EXPECT_EQ (ccTargetAt (*map, 1, 2), MidiMap::kActionBase + 5);
        EXPECT_EQ (ccTargetAt (*map, 1, 3), 17); // "param" comes first
        EXPECT_EQ (ccTargetAt (*map, 1, 4), -1); // ids compare exactly
        EXPECT_EQ (r.linked, 3);
        // The five are D with its wrong case, E with an unknown job, F without any target, GHOST
        // with no such control, and the bare 7, which is counted although it is no object.
        EXPECT_EQ (r.skipped, 5);
        EXPECT_EQ (r.name, "Pad Knobs");
        EXPECT_EQ (map->controllerMapName, "Pad Knobs");
        EXPECT_EQ (r.message, "PAD KNOBS  |  3 CONTROLS  (5 NOT IN VORN TEMBRA)");
    }

    TEST (ControllerMapLoad, AMapWithoutLinksClearsThePreviousOneWhichUndoBringsBack)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        // Plants a learned link, target 100 stored as 101, on a cell that neither map uses, so
        // that any change to it could only come from the load clearing too much.
        map->userLayer.storeCc (MidiMap::cellIndex (2, 7), 100 + 1, 0);
        ASSERT_TRUE (map->loadControllerMap (oneKnob ("First"), "first").ok);
        const auto generation = map->generation.load();

        // This map passes the version and product checks, so it is not refused up front. It fails
        // only once its single assignment turns out to name an unknown parameter, and by then it
        // has replaced the previous map.
        const auto r = map->loadControllerMap (
            mapOf (R"({ "id": "A", "cc": 1 })", R"({ "assign": [ { "control": "A", "param": "noSuchId" } ] })"), "empty");

        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.linked, 0);
        EXPECT_EQ (r.skipped, 1);
        EXPECT_EQ (r.message, "NOTHING IN THIS MAP FOR VORN TEMBRA");
        EXPECT_FALSE (map->mapLayer.hasLinks());
        EXPECT_TRUE (map->controllerMapName.isEmpty());
        EXPECT_EQ (map->userLayer.ccTarget[(size_t) MidiMap::cellIndex (2, 7)].load(), 101); // the learned layer stays
        // Unlike a refused map, this one changed the links, so the generation must move on even
        // though the result is not ok.
        EXPECT_GT (map->generation.load(), generation);

        // The load kept the state from before it in undoTree, so restoring that tree brings back
        // both the name and the link.
        ASSERT_TRUE (map->fromTree (map->undoTree, false));
        EXPECT_EQ (map->controllerMapName, "First");
        EXPECT_EQ (ccTargetAt (*map, 1, 20), 17);
    }

    TEST (ControllerMapLoad, AMapWithoutANameOfItsOwnIsNamedAfterItsFileAndKeepsItsLinksThroughTheFile)
    {
        // A name must hold some visible text to be used. A number is turned into text, so 12
        // becomes "12", but an array is not, and text made only of spaces counts as no name.
        const struct
        {
            const char* nameField; // JSON member text, or empty for none
            const char* fileName;
            const char* expected;
        } cases[] = {
            { R"("name": "Own",)", "file", "Own" },
            { "", "From File", "From File" },
            { R"("name": "",)", "From File", "From File" },
            { R"("name": "   ",)", "From File", "From File" },
            { R"("name": 12,)", "From File", "12" },
            { R"("name": [ "x" ],)", "From File", "From File" },
            { R"("name": "",)", "", "CONTROLLER MAP" },
        };

        TestProcessor proc;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.expected);
            // Each case starts from a fresh map that saves, so the file opened below holds this
            // case's name and not an earlier one's.
            auto map = proc.makeMap();
            const auto r = map->loadControllerMap (
                mapOf (R"({ "id": "A", "cc": 1 })", R"({ "assign": [ { "control": "A", "job": "LEVEL" } ] })", c.nameField),
                c.fileName);
            EXPECT_TRUE (r.ok);
            EXPECT_TRUE (r.saved);
            EXPECT_EQ (r.name, c.expected);
            EXPECT_EQ (map->controllerMapName, c.expected);

            // A second map object read from the saved file shows that the name and the link were
            // written out, not merely kept in memory.
            auto reopened = proc.openMap();
            EXPECT_EQ (reopened->controllerMapName, c.expected);
            EXPECT_EQ (ccTargetAt (*reopened, 1, 1), tembra::kOutput);
        }
    }

    TEST (ControllerMapLoad, NrpnAssignmentsBeyondTheSlotsAreDroppedUncounted)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        juce::String controls, assigns;
        // The loop runs up to and including kNrpnSlots, making one control more than there are
        // slots. Addition binds tighter than the stream operator, so 1000 + n is written as a
        // single number.
        for (int n = 0; n <= MidiMap::kNrpnSlots; ++n)
        {
            controls << (n > 0 ? "," : "") << R"({ "id": "n)" << n << R"(", "nrpn": )" << 1000 + n << " }";
            assigns << (n > 0 ? "," : "") << R"({ "control": "n)" << n << R"(", "job": "LEVEL" })";
        }

        const auto r = map->loadControllerMap (mapOf (controls, R"({ "assign": [ )" + assigns + " ] }"), "many");

        // Slots are filled in order, so the last control, with number 1000 + kNrpnSlots, is the
        // one left out. It is not reported as skipped, since that count is for assignments whose
        // control or target is unknown.
        EXPECT_EQ (r.linked, MidiMap::kNrpnSlots);
        EXPECT_EQ (r.skipped, 0);
        EXPECT_EQ (map->nrpnLinkCount.load(), MidiMap::kNrpnSlots);
        EXPECT_EQ (map->mapLayer.findNrpn (MidiMap::nrpnKey (1, 1000 + MidiMap::kNrpnSlots)), -1);
    }

    TEST (ControllerMapLoad, ASaveThatCannotHappenIsReportedAsNotSaved)
    {
        TestProcessor proc;
        auto quiet = proc.makeMap (false);
        // Being ok and being saved are separate: the links work for this session even when nothing
        // reaches the disk.
        const auto r = quiet->loadControllerMap (oneKnob(), "x");
        EXPECT_TRUE (r.ok);
        EXPECT_FALSE (r.saved);
        EXPECT_FALSE (quiet->defaultFile().exists());

        // The map's folder is taken by a plain file, so "MIDI Map.xml" cannot be written.
        auto map = proc.makeMap();
        const auto folder = map->defaultFile().getParentDirectory();
        folder.deleteRecursively();
        // Deleting the folder may leave its parent absent, and the blocking file needs that parent
        // to exist.
        ASSERT_TRUE (folder.getParentDirectory().createDirectory());
        ASSERT_TRUE (folder.replaceWithText ("in the way"));
        const auto blocked = map->loadControllerMap (oneKnob(), "x");
        EXPECT_TRUE (blocked.ok);
        EXPECT_FALSE (blocked.saved);
        // Removes the blocking file, so that later maps can create their folder in its place.
        folder.deleteFile();
    }

    //==============================================================================
    TEST (ControllerMapFiles, FindsFittingMapsInEverySubFolderInNaturalOrder)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        const auto folder = MidiMap::controllersFolder();
        const auto fits = juce::JSON::toString (oneKnob());
        const auto other = R"({ "vornmap": 1, "templates": [ { "product": "OTHER" } ] })";

        // The names are chosen to tell orderings apart. Plain text order would put "map 10" before
        // "map 2" and capitals before small letters, and ordering by path would place "Deep/er/Map
        // 2" by its folder.
        writeFile (folder.getChildFile ("map 10.vornmap"), fits);
        writeFile (folder.getChildFile ("Deep/er/Map 2.vornmap"), fits);
        writeFile (folder.getChildFile ("alpha.vornmap"), fits);
        // Version 5 is beyond what can be loaded, yet the file is listed, because listing asks
        // only whether the map fits.
        writeFile (folder.getChildFile ("Beta.vornmap"), juce::JSON::toString (json (R"({ "vornmap": 5, "templates": [ { } ] })")));
        writeFile (folder.getChildFile ("other.vornmap"), other);
        // This file has the right extension but is not complete JSON, and the two .json files
        // after "broken" hold a fitting map under the wrong extension. Neither kind may be listed.
        writeFile (folder.getChildFile ("broken.vornmap"), "{ \"vornmap\": 1, ");
        writeFile (folder.getChildFile ("notes.json"), fits);
        writeFile (folder.getChildFile ("Products/VORN TEMBRA.json"), fits);

        juce::StringArray names;
        for (const auto& f : map->findControllerMaps())
            names.add (f.getFileNameWithoutExtension());
        EXPECT_EQ (names.joinIntoString ("|"), "alpha|Beta|Map 2|map 10");
    }

    TEST (ControllerMapFiles, FilesAndFoldersWhoseNamesAreNotUtf8AreSkipped)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        const auto folder = MidiMap::controllersFolder();
        const auto fits = juce::JSON::toString (oneKnob());
        writeFile (folder.getChildFile ("Good.vornmap"), fits);
        // Correctly encoded accents must be kept, which shows that names are tested for being
        // well-formed and not for being plain ASCII.
        writeFile (folder.getChildFile (juce::String::fromUTF8 ("VAIV\xc3\x89N.vornmap")), fits);

        // Names as another system or a damaged disk may leave them; such a name cannot be held as
        // text, so its file is not offered.
        const std::string tail (40, 'b');
        // C0 80 and E0 80 80 spell a character in more bytes than it needs, and ED A0 80 encodes a
        // surrogate, all of which UTF-8 forbids. In the last two names a lead byte is followed by
        // a full stop where a continuation byte is due.
        const std::string badNames[] = {
            "overlong \xc0\x80" + tail + ".vornmap",
            "overlong three \xe0\x80\x80" + tail + ".vornmap",
            "surrogate \xed\xa0\x80" + tail + ".vornmap",
            "lead byte \xc3.vornmap",
            "latin-1 \xc9.vornmap",
        };
        const auto root = bytesOf (folder.getFullPathName()) + "/";
        for (const auto& name : badNames)
        {
            // The files are made with POSIX calls on raw bytes, because a juce::File holds its
            // path as text and could not carry these names unchanged.
            const auto fd = ::open ((root + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
            ASSERT_GE (fd, 0) << name;
            const auto text = bytesOf (fits);
            EXPECT_EQ (::write (fd, text.data(), text.size()), (::ssize_t) text.size());
            ::close (fd);
        }
        // A folder with such a name must be passed over too, without stopping the walk from
        // entering the "plain" folder beside it.
        const auto badFolder = root + "folder \xc0\x80" + tail;
        ASSERT_EQ (::mkdir (badFolder.c_str(), 0700), 0);
        writeFile (folder.getChildFile ("plain/Inner.vornmap"), fits);

        juce::StringArray names;
        for (const auto& f : map->findControllerMaps())
        {
            EXPECT_TRUE (holdsWellFormedUtf8 (f.getFullPathName()));
            names.add (f.getFileNameWithoutExtension());
        }
        EXPECT_EQ (names.joinIntoString ("|"), juce::String::fromUTF8 ("Good|Inner|VAIV\xc3\x89N"));

        // JUCE's own folder walks (the next test's clean-up among them) cannot meet these names.
        for (const auto& name : badNames)
            EXPECT_EQ (::unlink ((root + name).c_str()), 0) << name;
        EXPECT_EQ (::rmdir (badFolder.c_str()), 0);
    }

    TEST (ControllerMapFiles, NoFolderMeansNoMaps)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // The folder is removed after the map is made, so that the search itself meets the missing
        // folder.
        MidiMap::controllersFolder().deleteRecursively();
        EXPECT_TRUE (map->findControllerMaps().empty());
    }

    TEST (ControllerMapFiles, HostileFilesNeitherCrashNorHangAndAreNotListed)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        const auto folder = MidiMap::controllersFolder();

        const auto repeated = [] (const char* piece, int times)
        {
            std::string s;
            for (int i = 0; i < times; ++i)
                s += piece;
            return s;
        };
        // A parser that calls itself for each level could exhaust the stack on 200000 nested
        // arrays.
        const auto deep = repeated ("[", 200000) + repeated ("]", 200000);
        // The outer object would fit this product, so the nesting buried in its template is the
        // only reason to turn it down.
        const auto deepObject = R"({ "vornmap": 1, "templates": [ { "x": )" + repeated ("{ \"a\": ", 100000) + "1" + repeated ("}", 100000) + " } ] }";
        // Everything but the two-megabyte padding is a fitting map, so only the size can make this
        // file unfit.
        const auto huge = R"({ "vornmap": 1, "templates": [ { } ], "pad": ")" + repeated ("x", 2 * 1024 * 1024) + "\" }";

        const struct
        {
            const char* name;
            std::string text;
        } files[] = {
            { "deep", deep },
            { "deep object", deepObject },
            { "huge", huge },
            { "empty", "" },
            { "binary", std::string ("\xff\xfe\x00\x01{[\"\xc3", 8) },
            { "truncated", R"({ "vornmap": 1, "templates": [ { "product": "TEMB)" },
            { "types 1", R"({ "vornmap": true, "templates": [ { } ] })" },
            { "types 2", R"({ "vornmap": 1, "templates": "TEMBRA" })" },
            { "types 3", R"({ "vornmap": [1], "templates": [ { } ] })" },
            { "types 4", R"({ "vornmap": -1e999, "templates": [ { } ] })" },
        };

        for (const auto& f : files)
        {
            SCOPED_TRACE (f.name);
            const auto file = folder.getChildFile (juce::String (f.name) + ".vornmap");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (f.text.data(), f.text.size()));
            const auto parsed = MidiMap::readControllerMapFile (file);
            // A file that cannot be read as a map must yield a value that both the fit check and
            // the loader turn down, so callers can pass on what the reader returns without testing
            // it first.
            EXPECT_FALSE (map->fitsProduct (parsed));
            EXPECT_FALSE (map->loadControllerMap (parsed, f.name).ok);
        }

        // A pipe would block a reader that opened it; a device is no file either.
        ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.vornmap").getFullPathName().toRawUTF8(), 0600), 0);
        // Reading this device never reaches an end, so a reader that followed the link would not
        // return. The search near the end of the test meets both this link and the pipe.
        ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("zero.vornmap").getFullPathName().toRawUTF8()), 0);
        EXPECT_TRUE (MidiMap::readControllerMapFile (folder.getChildFile ("pipe.vornmap")).isVoid());

        // Maps that fit but hold wrong types everywhere else load what they can.
        const auto wrong = juce::String (R"({ "vornmap": 1.9, "name": { "a": 1 },
            "controller": { "channel": "two", "controls": [ 5, "x", null, { "id": { }, "cc": 1 },
                { "id": "A", "cc": "20" }, { "id": "B", "cc": 1e300 }, { "id": "C", "note": [ 60 ] },
                { "id": "D", "cc": 21, "channel": -1e308, "mode": [ "relative" ] } ] },
            "templates": [ { "assign": { "control": "D" } }, { "assign": [ { "control": ["D"], "job": "LEVEL" },
                { "control": "A", "job": "LEVEL" }, { "control": "B", "job": "LEVEL" }, { "control": "C", "job": "LEVEL" },
                { "control": "D", "job": 5, "param": [ ] }, { "control": "D", "job": "LEVEL", "min": 1e999, "max": -1e999 } ] } ] })");
        writeFile (folder.getChildFile ("wrong types.vornmap"), wrong);
        // Version 1.9 still loads as version 1. The object given as a name is unusable, so the
        // file's name is taken. D is the only control to survive: its channel is clamped up to 1
        // and its unusable mode is ignored. A has its CC as text, B's is far out of range and C's
        // note is an array.
        const auto r = map->loadControllerMap (MidiMap::readControllerMapFile (folder.getChildFile ("wrong types.vornmap")), "wrong types");
        EXPECT_TRUE (r.ok);
        EXPECT_EQ (r.linked, 1);
        // The five are the assignment whose control is an array, those for A, B and C, and D's
        // first one, which has no usable job or parameter. The first template's "assign" is an
        // object and not an array, so it adds nothing to either count.
        EXPECT_EQ (r.skipped, 5);
        EXPECT_EQ (r.name, "wrong types");
        EXPECT_EQ (ccTargetAt (*map, 1, 21), tembra::kOutput);
        EXPECT_EQ (ccFlagsAt (*map, 1, 21), 0xFFF00000u); // non-finite range ends take the defaults

        // The hostile files, the pipe and the device link are all still in the folder, so this
        // search has to get past each of them.
        const auto found = map->findControllerMaps();
        ASSERT_EQ (found.size(), 1u);
        EXPECT_EQ (found[0].getFileName(), "wrong types.vornmap");
    }

    TEST (ControllerMapFiles, SymbolicLinkLoopsInTheFolderAreWalkedOnce)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        const auto folder = MidiMap::controllersFolder();
        const auto good = juce::JSON::toString (oneKnob());
        writeFile (folder.getChildFile ("a/b/Good.vornmap"), good);
        writeFile (folder.getChildFile ("y/Other Good.vornmap"), good);
        // This folder holds nothing but links, so it must be created before they can be placed in
        // it.
        ASSERT_TRUE (folder.getChildFile ("x").createDirectory());

        // A relative target is resolved from the folder that holds the link, not from the top, so
        // "../y" inside x means the neighbouring folder y.
        const auto link = [&] (const juce::String& target, const char* where)
        { return ::symlink (target.toRawUTF8(), folder.getChildFile (where).getFullPathName().toRawUTF8()); };

        // Links back to a parent, to the link's own folder and to the top; a link to itself; and
        // two folders that each link twice to the other, which a walk by path alone would enter
        // ever deeper, doubling at every level.
        ASSERT_EQ (link ("..", "a/b/up"), 0);
        ASSERT_EQ (link (".", "a/self"), 0);
        ASSERT_EQ (link (folder.getFullPathName(), "a/b/top"), 0);
        ASSERT_EQ (link ("loop", "loop"), 0);
        ASSERT_EQ (link ("../y", "x/to y"), 0);
        ASSERT_EQ (link ("../y", "x/to y again"), 0);
        ASSERT_EQ (link ("../x", "y/to x"), 0);
        ASSERT_EQ (link ("../x", "y/to x again"), 0);
        ASSERT_EQ (link ("a/b/Good.vornmap", "Linked.vornmap"), 0); // a linked file counts as a file

        juce::StringArray names;
        for (const auto& f : map->findControllerMaps())
            names.add (f.getFileName());
        // "Other Good" can be reached directly and through x, yet is listed once, because a folder
        // is entered only once whatever path leads to it. Files are not merged that way: "Linked"
        // and "Good" are the same file and both appear.
        EXPECT_EQ (names.joinIntoString ("|"), "Good.vornmap|Linked.vornmap|Other Good.vornmap");
    }

    //==============================================================================
    TEST (ControllerMapFiles, BrokenUtf8InAMapIsReplacedAndAGoodMapAroundItStillLoads)
    {
        // These are the UTF-8 bytes of U+FFFD, the replacement character.
        const std::string R = "\xef\xbf\xbd";
        // The text is built as bytes, since a juce::String could not carry the broken sequences
        // into the file unchanged.
        const auto mapText = [] (const std::string& name)
        {
            return R"({ "vornmap": 1, "name": ")" + name + R"(", "controller": { "channel": 1, "controls": [ { "id": "K1", "cc": 20 } ] },
                "templates": [ { "product": "TEMBRA", "assign": [ { "control": "K1", "param": ")"
                   + bytesOf (idOf (17)) + R"(" } ] } ] })";
        };
        // Forbidden bytes are replaced one by one, so C0 80 gives two marks and ED A0 80 gives
        // three. A sequence that is merely cut short gives a single mark, so E2 82 becomes one.
        // The closing quote after it must not be swallowed, or the rest of the map would no longer
        // parse.
        const std::pair<std::string, std::string> cases[] = {
            { "VAIV\xc3\x89N \xe2\x82\xac", "VAIV\xc3\x89N \xe2\x82\xac" },
            { "VAIV\xc3\x89N \xf0", "VAIV\xc3\x89N " + R },
            { "\xc3\x89 \xc0\x80", "\xc3\x89 " + R + R },
            { "\xc3\x89 \xed\xa0\x80", "\xc3\x89 " + R + R + R },
            { "\xc3\x89 \xe2\x82", "\xc3\x89 " + R },
        };

        // (A new map clears the Music folder, so each file is written after it.)
        TestProcessor proc;
        const auto file = MidiMap::controllersFolder().getChildFile ("accents.vornmap");
        for (const auto& [name, expected] : cases)
        {
            SCOPED_TRACE (expected);
            auto map = proc.makeMap (false);
            const auto text = mapText (name);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
            const auto r = map->loadControllerMap (MidiMap::readControllerMapFile (file), "accents");
            ASSERT_TRUE (r.ok);
            EXPECT_EQ (bytesOf (r.name), expected);
            EXPECT_EQ (ccTargetAt (*map, 1, 20), 17);
        }

        // Damaged copies of the good map: nothing crashes and every name read is well-formed.
        const auto good = mapText (bytesOf (juce::String::fromUTF8 ("VAIV\xc3\x89N \xe2\x82\xac")));
        // The fixed seed gives the same damaged maps on every run, so the round number in a
        // failure message is enough to find the case again.
        juce::Random random (23);
        int loaded = 0;
        for (int round = 0; round < 600; ++round)
        {
            auto map = proc.makeMap (false);
            // One round in four, 150 of the 600, uses random bytes. The others damage the good
            // map, which gets more of them past the parser and into the loader.
            const auto bytes = round % 4 == 0 ? randomBytes (random, 300) : mangled (good, random);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // JUCE's replaceWithData deletes the file when given no bytes, so empty content is
            // written as text to leave an empty file in place.
            ASSERT_TRUE (bytes.empty() ? file.replaceWithText ({}) : file.replaceWithData (bytes.data(), bytes.size()));
            const auto r = map->loadControllerMap (MidiMap::readControllerMapFile (file), "accents");
            ASSERT_TRUE (holdsWellFormedUtf8 (r.name) && holdsWellFormedUtf8 (map->controllerMapName)) << round;
            loaded += r.ok ? 1 : 0;
        }
        // Without this floor the rounds could all end in refusals, and the name checks would then
        // say little about maps that load.
        EXPECT_GT (loaded, 10); // some damaged maps still load

        // The undamaged text must still load after all the rounds, which shows that the accents
        // and the link came through the same reader intact.
        auto map = proc.makeMap (false);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (good.data(), good.size()));
        const auto r = map->loadControllerMap (MidiMap::readControllerMapFile (file), "accents");
        EXPECT_TRUE (r.ok);
        EXPECT_EQ (bytesOf (r.name), "VAIV\xc3\x89N \xe2\x82\xac");
        EXPECT_EQ (ccTargetAt (*map, 1, 20), 17);
    }
}
