#pragma once

#include <climits>
#include <cmath>

/**
 * Whole numbers from tuning answers. A tuning file may answer anything a
 * float holds; every place that needs an integer (a count, a size, a
 * remainder) goes through here, so NaN and infinities never reach a cast.
 */

// Truncates toward zero; NaN gives 0; values beyond int saturate at INT_MIN
// or INT_MAX.
inline int answerToInt(float answer)
{
    if (std::isnan(answer))
        return 0;
    if (answer >= 2147483648.0f)
        return INT_MAX;
    if (answer <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(answer);
}

// The remainder of a by b with the sign of a. b must not be 0; the one pair
// whose quotient overflows (INT_MIN by -1) gives 0, its true remainder.
inline int answerRemainder(int a, int b)
{
    if (b == -1)
        return 0;
    return a % b;
}

// A double (a number from a script or from the text of an equation) as the
// float a tuning answer is; beyond the float range it becomes an infinity
// rather than an undefined conversion.
inline float narrowAnswer(double answer)
{
    if (answer > 3.4028234663852886e38)
        return INFINITY;
    if (answer < -3.4028234663852886e38)
        return -INFINITY;
    return static_cast<float>(answer);
}
