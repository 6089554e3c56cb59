// Where vorbereitung finds its settings: the host's registry value names
// the driver directory, comZendro.INI there names the port and the slave
// box. The driver's profile reads are watched through its import table, so
// the tests see the exact path, section, key, default and size it asks for,
// while the real registry and the real profile reader of the prefix answer.
#include "serial_fixture.h"

#include <string.h>

#include <windows.h>

#include "import_patch.h"

namespace {

struct profile_read {
    std::string section, key, default_value, path;
    DWORD size;
};
std::vector<profile_read> profile_reads;
DWORD (WINAPI* real_profile)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
void check_read_buffer();

DWORD WINAPI watch_profile(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size, LPCSTR path)
{
    check_read_buffer();
    profile_reads.push_back({section ? section : "<null>", key ? key : "<null>", def ? def : "<null>",
                             path ? path : "<null>", size});
    return real_profile(section, key, def, out, size, path);
}

// The value changes between the driver's size query and its data read, as
// when the host rewrites its settings at that moment.
LONG (WINAPI* real_query)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
int queries;
bool vanish_after_size_query;

// Windows hands a text stored without its zero back as it is stored, with
// the stored byte count; Wine adds the zero whenever the buffer has room.
// Faked here for LOGOTreiber: stored_text is what the registry holds.
bool windows_answer;
std::string stored_text;
// The value empty by the time of the data read, after its size was asked.
bool empty_at_read;

// The driver's buffer for the data read, and the heap's own bytes in front
// of its block as they were then: checked again while the block is still
// in use, at the lookup's first profile read, with the heap's own check of
// the block and of the whole heap (a byte written past the block's end
// lands in the next block's header). The bytes behind the block are not
// compared: the allocations in between may change the next block.
const size_t guard_size = 8;
const BYTE* read_buffer;
SIZE_T read_block;
std::string guard_before;
bool guard_checked, guard_intact, block_valid;

void note_read_buffer(const BYTE* data)
{
    read_buffer = data;
    read_block = HeapSize(GetProcessHeap(), 0, data);
    if (read_block == static_cast<SIZE_T>(-1))
        return;
    guard_before.assign(reinterpret_cast<const char*>(data) - guard_size, guard_size);
}

void check_read_buffer()
{
    if (!read_buffer || guard_checked || read_block == static_cast<SIZE_T>(-1))
        return;
    guard_checked = true;
    guard_intact = guard_before == std::string(reinterpret_cast<const char*>(read_buffer) - guard_size, guard_size);
    block_valid = HeapValidate(GetProcessHeap(), 0, read_buffer) != 0 && HeapValidate(GetProcessHeap(), 0, nullptr) != 0;
}

LONG WINAPI watch_query(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    ++queries;
    if (windows_answer && name && strcmp(name, "LOGOTreiber") == 0) {
        const DWORD stored = static_cast<DWORD>(stored_text.size());
        if (type)
            *type = REG_SZ;
        if (data) {
            note_read_buffer(data);
            if (*size < stored) {
                *size = stored;
                return ERROR_MORE_DATA;
            }
            memcpy(data, stored_text.data(), stored);
        }
        *size = stored;
        return ERROR_SUCCESS;
    }
    if (queries == 2 && vanish_after_size_query)
        delete_driver_value();
    if (queries == 2 && empty_at_read && data) {
        note_read_buffer(data);
        if (type)
            *type = REG_SZ;
        *size = 0;
        return ERROR_SUCCESS;
    }
    return real_query(key, name, reserved, type, data, size);
}

const char windows_ini[] = "C:\\windows\\comZendro.INI";

class config_test : public serial_test {
protected:
    void SetUp() override
    {
        profile_reads.clear();
        queries = 0;
        vanish_after_size_query = false;
        windows_answer = false;
        empty_at_read = false;
        read_buffer = nullptr;
        guard_checked = guard_intact = block_valid = false;
        DeleteFileA(windows_ini);
        serial_test::SetUp();
    }

    /* the lookup's reads of the registry and the INI file, watched on every
       load of the driver */
    void after_load() override
    {
        real_profile = reinterpret_cast<decltype(real_profile)>(
            patch_import(drv.module, "KERNEL32.dll", "GetPrivateProfileStringA", reinterpret_cast<void*>(watch_profile)));
        real_query = reinterpret_cast<decltype(real_query)>(
            patch_import(drv.module, "ADVAPI32.dll", "RegQueryValueExA", reinterpret_cast<void*>(watch_query)));
        ASSERT_NE(real_profile, nullptr);
        ASSERT_NE(real_query, nullptr);
    }

