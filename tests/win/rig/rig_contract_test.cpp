// The contract checker on each breach alone, so that a check that looked
// at only some of them would be seen: every callee-saved register changed
// on its own, and the stack pointer moved either way (a callee that pops
// more than it was given, and one that leaves a word on the stack).
#include <gtest/gtest.h>

#include <string>

#include "host_call.h"

namespace {

extern "C" void rig_ebx_callee(void);
extern "C" void rig_esi_callee(void);
extern "C" void rig_edi_callee(void);
extern "C" void rig_ebp_callee(void);
extern "C" void rig_pops_eight_callee(void);
extern "C" void rig_leaves_four_callee(void);
asm(".globl _rig_ebx_callee\n"
    "_rig_ebx_callee:\n"
    "  movl $1, %ebx\n"
    "  ret\n"
    ".globl _rig_esi_callee\n"
    "_rig_esi_callee:\n"
    "  movl $1, %esi\n"
    "  ret\n"
    ".globl _rig_edi_callee\n"
    "_rig_edi_callee:\n"
    "  movl $1, %edi\n"
    "  ret\n"
    ".globl _rig_ebp_callee\n"
    "_rig_ebp_callee:\n"
    "  movl %esp, %ebp\n"
    "  ret\n"
    // as a callee declared with two stack arguments that it removes
    ".globl _rig_pops_eight_callee\n"
    "_rig_pops_eight_callee:\n"
    "  ret $8\n"
    // the return address moved one word down: four bytes left behind
    ".globl _rig_leaves_four_callee\n"
    "_rig_leaves_four_callee:\n"
    "  popl %eax\n"
    "  pushl $0\n"
    "  pushl %eax\n"
    "  ret\n");

TEST(rig_contract, each_breach_alone_is_reported)
{
    const struct {
        const char* name;
        void (*callee)(void);
        const char* violation;
        bool registers;
        int32_t esp_delta;
    } cases[] = {
        {"EBX", rig_ebx_callee, "allesaus: callee-saved register changed", true, 0},
        {"ESI", rig_esi_callee, "allesaus: callee-saved register changed", true, 0},
        {"EDI", rig_edi_callee, "allesaus: callee-saved register changed", true, 0},
        {"EBP", rig_ebp_callee, "allesaus: callee-saved register changed", true, 0},
        {"eight bytes popped", rig_pops_eight_callee, "allesaus: stack pointer moved by 8", false, 8},
        {"four bytes left", rig_leaves_four_callee, "allesaus: stack pointer moved by -4", false, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver_library fake;
        fake.exports[4] = reinterpret_cast<void*>(c.callee);
        fake.call(4);
        ASSERT_EQ(fake.violations.size(), 1u);
        EXPECT_EQ(fake.violations[0], c.violation);
        ASSERT_EQ(fake.breaches.size(), 1u);
        EXPECT_EQ(fake.breaches[0].registers, c.registers);
        EXPECT_EQ(fake.breaches[0].esp_delta, c.esp_delta);
        EXPECT_FALSE(fake.breaches[0].x87_stack);
        fake.module = nullptr;
    }
}

}
