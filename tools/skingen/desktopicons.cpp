/*
 * Writes one icon drawing as PNG files in eight sizes and as one scalable SVG, in a hicolor folder
 * tree. Both writers create their folder, paint through PaintIcon and report a failure through
 * Fail, whose false result becomes their own.
 */
#include "desktopicons.h"

#include "lightingart.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace skingen {

namespace {

// The menu shows the program, not a keyboard state: the icon without a badge.
constexpr int DESKTOP_ICON_STATE = 141;

bool Fail(const QString& file) {
    std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file));
    return false;
}

bool WritePng(const QString& folder, const QString& name, int size) {
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(dir)) {
        return Fail(dir);
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Maps the ICON_UNITS square onto size pixels, so PaintIcon uses the same coordinates for
        // every size and for the SVG.
        p.scale(static_cast<qreal>(size) / ICON_UNITS, static_cast<qreal>(size) / ICON_UNITS);
        PaintIcon(p, DESKTOP_ICON_STATE);
    }
    // The block above has ended the painter, so the image is complete before it is saved.
    return image.save(file, "PNG") || Fail(file);
}

bool WriteSvg(const QString& folder, const QString& name) {
    const QString dir = folder + QStringLiteral("/hicolor/scalable/apps");
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".svg");
    if (!QDir().mkpath(dir)) {
        return Fail(dir);
    }
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(ICON_UNITS, ICON_UNITS));
    svg.setViewBox(QRect(0, 0, ICON_UNITS, ICON_UNITS));
    svg.setTitle(name);
    QPainter p;
    if (!p.begin(&svg)) {
        return Fail(file);
    }
    PaintIcon(p, DESKTOP_ICON_STATE);
    return p.end() || Fail(file);
}

} // namespace

int WriteDesktopIcons(const QString& folder, const QString& name) {
    bool ok = true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The call stands before && ok, so a failed size does not stop the later ones from being
        // written.
        ok = WritePng(folder, name, size) && ok;
    }
    ok = WriteSvg(folder, name) && ok;
    return ok ? 1 : 0;
}

} // namespace skingen
