// SPDX-License-Identifier: GPL-3.0-or-later
// The bare Qt window beside which tavimo's start-up is measured: a window of
// tavimo's size with one label (a label makes Qt load its font database, as
// any window with text does), shown until the process is ended.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(430, 307);
    window.setWindowTitle(QStringLiteral("minimal"));
    QLabel label(QStringLiteral("Hello"), &window);
    window.show();
    return QApplication::exec();
}
