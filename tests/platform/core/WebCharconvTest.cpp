/*
 * Holds the conversions in cr::web to the standard library's behaviour by running both on the same
 * input, so the library itself supplies the expected text, number and error. Writing is checked on
 * chosen values, random bit patterns and two-decimal amounts, reading on a table of good, partial
 * and malformed texts. The web functions can be called here directly, so a desktop run covers
 * them.
 */
#include "platform/core/WebCharconv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace cr {
namespace {

// to_chars writes no terminating zero, so the string is built from the buffer's start and the
// returned end pointer. The shortest text of a float needs far fewer than 64 characters.
std::string standardText(float v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string webText(float v) {
    char buf[64];
    return std::string(buf, web::toChars(buf, buf + sizeof buf, v).ptr);
}

// The web build's to_chars writes what the desktop's does: the shortest round trip, fixed or
// with an exponent, whichever is shorter, and whole numbers exactly.
TEST(WebCharconv, FloatsAreWrittenAsTheStandardLibraryWritesThem) {
    const float chosen[] = {0.8f,
                            1,
                            0,
                            -2.5f,
                            0.1f,
                            0.05f,
                            100,
                            100000,
                            1000000,
                            1234567,
                            123456789.f,
                            1e20f,
                            0.0001f,
                            1e-5f,
                            3.14159f,
                            12345.678f,
                            1e-45f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : chosen) EXPECT_EQ(webText(v), standardText(v));
    std::mt19937 bits(7);
    for (int i = 0; i < 200000; ++i) {
        // A float is 32 bits wide, so random words reach all magnitudes, subnormals included, and
        // the fixed seed repeats the same ones each run. NaNs are skipped, as are infinities,
        // which the list above holds.
        const uint32_t b = bits();
        float v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) {
            ASSERT_EQ(webText(v), standardText(v)) << "bits " << b;
        }
    }
    for (int cents = 0; cents < 100000; cents += 7) ASSERT_EQ(webText(cents / 100.0f), standardText(cents / 100.0f));

    // "0.125" needs five characters and only three fit, so the call must report the lack of room.
    char tiny[3];
    EXPECT_EQ(web::toChars(tiny, tiny + sizeof tiny, 0.125f).ec, std::errc::value_too_large);
}

// And from_chars reads what the standard's reads, refusing what strtod alone would take.
TEST(WebCharconv, DecimalsAreReadAsTheStandardLibraryReadsThem) {
    const char* texts[] = {
        "1.5", "-2", "0",  "-0",   ".5",     "5.",    "1e3",    "1.5x", "abc",  "",    " 1",
        "+1",  "-",  "1e", "0x10", "-0x1p3", "1e400", "1e-400", "inf",  "-INF", "nan", "12345678901234567890"};
    for (const char* t : texts) {
        SCOPED_TRACE(std::string("\"") + t + "\"");
        const char* end = t + std::strlen(t);
        // No text in the table reads as -9, so a parser that reports success without storing a
        // number is caught.
        double expected = -9, got = -9;
        const auto want = std::from_chars(t, end, expected);
        const auto have = web::fromChars(t, end, got);
        EXPECT_EQ(have.ec, want.ec);
        // Where reading stops matters as much as the value: "1.5x" ends after three characters,
        // and "0x10" is a plain 0 that ends before the x.
        EXPECT_EQ(have.ptr - t, want.ptr - t);
        // After an error there is no number to compare. NaN differs even from itself, so it needs
        // its own check.
        if (want.ec == std::errc()) {
            if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got));
            else
                EXPECT_EQ(got, expected);
        }
        float expectedFloat = -9, gotFloat = -9;
        EXPECT_EQ(web::fromChars(t, end, gotFloat).ec, std::from_chars(t, end, expectedFloat).ec);
    }
}

} // namespace
} // namespace cr
