// The yardstick of the program's start: the least a Qt Widgets program does to show one window of
// the main window's size. It tells the start's moments as the program does ("start phase main",
// "window ready" once its event loop runs, "window drawn" after its first frame), so the start-up
// benchmark times both in one run.
#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

long long MonotonicMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::black);
        if (!drawn) {
            drawn = true;
            QMetaObject::invokeMethod(
                this, [] { std::fputs("window drawn\n", stderr); }, Qt::QueuedConnection);
        }
    }

private:
    bool drawn = false;
};

} // namespace

int main(int argc, char** argv) {
    const long long entered = MonotonicMicroseconds();
    std::fprintf(stderr, "start phase main: %lld %lld\n", entered, entered);
    QApplication application(argc, argv);
    Window window;
    window.setFixedSize(1160, 676);
    window.show();
    QTimer::singleShot(0, [] { std::fputs("window ready\n", stderr); });
    return application.exec();
}
