// Paints one placed control in one look; shared by the three dialogs' scenes.
#pragma once

#include "skinlayout.h"
#include "skinpaint.h"

namespace skingen {

/// The page of the key-setting dialog whose picture set is being drawn.
enum class Page { Key, Macro, Media, Function };

struct SceneContext {
    QString version; // painted on the version plate
    Page page = Page::Key;
};

void PaintControl(QPainter& p, const Control& c, Look look, const SceneContext& ctx);

/// A flip arrow frame (Arrow.jpg and the main window's resting arrows).
void PaintArrowFrame(QPainter& p, const QRectF& r, bool up, bool lit);

/// Accent colour of a page of the key-setting dialog.
QColor PageAccent(Page page);

} // namespace skingen
