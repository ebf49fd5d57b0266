/*
 * Implements the shared demonstration window. It loads an expert system from a resource into a
 * fresh inference engine, asserts the form's inputs as facts, runs the engine and shows its
 * print-out and final facts. Engine print-out goes through Print into a mutex-guarded buffer, and
 * FlushPrintOut moves that buffer into the text box. A 100 ms timer flushes it while a worker
 * thread runs. Run calls Reset first, so each run starts from a new engine. StopWorker halts and
 * joins the worker before the engine is replaced or the window closes.
 */
#include "demos/DemoForm.h"

#include "core/Fact.h"
#include "core/InferenceEngine.h"

#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

namespace ie {

namespace {

// A typed value as the rule language reads it: a number, a symbol, or
// else a string.
QString Literal(const QString& text) {
    // Example: "6" reads as a number and is returned as it is; "contact" matches the symbol
    // pattern; "hello world" contains a space, so it comes back quoted. Empty text neither parses
    // as a number nor matches the pattern, so it becomes an empty quoted string.
    const QString t = text.trimmed();
    bool number = false;
    t.toDouble(&number);
    if (number) return t;
    // The first character must be a letter, a digit or one of _*+./=-. The rest must contain no
    // whitespace, parentheses or any of & | ~ ; " ? $ <. So the paint brush default "*" passes as
    // a symbol.
    static const QRegularExpression symbol("^[A-Za-z0-9_*+./=-][^\\s()&|~;\"?$<]*$");
    if (symbol.match(t).hasMatch()) return t;
    QString escaped = t;
    // Backslashes are doubled before quotes are escaped, so the backslash added in front of each
    // quote is not doubled again.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

}  // namespace

TfmDemo::TfmDemo(const TDemoSpec& spec, QWidget* parent) : QWidget(parent), fSpec(spec) {
    setObjectName("fmDemo");
    setWindowTitle(spec.Title);
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(spec.Description, this);
    about->setWordWrap(true);
    layout->addWidget(about);

    auto* inputs = new QGroupBox("Inputs", this);
    auto* form = new QFormLayout(inputs);
    for (const TDemoInput& in : spec.Inputs) {
        auto* edit = new QLineEdit(in.Default, inputs);
        // The edit is named after its input so that it can be found by that name.
        edit->setObjectName(in.Name);
        form->addRow(in.Label, edit);
        // fInputs keeps the declaration order, and Reset asserts the input facts in this order.
        fInputs.emplace_back(in.Name, edit);
    }
    layout->addWidget(inputs);

    auto* buttons = new QHBoxLayout;
    fRun = new QPushButton("Run", this);
    fReset = new QPushButton("Reset", this);
    fHalt = new QPushButton("Halt", this);
    // Halt is shown only for a threaded demonstration, and stays disabled until a threaded run
    // starts.
    fHalt->setVisible(spec.Threaded);
    fHalt->setEnabled(false);
    buttons->addWidget(fRun);
    buttons->addWidget(fReset);
    buttons->addWidget(fHalt);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Horizontal, this);
    fOutput = new QPlainTextEdit(split);
    fOutput->setReadOnly(true);
    fOutput->setObjectName("printOut");
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    fOutput->setFont(mono);
    fFacts = new QListWidget(split);
    fFacts->setObjectName("facts");
    fFacts->setFont(mono);
    split->addWidget(fOutput);
    split->addWidget(fFacts);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    connect(fRun, &QPushButton::clicked, this, &TfmDemo::Run);
    // Reset on its own only discards the pending text, so the Reset button also clears the
    // print-out shown so far.
    connect(fReset, &QPushButton::clicked, this, [this] {
        fOutput->clear();
        Reset();
    });
    connect(fHalt, &QPushButton::clicked, this, &TfmDemo::Halt);
    // The timer is started only for a threaded run. A synchronous run is flushed once, in
    // RunFinished.
    fFlush.setInterval(100);
    connect(&fFlush, &QTimer::timeout, this, &TfmDemo::FlushPrintOut);
    resize(640, 480);
    // Loads the engine and lists the facts asserted from the default inputs, so they show before
    // the first run.
    Reset();
}

TfmDemo::~TfmDemo() { StopWorker(); }

void TfmDemo::StopWorker() {
    if (!fWorker.joinable()) return;
    // Halting first makes the engine stop at its next firing, so the join does not wait for the
    // whole run.
    if (fEngine) fEngine->Halt();
    fWorker.join();
}

void TfmDemo::closeEvent(QCloseEvent* event) {
    StopWorker();
    // The worker is joined first, so the completion it queued later finds no joinable thread and
    // only repeats RunFinished.
    RunFinished();
    event->accept();
}

QLineEdit* TfmDemo::Input(const QString& name) const {
    for (const auto& [n, edit] : fInputs)
        if (n == name) return edit;
    return nullptr;
}

// Called from the engine's print callback, which may run on the worker thread. So it only appends
// under the lock and never touches a widget.
void TfmDemo::Print(const std::string& text) {
    std::lock_guard lock(fLock);
    fPending += text;
}

void TfmDemo::FlushPrintOut() {
    std::string text;
    {
        std::lock_guard lock(fLock);
        // The swap empties fPending while the lock is held, and the widget is updated after the
        // lock is released.
        text.swap(fPending);
    }
    if (text.empty()) return;
    QString t = QString::fromStdString(text);
    t.remove('\r');
    // appendPlainText starts its own paragraph, so one trailing newline is dropped to avoid a
    // blank line. Example: "a\r\nb\r\n" is appended as "a\nb".
    if (t.endsWith('\n')) t.chop(1);
    fOutput->appendPlainText(t);
}

void TfmDemo::ShowFacts() {
    fFacts->clear();
    if (!fEngine) return;
    for (const TRef<TFact>& fact : fEngine->Facts().Items())
        fFacts->addItem(QString::fromStdString(fact->PrintForm(true)));
}

bool TfmDemo::Reset() {
    // The worker holds a raw pointer to the current engine, so it must be stopped before fEngine
    // is replaced.
    StopWorker();
    fEngine = std::make_unique<TInferenceEngine>();
    // Only the text reaches the window; the engine and the first string argument are ignored.
    fEngine->OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) {
        Print(text);
    };
    QFile file(fSpec.File);
    try {
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read " + fSpec.File.toStdString());
        fEngine->ParseString(file.readAll().toStdString());
        // The inputs are asserted after the engine's own Reset, so they are in the fact list the
        // run starts from.
        fEngine->Reset();
        QString facts;
        // Example: with purpose=contact and device=desktop this builds "(input purpose contact)
        // (input device desktop) ", which is then wrapped in one assert. When there are no inputs,
        // nothing is asserted.
        for (const auto& [name, edit] : fInputs) facts += QString("(input %1 %2) ").arg(name, Literal(edit->text()));
        if (!facts.isEmpty()) fEngine->ParseString(("(assert " + facts + ")").toStdString());
        {
            std::lock_guard lock(fLock);
            fPending.clear();  // the loader's echo of each construct
        }
    } catch (const std::exception& e) {
        // Whatever was printed before the failure is flushed first, so the error line comes after
        // it.
        FlushPrintOut();
        fOutput->appendPlainText(QString("Error: ") + e.what());
        fFacts->clear();
        return false;
    }
    ShowFacts();
    return true;
}

