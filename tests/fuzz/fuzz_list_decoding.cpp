/*
 * The host's list texts against the list model.
 *
 * The input up to its first zero byte is the text. It is decoded twice:
 * - from a heap block of exactly its size with the zero as the last byte,
 *   so AddressSanitizer reports any read past the zero;
 * - through number_or_list from a read-only page in the low 2 GB that ends
 *   at the zero, followed by an inaccessible page: the host's text may not
 *   be written even for a moment, and its address must survive the trip
 *   through the 32-bit argument;
 * - the same without its zero, ending right where the inaccessible page
 *   begins, with a readability check that refuses that page: the model
 *   reads the end of the readable memory as the zero it lacks;
 * - with its zero, at a place in its page and with a set of the pages it
 *   touches refused (its first page, one in its middle, its last), both
 *   picked by the bytes behind the zero: the refused pages are made
 *   inaccessible too, and the model reads the text as ending where the
 *   first refused page begins. The check must be asked about the text's
 *   pages in order, each once, from its first page on, and about none
 *   after the first it refuses or beyond the text's end.
 * At every action and after the call the text must be as it was. The
 * first two input bytes also pick a number from -32767 to 32768, which
 * must come through as it is.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "list_model.h"
#include "number_or_list.h"

namespace {

struct observer {
    const char* text;           /* as the decoder sees it */
    const std::string* guard;   /* as it was before the call */
    std::vector<int32_t> values;
};

void fail(const char* what, const std::string& text)
{
    fprintf(stderr, "list decoding: %s for the text (%zu bytes):", what, text.size());
    for (const char c : text)
        fprintf(stderr, " %02X", static_cast<unsigned char>(c));
    fprintf(stderr, "\n");
    abort();
}

void record(int32_t value, void* context)
{
    observer* const o = static_cast<observer*>(context);
    if (memcmp(o->text, o->guard->c_str(), o->guard->size() + 1) != 0)
        fail("text changed while an item is acted on", *o->guard);
    o->values.push_back(value);
}

/* as record, for a text without its zero */
void record_unterminated(int32_t value, void* context)
{
    observer* const o = static_cast<observer*>(context);
    if (memcmp(o->text, o->guard->data(), o->guard->size()) != 0)
        fail("text changed while an item is acted on", *o->guard);
    o->values.push_back(value);
}

const char* outcome_name(argument_outcome outcome)
{
    switch (outcome) {
    case single_number: return "single_number";
    case list_complete: return "list_complete";
    case list_stopped:  return "list_stopped";
    case not_a_list:    return "not_a_list";
    }
    return "(no outcome)";
}

void check(const observer& o, argument_outcome outcome, const model_list& expected, const char* how)
{
    if (outcome != expected.outcome || o.values != expected.values) {
        fprintf(stderr, "%s: outcome %s, model %s; values", how, outcome_name(outcome),
                outcome_name(expected.outcome));
        for (const int32_t v : o.values)
            fprintf(stderr, " %d", v);
        fprintf(stderr, "; model");
        for (const int32_t v : expected.values)
            fprintf(stderr, " %d", v);
        fprintf(stderr, "\n");
        fail("decoding differs from the model", *o.guard);
    }
    if (memcmp(o.text, o.guard->c_str(), o.guard->size() + 1) != 0)
        fail("text changed by the call", *o.guard);
}

void check_unterminated(const observer& o, argument_outcome outcome, const model_list& expected)
{
    if (outcome != expected.outcome || o.values != expected.values) {
        fprintf(stderr, "number_or_list up to an unreadable page: outcome %s, model %s\n", outcome_name(outcome),
                outcome_name(expected.outcome));
        fail("decoding differs from the model with a zero at the end", *o.guard);
    }
    if (memcmp(o.text, o.guard->data(), o.guard->size()) != 0)
        fail("text changed by the call", *o.guard);
}

/* A read-only stretch of the low 2 GB whose end touches a page that may
   not be touched at all. */
struct low_region {
    char* start = nullptr;
    size_t size = 0;
};

