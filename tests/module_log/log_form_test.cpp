// The window target and the log window: lines and nodes in the tree, images,
// clearing, the command box, placement and the kept position; the
// composite's creation order without a session bus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "log/LogDocumentsAll.h"
#include "log/LogFileText.h"
#include "log/LogForm.h"
#include "log/LogProgram.h"
#include "log/LogSystem.h"
#include "xml/XmlDocument.h"
#include "RecordingTarget.h"

using namespace ie;
using G = TLogGroupMessage;
using T = TLogTypeMessage;

namespace {

// Message lines show minutes, seconds and milliseconds of this time ("06:07:008"). Nodes show the
// date and the time to the second.
const TLogTime kTime{2026, 3, 4, 5, 6, 7, 8};

// The tree as one line: items in order, children in brackets, each with
// its image index after "#" when it has one.
std::string Render(const QTreeWidgetItem* item) {
    // Builds the item text, then appends the image index and the children in brackets. Children
    // are joined by " | ", as top-level items are.
    std::string s = item->text(0).toStdString();
    // Only a non-negative index is printed. In the expected strings below, information entries
    // have no suffix.
    const int image = item->data(0, TFormLog::kImageRole).toInt();
    if (image >= 0) s += "#" + std::to_string(image);
    if (item->childCount() > 0) {
        s += " [";
        for (int i = 0; i < item->childCount(); ++i) s += (i ? " | " : "") + Render(item->child(i));
        s += "]";
    }
    return s;
}

std::string Render(const QTreeWidget* tree) {
    std::string s;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) s += (i ? " | " : "") + Render(tree->topLevelItem(i));
    return s;
}

// A null node means the window has no stored placement. The fixed clock makes the line texts
// exact.
TRef<TLogForm> Window(IVelXmlNode1 node = nullptr) {
    TRef<TLogForm> w = MakeRef<TLogForm>(std::move(node));
    w->SetClock([] { return kTime; });
    return w;
}

}  // namespace

TEST(LogWindow, LinesNewestOnTopAndNodesUnderParents) {
    TRef<TLogForm> w = Window();
    // %s takes "RI". A successful add returns 1.
    EXPECT_EQ(w->AddMessage(G::lgGeneral, T::ltInformation, {"RI"}, "start %s"), 1);
    w->AddMessage(G::lgDataBase, T::ltError, {}, "failed");
    w->AddMessage(G::lgNone, T::ltWarning, {1}, "%d of %d");
    w->AddMessage(G::lgNone, T::ltNone, {}, "plain");
    EXPECT_EQ(Render(w->FormLog()->Tree()),
              "06:07:008 [N] Non: plain#2 | 06:07:008 [W] Non: %d of %d#3 | 06:07:008 [E] DB: failed#4 | "
              "06:07:008 [I] Gen: start RI");

    w->FormLog()->Clear();
    // Parent id 0 puts the node at the top level.
    ILogNode root = w->AddNode(T::ltInformation, "job", 0, 0);
    w->AddNode(T::ltError, "step 1", 0, root->NodeID());
    w->AddNode(T::ltWarning, "step 2", 0, root->NodeID());
    // A parent id with no node also puts the node at the top level.
    w->AddNode(T::ltNone, "orphan", 0, 99);
    EXPECT_EQ(root->NodeID(), 1);
    // Children are also listed newest first, so "step 2" comes before "step 1". The orphan is the
    // newest top-level item.
    EXPECT_EQ(Render(w->FormLog()->Tree()),
              "04.03.2026 05:06:07 orphan#2 | "
              "04.03.2026 05:06:07 job [04.03.2026 05:06:07 step 2#3 | 04.03.2026 05:06:07 step 1#4]");
    // Index 4 is the image shown for errors above.
    EXPECT_FALSE(w->FormLog()->Image(4).isNull());
}

