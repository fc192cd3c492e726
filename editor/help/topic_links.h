// The links at the end of a help topic: after the first line that holds
// only "+", every line with a visible character names another topic.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace help {

struct TopicLinks {
    std::size_t textEnd = 0;          // where the links begin (the text's end without them)
    std::vector<std::string> labels;  // link n is labels[n - 1]; "/" keeps a place empty
};

TopicLinks scanLinks(std::string_view text);

}  // namespace help
