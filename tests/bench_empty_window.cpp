// An empty Qt window, the measure of bench_start: shows it and ends once it is painted.
#include "EndWhenShown.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    EndWhenShown end(&window);
    app.installEventFilter(&end);
    window.resize(400, 300);
    window.show();
    app.exec();
    return 1;
}