TEST(LogWindow, TheLineAfter10000ClearsTheTree) {
    TRef<TLogForm> w = Window();
    QTreeWidget* tree = w->FormLog()->Tree();
    // Fills the tree to exactly kMaxLines, which is 10000, without clearing it.
    for (int i = 0; i < TFormLog::kMaxLines; ++i) w->AddMessage(G::lgGeneral, T::ltInformation, {}, "x");
    EXPECT_EQ(tree->topLevelItemCount(), 10000);
    w->AddMessage(G::lgGeneral, T::ltInformation, {}, "last");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "06:07:008 [I] Gen: last");

    // The pop-up menu's item clears the tree and the node list.
    ILogNode n = w->AddNode(T::ltError, "node", 0, 0);
    // The tree's only action is the pop-up menu item.
    ASSERT_EQ(tree->actions().size(), 1);
    EXPECT_EQ(tree->actions()[0]->text(), "Очистить");
    tree->actions()[0]->trigger();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    w->AddNode(T::ltError, "child", 0, n->NodeID());  // the parent's item is gone: top level
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST(LogWindow, CommandBox) {
    // Both targets sit in one composite, so a logged command reaches the other target too.
    TLogDocuments all;
    TRef<TLogForm> w = Window();
    TRef<TRecordingTarget> other = MakeRef<TRecordingTarget>();
    all.Add(w);
    all.Add(other);
    TFormLog* form = w->FormLog();
    form->show();
    // The command box stays hidden until a handler is set.
    EXPECT_TRUE(form->CommandBox()->isHidden());
    EXPECT_TRUE(form->SidePanel()->isHidden());

    std::vector<std::string> handled;
    // The handler records each text and throws on "boom", to show the exception does not leave the
    // key handling.
    form->SetCommandHandler([&](const std::string& text) -> bool {
        handled.push_back(text);
        if (text == "boom") throw std::runtime_error("handler failed");
        return true;
    });
    EXPECT_FALSE(form->CommandBox()->isHidden());
    QLineEdit* box = form->CommandBox();
    box->setFocus();
    QTest::keyClicks(box, "(facts)");
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);  // Ctrl+Enter does nothing
    EXPECT_TRUE(handled.empty());
    // Return passes the text to the handler and empties the box.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "");
    QTest::keyClick(box, Qt::Key_Return);  // an empty box does nothing
    QTest::keyClicks(box, "boom");
    // The keypad Enter key also submits.
    QTest::keyClick(box, Qt::Key_Enter);
    // "boom" is recorded although its handler threw, and the test goes on running.
    EXPECT_EQ(handled, (std::vector<std::string>{"(facts)", "boom"}));
    // The command is logged through the composite, so every target sees it.
    EXPECT_EQ(other->calls, (std::vector<std::string>{"AddMessage I Non Команда \"(facts)\"",
                                                      "AddMessage I Non Команда \"boom\""}));
    // The window's own newest line is the second command.
    EXPECT_EQ(form->Tree()->topLevelItem(0)->text(0), "06:07:008 [I] Non: Команда \"boom\"");
}

TEST(LogWindow, PlacementAndKeptPosition) {
    TVelXmlDocument1 config;
    // The window keeps its placement in this element.
    IVelXmlNode1 node = config.Root()->GetOrAddChild("Logs")->GetOrAddChild("LogForm");
    {
        TRef<TLogForm> w = Window(node);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        TFormLog* form = w->FormLog();
        EXPECT_EQ(form->windowTitle(), "Сообщения программы");
        // By default the window spans the screen width and is 170 high, with its top 200 above the
        // bottom. On a 1080-high screen that top is at y 880.
        EXPECT_EQ(form->geometry(), QRect(0, screen.height() - 200, screen.width(), 170));
        EXPECT_TRUE(w->Open());  // nothing stored yet: stays in place
        EXPECT_EQ(form->y(), screen.height() - 200);
        form->move(15, 25);
        form->resize(300, 120);
        form->setWindowTitle("Журнал");
        // Close writes the current position, size, state and caption into the node.
        EXPECT_TRUE(w->Close());
    }
    // The elements are written in a fixed order: Left, Top, Width, Height, WindowState, Caption.
    EXPECT_EQ(node->CompactText(),
              "<LogForm><Left>15</Left><Top>25</Top><Width>300</Width><Height>120</Height>"
              "<WindowState>0</WindowState><Caption>Журнал</Caption></LogForm>");
    {
        TRef<TLogForm> w = Window(node);
        // Open reads the stored element back into the window.
        EXPECT_TRUE(w->Open());
        TFormLog* form = w->FormLog();
        EXPECT_EQ(form->pos(), QPoint(15, 25));
        EXPECT_EQ(form->size(), QSize(300, 120));
        EXPECT_EQ(form->windowTitle(), "Журнал");
        // Maximised: only the state and the caption are written.
        form->move(1, 1);
        form->setWindowState(Qt::WindowMaximized);
        EXPECT_TRUE(w->Close());
        int32_t left = 0, state = 0;
        // Left is still 15, so the maximised close left the stored position alone. A maximised
        // window is stored as state 2.
        EXPECT_TRUE(node->ReadInteger("Left", left) && left == 15);
        EXPECT_TRUE(node->ReadInteger("WindowState", state) && state == 2);
    }
    EXPECT_FALSE(Window()->Open());  // no element to read
}

