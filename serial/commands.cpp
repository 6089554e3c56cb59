/*
 * The commands of the serial driver, each a few lines over link_state and
 * the two exchanges. Every command that changes an output or reads an input
 * makes its exchange at once; nothing is cached, and since every frame
 * carries the whole output word, every exchange also refreshes the outputs.
 */
#include "driver_exports.h"
#include "host_message.h"
#include "link_state.h"
#include "number_or_list.h"
#include "output_bits.h"
#include "pause_bound.h"
#include "readable_memory.h"
#include "timed_wait.h"

namespace {

void switch_on(int32_t n, void*)
{
    motor(n, 1);
}

void switch_off(int32_t n, void*)
{
    motor(n, 0);
}

/* One exchange per input queried. An input number outside 1-16 still makes
   its exchange (so it refreshes the outputs like any other query) and reads
   open. */
bool test_input(int32_t n)
{
    return input_closed(exchange_digital(), n);
}

/* Once an item has read closed the rest of the list is still decoded, but
   no longer queried. */
void query_input(int32_t n, void* context)
{
    bool* found = static_cast<bool*>(context);
    if (!*found)
        *found = test_input(n);
}

/* An exchange on a line waited there for its reply or its time-out; one
   without a line (no port, or one whose calls fail: the adapter pulled)
   comes straight back, and the wait sleeps instead of spinning a core
   through a lesson without a box. */
between_turns refresh_outputs(void)
{
    exchange_digital();
    return link_on_line() ? next_turn_at_once : sleep_between_turns;
}

}

/*
 * einschalten (@2)
 *   in:  EAX motor number, or address of a list text of motor numbers
 *   out: nothing
 */
extern "C" HOST_CALL void einschalten(int32_t number_or_list_arg)
{
    number_or_list(number_or_list_arg, host_page_readable, switch_on, nullptr);
}

/*
 * ausschalten (@3)
 *   in:  EAX motor number, or address of a list text of motor numbers
 *   out: nothing
 */
extern "C" HOST_CALL void ausschalten(int32_t number_or_list_arg)
{
    number_or_list(number_or_list_arg, host_page_readable, switch_off, nullptr);
}

/*
 * allesaus (@4)
 *   in:  nothing
 *   out: EAX input word, or NO_REPLY
 * Both boxes off, whatever the slave setting.
 */
extern "C" HOST_CALL int32_t allesaus(void)
{
    link_state.output_word = 0;
    return static_cast<int32_t>(exchange_digital());
}

/*
 * motor (@5)
 *   in:  EAX motor number 1-8, EDX direction 0 off, 1, 2; any other
 *        direction switches every output off
 *   out: EAX input word, or NO_REPLY
 * The new word stands whether or not the box answers; it goes out again
 * with the next exchange of any command.
 */
extern "C" HOST_CALL int32_t motor(int32_t n, int32_t direction)
{
    link_state.output_word = apply_motor(link_state.output_word, n, direction);
    return static_cast<int32_t>(exchange_digital());
}

/*
 * ausgangzustand (@6)
 *   in:  nothing
 *   out: EAX the output word as the driver last set it; no exchange
 */
extern "C" HOST_CALL int32_t ausgangzustand(void)
{
    return static_cast<int32_t>(link_state.output_word);
}

/*
 * schalter (@7)
 *   in:  EAX input number 1-16, or address of a list text of input numbers
 *   out: AL 1 if an input queried is closed, else 0; a list with a bad item,
 *        a text that is no list, or a value that points at no readable text
 *        reads 0
 */
extern "C" HOST_CALL uint8_t schalter(int32_t number_or_list_arg)
{
    bool found = false;
    const argument_outcome outcome = number_or_list(number_or_list_arg, host_page_readable, query_input, &found);
    if (outcome == list_stopped || outcome == not_a_list)
        return 0;
    return found ? 1 : 0;
}

/*
 * sensor (@8)
 *   in:  EAX channel, 0 the first analog input, any other value the second
 *   out: EAX 0-255, or 32767 when the box did not answer
 */
extern "C" HOST_CALL int32_t sensor(int32_t channel)
{
    /* 0-1023 to 0-255; NO_REPLY becomes 32767, which no reading can be */
    return static_cast<int32_t>(exchange_analog(channel) >> 2);
}

/*
 * poti (@9)
 *   in/out: as sensor
 */
extern "C" HOST_CALL int32_t poti(int32_t channel)
{
    return sensor(channel);
}

/*
 * pause (@10)
 *   in:  on the stack an 8-byte double, tenths of a second; removed here
 *   out: nothing
 * Keeps exchanging with the box while it waits, so the outputs stay
 * refreshed; Escape ends the wait. Without a line to exchange on it sleeps
 * 10 ms between turns.
 */
extern "C" HOST_STACK_CALL void pause(uint32_t tenths_lo, uint32_t tenths_hi)
{
    timed_wait(pause_bound_ms(tenths_lo, tenths_hi), refresh_outputs);
}

/*
 * lpt (@11)
 *   in/out: nothing; the parallel-port command has nothing to do here
 */
extern "C" HOST_CALL void lpt(void)
{
    show_host_message("Befehl LPT beim seriellen Interface wirkungslos");
}

/*
 * gib_fehler (@12)
 *   out: EAX 0; no command has an error state
 */
extern "C" HOST_CALL int32_t gib_fehler(void)
{
    return 0;
}