void TfmDemo::Run() {
    // A second Run while the worker is running is ignored.
    if (Running()) return;
    fOutput->clear();
    if (!Reset()) return;
    // A synchronous run blocks the GUI thread until the engine stops. Its error goes through
    // Print, so it appears after the run's own print-out.
    if (!fSpec.Threaded) {
        try {
            fEngine->Run();
        } catch (const std::exception& e) {
            Print(std::string("Error: ") + e.what() + "\n");
        }
        RunFinished();
        return;
    }
    // Run and Reset stay disabled so the engine cannot be replaced while the worker is using it.
    fRun->setEnabled(false);
    fReset->setEnabled(false);
    fHalt->setEnabled(true);
    fFlush.start();
    // The worker gets a raw copy of the pointer; fEngine keeps ownership.
    TInferenceEngine* engine = fEngine.get();
    fWorker = std::thread([this, engine] {
        try {
            engine->Run();
        } catch (const std::exception& e) {
            Print(std::string("Error: ") + e.what() + "\n");
        }
        // Completion is queued to the GUI thread. There fWorker is joined, because its function
        // has returned or is about to, and the buttons and fact list are restored.
        QMetaObject::invokeMethod(this, [this] {
            if (fWorker.joinable()) fWorker.join();
            RunFinished();
        }, Qt::QueuedConnection);
    });
}

void TfmDemo::Halt() {
    // Halt acts only while a worker is running.
    if (fEngine && Running()) fEngine->Halt();
}

void TfmDemo::RunFinished() {
    // The timer is stopped before the last flush, so the remaining text goes out in one append.
    fFlush.stop();
    FlushPrintOut();
    ShowFacts();
    fRun->setEnabled(true);
    fReset->setEnabled(true);
    fHalt->setEnabled(false);
    // Emitted after both synchronous and threaded runs.
    emit Finished();
}

}  // namespace ie
