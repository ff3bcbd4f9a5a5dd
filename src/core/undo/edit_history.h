#pragma once

// Undo and redo of the window's edits: the key assignments, the macros, Default, the lighting
// controls, the user modes and the profile manager's list. The history keeps what the targets held
// after the last step (its checkpoint); after each edit the parts that differ from it become one
// step, holding those parts whole as they were before and after. An undo gives the parts of the
// step back as they were before, a redo as they were after.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "undo/step_names.h"
#include "undo/undo_snapshot.h"

namespace quorvel {

class LanguageTexts;

/// The history keeps at most this many steps, and drops its oldest ones while the copies they hold
/// (counted by SnapshotBytes(), before and after) take more than `maxBytes`; the newest step always
/// stays.
struct UndoLimits {
    std::size_t maxSteps = 100;
    std::size_t maxBytes = std::size_t{64} << 20;
};

struct UndoStep {
    std::string name;
    std::string mergeKey;
    /// The parts the step changed, as they were before and after it.
    UndoSnapshot before;
    UndoSnapshot after;

    std::size_t Bytes() const { return SnapshotBytes(before) + SnapshotBytes(after); }
};

/// What an undo or a redo gave back.
struct UndoOutcome {
    UndoParts parts = 0;
    RestoreResult result;
};

/// Whether Reset() finds the WorkingSet to be what the keyboard holds.
enum class AppliedState {
    /// As it was known before (a change of the lighting alone).
    Keep,
    /// Read from the keyboard or its cache, or sent whole: Apply has nothing to do.
    Applied,
    /// Not all sent (a restore that failed half-way): Apply has something to do.
    NotApplied,
};

class EditHistory {
public:
    /// `texts` name the steps and must outlive the history.
    explicit EditHistory(const LanguageTexts& texts, UndoLimits limits = {});

    /// What the targets hold now is the start: nothing to undo or redo (a restore, another keyboard,
    /// the changes forgotten, a change from outside). A group that is open stays open.
    void Reset(const UndoTargets& targets, AppliedState applied);

    /**
     * After an edit: the parts that differ from the checkpoint become one step, named by NameOfStep()
     * (or by the open group), and what comes after the current step (the redo side) is dropped. A step
     * whose merge key equals that of the step just made, with nothing undone, redone or applied between,
     * joins it. Inside a group nothing is recorded until its end.
     * @return whether a step was made or joined
     */
    bool Record(const UndoTargets& targets);

    /// Everything recorded until the matching EndGroup() is one step (a slider drag, Default), named
    /// `name` when it is not empty. Groups nest; only the outermost one counts.
    void BeginGroup(std::string name = {});
    /// Ends a group; the outermost one records its step (Record()).
    bool EndGroup(const UndoTargets& targets);
    bool InGroup() const { return groupDepth > 0; }

    /**
     * After `parts` may have been replaced without an edit (a read of the keyboard, of its cache): when
     * a part the history knew differs from what the targets hold now, that was a change from outside,
     * and the history starts again from now (Reset(), the WorkingSet counted as applied when it was the
     * part that changed). A part the history did not know yet is taken as it is.
     * @return whether the history was emptied
     */
    bool Resync(const UndoTargets& targets, UndoParts parts);

    /**
     * The keyboard now holds the WorkingSet (Apply succeeded, it was read or forgotten): an undo that
     * gives it back leaves Apply with nothing to do. What Apply itself changed in the WorkingSet (the
     * text offsets in records) is taken without a step.
     */
    void MarkApplied(const UndoTargets& targets);

    bool CanUndo() const { return position > 0; }
    bool CanRedo() const { return position < steps.size(); }
    /// The names of the step an undo or a redo would act on; empty when there is none.
    std::string UndoName() const;
    std::string RedoName() const;

    /// Gives back the parts of the last step as they were before it; none when there is nothing to
    /// undo. An open group is closed first.
    std::optional<UndoOutcome> Undo(const UndoTargets& targets);
    /// Gives back the parts of the next step as they were after it.
    std::optional<UndoOutcome> Redo(const UndoTargets& targets);

    /// Whether the WorkingSet is what the keyboard was last known to hold (see MarkApplied()).
    bool WorkingSetApplied(const UndoTargets& targets) const;

    const std::vector<UndoStep>& Steps() const { return steps; }
    /// Steps done: the next undo acts on Steps()[Position() - 1].
    std::size_t Position() const { return position; }
    /// What the steps' copies take (see UndoLimits).
    std::size_t Bytes() const;

private:
    void Push(UndoStep step);
    void Trim();

    const LanguageTexts& texts;
    UndoLimits limits;
    std::vector<UndoStep> steps;
    std::size_t position = 0;
    /// What the targets held after the last step or reset.
    UndoSnapshot checkpoint;
    /// The WorkingSet the keyboard holds; none when it is not known.
    std::optional<WorkingSetCopy> applied;
    /// The last step was just recorded: a step with its merge key may join it.
    bool mergeable = false;
    int groupDepth = 0;
    std::string groupName;
};

} // namespace quorvel
