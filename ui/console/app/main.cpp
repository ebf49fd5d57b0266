// ie-console: the full console in a window of its own.
#include <QApplication>
#include <QTimer>

#include "AdvConsoleDlg.h"
#include "ConsolePane.h"
#include "ConsoleInput.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("ie-console");
    ie::console::TAdvConsoleDlg console;
    console.show();
    return app.exec();
}
