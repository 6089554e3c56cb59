// einschalten, ausschalten and schalter with an argument that is neither a
// number the host sends nor the address of a list text it made: values
// just outside the number range, far outside it, and addresses of memory
// that is freed, inaccessible or a guard page. None may raise an exception
// in the host (every one, even one handled later, is counted), none may
// act or exchange, schalter gives 0, and the memory stays as it was. A
// text that runs into an inaccessible page without its zero ends there.
#include "serial_fixture.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

namespace {

LONG exceptions_seen;

// A failed check prints to the debugger too, which is an exception of its
// own; that one is not the driver's.
LONG CALLBACK count_exception(EXCEPTION_POINTERS* e)
{
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    if (code == DBG_PRINTEXCEPTION_C || code == 0x4001000A /* DBG_PRINTEXCEPTION_WIDE_C */)
        return EXCEPTION_CONTINUE_SEARCH;
    fprintf(stderr, "exception %08lX at %p\n", code, e->ExceptionRecord->ExceptionAddress);
    InterlockedIncrement(&exceptions_seen);
    return EXCEPTION_CONTINUE_SEARCH;
}

const DWORD page_size = 4096;

// Three pages: a readable one, then one that may not be touched in the
// way under test, then a readable one; and a region given back.
struct test_memory {
    BYTE* pages = nullptr;
    BYTE* freed = nullptr;
    BYTE* guard = nullptr;

    test_memory()
    {
        pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 3 * page_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        memset(pages, 'z', 3 * page_size);
        DWORD old;
        VirtualProtect(pages + page_size, page_size, PAGE_NOACCESS, &old);
        guard = static_cast<BYTE*>(VirtualAlloc(nullptr, page_size, MEM_RESERVE | MEM_COMMIT,
                                                PAGE_READWRITE | PAGE_GUARD));
        // high up and large, so that nothing the test allocates meanwhile
        // takes the place
        freed = static_cast<BYTE*>(
            VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
        VirtualFree(freed, 0, MEM_RELEASE);
        freed += 1 << 19;
    }
    ~test_memory()
    {
        VirtualFree(pages, 0, MEM_RELEASE);
        VirtualFree(guard, 0, MEM_RELEASE);
    }
    BYTE* no_access() const { return pages + page_size; }

    static DWORD protection(const void* p)
    {
        MEMORY_BASIC_INFORMATION m = {};
        VirtualQuery(p, &m, sizeof m);
        return m.State == MEM_COMMIT ? m.Protect : 0;
    }
    static DWORD state(const void* p)
    {
        MEMORY_BASIC_INFORMATION m = {};
        VirtualQuery(p, &m, sizeof m);
        return m.State;
    }
};

class stray_argument : public serial_test {
protected:
    test_memory memory;
    PVOID handler = nullptr;

    void SetUp() override
    {
        serial_test::SetUp();
        exceptions_seen = 0;
        handler = AddVectoredExceptionHandler(1, count_exception);
    }
    void TearDown() override
    {
        RemoveVectoredExceptionHandler(handler);
        EXPECT_EQ(exceptions_seen, 0) << "an exception was raised inside the driver";
        serial_test::TearDown();
    }

