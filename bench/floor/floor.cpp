// The floor for any Qt program with the banner's tick: a small shown window
// whose only work is a 100 ms timer switched off and on again at every tick,
// as the banner's scheduler does. The benchmark measures the banner against it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("tick floor"));
    window.resize(200, 40);
    window.show();
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&timer] {
        timer.stop();
        timer.start();
    });
    timer.start();
    return app.exec();
}
