// quorvelctl key [--slot S] [--bank A|B] [KEY=VALUE ...]: shows one slot's key assignments, or changes
// some of them and sends the slot as the window's Apply does.

#include <CLI/CLI.hpp>

#include <mutex>
#include <set>

#include "command.h"
#include "exit_status.h"
#include "json_output.h"
#include "key_assignment.h"
#include "macros/key_setting_apply.h"
#include "model/key_matrix.h"
#include "model/upload.h"
#include "option_checks.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"
#include "session.h"
#include "transfer_message.h"

namespace quorvel::cli {

namespace {

// Shows or changes the key assignments of one slot. Register binds the command line to the fields
// below and Run works from them, so Register has to come first. With no ASSIGNMENT given Run ends
// in Show, otherwise in Assign; both work on the context's working set, which LoadConfiguration
// has filled by then.
class KeyCommand : public Command {
public:
    // The options keep references to this object's fields and fill them during parsing, so the
    // object must stay alive and in place until then.
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "key", "Show the key assignments of a slot, or assign keys (KEY=VALUE) and send the slot to the keyboard");
        // The option itself is kept because 0 is both a valid slot and the field's initial value;
        // only its count tells whether --slot was given.
        slotOption = sub->add_option("--slot", slot, "The slot (0, 1 or 2); default: the active slot")
                         ->check(StrictIntegerCheck(0, PROFILE_SLOT_COUNT - 1));
        sub->add_option("--bank", bank, "The bank of the G keys G1..G9 named (A or B); default: A")
            ->check(CLI::IsMember({"A", "B"}, CLI::ignore_case));
        sub->add_flag("--reread", reread,
                      "Also when only showing, write the keyboard's configuration into the per-user cache (an "
                      "assignment always reads the keyboard and rewrites the cache)");
        sub->add_flag("--no-verify", noVerify, "Do not read back what was written to check that the keyboard holds it");
        sub->add_option("ASSIGNMENT", texts,
                        "KEY=VALUE: VALUE is a key (LeftCtrl), macro:NAME, media:NAME, function:NAME, none (does "
                        "nothing), stopMacro or default");
        return sub;
    }

    // The assignments are parsed before the keyboard is touched, so a typing mistake costs no
    // connection. After that the order is fixed: connect, read the arrival data, settle the slot,
    // load the configuration. The first step that does not return STATUS_DONE ends the command
    // with its status.
    int Run(Session& session) override {
        const KeyNames names(session.Texts());
        std::vector<Assignment> assignments;
        if (const int status = Parse(session, names, assignments); status != STATUS_DONE) {
            return status;
        }
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        if (const int status = session.ReadArrival(); status != STATUS_DONE) {
            return status;
        }
        int target = slot;
        // The keyboard is asked for its active slot only when none was named; an explicit --slot 0
        // is left as it is.
        if (slotOption->count() == 0) {
            if (const int status = session.ActiveSlot(target); status != STATUS_DONE) {
                return status;
            }
        }
        // No assignments means show only, which decides whether the cache may be written.
        if (const int status = LoadConfiguration(session, assignments.empty()); status != STATUS_DONE) {
            return status;
        }
        if (assignments.empty()) {
            Show(session, names, static_cast<unsigned>(target));
            return STATUS_DONE;
        }
        return Assign(session, assignments, target);
    }

private:
    // Goes through all texts even after an error, so that one run reports every mistake. A single
    // bad one still makes the whole command stop with STATUS_BAD_INPUT.
    int Parse(Session& session, const KeyNames& names, std::vector<Assignment>& assignments) const {
        const unsigned bankIndex = bank == "B" || bank == "b" ? 1 : 0;
        // Holds record indexes, not names, so the same key typed in two ways is caught: "G3=none
        // g3=default" names one record twice. Without this the later assignment would silently
        // win.
        std::set<unsigned> seen;
        int status = STATUS_DONE;
        for (const std::string& text : texts) {
            ParsedAssignment parsed = ParseAssignment(text, names, bankIndex);
            if (!parsed.assignment) {
                session.Error(parsed.error);
                status = STATUS_BAD_INPUT;
            } else if (!seen.insert(parsed.assignment->index).second) {
                session.Error(parsed.assignment->keyName + " is assigned twice");
                status = STATUS_BAD_INPUT;
            } else {
                assignments.push_back(std::move(*parsed.assignment));
            }
        }
        if (status != STATUS_DONE) {
            session.Error("nothing was sent");
        }
        return status;
    }

