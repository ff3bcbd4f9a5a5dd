#pragma once

#include <string_view>

namespace quorvel {

/// How the core shows a message or asks a question where the user has to see it.
///
/// The core never opens a window: operations that must tell the user something or ask before going
/// on take a Prompts. The GUI answers with message boxes, the command-line tool with stderr and its
/// --yes option, tests with ScriptedPrompts. Texts arrive already filled in and in the user's language.
class Prompts {
public:
    virtual ~Prompts() = default;

    /// Shows an information or error message with an OK button only; returns when it is dismissed.
    virtual void Inform(std::string_view text) = 0;

    /// Asks a Yes/No question whose default answer is No. Returns true only for an explicit Yes;
    /// an implementation that cannot ask must return false.
    virtual bool AskYesNo(std::string_view text) = 0;
};

} // namespace quorvel
