/*
 * One loaded driver and its round of readings. The host's register
 * convention and the catching of the drivers' message boxes come from the
 * host-calling library the tests use too.
 */
#include "live_view.h"

#include "host_call.h"
#include "message_catcher.h"
#include "system_dll.h"

namespace {

driver_library driver;
bool connected = false;
int inputs_read = 8;
int position = 0;
live_reading round;

}

bool live_connect(const std::string& dll_path, int input_count, std::string& message, std::string& load_failure)
{
    live_disconnect();
    message.clear();
    load_failure.clear();
    /* by its full path; what it imports (Zendro40.DLL) from its own folder
       or the system folder, never from this program's folder */
    if (!driver.take(load_driver_dll(dll_path.c_str()))) {
        const DWORD error = GetLastError();
        const bool loaded = driver.module != nullptr;
        driver.unload();
        load_failure = "Die Interface-Prüfung konnte " + dll_path + " nicht laden (Windows-Fehler " +
                       std::to_string(error) + ")" +
                       (loaded ? ": der Datei fehlen Befehle eines Karvi-Treibers."
                        : error == ERROR_MOD_NOT_FOUND
                            ? ": eine DLL, die der Treiber braucht, fehlt (usbZendro40.dll braucht Zendro40.DLL neben sich "
                              "oder im Systemordner)."
                            : ". Prüfen Sie, ob die Datei ein Treiber dieses Pakets ist und ob Sie den Ordner "
                              "lesen dürfen.");
        return false;
    }
    {
        /* the driver's message box, shown to the user here as a line of text */
        message_catcher catcher;
        driver.vorbereitung();
        message.clear();
        for (const auto& m : catcher.messages) {
            /* its lines, one after the other */
            std::string text;
            size_t start = 0;
            while (start <= m.text.size()) {
                size_t end = m.text.find("\r\n", start);
                if (end == std::string::npos)
                    end = m.text.size();
                std::string line = m.text.substr(start, end - start);
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                if (!line.empty())
                    text += (text.empty() ? "" : " / ") + line;
                start = end + 2;
            }
            message += (message.empty() ? "" : " / ") + text;
        }
    }
    connected = true;
    inputs_read = input_count;
    position = 0;
    round = live_reading();
    return true;
}

void live_disconnect()
{
    if (!connected)
        return;
    driver.allesaus();
    driver.unload();
    connected = false;
}

bool live_connected() { return connected; }

void live_all_off()
{
    if (connected)
        driver.allesaus();
}

void live_motor(int motor, int direction)
{
    if (connected)
        driver.motor(motor, direction);
}

bool live_step(live_reading& reading)
{
    if (!connected)
        return false;
    if (position < inputs_read) {
        round.inputs[position] = driver.schalter(position + 1) != 0;
    } else {
        const int channel = position - inputs_read;
        const int32_t value = driver.sensor(channel);
        /* 32767: the box did not answer */
        round.answered = value != 32767;
        round.analog[channel] = round.answered ? value : -1;
    }
    if (++position < inputs_read + 2)
        return false;
    position = 0;
    reading = round;
    return true;
}
