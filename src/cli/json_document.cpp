#include "json_document.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "text/utf8.h"

namespace quorvel::cli {

namespace {

/// A character iterator that tells how far the reader has read, so that an error found while
/// building the value (not only a syntax error) can be placed in the text.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* read)
        : at(at)
        , read(read) {}

    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        ++*read;
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }

private:
    const char* at;
    std::size_t* read;
};

/// Builds the value as the reader reports it, within the limits; an error stops the reader.
class BoundedBuilder {
public:
    BoundedBuilder(const JsonLimits& limits, const std::size_t& read, std::size_t length)
        : limits(limits)
        , read(read)
        , length(length) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(nlohmann::json::number_integer_t value) { return AddNumber(value); }
    bool number_unsigned(nlohmann::json::number_unsigned_t value) { return AddNumber(value); }
    bool number_float(nlohmann::json::number_float_t value, const std::string&) { return AddNumber(value); }
    bool string(std::string& value) { return Add(std::move(value)); }
    bool binary(nlohmann::json::binary_t&) { return Fail("binary data is no JSON"); }
    bool start_object(std::size_t) { return Open(nlohmann::json::object()); }
    bool start_array(std::size_t) { return Open(nlohmann::json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& name) {
        nlohmann::json& object = *open.back();
        if (object.contains(name)) {
            return Fail(nlohmann::json(name).dump(-1, ' ', true) + " is given twice in one object");
        }
        member = &object[name];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        std::string_view what = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 6: syntax error ..." without
        // the id and the reader's own position (counted in bytes).
        if (const std::size_t id = what.find("] "); id != std::string_view::npos) {
            what.remove_prefix(id + 2);
        }
        if (what.starts_with("parse error")) {
            if (const std::size_t colon = what.find(": "); colon != std::string_view::npos) {
                what.remove_prefix(colon + 2);
            }
        }
        return Fail(std::string(what));
    }

    nlohmann::json& Root() { return root; }
    /// The byte the error was found at, and what it is.
    std::size_t errorAt = 0;
    std::string error;

private:
    /// The reader knows a number has ended once it has read the character after it (unless the text
    /// ended), so an error about it is placed one character back.
    bool AddNumber(nlohmann::json value) {
        if (Add(std::move(value))) {
            return true;
        }
        if (read < length && errorAt > 0) {
            --errorAt;
        }
        return false;
    }

    bool Add(nlohmann::json value) {
        if (++values > limits.values) {
            return Fail("more than " + std::to_string(limits.values) + " values");
        }
        if (open.empty()) {
            root = std::move(value);
            last = &root;
        } else if (open.back()->is_array()) {
            open.back()->push_back(std::move(value));
            last = &open.back()->back();
        } else {
            *member = std::move(value);
            last = member;
        }
        return true;
    }

    bool Open(nlohmann::json container) {
        if (open.size() >= limits.depth) {
            return Fail("arrays and objects nested deeper than " + std::to_string(limits.depth) + " levels");
        }
        if (!Add(std::move(container))) {
            return false;
        }
        open.push_back(last);
        return true;
    }

    bool Close() {
        open.pop_back();
        return true;
    }

    bool Fail(std::string message) {
        errorAt = read > 0 ? read - 1 : 0;
        error = std::move(message);
        return false;
    }

    const JsonLimits& limits;
    const std::size_t& read;
    const std::size_t length;
    nlohmann::json root;
    std::vector<nlohmann::json*> open;
    nlohmann::json* member = nullptr;
    nlohmann::json* last = nullptr;
    std::size_t values = 0;
};

/// Keeps a message readable whatever bytes the text held: at most 160 bytes, control characters and
/// bytes of broken UTF-8 as "?".
std::string Printable(std::string_view message) {
    constexpr std::size_t LONGEST = 160;
    std::string shown;
    std::size_t at = 0;
    while (at < message.size() && shown.size() < LONGEST) {
        const std::size_t length = Utf8SequenceLength(message, at);
        if (length == 0 || (length == 1 && static_cast<unsigned char>(message[at]) < 0x20)) {
            shown += '?';
            ++at;
            continue;
        }
        shown.append(message.substr(at, length));
        at += length;
    }
    if (at < message.size()) {
        shown += "...";
    }
    return shown;
}

/// "line L, column C" of byte `at`; the column counts characters.
std::string Place(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < at; ++i) {
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

JsonDocument ReadJsonDocument(std::string_view text, const JsonLimits& limits) {
    std::size_t read = 0;
    BoundedBuilder builder(limits, read, text.size());
    const CountingIterator first(text.data(), &read);
    const CountingIterator last(text.data() + text.size(), &read);
    JsonDocument document;
    if (nlohmann::json::sax_parse(first, last, &builder)) {
        document.value = std::move(builder.Root());
    } else {
        document.error = Place(text, builder.errorAt) + ": " + Printable(builder.error);
    }
    return document;
}

} // namespace quorvel::cli
