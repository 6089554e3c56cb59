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

}
