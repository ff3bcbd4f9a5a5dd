// File dialogs of the program: asking the user for a file to save or to open. Tests answer in their
// place through a hook, as they answer the message boxes.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvel::ui {

struct FileRequest {
    enum class Kind { Save, Open };
    Kind kind = Kind::Open;
    /// The proposed file, or a folder with a pattern ("…/*.ktp").
    QString start;
    /// Filters as Qt spells them, the first one chosen: "(*.ktp);;(*)".
    QString filter;
    /// Added to a typed name without one.
    QString defaultSuffix;
    /// Save: ask before an existing file is replaced.
    bool confirmOverwrite = true;
    QString title;
};

/// Stands in for the dialog: gets the request and returns the chosen file, empty for Cancel.
using FileRequestHook = std::function<QString(const FileRequest& request)>;

/// Asks for a file over `parent`. Returns its full path, or an empty text when the user cancelled.
QString AskFileName(QWidget* parent, const FileRequest& request);

/// Replaces every file dialog of the process by `hook` (tests); an empty hook restores them.
void SetFileRequestHook(FileRequestHook hook);

} // namespace quorvel::ui
