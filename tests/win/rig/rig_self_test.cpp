// The rig checks itself where a broken check would pass everything: the
// message catcher must see an icon and extra buttons when they are there,
// and the contract checker must see a clobbered register.
#include <gtest/gtest.h>

#include <windows.h>

#include "host_call.h"
#include "message_catcher.h"

namespace {

TEST(rig, message_catcher_tells_boxes_apart)
{
    message_catcher boxes;
    MessageBoxA(nullptr, "plain", "Karvi 2.0", MB_OK);
    MessageBoxA(nullptr, "fancy", "other", MB_OKCANCEL | MB_ICONERROR);
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0].text, "plain");
    EXPECT_TRUE(boxes.messages[0].ok_only);
    EXPECT_FALSE(boxes.messages[0].has_icon);
    EXPECT_FALSE(boxes.messages[0].has_owner);
    EXPECT_EQ(boxes.messages[1].caption, "other");
    EXPECT_FALSE(boxes.messages[1].ok_only);
    EXPECT_TRUE(boxes.messages[1].has_icon);
}

// A callee that breaks the contract three ways: clobbers EBX, leaves a
// value on the x87 stack, and returns without popping pause's 8 bytes.
extern "C" void rig_bad_callee(void);
asm(".globl _rig_bad_callee\n"
    "_rig_bad_callee:\n"
    "  movl $1, %ebx\n"
    "  fld1\n"
    "  ret\n");

TEST(rig, contract_checker_sees_each_breach)
{
    driver_library fake;
    fake.exports[1] = reinterpret_cast<void*>(rig_bad_callee);
    fake.exports[10] = reinterpret_cast<void*>(rig_bad_callee);
    fake.call(1);
    ASSERT_EQ(fake.violations.size(), 2u);
    EXPECT_NE(fake.violations[0].find("register"), std::string::npos);
    EXPECT_NE(fake.violations[1].find("x87"), std::string::npos);
    fake.violations.clear();
    asm volatile("fstp %%st(0)" ::: "st");
    fake.call_pause(1.0);
    EXPECT_EQ(fake.violations.size(), 3u);   // register, stack pointer, x87
    asm volatile("fstp %%st(0)" ::: "st");
    fake.module = nullptr;
}

// A callee that keeps every register and the x87 stack but changes the
// control word: masks every exception, as a careless library's fninit does.
extern "C" void rig_control_word_callee(void);
asm(".globl _rig_control_word_callee\n"
    "_rig_control_word_callee:\n"
    "  subl $4, %esp\n"
    "  movl $0x037F, (%esp)\n"
    "  fldcw (%esp)\n"
    "  addl $4, %esp\n"
    "  ret\n");

// An x87 exception flag left set: recorded whether the control word masks
// it or not (the tests hold the drivers to none at all), with the flag and
// the control word in effect, so that the console can tell the harmless
// from the harmful.
extern "C" void rig_inexact_callee(void);
asm(".globl _rig_inexact_callee\n"
    "_rig_inexact_callee:\n"
    "  subl $28, %esp\n"
    "  fnstenv (%esp)\n"
    "  orw $0x0020, 4(%esp)\n"
    "  fldenv (%esp)\n"
    "  addl $28, %esp\n"
    "  ret\n");

TEST(rig, contract_checker_sees_the_control_word_and_every_flag)
{
    driver_library fake;
    fake.control_word = delphi_control_word;
    fake.exports[1] = reinterpret_cast<void*>(rig_control_word_callee);
    fake.exports[2] = reinterpret_cast<void*>(rig_inexact_callee);
    fake.call(1);
    ASSERT_EQ(fake.violations.size(), 1u);
    EXPECT_NE(fake.violations[0].find("control word changed, 1372 -> 037F"), std::string::npos) << fake.violations[0];
    ASSERT_EQ(fake.breaches.size(), 1u);
    EXPECT_EQ(fake.breaches[0].control_before, 0x1372);
    EXPECT_EQ(fake.breaches[0].control_after, 0x037F);
    fake.call(2);
    ASSERT_EQ(fake.violations.size(), 2u);
    EXPECT_NE(fake.violations[1].find("x87 state changed, status 0000 -> 0020"), std::string::npos) << fake.violations[1];
    ASSERT_EQ(fake.breaches.size(), 2u);
    EXPECT_EQ(raised_flags(fake.breaches[1]), 0x20);
    EXPECT_EQ(unmasked_flags(raised_flags(fake.breaches[1]), delphi_control_word), 0);
    EXPECT_FALSE(fake.breaches[1].x87_stack);
    fake.module = nullptr;
}

}
