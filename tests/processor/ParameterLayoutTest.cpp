/*
 * Holds the parameters the host sees against the parameter table: order, ids, names, types,
 * ranges, displayed text, the pad's targets and the handling of values that are not numbers. One
 * index runs through it all: row i of the table is host parameter i, params[i] and rawValues[i],
 * and the four pad axes follow at 440 to 443. Pad targets use a second numbering, their position
 * in padTargetIndices, which leads back to the table index. Many expectations are literal indices,
 * so moving a row in the table means changing them here too.
 */
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include "processor/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>

using vorn::tembra::getParamSpec;
using vorn::tembra::ParamSpec;

namespace
{
    class ParameterLayout : public testing::Test
    {
    protected:
        std::unique_ptr<VornTembraProcessor> processor = vorn::test::makeProcessor();

        // The cast result is dereferenced unchecked, so the index must name an existing ranged
        // parameter.
        juce::RangedAudioParameter& hostParameter (int index) const
        {
            return *dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
        }
    };
}

TEST_F (ParameterLayout, theHostSeesTheTableRowsInOrderThenThePadParameters)
{
    const auto& all = processor->getParameters();
    // 440 table rows plus the four pad axes.
    ASSERT_EQ (all.size(), 444);

    for (int i = 0; i < 440; ++i)
    {
        const auto& row = getParamSpec (i);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->getParameterID(), row.id) << i;
        EXPECT_EQ (p->getName (100), row.name) << i;
        EXPECT_EQ (p->getVersionHint(), 1) << i;
        EXPECT_TRUE (p->isAutomatable()) << i;
        EXPECT_FALSE (p->isMetaParameter()) << i;
        // The processor's own array must point at the very object the host holds, or edits through
        // one would miss the other.
        EXPECT_EQ (processor->params[(size_t) i], p) << i;
        EXPECT_EQ (processor->rawValues[(size_t) i], processor->parameters.getRawParameterValue (row.id)) << i;

        // The kind of a row decides which JUCE class stands behind it, and with it how the default
        // is compared.
        switch (row.kind)
        {
            case ParamSpec::kindSwitch:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr) << i;
                EXPECT_EQ (p->getDefaultValue(), row.defaultValue >= 0.5f ? 1.0f : 0.0f) << i;
                break;
            case ParamSpec::kindChoice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (choice, nullptr) << i;
                EXPECT_EQ (choice->choices, row.choices) << i;
                // A choice's default is the index of an entry; it comes back through the
                // normalised value, so it is rounded before the comparison.
                EXPECT_EQ (juce::roundToInt (p->convertFrom0to1 (p->getDefaultValue())), (int) row.defaultValue) << i;
                break;
            }
            default:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << i;
                EXPECT_EQ (p->getLabel(), row.unit) << i;
                // The tolerance grows with the range: 0.0001 for a row from 0 to 1, but 0.1 for a
                // range 1000 wide.
                EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1.0e-4f * (row.max - row.min)) << i;
                EXPECT_EQ (p->getNormalisableRange().start, row.min) << i;
                EXPECT_EQ (p->getNormalisableRange().end, row.max) << i;
                // An interval of zero means the value is not snapped to a grid.
                EXPECT_EQ (p->getNormalisableRange().interval, 0.0f) << i;
                break;
        }
    }

    const char* letters[] = { "X", "Y", "Z", "W" };
    const float defaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int axis = 0; axis < 4; ++axis)
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (all[440 + axis]);
        ASSERT_NE (p, nullptr);
        // AudioParameterFloat overrides getDefaultValue as a private method, so it is called
        // through the base class, where it is public.
        const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (*p);
        EXPECT_EQ (p->getParameterID(), juce::String ("pad") + letters[axis]);
        EXPECT_EQ (p->getName (100), juce::String ("WXYZ ") + letters[axis]);
        EXPECT_EQ (asParameter.getDefaultValue(), defaults[axis]);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->range.start, 0.0f);
        EXPECT_EQ (p->range.end, 1.0f);
        EXPECT_EQ (p->range.skew, 1.0f);
    }
}

