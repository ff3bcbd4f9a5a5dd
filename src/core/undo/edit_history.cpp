/*
 * Builds undo steps by comparing snapshots of the targets instead of logging commands. `position`
 * divides the list: steps below it can be undone, those from it on redone. Record compares the
 * targets with `checkpoint`; Undo and Redo write stored parts back and bring `checkpoint` into
 * line, so that the next Record does not take the restoration for an edit. Changes that are no
 * edits therefore have to come in through Reset, Resync or MarkApplied.
 */
#include "undo/edit_history.h"

#include <utility>

namespace quorvel {

EditHistory::EditHistory(const LanguageTexts& texts, UndoLimits limits)
    : texts(texts)
    , limits(limits) {}

void EditHistory::Reset(const UndoTargets& targets, AppliedState appliedState) {
    steps.clear();
    position = 0;
    mergeable = false;
    checkpoint = CaptureSnapshot(targets, ALL_UNDO_PARTS, &checkpoint);
    if (appliedState == AppliedState::Applied) {
        applied = checkpoint.working;
    } else if (appliedState == AppliedState::NotApplied) {
        applied.reset();
    }
}

bool EditHistory::Record(const UndoTargets& targets) {
    // The checkpoint stays untouched during a group, so the Record call in EndGroup, made once the
    // depth is 0, sees the group's changes as one difference.
    if (groupDepth > 0) {
        return false;
    }
    UndoSnapshot now = CaptureSnapshot(targets, ALL_UNDO_PARTS, &checkpoint);
    // A part the history did not know yet (a user mode loaded since) is no edit: it is taken as it is.
    const UndoParts known = PartsOf(checkpoint) & PartsOf(now);
    const UndoParts changed = DifferingParts(checkpoint, now, known);
    if (changed == 0) {
        MergeParts(checkpoint, now);
        return false;
    }
    UndoStep step;
    step.before = OnlyParts(checkpoint, changed);
    step.after = OnlyParts(now, changed);
    // Has to follow the two copies above, which need the old checkpoint and an intact `now`.
    checkpoint = std::move(now);
    if (!groupName.empty()) {
        step.name = std::exchange(groupName, {});
    } else {
        StepName name = NameOfStep(texts, step.before, step.after);
        step.name = std::move(name.text);
        step.mergeKey = std::move(name.mergeKey);
    }
    UndoStep* last = position > 0 && position == steps.size() ? &steps[position - 1] : nullptr;
    // On a merge `before` is left alone: with a name typed as A, AB, ABC, the step spans A to ABC
    // and one undo goes back to A.
    if (mergeable && last != nullptr && !step.mergeKey.empty() && last->mergeKey == step.mergeKey &&
        PartsOf(last->after) == changed) {
        // One edit that came in pieces (a name typed a character at a time): the step reaches further.
        last->after = std::move(step.after);
        last->name = NameOfStep(texts, last->before, last->after).text;
        // May shift the steps in the vector, so `last` must not be used after this.
        Trim();
        return true;
    }
    Push(std::move(step));
    mergeable = true;
    return true;
}

void EditHistory::Push(UndoStep step) {
    // A new edit replaces what could have been redone.
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(position), steps.end());
    steps.push_back(std::move(step));
    position = steps.size();
    Trim();
}

// Both callers have `position` at the end of the list, so the decrement cannot pass zero: with a
// limit of 100, the 101st step removes the first and `position` goes from 101 to 100.
void EditHistory::Trim() {
    std::size_t bytes = Bytes();
    while (steps.size() > 1 && (steps.size() > limits.maxSteps || bytes > limits.maxBytes)) {
        bytes -= steps.front().Bytes();
        steps.erase(steps.begin());
        --position;
    }
}

void EditHistory::BeginGroup(std::string name) {
    if (groupDepth++ == 0) {
        groupName = std::move(name);
    }
}

bool EditHistory::EndGroup(const UndoTargets& targets) {
    // Undo and Redo set the depth to 0, so the EndGroup of a group they closed returns here
    // without effect.
    if (groupDepth == 0 || --groupDepth > 0) {
        return false;
    }
    const bool recorded = Record(targets);
    // Record uses the name up only when it finds a change; left behind, it would name the next
    // ungrouped edit.
    groupName.clear();
    // A group is one edit: what follows it is another.
    mergeable = false;
    return recorded;
}

bool EditHistory::Resync(const UndoTargets& targets, UndoParts parts) {
    const UndoSnapshot now = CaptureSnapshot(targets, parts, &checkpoint);
    const UndoParts known = PartsOf(checkpoint) & parts;
    const UndoParts changed = DifferingParts(OnlyParts(checkpoint, known), OnlyParts(now, known), known);
    if (changed != 0) {
        Reset(targets, (changed & PartBit(UndoPart::Working)) != 0 ? AppliedState::Applied : AppliedState::Keep);
        return true;
    }
    MergeParts(checkpoint, now);
    return false;
}

void EditHistory::MarkApplied(const UndoTargets& targets) {
    const UndoSnapshot now = CaptureSnapshot(targets, PartBit(UndoPart::Working), &checkpoint);
    MergeParts(checkpoint, now);
    applied = now.working;
    // The next edit starts a step of its own, so an undo can stop exactly at the applied state.
    mergeable = false;
}

std::string EditHistory::UndoName() const {
    return CanUndo() ? steps[position - 1].name : std::string();
}

std::string EditHistory::RedoName() const {
    return CanRedo() ? steps[position].name : std::string();
}

std::optional<UndoOutcome> EditHistory::Undo(const UndoTargets& targets) {
    groupDepth = 0;
    groupName.clear();
    if (!CanUndo()) {
        return std::nullopt;
    }
    const UndoStep& step = steps[position - 1];
    UndoOutcome outcome{PartsOf(step.before), RestoreSnapshot(targets, step.before)};
    MergeParts(checkpoint, step.before);
    --position;
    mergeable = false;
    return outcome;
}

std::optional<UndoOutcome> EditHistory::Redo(const UndoTargets& targets) {
    groupDepth = 0;
    groupName.clear();
    if (!CanRedo()) {
        return std::nullopt;
    }
    // With three steps and `position` 2 this is the last one, and the increment below leaves
    // nothing to redo.
    const UndoStep& step = steps[position];
    UndoOutcome outcome{PartsOf(step.after), RestoreSnapshot(targets, step.after)};
    MergeParts(checkpoint, step.after);
    ++position;
    mergeable = false;
    return outcome;
}

bool EditHistory::WorkingSetApplied(const UndoTargets& targets) const {
    if (!applied) {
        return false;
    }
    UndoSnapshot known;
    known.working = applied;
    return DifferingParts(known, CaptureSnapshot(targets, PartBit(UndoPart::Working), &checkpoint),
                          PartBit(UndoPart::Working)) == 0;
}

std::size_t EditHistory::Bytes() const {
    std::size_t bytes = 0;
    for (const UndoStep& step : steps) {
        bytes += step.Bytes();
    }
    return bytes;
}

} // namespace quorvel
