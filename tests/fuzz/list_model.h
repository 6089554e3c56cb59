/*
 * How a Logo list text decodes, worked out another way than the driver
 * does it: the text after '[' (and its one optional blank) is first cut
 * at every blank into fields; each field but the last is an item as it
 * stands, the last one runs to its first ']'. A field that starts with ']'
 * closes the list after the item before it.
 */
#ifndef LIST_MODEL_H
#define LIST_MODEL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "item_model.h"
#include "number_or_list.h"

struct model_list {
    argument_outcome outcome;
    std::vector<int32_t> values;   /* what the action is handed, in order */
};

/* text: the characters before the terminating zero */
inline model_list model_list_text(const std::string& text)
{
    model_list result{not_a_list, {}};
    if (text.empty() || text[0] != '[')
        return result;
    size_t start = 1;
    if (start < text.size() && text[start] == ' ')
        ++start;

    std::vector<std::string> fields(1);
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == ' ')
            fields.emplace_back();
        else
            fields.back() += text[i];
    }

    result.outcome = list_stopped;
    for (size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        std::string item = fields[i];
        if (last) {
            const size_t bracket = item.find(']');
            if (bracket == std::string::npos)
                return result;   /* no closing bracket: this item is never read */
            item.resize(bracket);
        }
        const model_reading reading = model_list_item(item);
        if (!reading.ok)
            return result;
        result.values.push_back(static_cast<int32_t>(reading.value));
        if (last || (!fields[i + 1].empty() && fields[i + 1][0] == ']')) {
            result.outcome = list_complete;
            return result;
        }
    }
    return result;   /* not reached: the last field always returns */
}

#endif