TEST_F (ParameterLayout, midTravelOfEveryRealRowIsItsCentre)
{
    int bent = 0;
    for (int i = 0; i < 440; ++i)
    {
        const auto& row = getParamSpec (i);
        if (row.kind != ParamSpec::kindReal)
            continue;

        // A centre counts only if it lies strictly between the ends; otherwise the middle of the
        // range is expected.
        const bool inside = row.min < row.centre && row.centre < row.max;
        const float expected = inside ? row.centre : 0.5f * (row.min + row.max);
        EXPECT_NEAR (hostParameter (i).convertFrom0to1 (0.5f), expected, 1.0e-4f * (row.max - row.min)) << row.id;
        if (inside && row.centre != 0.5f * (row.min + row.max))
        {
            ++bent;
            // The skew that puts the centre at half travel. With a range from 0 to 100 and a
            // centre of 25, log 0.5 / log 0.25 gives 0.5, and converting back, 0.5 to the power 1
            // / 0.5 is 0.25, which is 25 again. The comparison is exact, so the parameter must
            // arrive at the same float.
            const float skew = std::log (0.5f) / std::log ((row.centre - row.min) / (row.max - row.min));
            EXPECT_EQ (hostParameter (i).getNormalisableRange().skew, skew) << row.id;
        }
    }
    // GLIDE, CUTOFF, GATE DECAY, ATTACK, DECAY, RELEASE, LFO RATE, LFO FADE on eight lines, then
    // SPACE DECAY, TEMPO and OUTPUT.
    EXPECT_EQ (bent, 8 * 8 + 3);
}

TEST (ValueText, eachUnitWritesItsOwnForm)
{
    using vorn::tembra::valueText;
    auto row = [] (int index) -> const ParamSpec&
    { return getParamSpec (index); };

    // A made-up row from 0 to 4 with no unit set, which reaches the plain form with two decimals.
    ParamSpec wide;
    wide.min = 0.0f;
    wide.max = 4.0f;

    struct Case
    {
        // Held by reference, so the rows and the local above must outlive the table of cases.
        const ParamSpec& row;
        float value;
        const char* text;
    };
    // The values sit on both sides of each change of form. The choice of unit looks at the value
    // before rounding: 999.6 is below 1000 and stays in ms though it prints as 1000, while 1000.0
    // turns into 1.00 s. Hertz keep two decimals below 10 and none from 10 up. Signed forms put a
    // plus before positive numbers and leave zero bare.
    const Case cases[] {
        { row (5), 1500.0f, "1.50 s" }, // GLIDE, ms
        { row (5), 250.0f, "250 ms" },
        { row (5), 999.6f, "1000 ms" }, // rounds up, still in ms
        { row (5), 1000.0f, "1.00 s" },
        { row (17), 9.5f, "9.50 Hz" }, // CUTOFF, Hz
        { row (17), 440.4f, "440 Hz" },
        { row (17), 1000.0f, "1.00 kHz" },
        { row (17), 10.0f, "10 Hz" },
        { row (8), 7.0f, "+7.0 st" }, // TUNE, st
        { row (8), 0.0f, "0.0 st" },
        { row (8), -12.0f, "-12.0 st" },
        { row (9), 0.25f, "+25" }, // FINE, -1..1
        { row (9), -0.5f, "-50" },
        { row (9), 0.0f, "0" },
        { row (1), 0.8f, "80%" },   // LEVEL, 0..1
        { row (1), 0.125f, "12%" }, // a half goes to the even neighbour
        { row (23), 1.5f, "150%" }, // BOCINA LEVEL, 0..1.5
        { wide, 3.14159f, "3.14" },
        { row (411), 2.4f, "2.40 s" },      // SPACE DECAY, s
        { row (413), -3.0f, "-3.0 dB" },    // OUTPUT, dB
        { row (414), 124.0f, "124.0 BPM" }, // TEMPO
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.row, c.value), c.text) << c.row.id << " " << c.value;
}

TEST_F (ParameterLayout, aRealParameterShowsItsUnitTextAndReadsTypedNumbersInPlainUnits)
{
    auto& glide = hostParameter (5);
    // getText expects a normalised value, hence the conversion from milliseconds first.
    EXPECT_EQ (glide.getText (glide.convertTo0to1 (250.0f), 0), "250 ms");
    EXPECT_EQ (glide.getText (glide.convertTo0to1 (1500.0f), 0), "1.50 s");
    // JUCE's default parsing reads the number at the start in plain units: "1.50 s" is 1.5 ms.
    EXPECT_NEAR (glide.convertFrom0to1 (glide.getValueForText ("1.50 s")), 1.5f, 1.0e-3f);

    auto& tempo = hostParameter (414);
    EXPECT_EQ (tempo.getCurrentValueAsText(), "124.0 BPM");
}

