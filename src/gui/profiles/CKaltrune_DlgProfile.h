// CKaltrune_DlgProfile: the profile manager (dialog 131). A list of the keyboard's three slots and of
// profile files the user adds or loads, one of the slots marked active; Apply keeps the files in the
// PROFILES settings, where the next opening finds them, and makes the marked slot the keyboard's
// active one. A file of the list can be restored to the keyboard.
#pragma once

#include "gui/ui/CBaseDialog.h"

#include <QPixmap>
#include <QString>

namespace quorvel {
struct CoreContext;
class LanguageTexts;
class SettingsStore;
} // namespace quorvel

namespace quorvel::ui {
class CReportCtrl;
}

namespace quorvel::profiles {

class CKaltrune_DlgProfile : public ui::CBaseDialog {
    Q_OBJECT

public:
    static constexpr int IDD_PROFILE = 131;
    static constexpr int IDC_PROFILE_LIST = 1007;
    static constexpr int IDC_LOAD = 1008;
    static constexpr int IDC_ADD = 1010;
    static constexpr int IDC_DELETE = 1011;
    static constexpr int IDC_APPLY = 1012;
    static constexpr int IDC_RESTORE = 1014;
    static constexpr int IDC_TITLE = 1015;
    /// Rows 0..2 stand for the keyboard's slots; rows after them for files the user added or loaded.
    static constexpr int SLOT_ROWS = 3;
    /// The active mark in the first column.
    static inline const QString ACTIVE_MARK = QString(QChar(0x2713));

    CKaltrune_DlgProfile(CoreContext& core, const LanguageTexts& texts, SettingsStore& settings, QWidget* parent);

    /// Opens the manager over its parent (modal, without waiting): initialises it unless it is open.
    void Open();
    /// Base initialisation, the list's columns, the controls from the skin, the rows; Apply disabled.
    int OnInitDialog() override;
    /// Apply, then as Cancel.
    void OnOK() override;
    /// Disables Apply and closes; the rows go with it.
    void OnCancel() override;
    void OnCommand(int id) override;

    /// The rows afresh: one per slot (on the keyboard, no file), the active slot marked, then the
    /// files kept in the settings; Apply disabled.
    void FillProfileList();
    /// Marks the row of `slot` active (another slot's mark goes); −1 leaves no row marked.
    void MarkActive(int slot);
    /// Closes the manager when it is open. It never refuses: true.
    bool CloseIfOpen();

    void OnAdd();
    void OnLoad();
    void OnDelete();
    /// The selected file's row: after the user's Yes ("PROFILE_RESTORE_CONFIRM"), restoreRequested.
    void OnRestore();
    void OnApply();
    void EnableApply(bool enable);

    int ApplyEnabled() const { return applyEnabled; }
    int OpenCount() const { return openCount; }
    ui::CReportCtrl* List() const;
    /// The row carrying the active mark, −1 when none.
    int ActiveRow() const;
    /// The file of a file's row; empty for a slot's row.
    QString RowFile(int row) const;

signals:
    /// Apply wrote the settings and set `slot` active (−1: no row marked); the keyboard's
    /// configuration is to be loaded again.
    void applied(int slot);
    /// The user chose to restore `file` to the keyboard, as the window's restore does.
    void restoreRequested(const QString& file);
    /// F1: the program's help.
    void helpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceControls();
    void AppendFileRow(const QString& path);
    /// Delete and Restore act on a file's row only: enabled while one is selected.
    void EnableRowButtons();
    void SetRow(int row, const QString& name, const QString& folder);
    QString Text(const char* key) const;
    /// A text of the language file, or `fallback` when the file lacks the key.
    QString TextOr(const char* key, const QString& fallback) const;

    CoreContext& core;
    const LanguageTexts& texts;
    SettingsStore& settings;
    QPixmap normal;
    QPixmap over;
    QPixmap down;
    bool picturesLoaded = false;
    bool placed = false;
    int applyEnabled = 0;
    int openCount = 0;
};

} // namespace quorvel::profiles