low_region make_low_region()
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    low_region r;
    r.size = 16 * page;
    void* const p = mmap(nullptr, r.size + page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED) {
        perror("mmap");
        abort();
    }
    r.start = static_cast<char*>(p);
    if (mprotect(r.start + r.size, page, PROT_NONE) != 0) {
        perror("mprotect");
        abort();
    }
    return r;
}

const low_region* checked_region;
bool refuse_everything;

/* Pages of the region are readable, the page behind it is not, and nothing
   else may be asked about. */
bool region_readable(uintptr_t page)
{
    if (refuse_everything) {
        fprintf(stderr, "list decoding: a check was asked for below 0x10000\n");
        abort();
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(checked_region->start);
    if (page % text_page_size != 0 || page < start || page > start + checked_region->size) {
        fprintf(stderr, "list decoding: a check was asked for page %lx outside the text\n",
                static_cast<unsigned long>(page));
        abort();
    }
    return page < start + checked_region->size;
}

/* The pages of the region refused by the check below (bit n: the region's
   page n), and the pages it was asked about, in order. */
unsigned refused_pages;
std::vector<uintptr_t> pages_asked;

bool pages_readable(uintptr_t page)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(checked_region->start);
    if (page % text_page_size != 0 || page < start || page >= start + checked_region->size) {
        fprintf(stderr, "list decoding: a check was asked for page %lx outside the region\n",
                static_cast<unsigned long>(page));
        abort();
    }
    pages_asked.push_back(page);
    return (refused_pages & (1u << ((page - start) / text_page_size))) == 0;
}

