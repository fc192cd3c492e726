/*
 * Splits a topic into its text and its link labels. It cuts the input at the first zero byte,
 * looks for the dividing "+", and then walks the lines after it, copying out the labels.
 */
#include "editor/help/topic_links.h"

#include <algorithm>

namespace help {
namespace {

constexpr std::size_t kLabelLength = 80;

bool visible(char c) { return c >= ' ' && c <= '}'; }

}  // namespace

TopicLinks scanLinks(std::string_view text) {
    TopicLinks out;
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    out.textEnd = text.size();
    // The "+" must stand right before its line end; a file saved with bare
    // line feeds is read the same way.
    std::size_t at = std::string_view::npos;
    for (std::size_t i = text.find('+'); i != std::string_view::npos; i = text.find('+', i + 1)) {
        const std::string_view rest = text.substr(i + 1);
        if (rest.starts_with("\r\n") || rest.starts_with("\n")) {
            at = i;
            break;
        }
    }
    if (at == std::string_view::npos) return out;
    out.textEnd = at;
    // The divider was accepted only with a line feed after it, so this find cannot fail.
    std::size_t i = text.find('\n', at) + 1;
    while (i < text.size()) {
        std::size_t end = text.find('\n', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(i, end - i);
        const std::size_t cr = line.find('\r');
        bool any = false;
        for (char c : line) any |= visible(c);
        // Without a carriage return cr is npos, the largest value, so the minimum falls to the
        // line's length or the label limit.
        if (any) out.labels.emplace_back(line.substr(0, std::min({cr, line.size(), kLabelLength})));
        i = end + 1;
    }
    return out;
}

}  // namespace help
