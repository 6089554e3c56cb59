/*
 * The slave setting text against the setting model: accept or reject, the
 * 64-bit value, and the slave_mode it makes. The text up to the first zero
 * byte of the input lies in a heap block of exactly its size, zero last.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "integer_syntax.h"
#include "setting_model.h"

namespace {

void dump(const std::string& text)
{
    fprintf(stderr, " text (%zu bytes):", text.size());
    for (const char c : text)
        fprintf(stderr, " %02X", static_cast<unsigned char>(c));
    fprintf(stderr, "\n");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    const std::string text(reinterpret_cast<const char*>(data), length);
    const model_reading expected = model_setting_integer(text);

    std::unique_ptr<char[]> block(new char[length + 1]);
    memcpy(block.get(), text.c_str(), length + 1);
    int64_t value = 0;
    const bool ok = parse_setting_integer(block.get(), &value);
    if (ok != expected.ok || (ok && value != expected.value)) {
        fprintf(stderr, "parse_setting_integer: %s %lld, model %s %lld;", ok ? "accepts" : "rejects",
                static_cast<long long>(value), expected.ok ? "accepts" : "rejects",
                static_cast<long long>(expected.value));
        dump(text);
        abort();
    }
    const int mode = slave_mode_of(block.get());
    const int expected_mode = model_slave_mode(text);
    if (mode != expected_mode) {
        fprintf(stderr, "slave_mode %d, model %d;", mode, expected_mode);
        dump(text);
        abort();
    }
    if (memcmp(block.get(), text.c_str(), length + 1) != 0)
        abort();
    return 0;
}
