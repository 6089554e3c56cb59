/*
 * The setup's splitting of its command line against Windows' own,
 * shell32's CommandLineToArgvW: every line of up to seven characters
 * made of a letter, a blank, a tab, a quote and a backslash behind a
 * program's name, quoted and not, must give the same words.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>

#include "command_line_split.h"

namespace {

std::vector<std::wstring> by_windows(const std::wstring& line)
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> words;
    for (int i = 0; argv && i < count; ++i)
        words.push_back(argv[i]);
    LocalFree(argv);
    return words;
}

std::vector<std::wstring> by_us(const std::wstring& line)
{
    std::vector<std::wstring> words;
    for (const command_word& w : split_command_line(line))
        words.push_back(w.text);
    return words;
}

std::string shown(const std::wstring& line)
{
    return std::string(line.begin(), line.end());
}

TEST(command_line_split, gives_the_words_windows_gives)
{
    const wchar_t alphabet[] = L"a \t\"\\";
    const size_t letters = 5;
    int compared = 0, differing = 0;
    for (const std::wstring program : {L"setup.exe", L"\"C:\\Temp\\karvi setup.exe\""}) {
        for (size_t length = 0; length <= 7; ++length) {
            size_t total = 1;
            for (size_t i = 0; i < length; ++i)
                total *= letters;
            for (size_t n = 0; n < total; ++n) {
                std::wstring tail;
                for (size_t i = 0, rest = n; i < length; ++i, rest /= letters)
                    tail += alphabet[rest % letters];
                const std::wstring line = program + L" " + tail;
                ++compared;
                if (by_us(line) != by_windows(line) && ++differing <= 10)
                    ADD_FAILURE() << "[" << shown(line) << "]";
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

TEST(command_line_split, the_forms_of_a_deployment_tool)
{
    for (const wchar_t* line :
         {L"\"C:\\Temp\\setup.exe\" \"/D=C:\\Karvi Schule\\Treiber\" /S",
          L"setup.exe /S /D=\"C:\\Karvi Schule\\Treiber\" \"/UEBUNGSBOX=C:\\Program Files (x86)\\Karvi\"",
          L"setup.exe /D=\"C:\\Karvi\\\" /S", L"\"setup.exe\"/S", L"setup.exe\t/S  \"\"  x"})
        EXPECT_EQ(by_us(line), by_windows(line)) << shown(line);
}

}