    // The keyboard itself is read first, with what only the per-user cache holds taken from there: a
    // cache alone may be stale (another computer, the window, another tool wrote the keyboard since),
    // and a slot sent from it would undo their changes. An assignment rewrites the cache as the window's
    // read does; what is only shown writes nothing (no data folder, no cache) unless --reread asks.
    int LoadConfiguration(Session& session, bool showOnly) const {
        CoreContext& context = session.Context();
        const std::filesystem::path cache = ProfileCachePath(context.paths);
        TransferResult result;
        if (showOnly && !reread) {
            // The read goes into a local set that is installed only on success, so a failed read
            // leaves the working set alone.
            WorkingSet read;
            result = ReadKeyboardWithCache(context, read);
            if (result.Ok()) {
                InstallWorkingSet(context, std::move(read));
            }
        } else {
            result = LoadKeyboardConfiguration(context);
        }
        if (!result.Ok()) {
            session.Error("the keyboard's configuration could not be read: " +
                          TransferFailure(result, TransferDirection::FromKeyboard, cache, session.KeyboardCount() == 0,
                                          session.Texts()));
            return STATUS_FAILED;
        }
        return STATUS_DONE;
    }

    // Builds the text and the JSON form in one pass and prints one of them. Keys at their default
    // are left out, so a slot without changes prints no text, or an empty "assignments" array.
    void Show(Session& session, const KeyNames& names, unsigned target) const {
        CoreContext& context = session.Context();
        // Held for the whole pass, since the image, the texts and the macros have to belong to the
        // same configuration.
        std::lock_guard working(context.workingLock);
        const WorkingSet& set = context.working;
        nlohmann::json list = nlohmann::json::array();
        std::string text;
        std::string heading;
        // Runs over the key rows first and the G keys after them: 0 to 255, then 256 to 264 for
        // bank A and 265 to 273 for bank B.
        for (unsigned index = 0; index < G_KEY_FIRST_RECORD + G_KEY_RECORDS; ++index) {
            const unsigned address = RecordAddress(target, index);
            const KeyAction record = set.image->Record(address);
            if (record.kind == KIND_DEFAULT) {
                continue;
            }
            const std::string key = RecordKeyName(index, names);
            const std::string value = AssignedValue(record, set.texts.Text(address), set.macros, names);
            // A record without a key name is still listed, by its index, such as "#200".
            nlohmann::json entry = {{"key", key.empty() ? "#" + std::to_string(index) : key}, {"value", value}};
            if (index >= G_KEY_FIRST_RECORD) {
                const std::string bankName = index < G_KEY_FIRST_RECORD + G_KEYS_PER_BANK ? "A" : "B";
                entry["bank"] = bankName;
                // The heading is written when the bank changes, so it appears once, and only for a
                // bank with something to show. In JSON each G key carries its bank instead.
                if (heading != bankName) {
                    heading = bankName;
                    text += "Bank " + bankName + ":\n";
                }
            }
            // This reads the key from `entry`, so it has to come before the move into the list.
            text += entry["key"].get<std::string>() + "=" + value + "\n";
            list.push_back(std::move(entry));
        }
        if (session.Json()) {
            PrintJson(session.Out(), {{"slot", target}, {"assignments", std::move(list)}});
        } else {
            session.Out() << text;
        }
    }

