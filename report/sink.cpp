#include "report/sink.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace tunepeek {

leading_character bytes_but_controls(std::string_view text) {
    const auto byte = static_cast<unsigned char>(text.front());
    return {1, byte >= 0x20 && byte != 0x7F};
}

void put(sink& to, outside text) {
    if (!to.to_terminal) {
        to.text += text.text;
        return;
    }
    for (auto rest = text.text; !rest.empty();) {
        const auto character = to.charset(rest);
        const auto length = std::clamp<std::size_t>(character.length, 1, rest.size());
        to.text += character.printable ? rest.substr(0, length) : std::string_view("?");
        rest.remove_prefix(length);
    }
}

void put_decimal(sink& to, std::int64_t number) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    to.text.append(digits.data(), end);
}

void put(sink& to, hex number) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number.value, 16).ptr;
    const auto length = static_cast<int>(end - digits.data());
    if (length < number.width) to.text.append(static_cast<std::size_t>(number.width - length), '0');
    to.text.append(digits.data(), end);
}

void put(sink& to, minutes_seconds time) {
    put_decimal(to, time.seconds / 60);
    to.text += ':';
    const auto seconds = time.seconds % 60;
    to.text += static_cast<char>('0' + seconds / 10);
    to.text += static_cast<char>('0' + seconds % 10);
}

}  // namespace tunepeek
