// Support for the list editors' tests: an editor run on a pseudo-terminal in a fresh game
// directory, read through the harness's terminal, and list records written out byte by
// byte from their layout, so a test compares the files with the layout itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/session.h"

namespace editors {

inline std::string EditorProgram(const std::string& name) {
    return std::string(FELLGARD_BUILD_DIR) + "/tools/" + name + "/" + name;
}

// One editor on the console pseudo-terminal of 80 x 25, in `dir`.
inline std::unique_ptr<harness::Session> StartEditor(const harness::GameDir& dir,
                                                     const std::string& name) {
    harness::Options options;
    options.program = EditorProgram(name);
    options.link = harness::Link::Local;
    return std::make_unique<harness::Session>(dir, options);
}

// Waits until row `row` of the editor's screen reads `text` (trailing blanks aside).
inline testing::AssertionResult WaitRow(harness::Session& editor, int row,
                                        const std::string& text) {
    return editor.wait_until([&] { return editor.console().row(row) == text; },
                             "row " + std::to_string(row) + " to read \"" + text + "\"");
}

// Waits until every row of `rows` (row, text) reads its text: a screen drawn over another
// passes through mixed states on its way, so a test waits for the whole of what it checks.
inline testing::AssertionResult WaitRows(harness::Session& editor,
                                         const std::vector<std::pair<int, std::string>>& rows) {
    auto all = [&] {
        for (const auto& [row, text] : rows) {
            if (editor.console().row(row) != text) return false;
        }
        return true;
    };
    std::string what = "rows";
    for (const auto& [row, text] : rows) what += " " + std::to_string(row) + " \"" + text + "\"";
    return editor.wait_until(all, what);
}

// A record's bytes from its layout.
struct Bytes {
    std::string bytes;
    explicit Bytes(size_t size) : bytes(size, '\0') {}
    Bytes& Text(size_t offset, const char* text) {
        std::memcpy(&bytes[offset], text, std::strlen(text));
        return *this;
    }
    Bytes& Char(size_t offset, char c) {
        bytes[offset] = c;
        return *this;
    }
    Bytes& Int16(size_t offset, int16_t value) {
        for (int i = 0; i < 2; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return *this;
    }
    Bytes& Int32(size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return *this;
    }
};

// Record `n` of `size` bytes out of a list file's bytes.
inline std::string RecordOf(const std::string& file, size_t size, int n) {
    return file.substr(static_cast<size_t>(n) * size, size);
}

}  // namespace editors
