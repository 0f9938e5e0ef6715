/*
 * Checks that a zero-based step index becomes a one-based word padded to two digits.
 */
#include "desk/StepWord.h"

#include <gtest/gtest.h>

TEST (StepWord, namesTheStepNumberWithAtLeastTwoDigits)
{
    EXPECT_EQ (vorn::tembra::stepWord (4), "STEP 05");
    EXPECT_EQ (vorn::tembra::stepWord (0), "STEP 01");
    EXPECT_EQ (vorn::tembra::stepWord (9), "STEP 10");
    EXPECT_EQ (vorn::tembra::stepWord (63), "STEP 64");
}
