// The measure of bench_start: an empty Qt window, or with --text one that shows a line of text
// (the least a login window must draw: the font database read and a font loaded). Shows it and
// ends once it is painted.
#include "EndWhenShown.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    EndWhenShown end(&window);
    app.installEventFilter(&end);
    if (argc > 1 && qstrcmp(argv[1], "--text") == 0)
        new QLabel(QStringLiteral("用户登录 login"), &window);
    window.resize(400, 300);
    window.show();
    app.exec();
    return 1;
}
