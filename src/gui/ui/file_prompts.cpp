/*
 * Asks for a file name through a process-wide hook if one is set, otherwise through a QFileDialog
 * set up from the request. Cancel gives an empty string either way.
 */
#include "gui/ui/file_prompts.h"

#include <QFileDialog>
#include <QFileInfo>

namespace quorvel::ui {
namespace {

FileRequestHook& FileHook() {
    static FileRequestHook hook;
    return hook;
}

} // namespace

QString AskFileName(QWidget* parent, const FileRequest& request) {
    if (FileHook()) {
        return FileHook()(request);
    }
    QFileDialog dialog(parent, request.title);
    const bool save = request.kind == FileRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving needs AnyFile, since ExistingFile would refuse a name that does not exist yet.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setNameFilters(request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    dialog.setDefaultSuffix(request.defaultSuffix);
    const QFileInfo start(request.start);
    dialog.setDirectory(start.absolutePath());
    if (!start.fileName().contains(QLatin1Char('*'))) {
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

void SetFileRequestHook(FileRequestHook hook) {
    FileHook() = std::move(hook);
}

} // namespace quorvel::ui
