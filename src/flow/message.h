#pragma once
// What a command tells the user: the text and title of one message box.

#include <string>

#include "base/error.h"

namespace vorlix {

struct Message {
    std::string text;
    std::string title;

    bool operator==(const Message&) const = default;
};

// A failure's message with its file and reason made printable, so that a
// line break in a file name cannot split it.
std::string printableMessage(const Error& e);

} // namespace vorlix
