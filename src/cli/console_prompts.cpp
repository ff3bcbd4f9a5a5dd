#include "console_prompts.h"

namespace quorvel::cli {

ConsolePrompts::ConsolePrompts(std::ostream& out_, bool yes_)
    : out(out_)
    , yes(yes_) {}

void ConsolePrompts::Inform(std::string_view text) {
    out << text << '\n';
    ++shown;
}

bool ConsolePrompts::AskYesNo(std::string_view text) {
    // No one is asked: a script must be able to run the tool unattended.
    out << text << (yes ? " [yes: --yes given]" : " [no: answer with --yes]") << '\n';
    ++shown;
    return yes;
}

} // namespace quorvel::cli
