/*
 * The main of every GoogleTest program under Wine (win_test): it runs the
 * cases as GoogleTest's own main does, then records the program's clean
 * finish for wine_run.sh (finish_record.h), which is how the rig tells a
 * crash of Wine's teardown from one of ours.
 */
#include <gtest/gtest.h>

#include "finish_record.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return record_finish(RUN_ALL_TESTS());
}