    void TearDown() override
    {
        DeleteFileA(windows_ini);
        serial_test::TearDown();
    }

    /* the INI path of the lookup, after checking the two reads it makes */
    std::string ini_path()
    {
        if (profile_reads.size() != 2)
            return "<" + std::to_string(profile_reads.size()) + " profile reads>";
        const profile_read& name = profile_reads[0];
        const profile_read& slave = profile_reads[1];
        EXPECT_EQ(name.section, "Port");
        EXPECT_EQ(name.key, "Name");
        EXPECT_EQ(name.default_value, "COM1");
        EXPECT_EQ(name.size, 2048u);
        EXPECT_EQ(slave.section, "Konfiguration");
        EXPECT_EQ(slave.key, "Slave");
        EXPECT_EQ(slave.default_value, "1");
        EXPECT_EQ(slave.size, 2048u);
        EXPECT_EQ(slave.path, name.path);
        return name.path;
    }

    std::string probe_frame()
    {
        std::vector<std::string> f = frames();
        return f.size() == 1 ? f[0] : "<" + std::to_string(f.size()) + " frames>";
    }
};

TEST_F(config_test, driver_directory_joined_with_the_file_name_as_it_is)
{
    const struct {
        DWORD type;
        std::string data;   // bytes as stored, with or without a zero
        std::string path;
    } cases[] = {
        {REG_SZ, std::string("C:\\karvi_test") + '\0', "C:\\karvi_test\\comZendro.INI"},
        {REG_SZ, std::string("C:\\karvi_test\\") + '\0', "C:\\karvi_test\\\\comZendro.INI"},
        {REG_SZ, "C:\\karvi_test", "C:\\karvi_test\\comZendro.INI"},   // stored without its zero
        {REG_SZ, std::string("C:\\karvi_test\0junk", 18) + '\0', "C:\\karvi_test\\comZendro.INI"},
        {REG_EXPAND_SZ, std::string("%WINDIR%\\karvi") + '\0', "%WINDIR%\\karvi\\comZendro.INI"},
        {REG_SZ, "", "\\comZendro.INI"},
        {REG_DWORD, "", "\\comZendro.INI"},   // size 0: empty, whatever the type
    };
    for (const auto& c : cases) {
        profile_reads.clear();
        set_driver_value(c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        drv.vorbereitung();
        EXPECT_EQ(ini_path(), c.path) << c.data;
    }
}

// As Windows answers for a text stored without its zero: the bytes as
// stored and their count. The directory keeps its last character, and the
// zero the driver puts behind it stays inside its block.
TEST_F(config_test, a_text_stored_without_its_zero_keeps_its_last_character)
{
    for (const char* directory : {"C:\\karvi_test", "C:\\k", "C:\\karvi_test\\"}) {
        SCOPED_TRACE(directory);
        profile_reads.clear();
        read_buffer = nullptr;
        guard_checked = false;
        set_driver_directory(directory);
        windows_answer = true;
        stored_text = directory;
        drv.vorbereitung();
        EXPECT_EQ(ini_path(), std::string(directory) + "\\comZendro.INI");
        ASSERT_TRUE(guard_checked) << "the data read's buffer is a heap block";
        EXPECT_TRUE(guard_intact) << "the heap's bytes in front of the block were written";
        EXPECT_TRUE(block_valid);
    }
}

// The value is emptied between the size query and the data read: the
// directory is empty, and nothing is written outside the block.
TEST_F(config_test, a_value_emptied_after_its_size_was_asked_leaves_the_heap_as_it_was)
{
    set_driver_directory("C:\\karvi_test");
    empty_at_read = true;
    drv.vorbereitung();
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(ini_path(), "\\comZendro.INI");
    ASSERT_TRUE(guard_checked) << "the data read's buffer is a heap block";
    EXPECT_TRUE(guard_intact) << "the heap's bytes in front of the block were written";
    EXPECT_TRUE(block_valid);
}

TEST_F(config_test, key_present_value_absent_reads_from_the_root)
{
    delete_driver_value();
    drv.vorbereitung();
    EXPECT_EQ(ini_path(), "\\comZendro.INI");
}

TEST_F(config_test, no_key_reads_the_bare_name_from_the_windows_directory)
{
    delete_driver_value();
    delete_driver_key();
    HANDLE f = CreateFileA(windows_ini, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char content[] = "[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=2\r\n";
    DWORD written;
    WriteFile(f, content, sizeof content - 1, &written, nullptr);
    CloseHandle(f);

    drv.vorbereitung();
    EXPECT_EQ(ini_path(), "comZendro.INI");
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
    EXPECT_EQ(probe_frame(), "C20000") << "slave setting read from the Windows directory's file";
}

// No byte reaches the machine's own COM1: the watch sends the open of
// COM1 to the simulated line, where the frame is seen.
TEST_F(config_test, nothing_anywhere_means_com1_and_the_master_alone)
{
    delete_driver_value();
    delete_driver_key();
    redirect_port("COM1", "COM5");
    drv.vorbereitung();
    EXPECT_EQ(ini_path(), "comZendro.INI");
    EXPECT_EQ(opened_names(), std::vector<std::string>{"COM1"});
    EXPECT_EQ(probe_frame(), "C100") << "the master alone";
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, success_text);
}

TEST_F(config_test, unusable_registry_types_are_reported_and_read_nothing)
{
    // first a good lookup with the slave box, so that slave_mode is 2
    use_port("COM5", "2");
    drv.vorbereitung();
    ASSERT_EQ(probe_frame(), "C20000");
    sim_clear();
    const DWORD number = 5;
    const char multi[] = "C:\\karvi_test\0second\0";
    const struct {
        DWORD type;
        const void* data;
        DWORD size;
    } cases[] = {
        {REG_DWORD, &number, sizeof number},
        {REG_BINARY, "C:\\karvi_test", 13},
        {REG_MULTI_SZ, multi, sizeof multi},
    };
    for (const auto& c : cases) {
        boxes.messages.clear();
        profile_reads.clear();
        set_driver_value(c.type, c.data, c.size);
        drv.vorbereitung();
        EXPECT_TRUE(profile_reads.empty()) << "type " << c.type;
        ASSERT_EQ(boxes.messages.size(), 1u) << "type " << c.type;
        EXPECT_EQ(boxes.messages[0].caption, "Karvi 2.0");
        EXPECT_EQ(boxes.messages[0].text, "Ung\xFCltiger Datentyp f\xFCr 'LOGOTreiber'");
        EXPECT_TRUE(boxes.messages[0].ok_only);
        EXPECT_FALSE(boxes.messages[0].has_owner);
        EXPECT_FALSE(boxes.messages[0].has_icon);
    }
    // the open link and the slave setting are as they were
    drv.allesaus();
    EXPECT_EQ(frames(), std::vector<std::string>{"C20000"});
}

TEST_F(config_test, a_value_vanishing_after_its_size_was_asked_is_reported)
{
    vanish_after_size_query = true;
    drv.vorbereitung();
    EXPECT_EQ(queries, 2);
    EXPECT_TRUE(profile_reads.empty());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, "Konnte Daten f\xFCr 'LOGOTreiber' nicht holen");
    EXPECT_EQ(boxes.messages[0].caption, "Karvi 2.0");
    EXPECT_EQ(sim_count(), 0) << "nothing opened";
}

// Each case is a fresh probe: the driver is loaded afresh, since Windows
// refuses a second open of the port the link holds.
TEST_F(config_test, slave_setting_chooses_the_frames)
{
    const struct {
        const char* ini_value;
        const char* probe;
    } cases[] = {
        {"2", "C20000"},   {"$02", "C20000"}, {"0x2", "C20000"}, {"4294967298", "C20000"},
        {"1", "C100"},     {"3", "C100"},     {"-2", "C100"},    {"x2", "C100"},
        {"2.0", "C100"},   {"", "C100"},      {"\"2 x\"", "C100"},
    };
    for (const auto& c : cases) {
        reload();
        boxes.messages.clear();
        sim_clear();
        use_port("COM5", c.ini_value);
        drv.vorbereitung();
        EXPECT_EQ(probe_frame(), c.probe) << "Slave=" << c.ini_value;
    }
    // no Slave key at all: the master alone
    reload();
    sim_clear();
    write_ini(test_driver_directory, "[Port]\r\nName=COM5\r\n");
    drv.vorbereitung();
    EXPECT_EQ(probe_frame(), "C100");
}

// The port a setting names. The four-character rule stands for everything
// existing INI files hold; COM and one to three digits worth 10 or more
// open that port by its device path. Behind every name the watch lets
// through to the simulated box, the probe shows whether the box was
// reached; a fresh driver for each.
TEST_F(config_test, port_names_are_cut_to_four_upper_case_characters_below_com10)
{
    const struct {
        std::string name;
        const char* opened;         // as the driver hands it to CreateFileA
        const char* simulated_as;   // the port the watch sends it to, or null
    } cases[] = {
        {"com5", "COM5", nullptr},
        {"Com5", "COM5", nullptr},
        {"COM56", "\\\\.\\COM56", "COM5"},                  // COM56 now, no longer COM5
        {"COM5" + std::string(3000, 'x'), "COM5", nullptr},     // longer than the 2047 the lookup delivers
        {"COM1 ; Kommentar", "COM1", "COM5"},
        {"COM4:", "COM4", "COM5"},
        {"com2", "COM2", "COM5"},
        {"COM05", "COM0", nullptr},                             // below 10: four characters
        {"COM0012", "COM0", nullptr},                           // four digits: four characters
        {"COM12 ; Kommentar", "\\\\.\\COM12", "COM5"},
        {"com012", "\\\\.\\COM12", "COM5"},
        {"COM10", "\\\\.\\COM10", "COM5"},
        {"COM255", "\\\\.\\COM255", "COM5"},
        {"COM9", "COM9", nullptr},                              // no such port
        {"", nullptr, nullptr},                                 // present but empty: not the default COM1, nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        reload();
        port_watch_reset();
        if (c.simulated_as)
            redirect_port(c.opened, c.simulated_as);
        boxes.messages.clear();
        sim_clear();
        write_ini(test_driver_directory, "[Port]\r\nName=" + c.name + "\r\n");
        drv.vorbereitung();
        EXPECT_EQ(opened_names(), c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        const bool reaches_the_box = c.simulated_as || (c.opened && std::string(c.opened) == "COM5");
        /* one message either way: success, or why not */
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text == success_text, reaches_the_box) << describe_messages();
        EXPECT_EQ(sim_count(), reaches_the_box ? 1 : 0);
    }
}

// An edited file takes effect at the next vorbereitung: on a fresh load,
// and on the open link, whose probe is not repeated but whose slave
// setting follows the file.
TEST_F(config_test, an_edited_file_takes_effect_at_the_next_vorbereitung)
{
    use_port("COM5", "1");
    drv.vorbereitung();
    EXPECT_EQ(probe_frame(), "C100");
    sim_clear();
    use_port("COM5", "2");
    drv.vorbereitung();
    EXPECT_EQ(sim_count(), 0) << "no second probe on the port held";
    drv.allesaus();
    EXPECT_EQ(probe_frame(), "C20000");
    reload();
    sim_clear();
    use_port("COM5", "1");
    drv.vorbereitung();
    EXPECT_EQ(probe_frame(), "C100");
}

// Memory for the INI path that cannot be had: the lookup says so, as its
// promise is, and reads nothing.
LPVOID (WINAPI* real_heap_alloc)(HANDLE, DWORD, SIZE_T);
int heap_allocs;
int failing_alloc;

LPVOID WINAPI failing_heap_alloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    if (++heap_allocs == failing_alloc)
        return nullptr;
    return real_heap_alloc(heap, flags, size);
}

TEST_F(config_test, no_memory_for_the_lookup_is_reported_and_reads_nothing)
{
    real_heap_alloc = reinterpret_cast<decltype(real_heap_alloc)>(
        patch_import(drv.module, "KERNEL32.dll", "HeapAlloc", reinterpret_cast<void*>(failing_heap_alloc)));
    ASSERT_NE(real_heap_alloc, nullptr);
    // the first allocation holds the directory, the second the path; with
    // no directory value there is only the path
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        heap_allocs = 0;
        failing_alloc = which;
        boxes.messages.clear();
        profile_reads.clear();
        set_driver_directory(test_driver_directory);
        drv.vorbereitung();
        EXPECT_EQ(heap_allocs, which);
        EXPECT_TRUE(profile_reads.empty());
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text, "Konnte Daten f\xFCr 'LOGOTreiber' nicht holen");
        EXPECT_TRUE(opened_names().empty());
    }
    heap_allocs = 0;
    failing_alloc = 1;
    boxes.messages.clear();
    delete_driver_value();
    drv.vorbereitung();
    EXPECT_EQ(heap_allocs, 1);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, "Konnte Daten f\xFCr 'LOGOTreiber' nicht holen");
    failing_alloc = 0;
}

}
