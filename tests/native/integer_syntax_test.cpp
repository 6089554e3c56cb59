// The two integer syntaxes: list items (32-bit) and the slave setting of
// comZendro.INI (64-bit, read as "2 in the low 32 bits or not").
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "integer_syntax.h"

namespace {

// Where ok is false the table's value is a filler: the test compares value just for accepted
// items.
struct item_case {
    const char* text;
    bool ok;
    int32_t value;
};

// Hex fills the 32 bits and decimal keeps to the signed range, so $80000000 gives INT32_MIN while
// +2147483648 is refused. Leading zeros don't count towards the limit: 0x00000000FF is 255, but
// 0x1FFFFFFFF needs 33 bits. A sign goes with decimal digits here, not with a hex prefix.
const item_case item_cases[] = {
    {"0", true, 0},           {"-0", true, 0},          {"+7", true, 7},
    {"$a", true, 10},         {"$7FFFFFFF", true, INT32_MAX},
    {"$80000000", true, INT32_MIN},                     {"X1f", true, 31},
    {"0X10", true, 16},       {"x0", true, 0},          {"0x00000000FF", true, 255},
    {"-2147483648", true, INT32_MIN},                   {"+2147483647", true, INT32_MAX},
    {"-2147483649", false, 0},{"+2147483648", false, 0},{"99999999999", false, 0},
    {"", false, 0},           {"-", false, 0},          {"+", false, 0},
    {"$", false, 0},          {"x", false, 0},          {"0x", false, 0},
    {"$G", false, 0},         {"12a", false, 0},        {"1.0", false, 0},
    {"--1", false, 0},        {"-x1", false, 0},        {"$-1", false, 0},
    {"1]", false, 0},         {"0x1FFFFFFFF", false, 0},
};

TEST(list_item, syntax_table)
{
    for (const item_case& c : item_cases) {
        // exactly sized, not terminated: the item is given by its length
        const size_t n = strlen(c.text);
        // An empty item still gets one byte, but n stays 0, so the parser has nothing it may read.
        std::unique_ptr<char[]> text(new char[n ? n : 1]);
        memcpy(text.get(), c.text, n);
        // No row expects 12345, so a parser that reports success without storing a result fails
        // the comparison.
        int32_t value = 12345;
        EXPECT_EQ(parse_list_item(text.get(), n, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(slave_setting, spellings_of_two_select_the_slave_box)
{
    // 4294967298 is 2^32 + 2, the same number as $100000002, so the low 32 bits of both are 2.
    for (const char* text : {"2", " 2", "+2", "02", "$2", "$02", "0x2", "0X2", "4294967298", "$100000002"})
        EXPECT_EQ(slave_mode_of(text), 2) << text;
    // -$FFFFFFFE reads as -(2^32 - 2); its low 32 bits are 2
    EXPECT_EQ(slave_mode_of("-$FFFFFFFE"), 2);
}

TEST(slave_setting, anything_else_is_the_master_alone)
{
    // A blank may lead (" 2" above) but not follow. -2 parses, yet its low 32 bits are FFFFFFFE,
    // so it selects 1.
    for (const char* text : {"1", "0", "3", "-2", "x2", "2.0", "2a", "2 x", "+", "$", "", "-", "2 ",
                             "9223372036854775808", "99999999999999999999", "$12345678901234567"})
        EXPECT_EQ(slave_mode_of(text), 1) << text;
}

TEST(slave_setting, sixty_four_bit_edges)
{
    int64_t v = 0;
    ASSERT_TRUE(parse_setting_integer("9223372036854775807", &v));
    EXPECT_EQ(v, INT64_MAX);
    ASSERT_TRUE(parse_setting_integer("-9223372036854775808", &v));
    EXPECT_EQ(v, INT64_MIN);
    // Sixteen F digits fill the 64 bits and are read as two's complement, hence -1 and no
    // overflow.
    ASSERT_TRUE(parse_setting_integer("$FFFFFFFFFFFFFFFF", &v));
    EXPECT_EQ(v, -1);
    ASSERT_TRUE(parse_setting_integer("-$2", &v));
    EXPECT_EQ(v, -2);
    ASSERT_TRUE(parse_setting_integer("$0000000000000000001", &v));   // zeros are not significant
    EXPECT_EQ(v, 1);
}

}
