// comZendro.dll's configuration lookup against values no one should
// write: LOGOTreiber stored as every registry type there is, with data and
// with none; directory texts of 64 KiB and 1 MiB; a value that vanishes,
// grows, shrinks or changes its type between the size query and the data
// read; INI values of thousands of characters for Name and Slave. Each
// gives what the lookup promises (a text is used as the directory, any
// other type with data is reported, a value that changed under the lookup
// is reported, an empty one is the empty directory) and nothing crashes.
//
// The driver's imports of the profile reader and RegQueryValueExA are
// watched, to see the path it reads and to change the value at the worst
// moment; its port opens go through the rig's port watch, so that the port
// names these cases produce (COM1 as the default, cut-off junk) open
// nothing on this machine but the simulated box. Each lookup that is to
// start on the box gets a freshly loaded driver: Windows refuses a second
// open of the port the link holds.
#include "serial_fixture.h"

#include <functional>

#include <windows.h>

#include "import_patch.h"
#include "reliability.h"

namespace {

const char bad_type_text[] = "Ung\xFCltiger Datentyp f\xFCr 'LOGOTreiber'";
const char unreadable_text[] = "Konnte Daten f\xFCr 'LOGOTreiber' nicht holen";
const std::string test_ini_path = std::string(test_driver_directory) + "\\comZendro.INI";

struct profile_read {
    std::string section, key, path;
};
std::vector<profile_read> profile_reads;
DWORD (WINAPI* real_profile)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
LONG (WINAPI* real_query)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
int queries;
std::function<void()> between_queries;   // runs just before the second query, the data read

DWORD WINAPI watch_profile(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size, LPCSTR path)
{
    profile_reads.push_back({section ? section : "<null>", key ? key : "<null>", path ? path : "<null>"});
    return real_profile(section, key, def, out, size, path);
}

LONG WINAPI watch_query(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (++queries == 2 && between_queries)
        between_queries();
    return real_query(key, name, reserved, type, data, size);
}

unsigned long lookups;

class lookup_report : public testing::Environment {
public:
    void TearDown() override
    {
        result_row("configuration lookups with abused values", format("%lu", lookups), "-", "-");
    }
};
testing::Environment* const report = testing::AddGlobalTestEnvironment(new lookup_report);

std::string with_zero(const std::string& text)
{
    return text + '\0';
}

class config_abuse : public serial_test {
protected:
    void SetUp() override
    {
        serial_test::SetUp();
        reset_watch();
    }

    void after_load() override
    {
        real_profile = reinterpret_cast<decltype(real_profile)>(patch_import(
            drv.module, "KERNEL32.dll", "GetPrivateProfileStringA", reinterpret_cast<void*>(watch_profile)));
        real_query = reinterpret_cast<decltype(real_query)>(
            patch_import(drv.module, "ADVAPI32.dll", "RegQueryValueExA", reinterpret_cast<void*>(watch_query)));
        ASSERT_NE(real_profile, nullptr);
        ASSERT_NE(real_query, nullptr);
    }

    void TearDown() override
    {
        between_queries = nullptr;
        use_port("COM5", "1");
        serial_test::TearDown();
    }

    void reset_watch()
    {
        profile_reads.clear();
        port_watch_reset();
        queries = 0;
        boxes.messages.clear();
        sim_clear();
    }

    /* store the value, look it up once, and describe what happened */
    void look_up(DWORD type, const std::string& data)
    {
        store(type, data);
        reset_watch();
        lookup();
    }

    /* a fresh driver when the one loaded holds the box's line */
    void lookup()
    {
        if (port_held("COM5") || port_held("COM7"))
            reload();
        drv.vorbereitung();
        ++lookups;
    }

    static void store(DWORD type, const std::string& data)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KARVI\\Allgemein", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const LONG stored = RegSetValueExA(key, "LOGOTreiber", 0, type,
                                           reinterpret_cast<const BYTE*>(data.data()),
                                           static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        ASSERT_EQ(stored, ERROR_SUCCESS) << "type " << type << ", " << data.size() << " bytes";
    }

    /* the INI path of the lookup's two reads, or what went wrong */
    std::string ini_path() const
    {
        if (profile_reads.size() != 2)
            return "<" + std::to_string(profile_reads.size()) + " profile reads>";
        if (profile_reads[0].key != "Name" || profile_reads[1].key != "Slave" ||
            profile_reads[0].path != profile_reads[1].path)
            return "<unexpected profile reads>";
        return profile_reads[0].path;
    }

    /* the lookup failed: one message, nothing read, nothing opened */
    void expect_failure(const char* text, const std::string& what)
    {
        ASSERT_EQ(boxes.messages.size(), 1u) << what << "\n" << describe_messages();
        EXPECT_EQ(boxes.messages[0].text, text) << what;
        EXPECT_EQ(boxes.messages[0].caption, "Karvi 2.0") << what;
        EXPECT_TRUE(profile_reads.empty()) << what;
        EXPECT_TRUE(port_opens().empty()) << what;
        EXPECT_EQ(sim_count(), 0) << what;
    }

