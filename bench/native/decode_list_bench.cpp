// The cost of decoding a Logo list text in the pure core: decode_list_text
// over lists of 1, 8 and 64 items, with an item action as cheap as it gets
// (a running sum), so that the figure is the decoding alone. The items mix
// the forms the host's users write: mostly decimal, every fourth one in '$'
// hexadecimal. Against the line this is noise (an exchange takes
// milliseconds), but it shows that a long list costs per item, not more.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "number_or_list.h"

namespace {

std::string list_text(int items)
{
    std::string text = "[";
    for (int i = 1; i <= items; ++i) {
        char item[16];
        const int value = (i - 1) % 16 + 1;
        std::snprintf(item, sizeof item, i % 4 == 0 ? "$%X" : "%d", value);
        if (i > 1)
            text += ' ';
        text += item;
    }
    return text + "]";
}

void add_item(int32_t value, void* context)
{
    *static_cast<int64_t*>(context) += value;
}

void decode_list(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const std::string text = list_text(items);
    int64_t sum = 0;
    for (auto _ : state) {
        const argument_outcome outcome = decode_list_text(text.c_str(), add_item, &sum);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(sum);
    }
    if (decode_list_text(text.c_str(), add_item, &sum) != list_complete)
        state.SkipWithError(("not a complete list: " + text).c_str());
    state.SetItemsProcessed(state.iterations() * items);
    state.SetLabel(items <= 8 ? text : text.substr(0, 24) + "...]");
}

}

BENCHMARK(decode_list)->Name("decode_list_text")->Arg(1)->Arg(8)->Arg(64);

BENCHMARK_MAIN();
