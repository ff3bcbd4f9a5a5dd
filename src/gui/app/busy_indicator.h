// The busy picture of Apply (picture 1177): ten frames that turn while the configuration is saved
// and sent. One object for the program's life; each Apply shows it before the upload and hides it
// after.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <array>
#include <filesystem>

namespace quorvel::app {

class BusyIndicator : public QObject {
    Q_OBJECT

public:
    static constexpr int FRAME_COUNT = 10;
    static constexpr int FRAME_MS = 50;
    /// How long the picture stays after the work is done, so that even a quick Apply is seen.
    static constexpr int LINGER_MS = 100;

    /// `picture` shows the frames jdt1.bmp .. jdt10.bmp of `skinFolder`.
    BusyIndicator(QLabel* picture, const std::filesystem::path& skinFolder, QObject* parent = nullptr);

    /// Shows the first frame at once (painted before the caller blocks) and starts turning.
    void Show();
    /// Hides the picture LINGER_MS later and stops turning.
    void Hide();

    bool IsShowing() const { return picture != nullptr && picture->isVisible(); }
    int Frame() const { return frame; }

private:
    void NextFrame();
    void Finish();

    QPointer<QLabel> picture;
    std::array<QPixmap, FRAME_COUNT> frames;
    QTimer turn;   // TIMER_BUSY
    QTimer linger; // the pause before hiding
    int frame = 0;
};

} // namespace quorvel::app
