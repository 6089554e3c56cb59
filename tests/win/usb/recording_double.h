/*
 * The USB driver's tests against the recording stand-in for Zendro40.DLL.
 * The driver binds the stand-in at load, so the test reaches its controls
 * through the module already in the process, and holds a reference of its
 * own so that the calls the driver makes while it unloads stay readable.
 */
#ifndef RECORDING_DOUBLE_H
#define RECORDING_DOUBLE_H

#include <stdint.h>

#include <ostream>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "double_control.h"
#include "host_call.h"

/* one call into the vendor library: which function, every argument */
struct vendor_call {
    int32_t function;
    std::vector<int32_t> args;
    bool operator==(const vendor_call& other) const { return function == other.function && args == other.args; }
};
std::ostream& operator<<(std::ostream& out, const vendor_call& call);

typedef std::vector<vendor_call> call_list;

struct recording_double {
    HMODULE module = nullptr;
    double_reset_fn reset = nullptr;          /* empty record, all results 0 */
    double_set_result_fn set_result = nullptr;
    double_call_count_fn call_count = nullptr;
    double_get_call_fn get_call = nullptr;

    bool attach();                            /* once the driver has loaded it */
    void release();
    call_list calls() const { return calls_since(0); }
    /* calls first, first + 1, ... up to the latest; empty if the record no
       longer holds call first (it keeps the latest double_record_size) */
    call_list calls_since(int32_t first) const;
};

/* The driver loaded fresh for each test with the double bound to it; every
   call goes through the host-like caller, and no test may leave a breach
   of the calling contract behind. */
class usb_driver_test : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    driver_library driver;
    recording_double vendor;
    call_list calls_at_load;                  /* what the driver called while loading */
};

#endif
