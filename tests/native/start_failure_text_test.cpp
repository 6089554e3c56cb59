// The failed start's three lines, byte for byte in code page 1252, for each
// reason; the port and the path put in as data and cut to fit; the port
// lock's name.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "port_lock_name.h"
#include "start_failure_text.h"

namespace {

// The expected texts below are put together from this line, the reason and the settings line, so
// the two line ends belong to what is compared.
const std::string first = "Problem beim Start von comZendro v1.3\r\n";

// Calls start_failure_text with a buffer of just start_failure_text_size bytes and returns what
// stands before the first zero byte.
std::string text_of(const start_failure& f)
{
    char text[start_failure_text_size];
    // With 'x' in each byte the terminating zero has to come from start_failure_text; a zero left
    // in the buffer by chance would hide that it was not written.
    memset(text, 'x', sizeof text);
    start_failure_text(f, text);
    return text;
}

// The error number alone does not choose the line: kind and under_wine take part, so they are
// varied against the same numbers.
struct reason_case {
    start_failure_kind kind;
    unsigned long error;
    bool under_wine;
    const char* line;
};

TEST(start_failure_text, each_reason_has_its_line)
{
    // Errors 2 and 3 mean a missing port with and without Wine, while 5 and 32 change from "in
    // use" to the question about the group dialout once under_wine is set. A held lock gives "in
    // use" for error 5 in both places. The literals are split after \xF6 because a hex escape
    // takes in all hex digits that follow, and the f of "ffnen" is one.
    const reason_case cases[] = {
        {start_not_opened, 2, false, "COM4 gibt es nicht. Ist der USB-Seriell-Adapter eingesteckt?"},
        {start_not_opened, 3, true, "COM4 gibt es nicht. Ist der USB-Seriell-Adapter eingesteckt?"},
        {start_not_opened, 5, false, "COM4 wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster."},
        {start_not_opened, 32, false, "COM4 wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster."},
        {start_not_opened, 5, true,
         "COM4 darf nicht ge\xF6" "ffnet werden: geh\xF6rt der Linux-Benutzer zur Gruppe dialout?"},
        {start_not_opened, 32, true,
         "COM4 darf nicht ge\xF6" "ffnet werden: geh\xF6rt der Linux-Benutzer zur Gruppe dialout?"},
        {start_lock_held, 5, true, "COM4 wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster."},
        {start_lock_held, 5, false, "COM4 wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster."},
        {start_not_opened, 87, false, "COM4 l\xE4sst sich nicht \xF6" "ffnen (Fehler 87)."},
        {start_not_opened, 4294967295ul, true, "COM4 l\xE4sst sich nicht \xF6" "ffnen (Fehler 4294967295)."},
        {start_not_opened, 0, false, "COM4 l\xE4sst sich nicht \xF6" "ffnen (Fehler 0)."},
        {start_not_set_up, 1, false,
         "COM4 l\xE4sst sich nicht als serieller Anschluss einstellen (Fehler 1)."},
        {start_not_set_up, 5, true,
         "COM4 l\xE4sst sich nicht als serieller Anschluss einstellen (Fehler 5)."},
        {start_no_reply, 0, false, "An COM4 antwortet kein Interface. Ist es eingeschaltet und das Kabel fest?"},
        {start_no_port_name, 0, false, "In den Einstellungen steht kein Anschluss."},
    };
    for (const reason_case& c : cases) {
        SCOPED_TRACE(c.line);
        // settings_missing is false here, so the text must end with the path, without a note and
        // without a line end.
        const start_failure f = {c.kind, c.error, "COM4", c.under_wine, "C:\\Karvi\\Treiber\\comZendro.INI", false};
        EXPECT_EQ(text_of(f), first + c.line + "\r\nEinstellungen: C:\\Karvi\\Treiber\\comZendro.INI");
    }
}

TEST(start_failure_text, the_settings_line)
{
    start_failure f = {start_no_reply, 0, "COM12", false, "\\comZendro.INI", false};
    const std::string reason = "An COM12 antwortet kein Interface. Ist es eingeschaltet und das Kabel fest?\r\n";
    EXPECT_EQ(text_of(f), first + reason + "Einstellungen: \\comZendro.INI");
    // The same f is reused from here on, so each step differs from the one before only in the
    // fields set in between.
    f.settings_missing = true;
    EXPECT_EQ(text_of(f), first + reason + "Einstellungen: \\comZendro.INI (Datei fehlt)");

    /* at 1000 bytes shown whole, one more and it is cut there */
    const std::string exact(1000, 'a');
    // f holds only a pointer into the string, so exact, longer and huge have to live until text_of
    // has run.
    f.settings_file = exact.c_str();
    EXPECT_EQ(text_of(f), first + reason + "Einstellungen: " + exact + " (Datei fehlt)");
    // 1002 bytes: the first 1000 stay, "cd" gives way to three dots, and the note about the
    // missing file still follows whole.
    const std::string longer = std::string(1000, 'b') + "cd";
    f.settings_file = longer.c_str();
    EXPECT_EQ(text_of(f), first + reason + "Einstellungen: " + std::string(1000, 'b') + "... (Datei fehlt)");
    const std::string huge(3000, 'e');
    f.settings_file = huge.c_str();
    f.settings_missing = false;
    EXPECT_EQ(text_of(f), first + reason + "Einstellungen: " + std::string(1000, 'e') + "...");
}

/* '%' in the port or the path is copied, never read as a format */
TEST(start_failure_text, marks_in_the_data_stay_data)
{
    // If the port or path were used as a format, %S or %n would make the call read or write
    // through arguments that were not passed.
    const start_failure f = {start_not_opened, 87, "%S%N", false, "C:\\%s%n%lu\\comZendro.INI", true};
    EXPECT_EQ(text_of(f), first + "%S%N l\xE4sst sich nicht \xF6" "ffnen (Fehler 87).\r\n"
                                  "Einstellungen: C:\\%s%n%lu\\comZendro.INI (Datei fehlt)");
    /* a port name far longer than any COM name is cut, the line stays whole */
    const std::string port(500, 'P');
    // The port is cut to 64 bytes, and unlike the path it gets no dots; the rest of the reason and
    // the settings line follow unchanged.
    const start_failure g = {start_lock_held, 5, port.c_str(), false, "x", false};
    EXPECT_EQ(text_of(g), first + std::string(64, 'P') +
                              " wird schon benutzt, vielleicht von einem zweiten Karvi-Fenster.\r\nEinstellungen: x");
}

TEST(start_failure_text, the_bare_file_name_is_in_the_windows_folder)
{
    // Bare means a name with neither a folder nor a drive. "C:comZendro.INI" has no backslash, yet
    // its drive is enough to make it not bare, and an empty name is not bare either.
    EXPECT_TRUE(settings_path_is_bare("comZendro.INI"));
    EXPECT_FALSE(settings_path_is_bare("\\comZendro.INI"));
    EXPECT_FALSE(settings_path_is_bare("C:\\Karvi\\comZendro.INI"));
    EXPECT_FALSE(settings_path_is_bare("C:comZendro.INI"));
    EXPECT_FALSE(settings_path_is_bare(""));
    char out[64];
    settings_file_in_folder("C:\\windows", "comZendro.INI", out, sizeof out);
    EXPECT_STREQ(out, "C:\\windows\\comZendro.INI");
    // A folder that already ends in a backslash, such as a drive's root, must not get a second
    // one.
    settings_file_in_folder("C:\\", "comZendro.INI", out, sizeof out);
    EXPECT_STREQ(out, "C:\\comZendro.INI");
    char small[8];
    // Eight bytes hold seven characters and the zero, so the joined path is cut to "C:\wind" and
    // still terminated.
    settings_file_in_folder("C:\\windows", "comZendro.INI", small, sizeof small);
    EXPECT_STREQ(small, "C:\\wind");
}

TEST(port_lock_name, upper_case_without_the_device_prefix)
{
    char name[port_lock_name_size];
    ASSERT_TRUE(port_lock_name("COM4", name));
    EXPECT_STREQ(name, "Local\\comZendro.COM4");
    ASSERT_TRUE(port_lock_name("\\\\.\\com12", name));
    EXPECT_STREQ(name, "Local\\comZendro.COM12");
    // A prefix with nothing behind it still succeeds and leaves the lock name with an empty port
    // part.
    ASSERT_TRUE(port_lock_name("\\\\.\\", name));
    EXPECT_STREQ(name, "Local\\comZendro.");
    ASSERT_TRUE(port_lock_name("\\\\?\\COM\xE4", name));   /* only "\\.\" is taken off; umlauts stay */
    EXPECT_STREQ(name, "Local\\comZendro.\\\\?\\COM\xE4");
    EXPECT_STREQ(port_without_device_prefix("\\\\.\\COM12"), "COM12");
    EXPECT_STREQ(port_without_device_prefix("COM5"), "COM5");

    // 16 is the length of "Local\comZendro." and 1 the terminating zero, so this is the longest
    // port that fits. A change to the prefix has to change the 16 too.
    const std::string fits(port_lock_name_size - 1 - 16, 'c');
    ASSERT_TRUE(port_lock_name(fits.c_str(), name));
    EXPECT_EQ(std::string(name), "Local\\comZendro." + std::string(fits.size(), 'C'));
    const std::string too_long = fits + "c";
    // One character more is refused, not cut: two long ports that differ only at the end would
    // otherwise share one lock name.
    EXPECT_FALSE(port_lock_name(too_long.c_str(), name));
}

}