TEST(LogDocumentsAll, CreatesTargetsInOrderAndReportsTheMissingBus) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("logsall-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    TVelXmlDocument1 config;
    IVelXmlNode1 logs = config.Root()->GetOrAddChild("FormMain")->GetOrAddChild("Logs");

    ILogDocumentsAll all = MakeRef<TLogDocumentsAll>();
    all->SetClock([] { return kTime; });
    // The file is listed first, yet the targets are created in the order window, file, program.
    // The program path gives the log file name.
    all->CreateTargets(logs, "RI_Vador", 23, (dir / "Logs").string(),
                       {TLogType::lFile, TLogType::lWindow, TLogType::lLogSystem, TLogType::lProgram},
                       "/opt/ri/RI_Vador.v2.bin");
    // The log system could not join the bus: window, file, program.
    ASSERT_EQ(all->ChildCount(), 3);
    auto* window = dynamic_cast<TLogForm*>(all->ChildAt(0).Get());
    auto* file = dynamic_cast<TLogFileText*>(all->ChildAt(1).Get());
    ASSERT_TRUE(window && file);
    EXPECT_TRUE(dynamic_cast<TLogProgram*>(all->ChildAt(2).Get()));
    // The file takes the program's name with ".bin" replaced by ".log", and lies in the given log
    // folder.
    EXPECT_EQ(file->FileName(), (dir / "Logs" / "RI_Vador.v2.log").string());
    // The window uses the "LogForm" child of the given element.
    EXPECT_EQ(logs->ChildByName("LogForm"), window->ConfigForm().Node());

    std::ifstream in(file->FileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Only the start and the end are checked, since the bus error text in the middle depends on
    // the system.
    EXPECT_TRUE(text.str().starts_with(
        "2026.03.04 05:06:07:008 ERROR   Gen: Ошибка присоединения к системе логирования ID=23 Name=\"RI_Vador\" \""))
        << text.str();
    EXPECT_TRUE(text.str().ends_with("\" <TLogDocumentsAll.Create>\r\n")) << text.str();
    // The same failure line also reached the window.
    EXPECT_EQ(window->FormLog()->Tree()->topLevelItemCount(), 1);

    // Still writing after the failure; lDocuments adds nothing.
    EXPECT_TRUE(all->AddToLog(G::lgGeneral, T::ltInformation, {}, "ok"));
    // With an empty second argument, the name stays next to the program path and gets ".log"
    // added.
    EXPECT_EQ(TLogDocumentsAll::LogFileName("/opt/ri/RI_Vador", ""), "/opt/ri/RI_Vador.log");
    ILogDocumentsAll none = MakeRef<TLogDocumentsAll>();
    // A null node and lDocuments add no target, leaving the window alone, with no placement
    // element.
    none->CreateTargets(nullptr, "x", 1, "", {TLogType::lDocuments, TLogType::lWindow});
    ASSERT_EQ(none->ChildCount(), 1);
    EXPECT_EQ(dynamic_cast<TLogForm*>(none->ChildAt(0).Get())->ConfigForm().Node(), nullptr);
    // The composite is released before the folder is removed.
    all = nullptr;
    fs::remove_all(dir);
}
