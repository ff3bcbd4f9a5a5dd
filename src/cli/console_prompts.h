#pragma once

// The core's messages and questions on a terminal: everything goes to stderr, and questions are
// answered by the --yes option instead of by the user.

#include <ostream>
#include <string_view>

#include "platform/prompts.h"

namespace quorvel::cli {

class ConsolePrompts : public Prompts {
public:
    /// `yes`: the answer to every question (the default answer of a question is No).
    ConsolePrompts(std::ostream& out, bool yes);

    void Inform(std::string_view text) override;
    bool AskYesNo(std::string_view text) override;

    /// Messages and questions shown so far.
    int Shown() const { return shown; }

private:
    std::ostream& out;
    bool yes;
    int shown = 0;
};

} // namespace quorvel::cli
