// The controls of the main window, placed from the main skin file with their ids: the window
// buttons, and those of its parts (keyboard view, profile controls, lighting panel) from the parts'
// own tables. The parts find their controls in the window by id.
#pragma once

#include "text/language_choice.h"

#include <QString>

#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::ui {
class CBaseDialog;
class CPngButton;
struct MainPictures;
} // namespace quorvel::ui

namespace quorvel::app {

class MainControls {
public:
    /**
     * Creates every control of the BUTTONINFO section in `window`, registers it with its id, gives it
     * its pictures and text style, and hides the lighting controls that only a chosen effect shows.
     * `linkTarget` is the link button's caption.
     */
    void Place(ui::CBaseDialog& window, const ui::MainPictures& pictures, const QString& linkTarget);

    /// Gives the image buttons their looks again from the pictures, once these are made (they may be
    /// placed before, see StartMainPictures()).
    void ApplyPictures();

    /// Re-texts the labels and buttons in `language` (WM_MAIN_LANGUAGE).
    void ApplyLanguage(const LanguageTexts& texts, LanguageId language);

    ui::CPngButton* Button(int id) const;
    QLabel* BusyPicture() const { return busyPicture; }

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
    const ui::MainPictures* pictures = nullptr;
    std::vector<Texted> texted;
    std::vector<std::pair<ui::CPngButton*, int>> imageButtons; // each with its group of looks
    QLabel* busyPicture = nullptr;
};

} // namespace quorvel::app
