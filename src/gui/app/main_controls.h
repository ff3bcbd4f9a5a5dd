// The controls of the main window, placed from the main skin file with their ids: the window
// buttons, the keyboard view's buttons, the profile buttons and the lighting panel. The parts of the
// window (keyboard view, lighting panel, profile controls) find their controls here by id.
#pragma once

#include <QPixmap>
#include <QString>

#include <array>
#include <filesystem>
#include <vector>

class QLabel;

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::ui {
class CBaseDialog;
class CPngButton;
} // namespace quorvel::ui

namespace quorvel::app {

/// The main window's pictures: the four state pictures and the arrow and colour-mark pictures.
struct MainPictures {
    QPixmap normal;
    QPixmap over;
    QPixmap down;
    QPixmap disable;
    QPixmap arrow;
    QPixmap colour0;
    QPixmap colour1;
};

/// One button of the keyboard view: its control id and key code.
struct KeyButton {
    int id;
    unsigned code;
};

/// The 104 key buttons by position.
extern const std::array<KeyButton, 104> KeyButtonTable;

class MainControls {
public:
    /**
     * Loads the seven main window pictures of `skinFolder`. Returns 1, or 0 with `error` naming the
     * first picture that is missing or cannot be decoded (the window cannot be drawn without them).
     */
    static int LoadPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                            QString& error);

    /**
     * Creates every control of the BUTTONINFO section in `window`, registers it with its id, gives it
     * its pictures and text style, and hides the lighting controls that only a chosen effect shows.
     * `linkTarget` is the link button's caption.
     */
    void Place(ui::CBaseDialog& window, const MainPictures& pictures, const QString& linkTarget);

    /// Re-texts the labels and buttons in the language of slot `index` (WM_MAIN_LANGUAGE).
    void ApplyLanguage(const LanguageTexts& texts, int index);

    /// The AB indicator and the captions of G1..G9 for G-key bank 0 (A) or 1 (B).
    void ShowBank(int bank);

    ui::CPngButton* Button(int id) const;
    QLabel* BusyPicture() const { return busyPicture; }
    const std::array<ui::CPngButton*, 9>& GKeys() const { return gKeys; }

private:
    struct Texted {
        QWidget* widget;
        const char* section;
        const char* key;
    };

    ui::CPngButton* AddButton(const char* skinKey, int id, int looks, const char* textKey = nullptr);
    QWidget* AddLabel(const char* skinKey, int id, const char* lightKey, const char* fixedText = nullptr);
    QLabel* AddPicture(const char* skinKey, int id, const char* bitmap);

    ui::CBaseDialog* window = nullptr;
    const MainPictures* pictures = nullptr;
    std::vector<Texted> texted;
    std::array<ui::CPngButton*, 9> gKeys{};
    QLabel* busyPicture = nullptr;
};

} // namespace quorvel::app
