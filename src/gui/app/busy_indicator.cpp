#include "gui/app/busy_indicator.h"

#include "gui/app/main_ids.h"
#include "gui/ui/StateSurface.h"

namespace quorvel::app {

BusyIndicator::BusyIndicator(QLabel* picture_, const std::filesystem::path& skinFolder, QObject* parent)
    : QObject(parent)
    , picture(picture_) {
    for (int i = 0; i < FRAME_COUNT; ++i) {
        QImage image;
        QString error;
        // A missing frame stays blank, as every missing skin picture does.
        if (ui::LoadSkinImage(skinFolder / ("jdt" + std::to_string(i + 1) + ".bmp"), image, error) > 0) {
            frames[static_cast<std::size_t>(i)] = QPixmap::fromImage(image);
        }
    }
    turn.setObjectName(QStringLiteral("TIMER_BUSY"));
    turn.setInterval(FRAME_MS);
    connect(&turn, &QTimer::timeout, this, &BusyIndicator::NextFrame);
    linger.setSingleShot(true);
    linger.setInterval(LINGER_MS);
    connect(&linger, &QTimer::timeout, this, &BusyIndicator::Finish);
    if (picture) {
        picture->setPixmap(frames[0]);
        picture->hide();
    }
}

void BusyIndicator::Show() {
    linger.stop();
    if (!picture) {
        return;
    }
    frame = 0;
    picture->setPixmap(frames[0]);
    picture->show();
    picture->raise();
    // The caller blocks the GUI thread next (the upload): paint now, not when the loop runs again.
    picture->repaint();
    turn.start();
}

void BusyIndicator::Hide() {
    linger.start();
}

void BusyIndicator::NextFrame() {
    frame = (frame + 1) % FRAME_COUNT;
    if (picture) {
        picture->setPixmap(frames[static_cast<std::size_t>(frame)]);
    }
}

void BusyIndicator::Finish() {
    turn.stop();
    if (picture) {
        picture->hide();
    }
}

} // namespace quorvel::app
