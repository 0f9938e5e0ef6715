/*
 * Pins the JSON text a MidiMap builds from its targets and jobs, and the rules for putting that
 * text on disk. The first two tests parse productDescriptionText() in memory; the others call
 * writeProductDescription() and look at what lies at productDescriptionFile(). makeMap() empties
 * the Karvolab folder before it builds a map while openMap() keeps it, so a test that needs an
 * earlier file calls makeMap() first and openMap() second. That folder is shared state on disk:
 * two of these tests running at once would delete each other's files.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    namespace
    {
        // Reads the raw bytes, so line ends and encoding are compared as stored. A missing file
        // gives an empty block, since the result of the load is not passed on.
        juce::MemoryBlock bytesOf (const juce::File& f)
        {
            juce::MemoryBlock data;
            f.loadFileAsData (data);
            return data;
        }
    }

    TEST (ProductDescription, DescribesEveryParameterAndJobInOrder)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        const auto text = map->productDescriptionText();
        const auto json = juce::JSON::parse (text);
        // parse() returns a void value for malformed text, so this stops the test before json is
        // indexed.
        ASSERT_TRUE (json.isObject());

        // The four keys, in this order.
        const auto a = text.indexOf ("\"vornproduct\""), b = text.indexOf ("\"product\""),
                   c = text.indexOf ("\"params\""), d = text.indexOf ("\"frontPanel\"");
        // Only a needs the check against 0: a later key that is missing gives -1 and breaks the
        // rising chain. The opening quote in the search keeps "product" from matching inside
        // "vornproduct".
        EXPECT_TRUE (a >= 0 && a < b && b < c && c < d);

        EXPECT_EQ ((int) json["vornproduct"], 1);
        EXPECT_EQ (json["product"].toString(), "VORN TEMBRA");

        const auto* params = json["params"].getArray();
        ASSERT_NE (params, nullptr);
        // Fatal on a wrong count, because the checks below index up to 443.
        ASSERT_EQ (params->size(), 444);
        const std::tuple<int, const char*, const char*, const char*> rows[] = {
            { 0, "l1On", "1 LINE", "switch" },
            { 7, "l1TimModel", "1 TIMBRE MODEL", "steps" },
            { 17, "l1BocCutoff", "1 CUTOFF", "knob" },
            { 402, "midiMode", "MIDI IN", "switch" }, // a two-way choice
            { 440, "padX", "WXYZ X", "knob" },
            { 443, "padW", "WXYZ W", "knob" },
        };
        // The index is streamed into each check so that a failure tells which row it came from.
        for (const auto& [i, id, name, kind] : rows)
        {
            const auto& p = (*params)[i];
            EXPECT_EQ (p["id"].toString(), id) << i;
            EXPECT_EQ (p["name"].toString(), name) << i;
            EXPECT_EQ (p["kind"].toString(), kind) << i;
        }
        // \xc3\x89 is the UTF-8 pair for É. The escape ends by itself before N, which is not a hex
        // digit.
        EXPECT_EQ ((*params)[416]["name"].toString(), juce::String::fromUTF8 ("VAIV\xc3\x89N POSITION"));

        const auto* front = json["frontPanel"].getArray();
        ASSERT_NE (front, nullptr);
        ASSERT_EQ (front->size(), 48);
        EXPECT_EQ ((*front)[0]["job"].toString(), "MAIN 1");
        EXPECT_EQ ((*front)[0]["param"].toString(), "l1BocCutoff");
        // A job carries either a param or an action: slot 0 has only the param, slot 39 below only
        // the action.
        EXPECT_FALSE ((*front)[0].hasProperty ("action"));
        EXPECT_EQ ((*front)[24]["param"].toString(), "padX");
        EXPECT_EQ ((*front)[38]["job"].toString(), juce::String::fromUTF8 ("VAIV\xc3\x89N"));
        EXPECT_EQ ((*front)[39]["job"].toString(), "RANDOM");
        EXPECT_EQ ((int) (*front)[39]["action"], 0);
        EXPECT_FALSE ((*front)[39].hasProperty ("param"));
        EXPECT_EQ ((*front)[40]["job"].toString(), "NEXT PRESET");
        EXPECT_EQ ((int) (*front)[40]["action"], 1);
    }

    TEST (ProductDescription, AJobOutsideTheParametersHoldsItsNameAloneAndEmptySlotsAreSkipped)
    {
        TestProcessor proc;
        auto params = proc.targets();
        // The empty slot drops out of the list and later entries move up: 444 targets give 443
        // entries, and index 3 now holds the target that followed.
        params[3] = nullptr;
        MidiMap map (params, "VORN TEMBRA", false);
        // Two ways to miss a parameter: 700 lies past the end of the targets, 3 is the slot just
        // emptied.
        map.setJobs ({ { "ghost", 700 }, { "gone", 3 } });

        const auto json = juce::JSON::parse (map.productDescriptionText());
        EXPECT_EQ (json["params"].getArray()->size(), 443);
        EXPECT_EQ ((*json["params"].getArray())[3]["id"].toString(), "l1SendB");
        const auto& front = *json["frontPanel"].getArray();
        ASSERT_EQ (front.size(), 2);
        // One property means the job name alone, with neither param nor action.
        EXPECT_EQ (front[0].getDynamicObject()->getProperties().size(), 1);
        EXPECT_EQ (front[0]["job"].toString(), "GHOST");
        EXPECT_EQ (front[1].getDynamicObject()->getProperties().size(), 1);
    }

    TEST (ProductDescription, IsWrittenAsMultiLineJsonWithCrLfLineEnds)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        ASSERT_TRUE (map->writeProductDescription());
        const auto file = map->productDescriptionFile();
        EXPECT_EQ (file, juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                             .getChildFile ("Karvolab/Controllers/Products/VORN TEMBRA.json"));

        const auto bytes = bytesOf (file);
        const auto text = map->productDescriptionText();
        // The byte count leaves out the terminating null, so the file must hold exactly the text:
        // a byte-order mark or a converted line end would fail here.
        EXPECT_EQ (bytes, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        EXPECT_GT (text.indexOf ("\r\n"), 0);
        // With each CR LF pair removed, a line feed that is left would be one written without its
        // CR.
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    }

    TEST (ProductDescription, ASecondConstructionLeavesAnUnchangedFileUntouched)
    {
        TestProcessor proc;
        auto first = proc.makeMap();
        ASSERT_TRUE (first->writeProductDescription());
        const auto file = first->productDescriptionFile();
        // Months count from 0, so this is 1 January 2001. A time far in the past makes a rewrite
        // show, even one made within the same second as the first write.
        const auto old = juce::Time (2001, 0, 1, 0, 0);
        ASSERT_TRUE (file.setLastModificationTime (old));
        const auto bytes = bytesOf (file);

        auto second = proc.openMap();
        // True also when the file already holds the right text and is left as it is.
        EXPECT_TRUE (second->writeProductDescription());
        EXPECT_EQ (file.getLastModificationTime(), old);
        EXPECT_EQ (bytesOf (file), bytes);
    }

    TEST (ProductDescription, AHandEditedDescriptionIsOverwritten)
    {
        TestProcessor proc;
        auto first = proc.makeMap();
        ASSERT_TRUE (first->writeProductDescription());
        const auto file = first->productDescriptionFile();
        ASSERT_TRUE (file.replaceWithText ("{ \"edited\": true }"));

        auto second = proc.openMap();
        EXPECT_TRUE (second->writeProductDescription());
        // Compared with the second map's own text, so the edit must be gone completely and not
        // merged.
        EXPECT_EQ (file.loadFileAsString(), second->productDescriptionText());
    }

    TEST (ProductDescription, NothingIsWrittenByAMapThatWritesNoFilesOrWhereNoFolderCanBeMade)
    {
        TestProcessor proc;
        auto quiet = proc.makeMap (false);
        EXPECT_FALSE (quiet->writeProductDescription());
        // This proves something only because makeMap() has just removed the files of earlier
        // tests.
        EXPECT_FALSE (quiet->productDescriptionFile().exists());

        auto map = proc.makeMap();
        const auto products = map->productDescriptionFile().getParentDirectory();
        ASSERT_TRUE (products.getParentDirectory().createDirectory().wasOk());
        // A plain file takes the path of the products folder, so that folder can't be created. Its
        // parent has to exist first, as makeMap() deleted the whole tree.
        ASSERT_TRUE (products.replaceWithText ("in the way"));
        EXPECT_FALSE (map->writeProductDescription());
        // The failed write must leave the obstacle in place, not delete it to make room.
        EXPECT_TRUE (products.existsAsFile());
    }
}
