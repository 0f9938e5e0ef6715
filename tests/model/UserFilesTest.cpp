#include "model/UserFiles.h"
#include "model/UserJson.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vorn::test
{
    TEST (UserJson, NestingIsCountedOutsideStringsOnly)
    {
        const struct
        {
            const char* text;
            int depth;
        } cases[] = {
            { "", 0 },
            { "1", 0 },
            { "{}", 1 },
            { "[[], [[]]]", 3 },
            { R"({ "a": "[[[[" })", 1 },
            { R"({ "a": "\"[[" })", 1 },
            { R"({ 'a': '[[\'[' })", 1 },
            { R"([ "\\", [ ] ])", 2 },
            { "]]]][", 1 },
            { R"([ "unterminated [[[ )", 1 },
        };

        for (const auto& c : cases)
            EXPECT_EQ (jsonNestingDepth (c.text), c.depth) << c.text;
    }

    // JUCE's JSON parser gathers an integer part in a 64-bit integer and an exponent in a 32-bit
    // one without checking (undefined behaviour past them): such texts are refused before it.
    TEST (UserJson, NumbersBeyondWhatJucesParserReadsSafelyAreFound)
    {
        const struct
        {
            const char* text;
            bool fits;
        } cases[] = {
            { R"({ "cc": 20, "min": -0.5, "max": 1e3 })", true },
            { "[ 999999999999999999 ]", true },   // 18 digits
            { "[ 1111111111111111111 ]", false }, // 19
            { "[ -11111111111111111111.5 ]", false },
            { "[ 0.11111111111111111111111111 ]", true }, // long fractions are read as text
            { "[ 1e999999999 ]", true },
            { "[ 1e-9999999999 ]", false },
            { "[ 1E+00000000000005 ]", true },                                  // leading zeros of an exponent
            { R"({ "name": "11111111111111111111111 1e99999999999" })", true }, // inside a string
            { R"({ 'a': '\'', "b": 11111111111111111111 })", false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (jsonNumbersFit (c.text), c.fits) << c.text;

        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-user-json-numbers.json");
        ASSERT_TRUE (file.replaceWithText (R"({ "vornmap": 1, "controller": { "channel": 11111111111111111111 } })"));
        EXPECT_TRUE (parseUserJson (file, 1000, 8).isVoid());
        file.deleteFile();
    }

    // A user file of a lone UTF-8 byte order mark is empty text (JUCE's own reader reads a byte
    // past it); a mark before text is dropped.
    TEST (UserFiles, ByteOrderMarksAreReadAsNoText)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-user-text-bom.txt");
        for (const auto& [bytes, text] : { std::pair<std::string, juce::String> { "\xef\xbb\xbf", "" },
                                           std::pair<std::string, juce::String> { "\xef\xbb\xbf{}", "{}" } })
        {
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            juce::String read = "unchanged";
            ASSERT_TRUE (readUserText (file, 100, read));
            EXPECT_EQ (read, text);
        }
        file.deleteFile();
    }

    TEST (UserJson, ReadsSmallShallowFilesAndRefusesOthers)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-user-json-test.json");
        ASSERT_TRUE (file.replaceWithText (R"({ "a": [ { "b": 2 } ] })"));
        EXPECT_EQ ((int) parseUserJson (file, 1000, 3)["a"][0]["b"], 2);
        EXPECT_TRUE (parseUserJson (file, 1000, 2).isVoid()); // too deep
        EXPECT_TRUE (parseUserJson (file, 10, 3).isVoid());   // too large
        file.deleteFile();
        EXPECT_TRUE (parseUserJson (file, 1000, 3).isVoid()); // gone
    }
}