TEST_F (ParameterLayout, padTargetsAreTheContinuousRowsButTempoAndVaiven)
{
    const auto& indices = processor->padTargetIndices;
    // The two lists run in parallel: position p in one belongs to position p in the other.
    ASSERT_EQ (indices.size(), processor->padTargets.size());

    std::vector<int> expected;
    for (int i = 0; i < 440; ++i)
    {
        const auto kind = getParamSpec (i).kind;
        // Indices 414 to 424 are left out whatever their kind; 413 is still a target, and rows
        // from 425 on count again unless they are switches or choices.
        if (kind != ParamSpec::kindSwitch && kind != ParamSpec::kindChoice && (i < 414 || i > 424))
            expected.push_back (i);
    }
    EXPECT_EQ (indices, expected);
    for (size_t p = 0; p < indices.size(); ++p)
        EXPECT_EQ (processor->padTargets[p], processor->params[(size_t) indices[p]]);

    ASSERT_NE (processor->padEngine, nullptr);
    // The pad engine must hold the same targets in the same order, because a position is the one
    // thing that tells it which parameter is meant.
    EXPECT_EQ (processor->padEngine->setup.targets, processor->padTargets);
}

TEST_F (ParameterLayout, targetGroupNamesFollowTheTableIndexBehindAPosition)
{
    const auto& indices = processor->padTargetIndices;
    // Turns a table index into its position among the targets. A missing index gives -100 rather
    // than -1, since -1 is itself one of the positions tested.
    auto positionOf = [&indices] (int index)
    {
        const auto found = std::find (indices.begin(), indices.end(), index);
        return found == indices.end() ? -100 : (int) (found - indices.begin());
    };

    struct Case
    {
        int position;
        const char* group;
    };
    const Case cases[] {
        { -1, "" },
        { (int) indices.size(), "" },
        { positionOf (1), "LINE 1" },
        { positionOf (58), "LINE 2" }, // line 2 TUNE
        { positionOf (399), "LINE 8" },
        { positionOf (406), "LARGA DISTANCIA" }, // ECHO FEEDBACK
        { positionOf (411), "LARGA DISTANCIA" }, // SPACE DECAY
        { positionOf (413), "OUTPUT" },
        { positionOf (401), "PLAY" }, // SWING
        { positionOf (435), "PLAY" }, // CRUCE WANDER
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (c.position, -100);
        EXPECT_EQ (processor->targetGroupName (c.position), c.group) << c.position;
        // The pad engine asks through its own callback, which has to give the same name as the
        // direct call.
        EXPECT_EQ (processor->padEngine->setup.groupName (c.position), c.group) << c.position;
    }
}

// A host may hand any float to a parameter (an LV2 patch:Set, a VST3 parameter change, its
// automation): one that is not a number reads as the parameter's default, in the parameter, in
// the tree's raw value the audio callback reads and in the controls the engine gets; a number
// after it is taken as usual.
TEST_F (ParameterLayout, aValueThatIsNotANumberReadsAsTheParametersDefault)
{
    const auto& all = processor->getParameters();
    for (int i = 0; i < all.size(); ++i)
    {
        auto& p = hostParameter (i);
        const auto name = p.getParameterID().toStdString();
        // Moves the parameter first, so that a default found afterwards comes from the NaN and is
        // not just left over.
        p.setValueNotifyingHost (0.25f);
        vorn::test::automate (p, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << name;
        // The raw value is in plain units, so the normalised default is converted before the
        // comparison.
        EXPECT_EQ (*processor->parameters.getRawParameterValue (p.getParameterID()), p.convertFrom0to1 (p.getDefaultValue())) << name;

        p.setValueNotifyingHost (0.25f);
        // The same check with the sign bit flipped and through the notifying call instead of the
        // automation helper.
        p.setValueNotifyingHost (-std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << name;

        p.setValueNotifyingHost (1.0f);
        EXPECT_EQ (p.getValue(), 1.0f) << name;
        // Leaves the parameter on a NaN, so the block rendered after the loop starts with that as
        // the last value sent to every parameter.
        vorn::test::automate (p, std::numeric_limits<float>::quiet_NaN());
    }

    processor->prepareToPlay (48000.0, 64);
    auto buffer = vorn::test::blockFor (*processor, 64);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    // Covers the table rows alone; the four pad axes have no place in the params array.
    for (int k = 0; k < vorn::tembra::kNumParams; ++k)
    {
        const auto& p = *processor->params[(size_t) k];
        EXPECT_EQ (VornTembraProcessorProbe::controls (*processor)[(size_t) k], p.convertFrom0to1 (p.getDefaultValue())) << getParamSpec (k).id;
    }
}
