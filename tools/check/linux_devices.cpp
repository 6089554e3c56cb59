/*
 * Gathering a device's names into one row, and the choices for a new COM
 * name. Two names are one device when the listing shows the same file
 * behind them; a Ports value also when its path is one of the row's names.
 */
#include "linux_devices.h"

#include <algorithm>
#include <cstdlib>

#include "port_check.h"

namespace {

// "com12" gives 12, since the three letters are skipped after the check; a name that is no COM
// port gives 0.
unsigned com_number(const std::string& name)
{
    const std::string u = upper_case(name);
    return looks_like_com_port(u) ? static_cast<unsigned>(std::strtoul(u.c_str() + 3, nullptr, 10)) : 0;
}

bool has_name(const device_row& row, const std::string& path)
{
    return row.by_id == path || std::find(row.by_path.begin(), row.by_path.end(), path) != row.by_path.end() ||
           std::find(row.tty.begin(), row.tty.end(), path) != row.tty.end();
}

// Keeps coms free of duplicates and sorted by number, so COM5 stands before COM10, which a text
// comparison would reverse. Each insert goes into both vectors at the same place, or the flags
// would belong to the wrong names.
void add_com(device_row& row, const com_binding& b)
{
    const std::string com = upper_case(b.com);
    for (size_t i = 0; i < row.coms.size(); ++i)
        if (row.coms[i] == com) {
            // A name known both as a link and as a Ports value counts as a Ports value, whichever
            // came first.
            row.coms_from_ports[i] = row.coms_from_ports[i] || b.from_ports;
            return;
        }
    size_t at = 0;
    while (at < row.coms.size() && com_number(row.coms[at]) < com_number(com))
        ++at;
    row.coms.insert(row.coms.begin() + at, com);
    row.coms_from_ports.insert(row.coms_from_ports.begin() + at, b.from_ports);
}

}

bool same_device(const device_identity& a, const device_identity& b)
{
    // A number of 0 means unknown and rules nothing out, so one name without a number can match
    // two different files with the same times.
    if (a.file_id != 0 && b.file_id != 0 && a.file_id != b.file_id)
        return false;
    return a.changed == b.changed && a.written == b.written && a.accessed == b.accessed;
}

std::vector<device_row> group_devices(const std::vector<device_name>& names)
{
    std::vector<device_row> rows;
    for (const device_name& n : names) {
        // The first matching row takes the name, so with equal times and a missing number the
        // order of the names can decide.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const device_row& r) { return same_device(r.id, n.id); });
        if (row == rows.end()) {
            rows.push_back(device_row());
            row = rows.end() - 1;
            row->id = n.id;
        }
        /* a number where the first name had none: lets a later name tell
           two files of the same times apart */
        if (row->id.file_id == 0)
            row->id.file_id = n.id.file_id;
        // A further by-id name of the same device falls through to tty, where it is still listed
        // and has_name still finds it.
        if (n.kind == name_by_id && row->by_id.empty())
            row->by_id = n.path;
        else if (n.kind == name_by_path)
            row->by_path.push_back(n.path);
        else
            row->tty.push_back(n.path);
    }
    // Sorting makes by_path[0], which serves as sort key and stable name, independent of the
    // listing's order.
    for (device_row& r : rows) {
        std::sort(r.by_path.begin(), r.by_path.end());
        std::sort(r.tty.begin(), r.tty.end());
    }
    auto key = [](const device_row& r) {
        return !r.by_id.empty() ? r.by_id : !r.by_path.empty() ? r.by_path[0] : r.tty.empty() ? "" : r.tty[0];
    };
    // Names compare as text, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::stable_sort(rows.begin(), rows.end(), [&](const device_row& a, const device_row& b) {
        if (a.by_id.empty() != b.by_id.empty())
            return !a.by_id.empty();
        return key(a) < key(b);
    });
    return rows;
}

std::vector<com_binding> attach_com_names(std::vector<device_row>& rows, const std::vector<com_binding>& bindings)
{
    std::vector<com_binding> gone;
    for (const com_binding& b : bindings) {
        if (!b.found) {
            gone.push_back(b);
            continue;
        }
        // A match by path wins over one by file, because it stays clear even when two adapters
        // show the same times. The pointers stay valid since rows itself neither grows nor shrinks
        // here.
        device_row* by_path = nullptr;
        std::vector<device_row*> by_file;
        for (device_row& r : rows) {
            if (b.from_ports && !b.target.empty() && has_name(r, b.target))
                by_path = &r;
            if (same_device(r.id, b.id))
                by_file.push_back(&r);
        }
        // A binding whose target exists but fits no row, or several by file alone, is dropped: it
        // is neither attached nor reported as gone.
        if (by_path)
            add_com(*by_path, b);
        else if (by_file.size() == 1)
            add_com(*by_file[0], b);
    }
    /* a name a link still gives is not gone, whatever the Ports value says */
    gone.erase(std::remove_if(gone.begin(), gone.end(),
                              [&](const com_binding& g) {
                                  // Runs after all bindings are attached, so their order does not
                                  // matter. The name is put in upper case because coms holds it
                                  // that way.
                                  return std::any_of(rows.begin(), rows.end(), [&](const device_row& r) {
                                      return std::find(r.coms.begin(), r.coms.end(), upper_case(g.com)) != r.coms.end();
                                  });
                              }),
               gone.end());
    return gone;
}

std::string stable_name(const device_row& row, const std::vector<device_row>& rows)
{
    // Any other row with just a by-path name counts as a sign of sharing; the makes are not
    // compared. With one such row present, a device having both names gets its by-path name, and
    // one without a by-path name keeps its by-id name.
    const bool by_id_shared = std::any_of(rows.begin(), rows.end(), [&](const device_row& r) {
        return &r != &row && r.by_id.empty() && !r.by_path.empty();
    });
    if (!row.by_id.empty() && (!by_id_shared || row.by_path.empty()))
        return row.by_id;
    return row.by_path.empty() ? std::string() : row.by_path[0];
}

bool needs_com_name(const device_row& row, const std::vector<device_row>& rows)
{
    return row.coms.empty() && !stable_name(row, rows).empty();
}

// With COM5 in ports, com6 in dosdevices and COM8 in serialcomm the result is 7. Names that are no
// COM port enter as 0 and cannot block a number, as the count starts at 5.
unsigned free_com_number(const std::vector<std::string>& ports, const std::vector<std::string>& dosdevices,
                         const std::vector<std::string>& serialcomm)
{
    std::vector<unsigned> taken;
    for (const auto* list : {&ports, &dosdevices, &serialcomm})
        for (const std::string& name : *list)
            taken.push_back(com_number(name));
    unsigned n = 5;
    while (std::find(taken.begin(), taken.end(), n) != taken.end())
        ++n;
    return n;
}
