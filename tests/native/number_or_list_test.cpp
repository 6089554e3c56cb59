// Number-or-list decoding: the host's list texts, what each item hands to
// the command, and how the list ended. Every text sits in a buffer of
// exactly its size, so a read past its zero is caught by AddressSanitizer.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <map>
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
        EXPECT_EQ(number_or_list(raw, nullptr, record, &values), single_number);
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


/* ---- memory that may not be read ---- */

// A stretch of pages in the low 4 GB, so that its addresses pass through
// the 32-bit argument as the host's do. The pages the check refuses are
// also made inaccessible, so a read of one ends the test with a fault.
struct page_stretch {
    static const size_t pages = 6;
    char* start = nullptr;
    std::map<uintptr_t, int> checks;   // page -> times asked
    std::vector<bool> readable = std::vector<bool>(pages, true);

    page_stretch()
    {
        void* p = mmap(nullptr, pages * text_page_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (p != MAP_FAILED)
            start = static_cast<char*>(p);
    }
    ~page_stretch()
    {
        if (start)
            munmap(start, pages * text_page_size);
    }
    char* page(size_t i) const { return start + i * text_page_size; }
    void refuse(size_t i)
    {
        readable[i] = false;
        mprotect(page(i), text_page_size, PROT_NONE);
    }
    /* text written so that it ends exactly where page i begins, with no zero */
    char* ending_at(size_t i, const std::string& text) const
    {
        char* t = page(i) - text.size();
        memcpy(t, text.data(), text.size());
        return t;
    }
};

page_stretch* current_stretch;
int checks_outside;

bool fake_readable(uintptr_t page)
{
    EXPECT_EQ(page % text_page_size, 0u) << "asked about an address that is no page start";
    page_stretch& s = *current_stretch;
    const uintptr_t first = reinterpret_cast<uintptr_t>(s.start);
    if (page < first || page >= first + page_stretch::pages * text_page_size) {
        ++checks_outside;
        return false;   // nothing else is mapped for these tests
    }
    ++s.checks[page];
    return s.readable[(page - first) / text_page_size];
}

class unreadable_memory : public testing::Test {
protected:
    page_stretch stretch;
    std::vector<int32_t> values;

    void SetUp() override
    {
        ASSERT_NE(stretch.start, nullptr) << "no memory in the low 4 GB";
        current_stretch = &stretch;
        checks_outside = 0;
    }

    argument_outcome decode(const void* text)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(text);
        EXPECT_LE(address, 0xFFFFFFFFu);
        return number_or_list(static_cast<int32_t>(static_cast<uint32_t>(address)), fake_readable, record, &values);
    }

    void expect_each_page_asked_at_most_once()
    {
        for (const auto& c : stretch.checks)
            EXPECT_EQ(c.second, 1) << "page " << std::hex << c.first;
    }
};

// The end of the readable memory reads as a zero: whatever the decoding of
// the text up to it gives, it gives here.
TEST_F(unreadable_memory, a_text_ending_at_an_unreadable_page_ends_there)
{
    const struct {
        std::string text;   // up to the unreadable page, no zero
        std::vector<int32_t> values;
        argument_outcome outcome;
    } cases[] = {
        {"[1 2]" + std::string(300, 'x'), {1, 2}, list_complete},
        {"[1 2]", {1, 2}, list_complete},
        {"[1 2", {1}, list_stopped},
        {"[1 2 ", {1, 2}, list_stopped},
        {"[1 2 3", {1, 2}, list_stopped},
        {"[", {}, list_stopped},
        {"x[1]", {}, not_a_list},
        {"[1 $FF]" + std::string(4000, 'y'), {1, 255}, list_complete},
    };
    stretch.refuse(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12));
        stretch.checks.clear();
        values.clear();
        const char* text = stretch.ending_at(3, c.text);
        const std::string before(text, c.text.size());
        EXPECT_EQ(decode(text), c.outcome);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(std::string(text, c.text.size()), before) << "the text was changed";
        expect_each_page_asked_at_most_once();
    }
}

TEST_F(unreadable_memory, a_text_crossing_pages_asks_each_page_once_before_reading_it)
{
    // an item split over the boundary of pages 1 and 2, the zero on page 3
    std::string text = "[7 ";
    while (text.size() < text_page_size + 2)
        text += "1 ";
    text += "4321 " + std::string(text_page_size - 6, '9') + "]";
    char* t = stretch.page(1) + 10;
    memcpy(t, text.c_str(), text.size() + 1);
    ASSERT_GE(reinterpret_cast<uintptr_t>(t + text.size()), reinterpret_cast<uintptr_t>(stretch.page(3)));
    const argument_outcome outcome = decode(t);
    EXPECT_EQ(outcome, list_stopped) << "the long last item does not fit 32 bits";
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), 7);
    EXPECT_EQ(values.back(), 4321);
    const uintptr_t first = reinterpret_cast<uintptr_t>(stretch.start);
    EXPECT_EQ(stretch.checks, (std::map<uintptr_t, int>{{first + text_page_size, 1},
                                                         {first + 2 * text_page_size, 1},
                                                         {first + 3 * text_page_size, 1}}));
    EXPECT_EQ(checks_outside, 0);
}

TEST_F(unreadable_memory, a_value_whose_page_is_unreadable_is_no_list)
{
    stretch.refuse(2);
    EXPECT_EQ(decode(stretch.page(2)), not_a_list);
    EXPECT_EQ(decode(stretch.page(2) + 100), not_a_list);
    EXPECT_TRUE(values.empty());
    const uintptr_t page = reinterpret_cast<uintptr_t>(stretch.page(2));
    EXPECT_EQ(stretch.checks, (std::map<uintptr_t, int>{{page, 2}})) << "one check per decoding";
}

// Stray numbers beyond the host's range: below 0x10000 nothing is ever
// mapped, so those are not even asked about; any other value is asked
// about its own page, and since nothing is there, it is no list.
TEST_F(unreadable_memory, stray_numbers_outside_the_number_range)
{
    const struct {
        uint32_t raw;
        bool asked;
    } cases[] = {
        {32769, false},      {40000, false},      {65535, false},
        {0x10000, true},     {0xFFFF8000u, true},  // -32768
        {0xFFFF63C0u, true},                       // -40000
        {0x7FFFFFFFu, true}, {0x80000000u, true},  {0xFFFF0000u, true}, {0xFFFF7FFFu, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        checks_outside = 0;
        values.clear();
        EXPECT_EQ(number_or_list(static_cast<int32_t>(c.raw), fake_readable, record, &values), not_a_list);
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(checks_outside, c.asked ? 1 : 0);
    }
}

}
