// Packed decimals through the library's exports: text in and out, byte
// layout, rescaling, 32-bit and double conversions, and the sign, carry and
// alignment cases of the arithmetic.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bcd_support.h"
#include "kvutl/bcd.h"
#include "kvutl/testing.h"

namespace {

// p, s and bytes count only when rc is 0; refused rows carry a null bytes pointer that must not be
// compared.
struct TextCase {
    const char* text;
    int16_t rc;
    int16_t p, s;
    const char* bytes;  // sign byte then the packed digits, as hex
};

// Leading integer zeros are dropped while trailing decimals stay: "+  0012.340" becomes the digits
// 12340 with precision 5 and scale 3. Blanks may stand before the first digit or after a sign, but
// blanks before a sign or after the number are refused. With two points the scale counts from the
// last one, so "1.2.3" is 123 at scale 1.
TEST(BcdFromText, PrecisionScaleAndLayout) {
    const TextCase rows[] = {
        {"", 0, 1, 0, "0000"},
        {"-", 0, 1, 0, "0100"},
        {"-0", 0, 1, 0, "0100"},
        {"+  0012.340", 0, 5, 3, "00123400"},
        {"0.05", 0, 2, 2, "0005"},
        {"12.50", 0, 4, 2, "001250"},
        {"-123", 0, 3, 0, "011230"},
        {"1.2.3", 0, 3, 1, "001230"},
        {"\t\n 7", 0, 1, 0, "0070"},
        {".", 0, 0, 0, "00"},
        {"123456789012345678", 0, 18, 0, "00123456789012345678"},
        {"123456789012345678.", 0, 18, 0, "00123456789012345678"},
        {"1234567890123456.78", 0, 18, 2, "00123456789012345678"},
        {"1234567890123456789", kEvlBcdBadText, 0, 0, nullptr},
        {"123456789012345678.9", kEvlBcdBadText, 0, 0, nullptr},
        {"  +5", kEvlBcdBadText, 0, 0, nullptr},
        {"12 ", kEvlBcdBadText, 0, 0, nullptr},
        {"1-2", kEvlBcdBadText, 0, 0, nullptr},
        {"1e5", kEvlBcdBadText, 0, 0, nullptr},
    };
    for (const TextCase& r : rows) {
        SCOPED_TRACE(r.text);
        EvlBcd b;
        // The fill exposes half bytes the routine forgets. "-123" packs as 01 12 30, and an
        // unwritten last half byte would read 3E instead of 30.
        std::memset(&b, 0xEE, sizeof b);
        int16_t p = -1, s = -1;
        ASSERT_EQ(EVLCNVSTRTOBCD(r.text, &b, &p, &s), r.rc);
        if (r.rc != 0) continue;
        EXPECT_EQ(p, r.p);
        EXPECT_EQ(s, r.s);
        EXPECT_EQ(Bytes(b, p), r.bytes);
    }
}

// Four filled bytes follow the decimal, so a digit stored before the length is checked would
// change them. What a refused text leaves inside the decimal itself is not examined.
TEST(BcdFromText, NineteenDigitsNeverWriteBeyondTenBytes) {
    unsigned char area[sizeof(EvlBcd) + 4];
    std::memset(area, 0xEE, sizeof area);
    int16_t p = 0, s = 0;
    EXPECT_EQ(EVLCNVSTRTOBCD("9999999999999999999999", reinterpret_cast<EvlBcd*>(area), &p, &s), kEvlBcdBadText);
    for (size_t i = sizeof(EvlBcd); i < sizeof area; ++i) EXPECT_EQ(area[i], 0xEE);
}

// digits is the magnitude and sign is set apart from it, which lets a row describe a negative
// zero.
struct ToTextCase {
    int32_t digits;
    uint8_t sign;
    int16_t p, s;
    const char* text;
};

// The text is precision + 1 characters wide, plus one for the point when there are decimals: 1250
// at precision 5 and scale 2 fills seven, "  12.50". When precision equals scale there is one
// place before the point, so the minus displaces the zero and gives "-.05".
TEST(BcdToText, FixedWidthWithBlanksSignAndPoint) {
    const ToTextCase rows[] = {
        {1250, 0, 5, 2, "  12.50"}, {5, 1, 3, 1, " -0.5"}, {0, 0, 1, 0, " 0"},     {0, 1, 1, 0, " 0"},
        {0, 1, 3, 2, "-0.00"},      {0, 0, 3, 2, " 0.00"}, {123, 0, 3, 0, " 123"}, {123, 1, 3, 0, "-123"},
        {123, 1, 6, 0, "   -123"},  {5, 0, 2, 2, "0.05"},  {5, 1, 2, 2, "-.05"},   {123456, 1, 6, 3, "-123.456"},
    };
    for (const ToTextCase& r : rows) {
        SCOPED_TRACE(r.text);
        EvlBcd b{};
        ASSERT_EQ(EVLCNVLONGTOBCD(r.digits, &b, r.p), 0);
        // The sign goes in by hand because an integer 0 cannot carry a minus. The rows show it
        // printed for "-0.00" but left out for a zero without decimals.
        b.sign = r.sign;
        char out[32];
        ASSERT_EQ(EVLCNVBCDTOSTR(&b, out, r.p, r.s), 0);
        EXPECT_STREQ(out, r.text);
    }
}

// tp and ts are the precision and scale asked for; to is null where rc is a refusal.
struct RescaleCase {
    const char* from;
    int16_t tp, ts;
    int16_t rc;
    const char* to;
};

// Rounding can add an integer digit, and the room for it is judged afterwards. 0.999 at scale 2
// becomes 1.00 and fits three digits, while 9.99 at scale 1 becomes 10.0, needs three digits and
// is refused for a precision of 2.
TEST(BcdRescale, RoundsHalfAwayFromZeroExactly) {
    const RescaleCase rows[] = {
        {"0.125", 3, 2, 0, "0.13"},
        {"-0.125", 3, 2, 0, "-0.13"},
        {"2.5", 1, 0, 0, "3"},
        {"-2.5", 1, 0, 0, "-3"},
        {"2.49", 1, 0, 0, "2"},
        {"0.999", 3, 2, 0, "1.00"},
        {"1.5", 5, 3, 0, "1.500"},
        {"0012.5", 2, 0, 0, "13"},
        // Eighteen digits keep every digit when the scale shrinks.
        {"123456789012345.678", 17, 2, 0, "123456789012345.68"},
        {"0.123456789012345675", 17, 17, 0, "0.12345678901234568"},
        {"9.99", 2, 1, kEvlBcdIntegerLost, nullptr},
        {"123.4", 3, 1, kEvlBcdIntegerLost, nullptr},
    };
    for (const RescaleCase& r : rows) {
        SCOPED_TRACE(r.from);
        Dec a = D(r.from);
        EvlBcd out{};
        ASSERT_EQ(EVLCNVBCDTOBCD(&a.bcd, &out, a.p, r.tp, a.s, r.ts), r.rc);
        if (r.rc == 0) {
            // The routine returns no shape of its own, so the digits are read back with the
            // precision and scale that were asked for.
            EXPECT_EQ(Exact(out, r.tp, r.ts), r.to);
        }
    }
}

// Source and target are the same decimal, so the routine must not overwrite digits it still has to
// read. 725 at scale 2 loses its 5 and rounds up to 73 at scale 1.
TEST(BcdRescale, WorksInPlace) {
    Dec a = D("-7.25");
    ASSERT_EQ(EVLCNVBCDTOBCD(&a.bcd, &a.bcd, a.p, 2, a.s, 1), 0);
    EXPECT_EQ(Exact(a.bcd, 2, 1), "-7.3");
}

TEST(BcdLong, FromLongFillsPlacesOrOverflows) {
    EvlBcd b{};
    // Overflow is reported, yet the target is written all the same, so a caller that ignores the
    // status gets a shortened number.
    EXPECT_EQ(EVLCNVLONGTOBCD(123456, &b, 5), kEvlBcdOverflow);
    EXPECT_EQ(Exact(b, 5, 0), "23456");  // the places hold the low digits
    ASSERT_EQ(EVLCNVLONGTOBCD(-5, &b, 3), 0);
    // The value is padded on the left to the precision asked for: 005 packs as 00 50 behind the
    // sign byte 01.
    EXPECT_EQ(Bytes(b, 3), "010050");
    // The magnitude 2147483648 does not fit an int32_t, so negating the argument in 32 bits would
    // overflow.
    ASSERT_EQ(EVLCNVLONGTOBCD(INT32_MIN, &b, 10), 0);
    EXPECT_EQ(Exact(b, 10, 0), "-2147483648");
    ASSERT_EQ(EVLCNVLONGTOBCD(0, &b, 1), 0);
    EXPECT_EQ(Bytes(b, 1), "0000");
}

// The range is judged after rounding: 2147483647.4 rounds down to INT32_MAX and passes, while
// 2147483647.5 rounds to 2147483648 and is refused. The negative side reaches one further, to
// -2147483648.
TEST(BcdLong, ToLongRoundsAndRefusesValuesOutside32Bits) {
    struct Row {
        const char* text;
        int16_t rc;
        int32_t value;
    } rows[] = {
        {"2.5", 0, 3},
        {"-2.5", 0, -3},
        {"2.4999", 0, 2},
        {"2147483647", 0, INT32_MAX},
        {"-2147483648", 0, INT32_MIN},
        {"2147483647.4", 0, INT32_MAX},
        {"2147483647.5", kEvlBcdOverflow, 0},
        {"2147483648", kEvlBcdOverflow, 0},
        {"-2147483649", kEvlBcdOverflow, 0},
        {"123456789012345678", kEvlBcdOverflow, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Dec a = D(r.text);
        // 77 marks the target, so a refused conversion that stores something is noticed.
        int32_t v = 77;
        ASSERT_EQ(EVLCNVBCDTOLONG(&a.bcd, a.p, a.s, &v), r.rc);
        EXPECT_EQ(v, r.rc == 0 ? r.value : 77);
    }
}

// The value is rounded to scale + 1 decimals, trailing zeros go, and one zero is put at the end.
// At scale 4, 0.1234567 rounds to 0.12346 and reads "0.123460"; 12.0 loses its decimals and reads
// "12.0". A minus survives even when the digits round to zero, as in "-0.0".
TEST(BcdDouble, DoubleToTextKeepsScalePlusOneDecimals) {
    struct Row {
        double v;
        int16_t scale;
        const char* text;
    } rows[] = {
        {2.0, 4, "2.0"},
        {-0.000001, 4, "-0.0"},
        {12.5, 4, "12.50"},
        {12.0, 4, "12.0"},
        {0.1234567, 4, "0.123460"},
        {0.125, 1, "0.130"},  // an exact tie rounds away from zero
        {-0.125, 1, "-0.130"},
        {2.675, 1, "2.670"},  // 2.675 lies below the tie in binary
        {0.0, 4, "0.0"},
        {1e20, 0, "100000000000000000000.0"},
        {0.001234, 4, "0.001230"},
        {99.999996, 4, "100.0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        char out[kEvlDblTextSize];
        ASSERT_EQ(EVLCNVDBLTOSTR(r.v, 18, r.scale, out), 0);
        EXPECT_STREQ(out, r.text);
    }
}

// The number has 309 integer digits and asks for 300 decimals or more, so the text has to be kept
// within the buffer size callers allocate.
TEST(BcdDouble, HugeValuesStayWithinTheTextBuffer) {
    char out[kEvlDblTextSize + 16];
    std::memset(out, 0x7F, sizeof out);
    ASSERT_EQ(EVLCNVDBLTOSTR(-1.7e308, 18, 300, out), 0);
    // Strictly less, because the terminating zero also has to lie within kEvlDblTextSize.
    EXPECT_LT(std::strlen(out), static_cast<size_t>(kEvlDblTextSize));
    EXPECT_EQ(std::strncmp(out, "-169999", 7), 0);  // 1.7e308 lies just below in binary
    // The first byte past the promised size must still hold the fill.
    EXPECT_EQ(static_cast<unsigned char>(out[kEvlDblTextSize]), 0x7F);
}

TEST(BcdDouble, DoubleToDecimalAndBack) {
    EvlBcd b{};
    int16_t p = 0, s = 0;
    // The decimal has the same closing zero as the text form, so 12.5 arrives as 12.50 with
    // precision 4 and scale 2.
    ASSERT_EQ(EVLCNVDBLTOBCD(12.5, &p, &s, &b), 0);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(Exact(b, p, s), "12.50");
    double back = 0;
    ASSERT_EQ(EVLCNVBCDTODBL(&b, p, s, &back), 0);
    EXPECT_DOUBLE_EQ(back, 12.5);
    ASSERT_EQ(EVLCNVDBLTOBCD(-3.0, &p, &s, &b), 0);
    EXPECT_EQ(Exact(b, p, s), "-3.0");
    // 1e18 has nineteen integer digits, one more than a decimal holds, and NaN has no digits at
    // all; both come back as bad text.
    EXPECT_EQ(EVLCNVDBLTOBCD(1e18, &p, &s, &b), kEvlBcdBadText);
    EXPECT_EQ(EVLCNVDBLTOBCD(NAN, &p, &s, &b), kEvlBcdBadText);
}

// sign is kept apart from value because Exact prints no minus for zero, which would hide the sign
// byte of a zero result.
struct ArithCase {
    char op;
    const char* a;
    const char* b;
    int16_t rp, rs;
    int16_t rc;
    const char* value;
    uint8_t sign;
};

// Operands are brought to the result's shape before they are combined. 1.259 + 0.001 at scale 2 is
// therefore 1.25 + 0.00 = 1.25, though the exact sum is 1.260. An operand too long for the result
// precision gives kEvlExtendDigitLost, while a sum that outgrows eighteen digits gives
// kEvlBcdOverflow. Subtracting equal values leaves a zero with their common sign.
TEST(BcdAddSub, SignsCarriesAndAlignment) {
    const ArithCase rows[] = {
        {'+', "5", "-5", 18, 0, 0, "0", 1},  // equal magnitudes: the zero takes b's sign
        {'+', "-5", "5", 18, 0, 0, "0", 0},
        {'+', "-7", "2", 18, 0, 0, "-5", 1},
        {'+', "1.25", "2.5", 18, 2, 0, "3.75", 0},
        {'+', "1.259", "0.001", 18, 2, 0, "1.25", 0},  // aligning drops extra decimals
        {'-', "-7", "-5", 18, 0, 0, "-2", 1},
        {'-', "-5", "-7", 18, 0, 0, "2", 0},
        {'-', "5", "5", 18, 0, 0, "0", 0},
        {'-', "-5", "-5", 18, 0, 0, "0", 1},
        {'-', "3", "-4", 18, 0, 0, "7", 0},
        {'-', "-3", "4", 18, 0, 0, "-7", 1},
        {'+', "999999999999999999", "1", 18, 0, kEvlBcdOverflow, nullptr, 0},
        {'-', "-999999999999999999", "1", 18, 0, kEvlBcdOverflow, nullptr, 0},
        {'+', "12345", "1", 3, 0, kEvlExtendDigitLost, nullptr, 0},
        {'-', "1", "12345", 3, 0, kEvlExtendDigitLost, nullptr, 0},
    };
    for (const ArithCase& r : rows) {
        SCOPED_TRACE(std::string(r.a) + r.op + r.b);
        Dec a = D(r.a), b = D(r.b);
        EvlBcd out{};
        int16_t rc = r.op == '+' ? EVLADDBCD(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &out, r.rp, r.rs)
                                 : EVLSUBBCD(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &out, r.rp, r.rs);
        ASSERT_EQ(rc, r.rc);
        if (rc != 0) continue;
        EXPECT_EQ(Exact(out, r.rp, r.rs), r.value);
        EXPECT_EQ(out.sign, r.sign);
    }
}

// MulBcd is given no scales and multiplies the digits as whole numbers, so 1.5 * 1.5 is 225. The
// limit is eighteen digits: 999999999 squared just fits, and 1000000000 squared needs nineteen.
TEST(BcdMul, ProductsAndOverflow) {
    struct Row {
        const char* a;
        const char* b;
        int16_t rc;
        const char* digits;
        uint8_t sign;
    } rows[] = {
        {"12", "3", 0, "36", 0},
        {"-2", "3", 0, "6", 1},
        {"-2", "-3", 0, "6", 0},
        {"1.5", "1.5", 0, "225", 0},  // scale 2 is the caller's
        {"999999999", "999999999", 0, "999999998000000001", 0},
        {"1000000000", "1000000000", kEvlBcdOverflow, nullptr, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.a) + "*" + r.b);
        Dec a = D(r.a), b = D(r.b);
        EvlBcd out{};
        ASSERT_EQ(kvutl::testing::MulBcd(&a.bcd, a.p, &b.bcd, b.p, &out, 18), r.rc);
        if (r.rc != 0) continue;
        // The product is shown at scale 0 over all eighteen places; Exact strips the leading
        // zeros.
        EXPECT_EQ(Exact(out, 18, 0), std::string(r.sign ? "-" : "") + r.digits);
    }
}

// The returned precision may exceed the digits the quotient needs: 10 / 3 at scale 4 has five
// digits but reports 7. Ties round away from zero, so 1 / 8 = 0.125 gives 0.13. Dividing eighteen
// digits by 0.1 would need nineteen and overflows.
TEST(BcdDiv, ExactQuotientsRoundedAtTheRequestedScale) {
    struct Row {
        const char* a;
        const char* b;
        int16_t rs;
        int16_t rc;
        const char* value;
        int16_t precision;  // 0: not checked
    } rows[] = {
        {"10", "3", 4, 0, "3.3333", 7},
        {"1", "3", 4, 0, "0.3333", 6},
        {"2", "3", 2, 0, "0.67", 0},
        {"-1", "3", 2, 0, "-0.33", 0},
        {"1", "8", 2, 0, "0.13", 0},
        {"-1", "8", 2, 0, "-0.13", 0},
        {"123456789012345678", "1", 0, 0, "123456789012345678", 18},
        {"12345678901234567.8", "2", 1, 0, "6172839450617283.9", 17},
        {"0.000001", "3", 8, 0, "0.00000033", 0},
        {"5", "0.00", 2, kEvlBcdDivideByZero, nullptr, 0},
        {"123456789012345678", "0.1", 0, kEvlBcdOverflow, nullptr, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.a) + "/" + r.b);
        Dec a = D(r.a), b = D(r.b);
        EvlBcd out;
        // With this fill and rp at -1, a refused division can be seen to leave the precision and
        // the sign byte alone.
        std::memset(&out, 0xEE, sizeof out);
        int16_t rp = -1;
        ASSERT_EQ(EVLDIVBCD(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &out, &rp, r.rs), r.rc);
        if (r.rc != 0) {
            EXPECT_EQ(rp, -1);
            EXPECT_EQ(out.sign, 0xEE);  // untouched
            continue;
        }
        EXPECT_EQ(Exact(out, rp, r.rs), r.value);
        if (r.precision) {
            EXPECT_EQ(rp, r.precision);
        }
    }
}

// A negative zero sorts below a positive one. The last row has the same eighteen digits at scales
// 0 and 1; aligning them would take nineteen digits, so the comparison has to cope beyond the
// storage limit.
TEST(BcdCompare, AlignsScalesAndOrdersSignedZeros) {
    struct Row {
        const char* a;
        const char* b;
        int16_t result;
    } rows[] = {
        {"1.50", "1.5", 0}, {"-0", "0", -1}, {"0", "-0", 1},    {"-2", "-3", 1},
        {"-3", "-2", -1},   {"2", "10", -1}, {"0.001", "0", 1}, {"123456789012345678", "12345678901234567.8", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
        Dec a = D(r.a), b = D(r.b);
        int16_t cmp = 9;
        ASSERT_EQ(kvutl::testing::CmpBcd(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &cmp), 0);
        EXPECT_EQ(cmp, r.result);
    }
}

TEST(BcdExtend, TruncatesFractionAndGuardsIntegerDigits) {
    Dec a = D("12.345");
    EvlBcd out{};
    ASSERT_EQ(kvutl::testing::ExtendDec(&a.bcd, a.p, a.s, &out, 6, 2), 0);
    // Extra decimals are cut and not rounded: 12.345 becomes 0012.34, where rounding would give
    // 0012.35.
    EXPECT_EQ(Bytes(out, 6), "00001234");
    Dec b = D("-123");
    EXPECT_EQ(kvutl::testing::ExtendDec(&b.bcd, b.p, b.s, &out, 2, 0), kEvlExtendDigitLost);
    EvlBcd padded{};
    // The decimal is made from an integer because the text conversion drops leading zeros and
    // could not produce 0012. Losing such zeros is allowed; losing the 1 of 123 above is not.
    ASSERT_EQ(EVLCNVLONGTOBCD(12, &padded, 4), 0);  // 0012
    ASSERT_EQ(kvutl::testing::ExtendDec(&padded, 4, 0, &out, 2, 0), 0);
    EXPECT_EQ(Exact(out, 2, 0), "12");
}

TEST(BcdAbs, DropsTheSign) {
    Dec a = D("-12.5");
    EvlBcd out{};
    int16_t p = 0, s = 0;
    ASSERT_EQ(kvutl::testing::AbsBcd(&a.bcd, a.p, a.s, &out, &p, &s), 0);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(Exact(out, p, s), "12.5");
    // Exact prints a minus for a sign byte of 1 alone, so the byte is also compared with 0
    // outright.
    EXPECT_EQ(out.sign, 0);
}

// A null pointer and a precision above eighteen share one status. The shape is out of range once
// in a conversion from an integer, once as a rescaling target and once as the result of an
// addition.
TEST(BcdArguments, NullPointersAndShapesBeyondEighteenDigitsAreRefused) {
    EvlBcd b{};
    int16_t p = 0, s = 0;
    EXPECT_EQ(EVLCNVSTRTOBCD(nullptr, &b, &p, &s), kEvlMissingArgument);
    EXPECT_EQ(EVLCNVLONGTOBCD(1, &b, 19), kEvlMissingArgument);
    EXPECT_EQ(EVLCNVBCDTOBCD(&b, &b, 1, 19, 0, 0), kEvlMissingArgument);
    EXPECT_EQ(EVLADDBCD(&b, 1, 0, &b, 1, 0, &b, 20, 0), kEvlMissingArgument);
}

}  // namespace