    // every command with the value: nothing acted on, nothing exchanged,
    // schalter 0, the output word as it was
    void expect_no_list(uint32_t raw, const std::string& what)
    {
        SCOPED_TRACE(what);
        sim_inputs(0xFF);   // every input closed: a query would read 1
        const int32_t word = drv.ausgangzustand();
        sim_clear();
        drv.call(2, raw);
        drv.call(3, raw);
        EXPECT_EQ(drv.call(7, raw) & 0xFF, 0u) << "schalter";
        EXPECT_EQ(drv.ausgangzustand(), word);
        EXPECT_EQ(sim_count(), 0) << "an exchange was made";
        EXPECT_EQ(exceptions_seen, 0);
    }
};

TEST_F(stray_argument, values_outside_the_number_range_are_no_list)
{
    prepare("1");
    drv.motor(3, 2);
    const uint32_t values[] = {32769, 40000, 65535, static_cast<uint32_t>(-32768), static_cast<uint32_t>(-40000),
                               0x7FFFFFFFu, 0x80000000u, 0xFFFF0000u};
    for (uint32_t v : values)
        expect_no_list(v, std::to_string(static_cast<int32_t>(v)));
}

TEST_F(stray_argument, addresses_of_memory_that_may_not_be_read_are_no_list)
{
    prepare("1");
    drv.motor(2, 1);
    ASSERT_EQ(test_memory::state(memory.freed), static_cast<DWORD>(MEM_FREE));
    ASSERT_EQ(test_memory::protection(memory.no_access()), static_cast<DWORD>(PAGE_NOACCESS));
    ASSERT_TRUE(test_memory::protection(memory.guard) & PAGE_GUARD);
    const struct {
        const void* address;
        const char* what;
    } cases[] = {
        {memory.freed, "a freed region"},
        {memory.freed + 100, "inside a freed region"},
        {memory.no_access(), "a PAGE_NOACCESS page"},
        {memory.no_access() + 1000, "inside a PAGE_NOACCESS page"},
        {memory.guard, "a PAGE_GUARD page"},
        {memory.guard + 4000, "inside a PAGE_GUARD page"},
    };
    for (const auto& c : cases)
        expect_no_list(driver_library::address(static_cast<const char*>(c.address)), c.what);
    // nothing was touched: the guard is still armed, the rest as it was
    EXPECT_EQ(test_memory::state(memory.freed), static_cast<DWORD>(MEM_FREE));
    EXPECT_EQ(test_memory::protection(memory.no_access()), static_cast<DWORD>(PAGE_NOACCESS));
    EXPECT_EQ(test_memory::protection(memory.guard), static_cast<DWORD>(PAGE_READWRITE | PAGE_GUARD));
}

// A text that runs from a readable page into an inaccessible one with no
// zero is decoded as if a zero stood where the readable memory ends.
TEST_F(stray_argument, a_text_running_into_an_inaccessible_page_ends_there)
{
    const struct {
        std::string text;        // up to the inaccessible page
        const char* command;
        uint8_t closed;          // schalter's answer, with inputs 2 closed
        unsigned exchanges;
        uint32_t word;           // the output word after einschalten
    } cases[] = {
        {"[1 2]" + std::string(200, 'x'), "complete", 1, 2, 0x05},
        {"[1 2]", "complete", 1, 2, 0x05},
        {"[1 2", "stopped after item 1", 0, 1, 0x01},
        {"[3", "stopped before any item", 0, 0, 0x00},
        {"x[1]", "no list", 0, 0, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 8) + ": " + c.command);
        prepare("1");
        char* const text = reinterpret_cast<char*>(memory.no_access()) - c.text.size();
        memcpy(text, c.text.data(), c.text.size());
        const std::vector<BYTE> before(memory.pages, memory.pages + page_size);

        drv.einschalten(text);
        EXPECT_EQ(static_cast<uint32_t>(drv.ausgangzustand()), c.word);
        EXPECT_EQ(sim_count(), static_cast<long>(c.exchanges)) << "einschalten";
        sim_clear();
        drv.ausschalten(text);
        EXPECT_EQ(drv.ausgangzustand(), 0);
        EXPECT_EQ(sim_count(), static_cast<long>(c.exchanges)) << "ausschalten";
        sim_inputs(0x02);
        sim_clear();
        EXPECT_EQ(drv.schalter(text), c.closed);
        EXPECT_EQ(sim_count(), static_cast<long>(c.closed ? 2 : c.exchanges)) << "schalter";

        EXPECT_TRUE(std::vector<BYTE>(memory.pages, memory.pages + page_size) == before) << "the text was changed";
        EXPECT_EQ(test_memory::protection(memory.no_access()), static_cast<DWORD>(PAGE_NOACCESS));
        EXPECT_EQ(exceptions_seen, 0);
    }
}

}
