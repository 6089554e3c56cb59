/*
 * The meaning of a refused set-up (see port_set_up.h).
 */
#include "port_set_up.h"

namespace {
// Sorts a refused set-up into one of two cases and puts the case into German words. The error
// number and the Wine flag decide the case in judge_set_up_failure, and probe_text passes its
// answer straight on to set_up_failure_text.
const unsigned long error_invalid_function = 1;
}

set_up_failure judge_set_up_failure(unsigned long error, bool under_wine)
{
    // Both conditions must hold: error 1 without Wine, or error 5 under Wine, gives
    // set_up_not_serial.
    return under_wine && error == error_invalid_function ? set_up_device_missing : set_up_not_serial;
}

std::string set_up_failure_text(set_up_failure failure)
{
    if (failure == set_up_device_missing)
        return "Lässt sich öffnen, aber das Gerät dahinter fehlt: der USB-Seriell-Adapter ist abgezogen, oder der "
               "Name verweist auf ein Gerät, das es nicht mehr gibt. Stecken Sie den Adapter ein und suchen Sie noch "
               "einmal. Bleibt es dabei, zeigt der Anschluss in Wine ins Leere: prüfen Sie seinen Eintrag unter "
               "HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports und seine Verknüpfung im Ordner dosdevices der "
               "Wine-Umgebung.";
    return "Lässt sich öffnen, aber nicht auf 9600 Baud einstellen: kein serieller Anschluss für das Interface.";
}
