/*
 * The search into its file (search_file.h). Each line goes out in one
 * write and is flushed, so that a reader never waits for a buffer to
 * fill; the file may be read while it grows.
 */
#include "search_file.h"

#include <string>
#include <vector>

#include <windows.h>

#include "port_page_lines.h"
#include "port_search.h"

namespace {

bool write_line(HANDLE file, const std::string& line_1252)
{
    const std::string line = line_1252 + "\r\n";
    const int n = MultiByteToWideChar(1252, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(1252, 0, line.data(), static_cast<int>(line.size()), &wide[0], n);
    const DWORD bytes = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool ok = WriteFile(file, wide.data(), bytes, &written, nullptr) && written == bytes;
    FlushFileBuffers(file);
    return ok;
}

}

int search_into_file(const char* path)
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    const std::vector<listed_port> ports = known_com_ports();
    bool ok = true;
    for (size_t i = 0; i < ports.size() && ok; ++i) {
        ok = write_line(file, search_progress_line(ports[i].name, i + 1, ports.size()));
        ok = ok && write_line(file, search_result_line(probe_port(ports[i].name)));
    }
    ok = ok && write_line(file, search_end_line(ports.size()));
    CloseHandle(file);
    return ok ? 0 : 4;
}
