/*
 * Checks a depth counter that works on XML text and a parser that takes a depth limit. Table rows
 * become separate tests that compare the count with an expected depth, or with -1 where the text
 * falls outside the accepted plain form. A last test shows the parser returning null both for text
 * deeper than its limit and for text that isn't plain.
 */
#include "model/PlainXml.h"

#include <gtest/gtest.h>

namespace
{
    struct DepthCase
    {
        const char* what;
        juce::String text;
        // Deepest nesting with the root as 1, not the number of elements: the "siblings" row has
        // four elements but gives 3. Empty text gives -1, not 0.
        int depth;
    };

    const DepthCase depthCases[] = {
        { "empty", "", -1 },
        { "one empty element", "<a/>", 1 },
        { "declaration", "<?xml version=\"1.0\"?><a><b/><c><d></d></c></a>", 3 },
        { "instructions before the root", "<?xml version=\"1.0\"?><?editor kept?>\n<a><b/></a>", 2 },
        { "instruction never closed", "<?xml version=\"1.0\"<a/>", -1 },
        { "comment", "<?xml version=\"1.0\"?><!-- c --><a><b/><c><d></d></c></a>", -1 },
        { "instruction inside an element", "<MIDI_MAP><?x?>t</MIDI_MAP>", -1 },
        { "CDATA", "<a><![CDATA[<b>]]></a>", -1 },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>", -1 },
        { "unknown entity", "<a>&e;</a>", -1 },
        { "character references", "<a x=\"&amp;&#38;&#x26;\">&lt;&gt;&quot;&apos;</a>", 1 },
        { "the last character", "<a x=\"&#x10FFFF;&#1114111;\"/>", 1 },
        { "a character past the last", "<a x=\"&#x110000;\"/>", -1 },
        { "a huge character number", "<a>&#xFFFFFFFF;</a>", -1 },
        { "a surrogate", "<a>&#xD800;</a>", -1 },
        { "character zero", "<a x=\"&#0;\"/>", -1 },
        { "siblings", "<a><b><c/></b><b/></a>", 3 },
        { "never closed", "<a><a><a><a>", -1 },
        { "closers in quotes", "<a x=\"/>\"><a x=\"/>\"><a/></a></a>", 3 },
        { "closers in text", "<a>/><a>/><a/></a></a>", 3 },
        { "value without a name", "<r><a \"" + juce::String::repeatedString ("<b>", 1000) + "\"/></r>", -1 },
        { "markup inside a value", "<a x=\"<b>\"/>", -1 },
        { "deep", juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000), 5000 },
    };

    class PlainXmlDepth : public testing::TestWithParam<DepthCase>
    {
    };

    TEST_P (PlainXmlDepth, isCountedFromTheTagsOfThePlainFormOnly)
    {
        EXPECT_EQ (vorn::plainXmlDepth (GetParam().text), GetParam().depth);
    }

    // GoogleTest allows letters, digits and underscores in these names, so spaces and hyphens are
    // dropped. Rows must differ in their letters, or their names would clash.
    INSTANTIATE_TEST_SUITE_P (Texts, PlainXmlDepth, testing::ValuesIn (depthCases), [] (const auto& info)
                              { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

    TEST (PlainXml, parsesOnlyWithinTheDepthGiven)
    {
        const juce::String text = "<a><b><c/></b></a>";
        // The text nests three deep, so 2 is one too few and 3 is just enough: the limit is
        // inclusive.
        EXPECT_EQ (vorn::parsePlainXml (text, 2), nullptr);
        const auto root = vorn::parsePlainXml (text, 3);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("a"));
        EXPECT_NE (root->getChildByName ("b"), nullptr);
        // The limit of 8 is far above the depth here, so the null comes from the instruction
        // inside the element.
        EXPECT_EQ (vorn::parsePlainXml ("<a><?x?>t</a>", 8), nullptr);
    }
}
