/*
 * Checks how a saved state block becomes XML, at two levels. The first tests call plainXmlDepth, a
 * scan of the text that returns the depth of the root element or -1 for text it refuses; the later
 * ones call xmlFromStateBlock, which unwraps magic and length, repairs broken UTF-8, applies the
 * depth limit and gives null when it refuses. Blocks are built by helpers and passed in as raw
 * memory, so no test here needs a processor. The last test feeds random and mangled bytes through
 * the same path and checks what comes out of the accepted ones.
 */
#include "processor/StateXml.h"

#include "StateRig.h"

#include "support/HostileBytes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
    using vorn::tembra::plainXmlDepth;
    using vorn::tembra::xmlFromStateBlock;

    juce::String repeated (const juce::String& piece, int times)
    {
        return juce::String::repeatedString (piece, times);
    }

    // Depth 3 gives <A><A><A></A></A></A>, 7 characters for a level. Depth 0 would give an empty
    // text, which counts as -1 and not as 0.
    juce::String nested (int depth)
    {
        return repeated ("<A>", depth) + repeated ("</A>", depth);
    }

    // ROOT, CHILD and LEAF make the depth of 3; the sibling EMPTY sits at level 2 and adds
    // nothing.
    TEST (StateXml, AcceptsWhatJucesWriterMakesWithItsDepth)
    {
        // Attribute texts with every character the writer escapes, in both of JUCE's layouts.
        juce::ValueTree root ("ROOT");
        // JUCE's writer turns the control character, the line break and the accented letter into
        // numeric references, so the scan has to accept those as well as the named ones such as
        // &amp;.
        root.setProperty ("text", juce::String::fromUTF8 ("a \"quoted\" <tag> & 'apostrophe'\nnew line\ttab \x01 É"), nullptr);
        juce::ValueTree child ("CHILD");
        child.appendChild (juce::ValueTree ("LEAF"), nullptr);
        root.appendChild (child, nullptr);
        root.appendChild (juce::ValueTree ("EMPTY"), nullptr);

        // One tree is written three ways: on a single line, over several lines with the XML
        // header, and without the header. Blanks and header must not change the count.
        const auto xml = root.createXml();
        EXPECT_EQ (plainXmlDepth (xml->toString (juce::XmlElement::TextFormat().singleLine())), 3);
        EXPECT_EQ (plainXmlDepth (xml->toString()), 3);
        EXPECT_EQ (plainXmlDepth (xml->toString (juce::XmlElement::TextFormat().withoutHeader())), 3);
    }

    // A text and the depth expected of it, -1 where the scan must refuse the text. GoogleTest
    // finds PrintTo by the argument's type; without it a failure would print the members, up to
    // the 140000 characters of the 20000-deep text.
    struct DepthCase
    {
        const char* name;
        juce::String text;
        int depth;

        // The case's name in the test list, in place of its bytes.
        friend void PrintTo (const DepthCase& c, std::ostream* os) { *os << c.name; }
    };

    class PlainXmlDepth : public ::testing::TestWithParam<DepthCase>
    {
    };

    TEST_P (PlainXmlDepth, OfTheRootElement)
    {
        EXPECT_EQ (plainXmlDepth (GetParam().text), GetParam().depth) << GetParam().name;
    }

    // In "siblings" B closes before C opens, so the depth goes 1, 2, 1, 2, 3 and the largest, 3,
    // counts. In "quoted closers" the /> inside the quotes closes nothing, which leaves A at 1 and
    // B at 2. In "comment game" a count that took the commented </A> for a closing tag would stay
    // at 1; the scan refuses comments outright. The 20000 levels of "deep" are counted and not
    // refused, as the limit is applied by xmlFromStateBlock.
    INSTANTIATE_TEST_SUITE_P (Texts, PlainXmlDepth, ::testing::Values (DepthCase { "empty root", "<A/>", 1 }, DepthCase { "root with empty child", "<A><B/></A>", 2 }, DepthCase { "siblings", "<A><B></B><C><D/></C></A>", 3 }, DepthCase { "quoted closers", "<A x=\"/>/>>\" y='\"'><B/></A>", 2 }, DepthCase { "references", "<A x=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x1F;\">&amp;text</A>", 1 }, DepthCase { "blanks around", " \r\n<?xml version=\"1.0\"?>\n <A > <B a = \"1\" /> </A >", 2 }, DepthCase { "nothing", "", -1 }, DepthCase { "text only", "not xml at all", -1 }, DepthCase { "cut short", "<A><B>", -1 }, DepthCase { "cut in a quote", "<A x=\"abc", -1 }, DepthCase { "comment", "<A><!-- </A> --></A>", -1 }, DepthCase { "CDATA", "<A><![CDATA[<B>]]></A>", -1 }, DepthCase { "document type", "<!DOCTYPE A [<!ENTITY e \"eeee\">]><A x=\"&e;\"/>", -1 }, DepthCase { "named entity", "<A x=\"&e;\"/>", -1 }, DepthCase { "bare ampersand", "<A>a & b</A>", -1 }, DepthCase { "long character number", "<A x=\"&#123456789;\"/>", -1 }, DepthCase { "unquoted attribute", "<A x=1/>", -1 }, DepthCase { "attribute without blank", "<A x=\"1\"y=\"2\"/>", -1 }, DepthCase { "processing instruction inside", "<A><?pi x?></A>", -1 }, DepthCase { "gap after the angle", "< A/>", -1 }, DepthCase { "markup in a quote", "<A x=\"<B>\"/>", -1 }, DepthCase { "deep", nested (20000), 20000 },
                                                                       // Quote and comment games that would hide elements from a looser count.
                                                                       DepthCase { "quote game", repeated ("<A x=\"/>/>\">", 100) + repeated ("</A>", 100), 100 }, DepthCase { "comment game", repeated ("<A><!--</A>-->", 100), -1 }));

    // The limit is inclusive: kMaxStateDepth levels parse and one more gives null. The very deep
    // block must be refused before a recursive parser sees it, as 100000 levels could exhaust the
    // stack.
    TEST (StateXml, ABlockParsesOnlyWithinTheDepthLimit)
    {
        const auto atLimit = vorn::test::blockOf (nested (vorn::tembra::kMaxStateDepth));
        const auto overLimit = vorn::test::blockOf (nested (vorn::tembra::kMaxStateDepth + 1));
        const auto veryDeep = vorn::test::blockOf (nested (100000));

        EXPECT_NE (xmlFromStateBlock (atLimit.getData(), (int) atLimit.getSize()), nullptr);
        EXPECT_EQ (xmlFromStateBlock (overLimit.getData(), (int) overLimit.getSize()), nullptr);
        EXPECT_EQ (xmlFromStateBlock (veryDeep.getData(), (int) veryDeep.getSize()), nullptr);
    }

    TEST (StateXml, TheBlockWrapperFollowsJucesRules)
    {
        // 13 characters, the measure for the false lengths below.
        const juce::String text ("<ROOT a=\"1\"/>");

        // JUCE's own wrapper reads back.
        juce::MemoryBlock own;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), own);
        const auto read = xmlFromStateBlock (own.getData(), (int) own.getSize());
        ASSERT_NE (read, nullptr);
        EXPECT_TRUE (read->hasTagName ("ROOT"));

        // A length beyond the data is cut to it.
        const auto longLength = vorn::test::blockOf (text, "VC2!", 100000u);
        EXPECT_NE (xmlFromStateBlock (longLength.getData(), (int) longLength.getSize()), nullptr);

        // One character of the magic differs, and the text behind it is still good XML.
        const auto wrongMagic = vorn::test::blockOf (text, "VC3!");
        const auto zeroLength = vorn::test::blockOf (text, "VC2!", 0u);
        // Read as a signed 32-bit number this length is -2, so it is refused, unlike 100000, which
        // is cut to the data present.
        const auto negativeLength = vorn::test::blockOf (text, "VC2!", 0xfffffffeu);
        EXPECT_EQ (xmlFromStateBlock (wrongMagic.getData(), (int) wrongMagic.getSize()), nullptr);
        EXPECT_EQ (xmlFromStateBlock (zeroLength.getData(), (int) zeroLength.getSize()), nullptr);
        EXPECT_EQ (xmlFromStateBlock (negativeLength.getData(), (int) negativeLength.getSize()), nullptr);
        // 8 bytes hold the magic and the length word but no text.
        EXPECT_EQ (xmlFromStateBlock (own.getData(), 8), nullptr);
        // The pointer has to be checked on its own, as the size of 100 looks valid.
        EXPECT_EQ (xmlFromStateBlock (nullptr, 100), nullptr);
    }

    // Null when the block is refused. The block lives just for the call, so the returned element
    // must not point into it.
    std::unique_ptr<juce::XmlElement> xmlOfBytes (const std::string& bytes)
    {
        const auto block = vorn::test::blockOfBytes (bytes);
        return xmlFromStateBlock (block.getData(), (int) block.getSize());
    }

    // A sequence that starts correctly but is cut short becomes one replacement character:
    // \xe2\x82 gives one. Where the first two bytes can never belong together, each byte is
    // replaced by itself: the overlong \xc0\x80 gives two, the surrogate \xed\xa0\x80 three, and
    // \xf4\x90\x80\x80, past the last code point, four.
    TEST (StateXml, BrokenUtf8IsReplacedAndTheRestOfTheBlockReadsAsWritten)
    {
        // The UTF-8 bytes of U+FFFD, the replacement character.
        const std::string R = "\xef\xbf\xbd";
        struct Case
        {
            const char* bytes;
            std::string value;
        };
        // The quote after a broken sequence must survive, or the attribute would run on and the
        // tag would not parse. The last row starts with a byte order mark, which is dropped before
        // the root.
        const Case attributes[] = {
            { "<ROOT a=\"VAIV\xc3\x89N\"/>", "VAIV\xc3\x89N" },
            { "<ROOT a=\"VAIV\xc3\"/>", "VAIV" + R },
            { "<ROOT a=\"x\xf0\"/>", "x" + R },
            { "<ROOT a=\"\xc0\x80\"/>", R + R },
            { "<ROOT a=\"\xed\xa0\x80!\"/>", R + R + R + "!" },
            { "<ROOT a=\"\xe2\x82\"/>", R },
            { "<ROOT a=\"\xf4\x90\x80\x80\"/>", R + R + R + R },
            { "\xef\xbb\xbf<ROOT a=\"1\"/>", "1" },
        };

        // A lead byte among the last bytes of the text promises continuation bytes past its end.
        for (const char* cutShort : { "<ROOT a=\"1\">\xf0", "<ROOT a=\"12\">\xf0", "<ROOT a=\"123\">\xf0",
                                      "<ROOT a=\"1234\">\xf0", "<ROOT a=\"1\">\xe2\x82", "<ROOT a=\"\xf0" })
            EXPECT_EQ (xmlOfBytes (cutShort), nullptr) << cutShort;

        for (const auto& c : attributes)
        {
            SCOPED_TRACE (c.bytes);
            const auto xml = xmlOfBytes (c.bytes);
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName ("ROOT"));
            const auto value = xml->getStringAttribute ("a");
            // Compared as bytes, so that two strings cannot match through a lenient decoding.
            EXPECT_EQ (vorn::test::bytesOf (value), c.value);
            // The values are far shorter than 64 characters, so the walk must stop at the
            // terminator; a lead byte left without its continuation could carry it past.
            EXPECT_EQ (value.substring (0, 64), value);
        }
    }

    TEST (StateXml, AnyBytesInABlockGiveNullOrWellFormedXml)
    {
        juce::ValueTree root ("ROOT");
        root.setProperty ("name", juce::String::fromUTF8 ("VAIV\xc3\x89N \xe2\x82\xac"), nullptr);
        juce::ValueTree child ("PATTERNS");
        child.setProperty ("p0", "16x4 16x4|0.0:T,48", nullptr);
        root.appendChild (child, nullptr);
        // JUCE writes characters beyond ASCII as numeric references. They are put back as raw
        // bytes here so that mangling can break multi-byte sequences, and the assertion below
        // makes sure of it.
        const auto good = vorn::test::withRawCharacters (
            vorn::test::bytesOf (root.createXml()->toString (juce::XmlElement::TextFormat().singleLine())));
        ASSERT_NE (good.find ("VAIV\xc3\x89N"), std::string::npos);

        const auto read = xmlOfBytes (good);
        ASSERT_NE (read, nullptr);
        // False makes the order of the attributes count too.
        EXPECT_TRUE (read->isEquivalentTo (root.createXml().get(), false));

        // A fixed seed, so a failing round number can be run again.
        juce::Random random (31);
        int parsed = 0;
        for (int round = 0; round < 3000; ++round)
        {
            // A third of the rounds, 1000, use random bytes; the other 2000 damage the good text.
            const auto bytes = round % 3 == 0 ? vorn::test::randomBytes (random, 200) : vorn::test::mangled (good, random);
            const auto xml = xmlOfBytes (bytes);
            if (xml == nullptr)
                continue;
            ++parsed;
            ASSERT_TRUE (vorn::test::holdsWellFormedUtf8 (*xml)) << round;
            // Empty when mangling has destroyed the attribute; the checks below hold for an empty
            // string as well.
            const auto name = xml->getStringAttribute ("name");
            EXPECT_LE (name.substring (2, 9).length(), 7);
            EXPECT_TRUE (vorn::test::holdsWellFormedUtf8 (name.fromFirstOccurrenceOf (" ", false, false))) << round;
        }
        // Without a minimum the test would pass even if all blocks were refused and the loop
        // checked nothing.
        EXPECT_GT (parsed, 100); // the mangled texts are mostly still XML
    }
}
