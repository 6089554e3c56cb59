// The Linux part of the check program's search, its pure parts: a
// device's names gathered into one row by the file behind them, the COM
// names of Wine's attached by path or by file, those whose device is gone,
// the stable name a new COM name gets (by-id, by-path where two adapters
// share a by-id name), the free number, and the words of the list.
#include <gtest/gtest.h>

#include "linux_device_text.h"
#include "linux_devices.h"

namespace {

// Builds an identity whose three times are equal. An id of 0 means that no file number is known,
// so such an identity can be matched by its times alone.
device_identity file(unsigned long long changed, unsigned long long id = 0)
{
    device_identity d;
    d.file_id = id;
    d.changed = d.written = d.accessed = changed;
    return d;
}

// The strings share nothing that ties them to one adapter; the tests do that by giving both names
// the same file identity.
const std::string by_id_a = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
const std::string by_path_a = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0";

// A binding from Wine's Ports values. With found false the id stays at its default, since there is
// no file to identify.
com_binding ports(const std::string& com, const std::string& target, bool found, device_identity id = {})
{
    com_binding b;
    b.com = com;
    b.from_ports = true;
    b.target = target;
    b.found = found;
    b.id = id;
    return b;
}

// A binding known by a link alone: target stays empty, so it can reach a row through the file
// identity and not through a path.
com_binding link(const std::string& com, device_identity id)
{
    com_binding b;
    b.com = com;
    b.from_ports = false;
    b.found = true;
    b.id = id;
    return b;
}

TEST(linux_devices, names_of_one_device_make_one_row_and_devices_with_a_by_id_name_come_first)
{
    // Times 5 occur on both ttyUSB0 and ttyUSB1, and the numbers 100 and 101 keep those two apart.
    // ttyACM0 is given first but lands in row 1, because the row with the by-id name moves ahead
    // of it.
    const auto rows = group_devices({
        {name_tty, "/dev/ttyACM0", file(7)},
        {name_tty, "/dev/ttyUSB0", file(5, 100)},
        {name_by_path, by_path_a, file(5, 100)},
        {name_by_id, by_id_a, file(5)},   /* no number: another file system, the times decide */
        {name_tty, "/dev/ttyUSB1", file(5, 101)},   /* the same times, another number: another device */
    });
    // An ASSERT, because the lines below index rows and would read past the end if there were
    // fewer.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].by_id, by_id_a);
    EXPECT_EQ(rows[0].by_path, std::vector<std::string>{by_path_a});
    EXPECT_EQ(rows[0].tty, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_EQ(rows[1].tty, std::vector<std::string>{"/dev/ttyACM0"});
    EXPECT_EQ(rows[2].tty, std::vector<std::string>{"/dev/ttyUSB1"});
}

TEST(linux_devices, com_names_attach_by_path_or_by_file_and_a_missing_target_is_gone)
{
    // Row 0 becomes the by-id name with ttyUSB0 (times 5), row 1 ttyUSB1 (times 9); the bindings
    // below refer to these times.
    auto rows = group_devices({
        {name_by_id, by_id_a, file(5)},
        {name_tty, "/dev/ttyUSB0", file(5)},
        {name_tty, "/dev/ttyUSB1", file(9)},
    });
    // Fills the rows' COM names in place and returns the bindings whose device is gone. COM10
    // comes twice, as Ports value and as link, and must be listed once, marked as from Ports. The
    // link COM5 leads to times 42, which no row has, so it can't save com5 from being reported.
    const auto gone = attach_com_names(rows, {
        ports("COM10", by_id_a, true, file(5)),
        ports("com5", "/dev/ttyUSB3", false),       /* the adapter came back as another ttyUSB */
        link("COM5", file(42)),                      /* a link to something no row is: not shown */
        link("COM7", file(9)),                       /* a hand-made link, known by its file */
        link("COM10", file(5)),                      /* Wine's own link for the Ports value */
        ports("COM6", "../ports/com6", true, file(9)),   /* a relative value: by its file */
    });
    ASSERT_EQ(gone.size(), 1u);
    // The name comes back in the spelling of the Ports value, although the link wrote it in
    // capitals.
    EXPECT_EQ(gone[0].com, "com5");
    EXPECT_EQ(rows[0].coms, std::vector<std::string>{"COM10"});
    EXPECT_EQ(rows[0].coms_from_ports, std::vector<bool>{true});
    // COM6 stands before COM7 although its binding was given later. coms and coms_from_ports run
    // in parallel: the flag at an index belongs to the name at that index.
    EXPECT_EQ(rows[1].coms, (std::vector<std::string>{"COM6", "COM7"}));
    EXPECT_EQ(rows[1].coms_from_ports, (std::vector<bool>{true, false}));
}

TEST(linux_devices, a_link_whose_file_two_rows_share_attaches_to_neither)
{
    // The numbers 1 and 2 make two rows out of equal times. The link has no number, so it fits
    // both, and a guess could show COM9 at the wrong adapter.
    auto rows = group_devices({{name_tty, "/dev/ttyUSB0", file(5, 1)}, {name_tty, "/dev/ttyUSB1", file(5, 2)}});
    attach_com_names(rows, {link("COM9", file(5))});
    EXPECT_TRUE(rows[0].coms.empty());
    EXPECT_TRUE(rows[1].coms.empty());
}

TEST(linux_devices, a_ports_name_gone_is_not_gone_while_its_link_still_leads_to_a_device)
{
    auto rows = group_devices({{name_tty, "/dev/ttyUSB0", file(5)}});
    // Both bindings carry the name COM5. The Ports target is missing, but the link's times 5 match
    // the row, so the name belongs there and not in the gone list.
    const auto gone = attach_com_names(rows, {ports("COM5", "/dev/ttyUSB3", false), link("COM5", file(5))});
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(rows[0].coms, std::vector<std::string>{"COM5"});
}

TEST(linux_devices, the_stable_name_is_by_id_unless_another_adapter_took_that_name)
{
    // The second case has one by-id name for two adapters, so it can lead to just one of them,
    // here times 2. The other row has a by-path name and no by-id name, which shows that the by-id
    // name is not unique; both rows must then use by-path.
    struct case_ {
        const char* what;
        std::vector<device_name> names;
        std::vector<std::string> expected;   /* per row, in row order */
    } cases[] = {
        {"by-id and by-path: by-id",
         {{name_by_id, by_id_a, file(1)}, {name_by_path, by_path_a, file(1)}, {name_tty, "/dev/ttyUSB0", file(1)}},
         {by_id_a}},
        {"two adapters without serial number: by-path for both",
         {{name_by_id, "/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", file(2)},
          {name_by_path, "/dev/serial/by-path/pci-0-usb-0:2:1.0-port0", file(2)},
          {name_by_path, "/dev/serial/by-path/pci-0-usb-0:1:1.0-port0", file(1)},
          {name_tty, "/dev/ttyUSB0", file(1)}},
         {"/dev/serial/by-path/pci-0-usb-0:2:1.0-port0", "/dev/serial/by-path/pci-0-usb-0:1:1.0-port0"}},
        {"a bare ttyUSB: none", {{name_tty, "/dev/ttyUSB0", file(1)}}, {""}},
    };
    for (const auto& c : cases) {
        const auto rows = group_devices(c.names);
        ASSERT_EQ(rows.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The other rows are passed too because the answer depends on them: in the second case
            // row 0 has a by-id name of its own and still gets its by-path name.
            EXPECT_EQ(stable_name(rows[i], rows), c.expected[i]) << c.what;
            // No COM names are attached here, so a row needs one exactly when it has a stable name
            // to bind it to. A bare ttyUSB has none and is not offered.
            EXPECT_EQ(needs_com_name(rows[i], rows), !c.expected[i].empty()) << c.what;
        }
    }
}

TEST(linux_devices, the_free_number_is_the_first_from_five_in_none_of_the_lists)
{
    EXPECT_EQ(free_com_number({}, {}, {}), 5u);
    // 5 is taken in the first list, 6 in the second despite its small letters, 7 in the third, so
    // 8 is free; the taken 9 is not reached. Entries such as c: and lpt1 take up no number.
    EXPECT_EQ(free_com_number({"COM1", "COM5"}, {"com6", "c:", "lpt1"}, {"COM7", "COM9"}), 8u);
    EXPECT_EQ(free_com_number({"COM5", "COM6"}, {"COM7", "COM8"}, {}), 9u);
    EXPECT_EQ(free_com_number({"COM05x"}, {}, {}), 5u) << "no COM name";
}

TEST(linux_device_text, the_list_names_each_device_its_com_names_and_what_the_search_found)
{
    // Three devices for three outcomes: FTDI gets a COM name from Ports, Other one from a link
    // alone, and Prolific none.
    auto rows = group_devices({
        {name_by_id, by_id_a, file(5)},
        {name_tty, "/dev/ttyUSB0", file(5)},
        {name_by_id, "/dev/serial/by-id/usb-Prolific-if00-port0", file(6)},
        {name_by_id, "/dev/serial/by-id/usb-Other-if00-port0", file(7)},
    });
    const auto gone = attach_com_names(rows, {
        ports("COM5", by_id_a, true, file(5)),
        ports("COM7", "/dev/ttyUSB1", false),
        link("COM9", file(7)),
    });
    // COM5 was tried and answered. COM9 is left out of probed, in line with the expected words
    // that the search doesn't know a name that is just a link.
    com_search_state search;
    search.searched = true;
    search.probed = {"COM5"};
    search.answering = {"COM5"};
    const std::string t = linux_device_list_text(rows, gone, search, "/dev");
    // Each piece is looked for on its own, so the order of the devices isn't checked here, but the
    // \r\n and the indents inside a piece are.
    for (const char* expected : {
             "Serielle Geräte unter Linux (in /dev: serial/by-id, serial/by-path, ttyUSB*, ttyACM*):",
             "  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0\r\n      auch: /dev/ttyUSB0\r\n"
             "      COM-Name COM5: hier antwortet das Interface.",
             "  /dev/serial/by-id/usb-Other-if00-port0\r\n      COM-Name COM9: nur eine Verknüpfung im Ordner "
             "dosdevices: Karvi öffnet sie sofort, die Suche kennt sie aber nicht. Tragen Sie COM9 auf der Seite "
             "„Übernehmen“ von Hand ein.",
             "  /dev/serial/by-id/usb-Prolific-if00-port0\r\n      kein COM-Name: Karvi kann dieses Gerät nicht "
             "öffnen. Oben „Festen COM-Namen geben“.",
             "  COM7 zeigt auf /dev/ttyUSB1, das es nicht mehr gibt",
             "Karvi, dieses Programm und jedes andere Wine-Programm müssen vorher geschlossen sein.",
         })
        EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;
    EXPECT_EQ(t.find("liegt es oft nicht am Interface"), std::string::npos) << "a box answered";

    // COM5 stays in probed and just its answer is taken away, so the missing answer alone must
    // bring the hint into the text.
    search.answering.clear();
    EXPECT_NE(linux_device_list_text(rows, gone, search, "/dev").find("liegt es oft nicht am Interface"),
              std::string::npos);
}

TEST(linux_device_text, a_ports_value_not_yet_read_and_the_words_of_a_write)
{
    auto rows = group_devices({{name_by_id, by_id_a, file(5)}});
    attach_com_names(rows, {ports("COM9", by_id_a, true, file(5))});
    com_search_state search;
    // The search has run but probed stays empty: COM9 is in Ports and was still not tried, which
    // the list explains by the restart that Wine needs.
    search.searched = true;
    EXPECT_NE(linux_device_list_text(rows, {}, search, "/dev")
                  .find("COM-Name COM9: steht in Wines Registry, gilt aber erst, wenn Wine neu startet"),
              std::string::npos);
    EXPECT_EQ(offer_choice_text(9, by_id_a), "COM9 für " + by_id_a);
    const std::string w = com_name_written_text(9, by_id_a);
    EXPECT_NE(w.find("Eingetragen: COM9 = " + by_id_a), std::string::npos) << w;
    EXPECT_NE(w.find("schließen Sie Karvi, dieses Programm und jedes andere Wine-Programm"), std::string::npos) << w;
    EXPECT_NE(w.find("behält der Adapter COM9, in welcher USB-Buchse er auch steckt"), std::string::npos) << w;
    // The last argument is the error code, which must appear in the message as a plain number.
    EXPECT_NE(com_name_not_written_text(9, by_id_a, 5).find("Windows meldet Fehler 5."), std::string::npos);
}

}
