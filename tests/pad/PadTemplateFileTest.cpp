/*
 * Checks how user templates are written to an XML file and read back, and which files the engine
 * refuses to replace. Most tests put chosen bytes at the path the engine uses, read them with
 * userTemplates and then try writeUserTemplates. The rule behind them is that a file that is
 * missing, blank or fully read may be replaced, while one that cannot be read, or holds more than
 * the engine keeps, stays as it is. The fixture removes the folder around each test, so a test
 * that needs a file has to make its folder first.
 */
#include "PadRig.h"

#include "pad/PadTemplateFile.h"

#include "support/HostileBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace vorn::pad;

    class PadTemplateFile : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folder goes with everything in it, so a test starts without a file whatever an
            // earlier run left behind.
            folder().deleteRecursively();
        }
        void TearDown() override
        {
            // Other rigs point at the same path, so nothing may stay behind for them to read.
            folder().deleteRecursively();
        }

        static juce::File folder()
        {
            // Two levels above the template file, so the folder in between is removed as well.
            return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Karvolab");
        }

        static void writeText (const juce::File& file, const juce::String& text)
        {
            // The folder does not exist after SetUp, and the file cannot be written without it.
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }

        // Bit i of flags fills axis target i and sets down flag i. With 0b0101 slots 0 and 2 hold
        // "l1Level" and "l3Level" with their flags set, while slots 1 and 3 are empty and false.
        // The corner targets are the same in each slot.
        static Template make (const juce::String& name, bool corners, int flags)
        {
            Template t;
            t.name = name;
            t.corners = corners;
            for (int i = 0; i < 4; ++i)
            {
                t.t[(size_t) i] = (flags & (1 << i)) != 0 ? "l" + juce::String (i + 1) + "Level" : juce::String();
                t.c[(size_t) i] = "echoLevel";
                t.d[(size_t) i] = (flags & (1 << i)) != 0;
            }
            return t;
        }

        // Declared before file, whose initial value is read from this rig's engine.
        vorn::pad::test::PadRig rig;
        const juce::File file = rig.engine->setup.userFile;
    };

    TEST_F (PadTemplateFile, theUserFileLivesInTheMusicFolder)
    {
        EXPECT_EQ (file.getFileName(), "Pad Templates.xml");
        EXPECT_EQ (file.getParentDirectory().getFileName(), "VORN TEMBRA");
        EXPECT_EQ (file.getParentDirectory().getParentDirectory(), folder());
    }

    TEST_F (PadTemplateFile, awkwardTemplatesSurviveAWriteAndARead)
    {
        // Together these cover markup characters, letters outside ASCII, line breaks and tabs, an
        // empty name and a repeated one. The comparison below also fails if the order changes.
        const std::vector<Template> templates {
            make ("PLAIN", false, 0),
            make ("QUOTES \" AND ' AND & AND <TAGS>", true, 0b1010),
            make (juce::String::fromUTF8 ("VAIV\xc3\x89N \xe2\x97\x8f L\xc3\x8dNEA"), false, 0b0101),
            make ("TWO\r\nLINES\tAND A TAB", true, 0b1111),
            make ("PLAIN", true, 0b0011), // a duplicate name is kept
            make ("", false, 0),
        };

        ASSERT_TRUE (rig.engine->writeUserTemplates (templates));
        EXPECT_EQ (rig.engine->userTemplates(), templates);

        // Saving an empty list leaves a file without templates rather than deleting it.
        ASSERT_TRUE (rig.engine->writeUserTemplates ({}));
        EXPECT_TRUE (rig.engine->userTemplates().empty());
        EXPECT_TRUE (file.existsAsFile());
    }

    TEST_F (PadTemplateFile, theFileIsWrittenWithItsDeclarationCrLfAndAttributesInOrder)
    {
        // Confirms that the folder is absent, so the write has to create it.
        ASSERT_FALSE (file.getParentDirectory().exists());
        ASSERT_TRUE (rig.engine->writeUserTemplates ({ make ("ONE", true, 0b0001) }));

        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
        EXPECT_TRUE (text.contains ("\r\n<PADTEMPLATES>\r\n")) << text;
        // With the CR LF pairs taken out, any line feed left over would be one written alone.
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << text;

        const juce::StringArray order { "name=", "corners=", "t0=", "c0=", "d0=", "t1=", "c1=", "d1=",
                                        "t2=", "c2=", "d2=", "t3=", "c3=", "d3=" };
        int at = text.indexOf ("<TEMPLATE ");
        ASSERT_GE (at, 0);
        for (const auto& attribute : order)
        {
            // The search goes on from the last hit, so an attribute that comes too early is not
            // found, gives -1 and fails the check.
            const int next = text.indexOf (at, attribute);
            EXPECT_GT (next, at) << attribute;
            at = next;
        }
        // Flags 0b0001 set slot 0 alone, so the values for slot 1 show that false and empty
        // entries are written out, not left off.
        EXPECT_TRUE (text.contains ("corners=\"1\"")) << text;
        EXPECT_TRUE (text.contains ("d0=\"1\"")) << text;
        EXPECT_TRUE (text.contains ("d1=\"0\"")) << text;
        EXPECT_TRUE (text.contains ("t1=\"\"")) << text;
    }

    TEST_F (PadTemplateFile, anyRootAndChildTagIsReadAndMissingAttributesTakeDefaults)
    {
        // Instructions before the root are skipped.
        writeText (file, "<?xml version=\"1.0\"?><?editor kept?><OTHER><THING name=\"  A  \" corners=\"yes\" t0=\"l1Level\" d2=\" true\"/>"
                         "some text<X/><TEMPLATE name=\"B\" corners=\"0\" c3=\"echoLevel\" d3=\"Y\"/></OTHER>");
        const auto templates = rig.engine->userTemplates();
        // THING, X and TEMPLATE count, whatever their tags; the text between them does not.
        ASSERT_EQ (templates.size(), 3u);

        EXPECT_EQ (templates[0].name, "A");
        EXPECT_TRUE (templates[0].corners);
        EXPECT_EQ (templates[0].t[0], "l1Level");
        // The value " true" counts in spite of its leading space, and the three flags not given
        // are false.
        EXPECT_EQ (templates[0].d, (std::array<bool, 4> { false, false, true, false }));

        // An element without attributes still gives a template, with default values throughout.
        EXPECT_EQ (templates[1], Template());

        EXPECT_EQ (templates[2].name, "B");
        EXPECT_FALSE (templates[2].corners);
        EXPECT_EQ (templates[2].c[3], "echoLevel");
        EXPECT_TRUE (templates[2].d[3]);
    }

    TEST_F (PadTemplateFile, flagsAreTrueWhenTheyStartWithOneTOrY)
    {
        // The first character after any blanks decides: "10" is true for its 1, while "on" and "2"
        // are false.
        const std::pair<const char*, bool> cases[] {
            { "1", true },
            { "T", true },
            { "true", true },
            { "Yes", true },
            { "y", true },
            { "  1", true },
            { "10", true },
            { "0", false },
            { "", false },
            { "false", false },
            { "no", false },
            { "on", false },
            { "-1", false },
            { "2", false },
        };
        for (const auto& [text, expected] : cases)
        {
            std::vector<Template> out;
            // Goes straight to the parser, so no file is needed for these cases.
            ASSERT_TRUE (templatesFromText ("<R><T corners=\"" + juce::String (text) + "\"/></R>", out));
            ASSERT_EQ (out.size(), 1u);
            EXPECT_EQ (out[0].corners, expected) << "\"" << text << "\"";
        }
    }

    TEST_F (PadTemplateFile, namesAreTrimmedAndCappedOnReading)
    {
        // Has to be longer than kMaxTemplateNameLength, or the cut would not be tested.
        const auto longName = juce::String::repeatedString ("N", 200);
        writeText (file, "<PADTEMPLATES><TEMPLATE name=\"\t  SPACED OUT  \"/><TEMPLATE name=\"" + longName
                             + "\"/></PADTEMPLATES>");
        const auto templates = rig.engine->userTemplates();
        ASSERT_EQ (templates.size(), 2u);
        EXPECT_EQ (templates[0].name, "SPACED OUT");
        EXPECT_EQ (templates[1].name, longName.substring (0, kMaxTemplateNameLength));
    }

    TEST_F (PadTemplateFile, badFilesGiveNoTemplatesAndAreNeverOverwritten)
    {
        juce::MemoryBlock noise (4096);
        // The fixed seed gives the same noise in each run.
        juce::Random random (7);
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random.nextInt (256);

        // A parser that calls itself for each level could run out of stack on 100000 nested
        // elements.
        const juce::String deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);
        // The entity refers to itself twice, so expanding it would not come to an end.
        const juce::String entities = "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r><t name=\"&a;\"/></r>";
        // 13 bytes * 90000 + 7 = 1170007 bytes of well-formed XML, so size is the reason for
        // refusing it.
        const juce::String oversized = "<r>" + juce::String::repeatedString ("<t name=\"x\"/>", 90000) + "</r>";
        // The "/>" stands inside a quoted value and closes nothing. A depth count that ignores
        // quotes would see 60000 closed elements where 60000 are open.
        const juce::String deepBehindValues = "<r>" + juce::String::repeatedString ("<t name=\"/>\">", 60000);
        const juce::String instructionInside = "<PADTEMPLATES><TEMPLATE name=\"A\"/><?x?>text</PADTEMPLATES>";
        // The quoted part has no attribute name in front of it, so the brackets in it may be taken
        // for real nesting.
        const juce::String deepInNamelessValue = "<r><a \"" + juce::String::repeatedString ("<b>", 200000) + "\"/></r>";
        // One right behind the declaration and the list's start, before any template.
        const juce::String instruction = "<?xml version=\"1.0\"?><PADTEMPLATES><?x?>text<TEMPLATE name=\"A\"/></PADTEMPLATES>";

        struct Case
        {
            const char* what;
            juce::MemoryBlock bytes;
        };
        // Lengths are given as numbers because a zero byte would end a C string: in the fourth
        // case 20 bytes stand before it and 13 after, 34 with the zero itself.
        const Case cases[] {
            { "not XML", juce::MemoryBlock ("this is not a pad file", 22) },
            { "cut off", juce::MemoryBlock ("<PADTEMPLATES><TEMPLATE name=\"A\"", 32) },
            { "random bytes", noise },
            { "cut by a zero byte", juce::MemoryBlock ("<R><T name=\"A\"/></R>\0<T name=\"B\"/>", 34) },
            { "nested too deep", juce::MemoryBlock (deep.toRawUTF8(), deep.getNumBytesAsUTF8()) },
            { "with entity declarations", juce::MemoryBlock (entities.toRawUTF8(), entities.getNumBytesAsUTF8()) },
            { "larger than the cap", juce::MemoryBlock (oversized.toRawUTF8(), oversized.getNumBytesAsUTF8()) },
            { "nested too deep behind quoted values", juce::MemoryBlock (deepBehindValues.toRawUTF8(), deepBehindValues.getNumBytesAsUTF8()) },
            { "a processing instruction inside an element", juce::MemoryBlock (instructionInside.toRawUTF8(), instructionInside.getNumBytesAsUTF8()) },
            { "deep markup in a value without a name", juce::MemoryBlock (deepInNamelessValue.toRawUTF8(), deepInNamelessValue.getNumBytesAsUTF8()) },
            { "a processing instruction before the first template", juce::MemoryBlock (instruction.toRawUTF8(), instruction.getNumBytesAsUTF8()) },
        };

        for (const auto& c : cases)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;

            EXPECT_TRUE (rig.engine->userTemplates().empty()) << c.what;
            // The refusal keeps content the engine could not read from being replaced by the new
            // list.
            EXPECT_FALSE (rig.engine->writeUserTemplates ({ make ("NEW", false, 0) })) << c.what;

            juce::MemoryBlock after;
            ASSERT_TRUE (file.loadFileAsData (after));
            // Compared byte for byte, so even a rewrite with the same meaning would fail.
            EXPECT_EQ (after, c.bytes) << c.what << ": the file was changed";
        }
    }

    TEST_F (PadTemplateFile, missingOrBlankFilesReadEmptyAndMayBeWritten)
    {
        EXPECT_TRUE (rig.engine->userTemplates().empty());

        // The second round also replaces the file that the first one wrote, so each text is tested
        // from its own start.
        for (const char* text : { "", "  \r\n\t " })
        {
            writeText (file, text);
            EXPECT_TRUE (rig.engine->userTemplates().empty());
            ASSERT_TRUE (rig.engine->writeUserTemplates ({ make ("NEW", false, 1) }));
            ASSERT_EQ (rig.engine->userTemplates().size(), 1u);
            EXPECT_EQ (rig.engine->userTemplates()[0].name, "NEW");
        }

        // An XML root without template children is an empty list that may be replaced.
        writeText (file, "<PADTEMPLATES/>");
        EXPECT_TRUE (rig.engine->userTemplates().empty());
        EXPECT_TRUE (rig.engine->writeUserTemplates ({ make ("AGAIN", false, 0) }));
    }

    TEST_F (PadTemplateFile, theCountIsCappedAndALongerFileIsKept)
    {
        std::vector<Template> many;
        for (int i = 0; i < kMaxUserTemplates; ++i)
            many.push_back (make ("T" + juce::String (i), false, 0));
        ASSERT_TRUE (rig.engine->writeUserTemplates (many));
        EXPECT_EQ (rig.engine->userTemplates().size(), (size_t) kMaxUserTemplates);

        // One more is refused rather than cut.
        many.push_back (make ("ONE TOO MANY", false, 0));
        // The list is one over the limit. The refusal must leave the earlier file whole, which the
        // next check confirms.
        EXPECT_FALSE (rig.engine->writeUserTemplates (many));
        EXPECT_EQ (rig.engine->userTemplates().size(), (size_t) kMaxUserTemplates);

        // A hand-made file with more shows the first ones and is not replaced.
        const auto text = "<R>" + juce::String::repeatedString ("<T name=\"X\"/>", kMaxUserTemplates + 5) + "</R>";
        writeText (file, text);
        const auto read = rig.engine->userTemplates();
        EXPECT_EQ (read.size(), (size_t) kMaxUserTemplates);
        // The list handed in is within the limit, so it is the file that causes the refusal:
        // writing back what was read would lose its last five templates.
        EXPECT_FALSE (rig.engine->writeUserTemplates (read));
        EXPECT_EQ (file.loadFileAsString(), text);
    }

    TEST_F (PadTemplateFile, aFolderInPlaceOfTheFileIsRefused)
    {
        // Makes a folder at the file's own path, so something exists there that cannot be read as
        // a file.
        ASSERT_TRUE (file.createDirectory().wasOk());
        EXPECT_TRUE (rig.engine->userTemplates().empty());
        EXPECT_FALSE (rig.engine->writeUserTemplates ({ make ("NEW", false, 0) }));
        EXPECT_TRUE (file.isDirectory());
    }

    TEST_F (PadTemplateFile, aFileThatNeverEndsIsReadOnlyUpToTheCap)
    {
        // A device that reports no size and never runs dry, standing where the file should be.
        const juce::File endless ("/dev/zero");
        ASSERT_TRUE (endless.exists());
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // The link puts the device at the engine's path. A reader that trusts the reported size or
        // waits for the end would not cope with it.
        ASSERT_TRUE (endless.createSymbolicLink (file, false));

        EXPECT_TRUE (rig.engine->userTemplates().empty());
        EXPECT_FALSE (rig.engine->writeUserTemplates ({ make ("NEW", false, 0) }));
        // The link must still be there; a write that replaced it would leave a plain file.
        EXPECT_TRUE (file.isSymbolicLink());
    }

    TEST_F (PadTemplateFile, aPipeInPlaceOfTheFileIsRefusedWithoutWaitingForAWriter)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        const auto path = file.getFullPathName();
        ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);

        // Opening a pipe for reading waits for a writer. A reader stuck there is let go by a
        // writer that comes and goes, so the fault fails the test instead of hanging it.
        auto read = std::async (std::launch::async, [this]
                                {
            std::vector<Template> out;
            return readTemplateFile (file, out); });
        // The read runs on its own thread, so this wait can give up after ten seconds.
        const bool answered = read.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        if (! answered)
            if (const int writer = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);

        EXPECT_TRUE (answered);
        // get waits for the reader to finish, so a stuck one has to be released before this.
        // Opening for writing with O_NONBLOCK succeeds only while a reader has the pipe open, and
        // closing it again lets that reader see the end.
        EXPECT_FALSE (read.get());
        // Skipped if the read got stuck, as a write that checks the file first could wait in the
        // same way.
        if (answered)
        {
            EXPECT_FALSE (rig.engine->writeUserTemplates ({ make ("NEW", false, 0) }));
            struct stat info
            {
            };
            // The pipe must still be a pipe, not a file written over it.
            ASSERT_EQ (::stat (path.toRawUTF8(), &info), 0);
            EXPECT_TRUE (S_ISFIFO (info.st_mode));
        }
        file.deleteFile();
    }

    TEST_F (PadTemplateFile, aFileWithAByteOrderMarkIsRead)
    {
        // Creates the folder and an empty file, so the raw bytes below have somewhere to go.
        writeText (file, {});
        const juce::String body = "<PADTEMPLATES><TEMPLATE name=\"BOM\"/></PADTEMPLATES>";
        // The three bytes of the UTF-8 byte order mark, placed in front of the first tag.
        juce::MemoryBlock bytes ("\xef\xbb\xbf", 3);
        bytes.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto templates = rig.engine->userTemplates();
        ASSERT_EQ (templates.size(), 1u);
        EXPECT_EQ (templates[0].name, "BOM");
    }

    TEST_F (PadTemplateFile, brokenUtf8IsReplacedAndTheGoodTextAroundItIsKept)
    {
        // The replacement character U+FFFD in UTF-8.
        const std::string R = "\xef\xbf\xbd";
        // A lone lead byte gives one replacement and so does a sequence cut short, e2 82. In c0 80
        // and in the encoded surrogate ed a0 80 no byte can begin a valid sequence, so they give
        // two and three.
        const std::pair<const char*, std::string> cases[] = {
            { "VAIV\xc3\x89N", "VAIV\xc3\x89N" },
            { "VAIV\xc3\x89N \xf0 L\xc3\x8dNEA", "VAIV\xc3\x89N " + R + " L\xc3\x8dNEA" },
            { "\xc3\x89 \xc0\x80", "\xc3\x89 " + R + R },
            { "\xc3\x89 \xed\xa0\x80", "\xc3\x89 " + R + R + R },
            { "\xc3\x89 \xe2\x82", "\xc3\x89 " + R },
        };
        for (const auto& [name, expected] : cases)
        {
            const std::string bytes = std::string ("<PADTEMPLATES><TEMPLATE name=\"") + name + "\" t0=\"l1Level\"/></PADTEMPLATES>";
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            const auto templates = rig.engine->userTemplates();
            ASSERT_EQ (templates.size(), 1u) << name;
            // Compared as bytes, so the number of replacements counts and not just how the text
            // looks.
            EXPECT_EQ (vorn::test::bytesOf (templates[0].name), expected) << name;
            EXPECT_EQ (templates[0].t[0], "l1Level") << name;
        }
    }

    TEST_F (PadTemplateFile, damagedBytesNeverCrashTheReaderAndAGoodFileStillReadsTheSame)
    {
        const std::vector<Template> templates {
            make (juce::String::fromUTF8 ("VAIV\xc3\x89N \xe2\x97\x8f L\xc3\x8dNEA"), true, 0b0101),
            make ("QUOTES \" AND ' AND & AND <TAGS>", false, 0b1010),
        };
        ASSERT_TRUE (rig.engine->writeUserTemplates (templates));
        juce::MemoryBlock saved;
        ASSERT_TRUE (file.loadFileAsData (saved));
        const auto good = vorn::test::withRawCharacters (std::string (static_cast<const char*> (saved.getData()), saved.getSize()));
        // Makes sure the accented letter is there as raw bytes, so that damage can split a
        // multi-byte character.
        ASSERT_NE (good.find ("VAIV\xc3\x89N"), std::string::npos);

        juce::Random random (17);
        int read = 0;
        for (int round = 0; round < 600; ++round)
        {
            // Every fourth round uses random bytes, 150 of the 600; the other 450 start from the
            // good file and damage it.
            const auto bytes = round % 4 == 0 ? vorn::test::randomBytes (random, 300) : vorn::test::mangled (good, random);
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            const auto got = rig.engine->userTemplates();
            read += got.empty() ? 0 : 1;
            // Whatever is still read must keep the reader's promises: well-formed text in each
            // field and names within the limit.
            for (const auto& t : got)
            {
                ASSERT_TRUE (vorn::test::holdsWellFormedUtf8 (t.name)) << round;
                EXPECT_LE (t.name.length(), kMaxTemplateNameLength);
                for (size_t i = 0; i < 4; ++i)
                    ASSERT_TRUE (vorn::test::holdsWellFormedUtf8 (t.t[i]) && vorn::test::holdsWellFormedUtf8 (t.c[i])) << round;
            }
        }
        // Without this the loop would also pass if the reader turned everything down.
        EXPECT_GT (read, 50); // many mangled files are still template files

        // The form with raw characters must give the same templates as the ones first written.
        ASSERT_TRUE (file.replaceWithData (good.data(), good.size()));
        EXPECT_EQ (rig.engine->userTemplates(), templates);
    }
}