    /* the lookup read the test directory's INI and started on the box */
    void expect_started(const std::string& what)
    {
        EXPECT_EQ(ini_path(), test_ini_path) << what;
        ASSERT_EQ(boxes.messages.size(), 1u) << what << "\n" << describe_messages();
        EXPECT_EQ(boxes.messages[0].text, success_text) << what;
    }

    /* no failure of the lookup was reported (the port it found may not
       exist here, so no start either) */
    void expect_no_lookup_failure(const std::string& what)
    {
        for (const caught_message& m : boxes.messages) {
            EXPECT_NE(m.text, bad_type_text) << what;
            EXPECT_NE(m.text, unreadable_text) << what;
        }
    }
};

const struct {
    DWORD type;
    const char* name;
    bool text;
} registry_types[] = {
    {REG_NONE, "REG_NONE", false},
    {REG_SZ, "REG_SZ", true},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ", true},
    {REG_BINARY, "REG_BINARY", false},
    {REG_DWORD, "REG_DWORD", false},
    {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN", false},
    {REG_LINK, "REG_LINK", false},
    {REG_MULTI_SZ, "REG_MULTI_SZ", false},
    {REG_RESOURCE_LIST, "REG_RESOURCE_LIST", false},
    {REG_FULL_RESOURCE_DESCRIPTOR, "REG_FULL_RESOURCE_DESCRIPTOR", false},
    {REG_RESOURCE_REQUIREMENTS_LIST, "REG_RESOURCE_REQUIREMENTS_LIST", false},
    {REG_QWORD, "REG_QWORD", false},
    {0x1234, "type 0x1234", false},
    {0xFFFFFFFF, "type 0xFFFFFFFF", false},
};

TEST_F(config_abuse, every_registry_type_with_data_and_with_none)
{
    for (const auto& t : registry_types) {
        look_up(t.type, with_zero(test_driver_directory));
        if (t.text)
            expect_started(t.name);
        else
            expect_failure(bad_type_text, t.name);

        // no data at all: the empty directory, whatever the type
        look_up(t.type, "");
        EXPECT_EQ(ini_path(), "\\comZendro.INI") << t.name << ", size 0";
        expect_no_lookup_failure(std::string(t.name) + ", size 0");
    }
}

// Long directory texts are used as they are: the path handed to the
// profile reader is the whole text and the file name, however long. The
// reader finds no file there and gives the defaults.
TEST_F(config_abuse, very_long_directory_values)
{
    const size_t sizes[] = {2048, 65536, 1 << 20};
    for (size_t size : sizes) {
        for (DWORD type : {DWORD(REG_SZ), DWORD(REG_EXPAND_SZ)}) {
            std::string directory = "C:\\";
            directory += std::string(size - directory.size(), 'd');
            const std::string what = std::to_string(size) + " characters, type " + std::to_string(type);
            look_up(type, with_zero(directory));
            // compared, not printed: a failure would print megabytes
            EXPECT_TRUE(ini_path() == directory + "\\comZendro.INI")
                << what << ": path of " << ini_path().size() << " characters";
            expect_no_lookup_failure(what);
            // stored without its zero: not one character more, not one less
            look_up(type, directory);
            EXPECT_TRUE(ini_path() == directory + "\\comZendro.INI")
                << what << ", no zero: path of " << ini_path().size() << " characters";
        }
        // the directory ends at its first zero, however much follows
        const std::string what = std::to_string(size) + " bytes behind a zero";
        look_up(REG_SZ, with_zero(test_driver_directory) + std::string(size, 'j'));
        expect_started(what);
        // and no other type becomes usable by being long
        look_up(REG_BINARY, std::string(size, 'b'));
        expect_failure(bad_type_text, std::to_string(size) + " bytes of REG_BINARY");
        look_up(REG_MULTI_SZ, with_zero(with_zero(std::string(size, 'm'))));
        expect_failure(bad_type_text, std::to_string(size) + " bytes of REG_MULTI_SZ");
    }
}

// What another program does to the value between the lookup's size query
// and its data read.
TEST_F(config_abuse, value_changes_between_the_size_query_and_the_read)
{
    const std::string directory = with_zero(test_driver_directory);
    const struct {
        const char* what;
        std::function<void()> change;
        const char* message;        // the lookup's failure, or null
        const char* path;           // the INI path when it went on
    } cases[] = {
        {"vanishes", [] { delete_driver_value(); }, unreadable_text, nullptr},
        {"grows by one byte", [&] { store(REG_SZ, directory + "x"); }, unreadable_text, nullptr},
        {"grows to 1 MiB", [] { store(REG_SZ, with_zero(std::string(1 << 20, 'g'))); }, unreadable_text, nullptr},
        {"grows and becomes a number", [] { store(REG_QWORD, std::string(64, '\x01')); }, unreadable_text, nullptr},
        {"the key is deleted", [] { delete_driver_value(); delete_driver_key(); }, unreadable_text, nullptr},
        {"shrinks", [] { store(REG_SZ, with_zero("C:\\k")); }, nullptr, "C:\\k\\comZendro.INI"},
        {"becomes empty", [] { store(REG_SZ, ""); }, nullptr, "\\comZendro.INI"},
        {"becomes a number", [] { store(REG_DWORD, std::string(4, '\x05')); }, bad_type_text, nullptr},
        {"becomes expandable", [&] { store(REG_EXPAND_SZ, directory); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        store(REG_SZ, directory);
        between_queries = c.change;
        reset_watch();
        lookup();
        between_queries = nullptr;
        EXPECT_EQ(queries, 2) << c.what;
        if (c.message)
            expect_failure(c.message, c.what);
        else if (c.path)
            EXPECT_EQ(ini_path(), c.path) << c.what;
        else
            expect_started(c.what);
        if (!c.message)
            expect_no_lookup_failure(c.what);
    }
}

// INI values far beyond the 2047 characters the lookup takes: Name is cut
// and then cut to four characters; Slave is read from its first 2047
// characters only, so a 2 beyond them is not seen.
TEST_F(config_abuse, ini_values_of_thousands_of_characters)
{
    const struct {
        std::string name;
        std::string slave;
        const char* opened;         // the port asked for
        const char* probe;          // the probe frame, or null for no start
    } cases[] = {
        {"COM5" + std::string(5000, 'x'), "1", "COM5", "C100"},
        {"com5" + std::string(40000, ' ') + "x", "2", "COM5", "C20000"},
        {std::string(5000, 'q'), "1", "QQQQ", nullptr},
        {"COM5", std::string(2046, '0') + "2", "COM5", "C20000"},                 // 2047 characters
        {"COM5", std::string(2047, '0') + "2", "COM5", "C100"},                   // the 2 is cut off
        {"COM5", "$" + std::string(2000, '0') + "2", "COM5", "C20000"},           // leading zeros do not count
        {"COM5", "2" + std::string(5000, '0'), "COM5", "C100"},                   // beyond 64 bits
        {"COM5", std::string(5000, '9'), "COM5", "C100"},
        {"COM5", "\"2" + std::string(3000, ' ') + "\"", "COM5", "C100"},          // blanks behind: no number
        {"COM5", "\"" + std::string(3000, ' ') + "2\"", "COM5", "C100"},          // only blanks within 2047
        {"COM5" + std::string(3000, 'x'), std::string(2046, '0') + "2", "COM5", "C20000"},
    };
    set_driver_directory(test_driver_directory);
    for (const auto& c : cases) {
        const std::string what = c.name.substr(0, 8) + "... (" + std::to_string(c.name.size()) + "), Slave " +
                                 c.slave.substr(0, 4) + "... (" + std::to_string(c.slave.size()) + ")";
        // long lines before and after the keys, too
        std::string ini = "[Rauschen]\r\n";
        for (int i = 0; i < 20; ++i)
            ini += "k" + std::to_string(i) + "=" + std::string(3000, char('a' + i)) + "\r\n";
        ini += "[Port]\r\nName=" + c.name + "\r\n[Konfiguration]\r\nSlave=" + c.slave + "\r\n";
        ini += "[Danach]\r\nlang=" + std::string(10000, 'z') + "\r\n";
        write_ini(test_driver_directory, ini);
        sim_slave(c.probe && std::string(c.probe) == "C20000");
        reset_watch();
        lookup();
        EXPECT_EQ(ini_path(), test_ini_path) << what;
        ASSERT_FALSE(port_opens().empty()) << what;
        EXPECT_EQ(port_opens().back().name, c.opened) << what;
        if (c.probe) {
            ASSERT_EQ(boxes.messages.size(), 1u) << what << "\n" << describe_messages();
            EXPECT_EQ(boxes.messages[0].text, success_text) << what;
            const std::vector<std::string> f = frames();
            EXPECT_EQ(f, std::vector<std::string>{c.probe}) << what;
        } else {
            /* no such port: said so, with the file it was read from */
            ASSERT_EQ(boxes.messages.size(), 1u) << what << "\n" << describe_messages();
            EXPECT_EQ(boxes.messages[0].text,
                      failure_message(std::string(c.opened) + " gibt es nicht. Ist der USB-Seriell-Adapter eingesteckt?",
                                      test_ini_path))
                << what;
        }
    }
}

}
