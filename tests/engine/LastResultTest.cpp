#include "engine/LastResult.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
    using vorn::tembra::LastResult;

    // 1 / x tells +0 from -0, so a cache that compared the inputs as numbers would hand back a
    // result of the wrong sign.
    float reciprocal (float x) { return 1.0f / x; }
}

TEST (LastResult, givesWhatTheFunctionGivesForEveryRunOfInputs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> inputs { 2.0f, 2.0f, 4.0f, 0.0f, -0.0f, -0.0f, 0.0f, nan, nan, 0.5f, 0.5f, 2.0f };

    int calls = 0;
    LastResult<1> remembered;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const float got = remembered ([&calls] (float x)
                                      { ++calls; return reciprocal (x); },
                                      inputs[i]);
        const float expected = reciprocal (inputs[i]);
        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (got)) << i;
        else
            EXPECT_EQ (std::bit_cast<std::uint32_t> (got), std::bit_cast<std::uint32_t> (expected)) << i;
    }
    // Only the runs of one input are worked out once: 2 | 4 | 0 | -0 -0 | 0 | nan nan | 0.5 0.5 | 2.
    EXPECT_EQ (calls, 8);
}

TEST (LastResult, everyInputOfSeveralCountsAndForgetMakesItAgain)
{
    int calls = 0;
    LastResult<3> remembered;
    const auto sum = [&calls] (float a, float b, float c)
    { ++calls; return a + b + c; };
    struct Case
    {
        float a, b, c;
    };
    const Case cases[] = { { 1, 2, 3 }, { 1, 2, 3 }, { 1, 2, 4 }, { 1, 5, 4 }, { 6, 5, 4 }, { 6, 5, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (remembered (sum, c.a, c.b, c.c), c.a + c.b + c.c);
    EXPECT_EQ (calls, 4);

    remembered.forget();
    EXPECT_EQ (remembered (sum, 6.0f, 5.0f, 4.0f), 15.0f);
    EXPECT_EQ (calls, 5);
}

TEST (LastResult, nothingIsKnownBeforeTheFirstCallOrAfterForgetEvenForInputsOfZeroBits)
{
    // A remembered result that started out as if made for +0 inputs would hand back its empty
    // value for them.
    int calls = 0;
    const auto one = [&calls] (float)
    { ++calls; return 1.0f; };
    const auto two = [&calls] (float, float)
    { ++calls; return 2.0f; };
    LastResult<1> single;
    LastResult<2> pair;
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ (single (one, 0.0f), 1.0f);
        EXPECT_EQ (single (one, 0.0f), 1.0f);
        EXPECT_EQ (pair (two, 0.0f, 0.0f), 2.0f);
        EXPECT_EQ (pair (two, 0.0f, 0.0f), 2.0f);
        EXPECT_EQ (calls, 2 * (pass + 1));
        single.forget();
        pair.forget();
    }
}
