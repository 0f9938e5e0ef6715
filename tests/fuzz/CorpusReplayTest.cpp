#include "FuzzTargets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <ostream>
#include <string>

namespace vorn::fuzz
{
    // The test names show the target by its name.
    void PrintTo (const NamedTarget& target, std::ostream* out) { *out << target.name; }

    namespace
    {
        // tests/fuzz: corpus/<target>/ holds each target's seed inputs, crashes/<target>/ every
        // input a fuzz run found a fault with, kept once the fault was mended.
        juce::File fuzzFolder() { return juce::File (VORN_FUZZ_FOLDER); }

        juce::Array<juce::File> inputsOf (const juce::String& kind, std::string_view target)
        {
            const auto folder = fuzzFolder().getChildFile (kind).getChildFile (juce::String (target.data(), target.size()));
            auto files = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
            files.sort();
            return files;
        }

        class CorpusReplay : public testing::TestWithParam<NamedTarget>
        {
        };

        // Every seed and every kept crash input goes through the target: a reader fault or a
        // broken promise aborts the test.
        TEST_P (CorpusReplay, every_seed_and_kept_crash_input_reads_within_the_readers_promises)
        {
            const auto target = GetParam();
            const auto seeds = inputsOf ("corpus", target.name);
            ASSERT_GE (seeds.size(), 3) << "each target keeps a seed corpus";

            auto inputs = seeds;
            inputs.addArray (inputsOf ("crashes", target.name));
            for (const auto& file : inputs)
            {
                SCOPED_TRACE (file.getFullPathName().toStdString());
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                EXPECT_EQ (target.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
            }
        }

        INSTANTIATE_TEST_SUITE_P (Readers, CorpusReplay, testing::ValuesIn (kTargets),
                                  [] (const auto& info)
                                  { return std::string (info.param.name); });
    }
}