    // Works in two passes: every record is checked and built first, and the working set is changed
    // only if all succeeded. One bad assignment therefore leaves the slot untouched.
    int Assign(Session& session, const std::vector<Assignment>& assignments, int target) const {
        CoreContext& context = session.Context();
        // HasPosition searches the factory table, so it has to be there before the first
        // assignment is checked.
        if (const TransferResult factory = EnsureFactoryKeyTable(context); !factory.Ok()) {
            session.Error("nothing was sent: " + TransferFailure(factory, TransferDirection::ToKeyboard, {},
                                                                 session.KeyboardCount() == 0, session.Texts()));
            return STATUS_FAILED;
        }
        // Kept until the cache is written, so that the set whose macros were looked up is the one
        // that is changed, sent and mirrored.
        std::lock_guard working(context.workingLock);
        WorkingSet& set = context.working;
        // Failed assignments add nothing here, so records[i] belongs to assignments[i] only when
        // none failed. The status check before the write loop guarantees that.
        std::vector<KeyAction> records;
        int status = STATUS_DONE;
        for (const Assignment& assignment : assignments) {
            std::string error;
            if (!HasPosition(context, assignment)) {
                session.Error("the keyboard has no key " + assignment.keyName);
                status = STATUS_BAD_INPUT;
            } else if (const auto record = BuildAssignedRecord(assignment, set.macros, error)) {
                records.push_back(*record);
            } else {
                session.Error(error);
                status = STATUS_BAD_INPUT;
            }
        }
        if (status != STATUS_DONE) {
            session.Error("nothing was sent");
            return status;
        }
        for (std::size_t i = 0; i < assignments.size(); ++i) {
            WriteKeyRecord(set, RecordAddress(static_cast<unsigned>(target), assignments[i].index), records[i]);
        }

        const std::filesystem::path cache = ProfileCachePath(context.paths);
        // The request names only the target slot; --no-verify turns off the reading back.
        const TransferResult sent = BuildAppliedSet(context, UploadRequest{{target}, !noVerify, true});
        if (!sent.Ok()) {
            session.Error("the keys were not assigned: " + TransferFailure(sent, TransferDirection::ToKeyboard, cache,
                                                                           session.KeyboardCount() == 0,
                                                                           session.Texts()));
            return STATUS_FAILED;
        }
        // The cache mirrors the keyboard: it is written once the keyboard took the slot.
        if (!MirrorToProfileCache(context, false)) {
            // The keyboard already holds the new keys at this point. The failure status is about
            // the cache alone, which is why the message says both.
            session.Error("the keyboard took the keys, but the per-user cache " + cache.string() +
                          " could not be written");
            return STATUS_FAILED;
        }
        return STATUS_DONE;
    }

    // Whether the keyboard's factory table has a place for the key: a key without one is never sent.
    static bool HasPosition(CoreContext& context, const Assignment& assignment) {
        const KeyMatrix defaults = context.defaultKeyMatrix.Get();
        for (unsigned position = 0; position < KEY_MATRIX_ENTRIES; ++position) {
            // Rows are compared because an Assignment holds a record index, not a code. A position
            // that decodes to 0 is passed over, or the row of code 0 could match an empty place.
            const KeyCode code = DecodeSlotCode(EntryAt(defaults, position));
            if (code != 0 && RowOfCode(code) == assignment.index) {
                return true;
            }
        }
        return false;
    }

    // Owned by the CLI::App and null until Register has run.
    CLI::Option* slotOption = nullptr;
    int slot = 0;
    std::string bank = "A";
    bool reread = false;
    bool noVerify = false;
    // The assignments as typed; when empty, the command only shows.
    std::vector<std::string> texts;
};

} // namespace

// KeyCommand is local to its file, so other code gets it here as a plain Command.
std::unique_ptr<Command> MakeKeyCommand() {
    return std::make_unique<KeyCommand>();
}

} // namespace quorvel::cli
