/*
 * One list item, as the decoder hands it over (start and length, no zero
 * behind it), against the item model. The item lies in a heap block of
 * exactly its length, so a read beyond it is reported.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "integer_syntax.h"
#include "item_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string item(reinterpret_cast<const char*>(data), size);
    const model_reading expected = model_list_item(item);

    /* new char[0] still gives a block that may not be read */
    std::unique_ptr<char[]> block(new char[size]);
    memcpy(block.get(), data, size);
    int32_t value = 0;
    const bool ok = parse_list_item(block.get(), size, &value);

    if (ok != expected.ok || (ok && value != expected.value)) {
        fprintf(stderr, "parse_list_item: %s %d, model %s %lld; item (%zu bytes):", ok ? "accepts" : "rejects",
                value, expected.ok ? "accepts" : "rejects", static_cast<long long>(expected.value), size);
        for (size_t i = 0; i < size; ++i)
            fprintf(stderr, " %02X", data[i]);
        fprintf(stderr, "\n");
        abort();
    }
    if (memcmp(block.get(), data, size) != 0)
        abort();
    return 0;
}
