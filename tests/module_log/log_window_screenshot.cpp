// Draws the log window with a few messages and saves it as a PNG (the
// picture in docs/): log_window_screenshot FILE. Runs offscreen.
#include <QApplication>
#include <QTreeWidget>
#include <cstdlib>

#include "log/LogForm.h"

// Writes the PNG to argv[1]. Returns 2 with no argument and 1 if saving fails.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    using G = ie::TLogGroupMessage;
    using T = ie::TLogTypeMessage;
    ie::TRef<ie::TLogForm> w = ie::MakeRef<ie::TLogForm>(nullptr);
    int ms = 0;
    // Each clock call adds 137 ms, so the lines show 137, 274, 411 and so on.
    w->SetClock([&ms] { return ie::TLogTime{2026, 12, 13, 14, 21, 5, ms += 137}; });
    w->AddMessage(G::lgGeneral, T::ltInformation, {"/opt/ri/Configs/RI_Vador.config"}, "Загрузка XML файла \"%s\"");
    w->AddMessage(G::lgGeneral, T::ltError, {23, "RI_Vador", "The name is not activatable", "TLogDocumentsAll", "Create"},
                  "Ошибка присоединения к системе логирования ID=%d Name=\"%s\" \"%s\" <%s.%s>");
    ie::ILogNode job = w->AddNode(T::ltInformation, "Проверка наличия необходимых типов", 0, 0);
    w->AddNode(T::ltWarning, "Тип \"Frame\" создан заново", 0, job->NodeID());
    w->AddNode(T::ltNone, "Проверка наличия необходимых типов выполнена", 0, job->NodeID());
    w->AddMessage(G::lgAlgorithm, T::ltWarning, {}, "Создание оъекта модальной логики");
    w->AddMessage(G::lgNone, T::ltInformation, {"(facts)"}, "Команда \"%s\"");
    // Setting a handler makes the command box appear in the picture.
    w->FormLog()->SetCommandHandler([](const std::string&) { return true; });
    w->FormLog()->Tree()->expandAll();
    w->FormLog()->move(0, 0);
    w->Show();
    // Lets the window lay out and paint before it is grabbed.
    app.processEvents();
    return w->FormLog()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
