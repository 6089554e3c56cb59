/*
 * The practice box window's dialog and control numbers, shared by its
 * resource file, its window code and the tests that drive it by messages.
 * Each group's numbers are consecutive: output n is IDC_OUTPUT_1 + n - 1.
 */
#ifndef PRACTICE_BOX_RESOURCE_H
#define PRACTICE_BOX_RESOURCE_H

#define IDD_PRACTICE_BOX 100

#define IDC_OUTPUT_1 1001
#define IDC_OUTPUT_2 1002
#define IDC_OUTPUT_3 1003
#define IDC_OUTPUT_4 1004
#define IDC_OUTPUT_5 1005
#define IDC_OUTPUT_6 1006
#define IDC_OUTPUT_7 1007
#define IDC_OUTPUT_8 1008

#define IDC_INPUT_1 1101
#define IDC_INPUT_2 1102
#define IDC_INPUT_3 1103
#define IDC_INPUT_4 1104
#define IDC_INPUT_5 1105
#define IDC_INPUT_6 1106
#define IDC_INPUT_7 1107
#define IDC_INPUT_8 1108

/* the slider of analog channel c is IDC_ANALOG_0 + c, its number beside
   it IDC_ANALOG_VALUE_0 + c */
#define IDC_ANALOG_0 1200
#define IDC_ANALOG_1 1201
#define IDC_ANALOG_VALUE_0 1210
#define IDC_ANALOG_VALUE_1 1211

#endif