/* Only the pages that hold the text change: keeps the two calls per input cheap. */
void set_access(const low_region& r, const char* text, int access)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    char* const first = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(text) & ~(page - 1));
    if (mprotect(first, static_cast<size_t>(r.start + r.size - first), access) != 0) {
        perror("mprotect");
        abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    const std::string guard(reinterpret_cast<const char*>(data), length);
    const model_list expected = model_list_text(guard);

    {
        std::unique_ptr<char[]> heap(new char[length + 1]);
        memcpy(heap.get(), guard.c_str(), length + 1);
        observer o{heap.get(), &guard, {}};
        const argument_outcome outcome = decode_list_text(heap.get(), record, &o);
        check(o, outcome, expected, "decode_list_text");
    }

    static const low_region region = make_low_region();
    if (length + 1 <= region.size) {
        char* const text = region.start + region.size - (length + 1);
        memcpy(text, guard.c_str(), length + 1);
        set_access(region, text, PROT_READ);
        const uintptr_t address = reinterpret_cast<uintptr_t>(text);
        if (address > 32768 && address <= 0x7FFFFFFF) {
            observer o{text, &guard, {}};
            const argument_outcome outcome = number_or_list(static_cast<int32_t>(address), nullptr, record, &o);
            check(o, outcome, expected, "number_or_list with a text address");
        }
        set_access(region, text, PROT_READ | PROT_WRITE);
    }

    /* no zero: the text runs into the page that the check refuses */
    if (length <= region.size && length > 0) {
        char* const text = region.start + region.size - length;
        memcpy(text, guard.data(), length);
        set_access(region, text, PROT_READ);
        const uintptr_t address = reinterpret_cast<uintptr_t>(text);
        if (address > 32768 && address <= 0x7FFFFFFF) {
            checked_region = &region;
            observer o{text, &guard, {}};
            const argument_outcome outcome =
                number_or_list(static_cast<int32_t>(address), region_readable, record_unterminated, &o);
            check_unterminated(o, outcome, expected);
        }
        set_access(region, text, PROT_READ | PROT_WRITE);
    }

    /* refused pages anywhere in the text: the parameters are the bytes
       behind its zero (none: the text at the start of its page, the page
       after its first refused) */
    if (length + 1 <= region.size - text_page_size) {
        const uint8_t* const parameters = data + length + 1;
        const size_t parameter_count = size > length + 1 ? size - length - 1 : 0;
        const size_t shift = parameter_count >= 2
                                 ? (parameters[0] | (parameters[1] << 8)) % text_page_size
                                 : 0;
        const unsigned refused =
            parameter_count >= 4 ? parameters[2] | (parameters[3] << 8) : 2u;
        char* const text = region.start + shift;
        memcpy(text, guard.c_str(), length + 1);
        const uintptr_t first_page = reinterpret_cast<uintptr_t>(region.start);
        const size_t pages = (shift + length) / text_page_size + 1;   /* those the text and its zero touch */
        refused_pages = refused & ((1u << (pages < 16 ? pages : 16)) - 1);
        /* the text as the decoder may see it: up to the first refused page */
        size_t seen = length;
        for (size_t p = 0; p < pages; ++p) {
            if (refused_pages & (1u << p)) {
                const size_t at = p * text_page_size;
                seen = at > shift ? at - shift : 0;
                if (seen > length)
                    seen = length;
                break;
            }
        }
        const model_list expected_seen = model_list_text(guard.substr(0, seen));
        const std::string seen_guard = guard.substr(0, seen);
        set_access(region, text, PROT_READ);
        for (size_t p = 0; p < pages && p < 16; ++p)
            if (refused_pages & (1u << p))
                mprotect(region.start + p * text_page_size, text_page_size, PROT_NONE);
        const uintptr_t address = reinterpret_cast<uintptr_t>(text);
        if (address > 32768 && address <= 0x7FFFFFFF) {
            checked_region = &region;
            pages_asked.clear();
            observer o{text, &seen_guard, {}};
            const argument_outcome outcome =
                number_or_list(static_cast<int32_t>(address), pages_readable, record_unterminated, &o);
            if (outcome != expected_seen.outcome || o.values != expected_seen.values) {
                fprintf(stderr, "number_or_list with pages %x refused, the text at %zu in its page: outcome %s,"
                        " model %s\n", refused_pages, shift, outcome_name(outcome),
                        outcome_name(expected_seen.outcome));
                fail("decoding differs from the model with refused pages", guard);
            }
            /* in order, each once, from the text's first page, and none after a refusal */
            const uintptr_t text_page = address & ~(text_page_size - 1);
            const uintptr_t last_page = (address + length) & ~(text_page_size - 1);
            for (size_t i = 0; i < pages_asked.size(); ++i) {
                const uintptr_t page = pages_asked[i];
                if (page != text_page + i * text_page_size || page > last_page)
                    fail("pages asked out of order, twice or beyond the text", guard);
                if (i + 1 < pages_asked.size() && (refused_pages & (1u << ((page - first_page) / text_page_size))))
                    fail("a page asked after one was refused", guard);
            }
            if (pages_asked.empty())
                fail("the text's first page was never asked about", guard);
        }
        set_access(region, region.start, PROT_READ | PROT_WRITE);
        refused_pages = 0;
    }

    if (size >= 2) {
        /* 65536 patterns, 65536 numbers: -32767 .. 32768 */
        const int32_t raw = static_cast<int32_t>(data[0] | (data[1] << 8)) - 32767;
        const std::string no_text;
        observer o{"", &no_text, {}};
        const argument_outcome outcome = number_or_list(raw, nullptr, record, &o);
        if (outcome != single_number || o.values.size() != 1 || o.values[0] != raw) {
            fprintf(stderr, "number_or_list(%d): outcome %s, %zu values\n", raw, outcome_name(outcome),
                    o.values.size());
            abort();
        }
        /* 32769 .. 65535: above the number range, below any mapped address */
        const int32_t stray = 32769 + static_cast<int32_t>((data[0] | (data[1] << 8)) % (65536 - 32769));
        refuse_everything = true;
        observer s{"", &no_text, {}};
        if (number_or_list(stray, region_readable, record, &s) != not_a_list || !s.values.empty()) {
            fprintf(stderr, "number_or_list(%d): no list expected\n", stray);
            abort();
        }
        refuse_everything = false;
    }
    return 0;
}
