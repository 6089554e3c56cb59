/*
 * The lines of port_page_lines.h. The verdict goes through check_settings,
 * the very rule of /PORT=, and only the wording of a refusal looks closer
 * (port_check.h) to say what the driver would have made of it.
 */
#include "port_page_lines.h"

#include "port_check.h"
#include "setting_rules.h"

std::string search_progress_line(const std::string& port, size_t number, size_t total)
{
    return "P\t\t" + progress_text(port, number, total);
}

std::string search_result_line(const probe_result& result)
{
    return std::string(box_answers(result) ? "J" : "N") + "\t" + result.port + "\t" + probe_text(result);
}

std::string search_end_line(size_t total) { return "E\t\t" + finished_text(total, total, false); }

typed_port judge_typed_port(const std::string& typed)
{
    typed_port t;
    const size_t first = typed.find_first_not_of(" \t");
    const std::string text = first == std::string::npos ? "" : typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    if (text.empty()) {
        t.reason = "Geben Sie den Anschluss ein, etwa COM4, oder suchen Sie das Interface.";
        return t;
    }
    std::string port = text;
    if (check_settings(port, "") == settings_fine) {
        t.usable = true;
        t.port = port;
        return t;
    }
    std::string upper = text;
    if (judge_port_to_write(upper) == port_renamed)
        t.reason = "Aus „" + text + "“ macht der Treiber " + driver_port(upper) +
                   ". Geben Sie dem Anschluss im Gerätemanager eine Nummer, die der Treiber ganz liest.";
    else
        t.reason = "„" + text + "“ ist kein COM-Anschluss. Geben Sie COM und die Nummer ein, etwa COM4.";
    return t;
}
