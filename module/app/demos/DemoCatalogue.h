// The demonstration expert systems the launcher opens: each is a file of
// examples/ (built into the executable) with a description and its inputs,
// shown in the shared demonstration window.
#pragma once

#include "program/WindowLauncher.h"

#include <QString>
#include <vector>

class QWidget;

namespace ie {

struct TDemoInput {
    QString Name;     // asserted as (input NAME VALUE)
    QString Label;
    QString Default;
};

struct TDemoSpec {
    QString Title;
    QString Description;
    QString File;  // resource path of the expert system
    std::vector<TDemoInput> Inputs;
    bool Threaded = false;  // runs on a worker thread and can be halted
};

// The demonstration of a launcher window (build UI, evaluation, health and
// safety monitor, paint, risk, threading).
const TDemoSpec& DemoSpec(TOrbisWindow window);
QWidget* CreateDemoWindow(TOrbisWindow window);

}  // namespace ie
