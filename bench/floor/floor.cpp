// The floor for any Qt program with the banner's tick: a small shown window
// whose only work is a 100 ms timer switched off and on again at every tick,
// as the banner's scheduler does. The benchmark measures the banner against it.
//   bench_floor [picture]: with a picture (such as the banner's advert), the
//   window also shows it as any Qt program would, animated by QMovie.
#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("tick floor"));
    window.resize(200, 40);
    QMovie movie;
    if (argc > 1) {
        auto* layout = new QVBoxLayout(&window);
        auto* picture = new QLabel(&window);
        layout->addWidget(picture);
        movie.setFileName(QString::fromLocal8Bit(argv[1]));
        movie.setCacheMode(QMovie::CacheAll);
        picture->setMovie(&movie);
        movie.start();
    }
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
