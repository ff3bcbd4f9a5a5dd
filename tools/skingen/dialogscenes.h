// Whole-window pictures of the three dialogs: backgrounds, state pictures and masks.
#pragma once

#include "skincontrols.h"
#include "skinlayout.h"

#include <QImage>

namespace skingen {

enum class MainPicture { Background, Normal, Over, Down, Disable, Color0, Color1 };
enum class SetState { Normal, Over, Down, Disable };

QImage RenderMainScene(const DialogLayout& d, MainPicture picture, const QString& version);
/// A picture of the key-setting dialog: the page panel of `page`, the common controls and the buttons
/// of `buttonsOf` (the pages share one area, so only one page's buttons go into a picture;
/// PageTag::Common draws none).
QImage RenderCompositeScene(const DialogLayout& d, Page page, PageTag buttonsOf, SetState state);
QImage RenderProfileScene(const DialogLayout& d, SetState state);

/// A button placed at (x, y) copies its look from (x - 1, y - 1) of a state picture, so state pictures
/// hold the window drawn one pixel up and to the left of the background.
QImage ShiftForButtons(const QImage& scene);

/// Black where the window is, pure white where it is cut away (rounded corners).
QImage RenderMask(const DialogLayout& d);

/// Which look a main-window control takes in a main-window picture. The state pictures double as
/// other surfaces for some buttons (main_disable is the selected look of key and profile buttons,
/// the disabled look of Apply and the pressed look of the link), so the answer depends on the control.
Look MainLook(const Control& c, MainPicture picture);

} // namespace skingen
