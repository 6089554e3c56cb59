// Number-or-list decoding: the host's list texts, what each item hands to
// the command, and how the list ended. Every text sits in a buffer of
// exactly its size, so a read past its zero is caught by AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "number_or_list.h"

namespace {

void record(int32_t value, void* context)
{
    static_cast<std::vector<int32_t>*>(context)->push_back(value);
}

struct list_case {
    std::string text;
    std::vector<int32_t> values;
    argument_outcome outcome;
};

const list_case list_cases[] = {
    {"[1 2 3]", {1, 2, 3}, list_complete},
    {"[ 1 2]", {1, 2}, list_complete},
    {"[1 2 ]", {1, 2}, list_complete},
    {"[7]", {7}, list_complete},
    {"[1 2]xyz", {1, 2}, list_complete},
    {"[]", {}, list_stopped},
    {"[ ]", {}, list_stopped},
    {"[  1]", {}, list_stopped},
    {"[1  2]", {1}, list_stopped},
    {"[1 2  ]", {1, 2}, list_stopped},
    {"[1 2] 3", {1}, list_stopped},
    {"[1 x 3]", {1}, list_stopped},
    {"[1,2]", {}, list_stopped},
    {"[[1 2] 3]", {}, list_stopped},
    {"[1 [2 3]]", {1}, list_stopped},
    {"[-1 +2 $A x1F 0x10]", {-1, 2, 10, 31, 16}, list_complete},
    {"[$FFFFFFFF]", {-1}, list_complete},
    {"[-$1]", {}, list_stopped},
    {"[+0x1]", {}, list_stopped},
    {"[2147483647 -2147483648]", {2147483647, INT32_MIN}, list_complete},
    {"[2147483648]", {}, list_stopped},
    {"[$100000000]", {}, list_stopped},
    {"[$000000001]", {1}, list_complete},   // leading zeros are not significant
    {"[007]", {7}, list_complete},
    {"[40000]", {40000}, list_complete},
    {" [1]", {}, not_a_list},
    {"a[1]", {}, not_a_list},
    {"1", {}, not_a_list},
    {"", {}, not_a_list},
    // no closing bracket: the items before the unterminated one count
    {"[1 2", {1}, list_stopped},
    {"[", {}, list_stopped},
    {"[1 ", {1}, list_stopped},
    {"[5 $", {5}, list_stopped},
};

class list_text : public testing::TestWithParam<list_case> {};

TEST_P(list_text, hands_each_item_in_order_and_leaves_the_text_alone)
{
    const list_case& c = GetParam();
    const size_t size = c.text.size() + 1;
    std::unique_ptr<char[]> text(new char[size]);
    memcpy(text.get(), c.text.c_str(), size);

    std::vector<int32_t> values;
    EXPECT_EQ(decode_list_text(text.get(), record, &values), c.outcome);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(memcmp(text.get(), c.text.c_str(), size), 0) << "the host's text was changed";
}

INSTANTIATE_TEST_SUITE_P(host_lists, list_text, testing::ValuesIn(list_cases));

TEST(number_or_list, numbers_in_the_host_range_are_the_value_itself)
{
    for (int32_t raw : {0, 1, -5, -32767, 32768, 99}) {
        std::vector<int32_t> values;
        EXPECT_EQ(number_or_list(raw, record, &values), single_number);
        EXPECT_EQ(values, std::vector<int32_t>{raw});
    }
}

// Items are acted on one by one, before the next is read: a command that
// stops at a bad item has already switched the outputs of the good ones.
// The probe's action changes the text behind the item it was handed (the
// test's own buffer, not a host text), so an item read before the action
// before it would show up with its old value.
TEST(number_or_list, acts_on_an_item_before_reading_the_next)
{
    struct probe {
        char text[16];
        std::vector<int32_t> seen;   // the values, in the order handed
    } p{"[1 2 3 bad]", {}};
    auto action = [](int32_t value, void* context) {
        auto* q = static_cast<probe*>(context);
        q->seen.push_back(value);
        if (value == 1)
            q->text[3] = '7';   // "[1 7 3 bad]"
    };
    EXPECT_EQ(decode_list_text(p.text, action, &p), list_stopped);
    EXPECT_EQ(p.seen, (std::vector<int32_t>{1, 7, 3}));
}

}
