#pragma once

#include "platform/prompts.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// A Prompts for tests and unattended runs: records every message and question, answers questions
/// from a queue, and answers No (the default button) when the queue is empty.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Inform, AskYesNo };

    struct Entry {
        Kind kind;
        std::string text;
        bool answer; ///< the answer given (false for Inform)
    };

    /// Queues the answer of the next unanswered question.
    void QueueAnswer(bool yes) { answers.push_back(yes); }

    void Inform(std::string_view text) override { log.push_back({Kind::Inform, std::string(text), false}); }

    bool AskYesNo(std::string_view text) override {
        bool yes = false;
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        log.push_back({Kind::AskYesNo, std::string(text), yes});
        return yes;
    }

    /// Everything shown or asked, in order.
    const std::vector<Entry>& Log() const { return log; }

    /// Answers queued but not used yet.
    std::size_t PendingAnswers() const { return answers.size(); }

    void Clear() {
        log.clear();
        answers.clear();
    }

private:
    std::deque<bool> answers;
    std::vector<Entry> log;
};

} // namespace quorvel
