/*
 * Maps each launcher window to its demonstration spec and builds the demonstration window for it.
 * DemoSpec looks the window up in a table that is built once, on the first call. A window missing
 * from the table gets an empty spec whose File is empty. CreateDemoWindow takes that empty File to
 * mean there is no demonstration and returns null; otherwise it returns a new TfmDemo holding its
 * own copy of the spec.
 */
#include "demos/DemoCatalogue.h"

#include "demos/DemoForm.h"

#include <map>

namespace ie {

const TDemoSpec& DemoSpec(TOrbisWindow window) {
    // A function-local static, so the table is built only once. Only the Thread entry gives the
    // fifth field, Threaded, as true; every other entry keeps the false default.
    static const std::map<TOrbisWindow, TDemoSpec> specs = {
        {TOrbisWindow::owBuildUI,
         {"Build UI",
          "Designs a small form from what it is for and the device it is shown on: rules pick "
          "the fields, then lay them out one per line on a phone or two per line on a desktop.",
          ":/examples/build-ui.clp",
          {{"purpose", "Purpose (login, search, contact)", "contact"},
           {"device", "Device (desktop, phone)", "desktop"}}}},
        {TOrbisWindow::owEvalution,
         {"Evalution",
          "Personnel evaluation: scores an employee from experience, the manager's rating, "
          "finished projects and days absent, and names a category.",
          ":/examples/evaluation.clp",
          {{"experience", "Experience (years)", "6"},
           {"rating", "Rating (1 to 5)", "4"},
           {"projects", "Finished projects", "5"},
           {"absences", "Days absent", "12"}}}},
        {TOrbisWindow::owHSM,
         {"Health and Safety Monitor",
          "Checks workplace readings against their limits and raises warnings and alarms with "
          "what to do.",
          ":/examples/hsm.clp",
          {{"temperature", "Temperature (°C)", "31"},
           {"co2", "CO2 (ppm)", "1400"},
           {"noise", "Noise (dB)", "80"},
           {"hours", "Hours worked today", "9"}}}},
        {TOrbisWindow::owPaint,
         {"Paint",
          "A drawing script: rules turn a shape, its size and a brush into rows of text, one "
          "row per rule firing.",
          ":/examples/paint.clp",
          {{"shape", "Shape (square, triangle, diamond)", "diamond"},
           {"size", "Size", "4"},
           {"brush", "Brush", "*"}}}},
        {TOrbisWindow::owRisk,
         {"Risk",
          "Places a project risk in the likelihood and impact matrix and proposes a response.",
          ":/examples/risk.clp",
          {{"likelihood", "Likelihood (low, medium, high)", "high"},
           {"impact", "Impact (low, medium, high)", "medium"},
           {"cost-of-mitigation", "Cost of mitigation (low, high)", "low"}}}},
        {TOrbisWindow::owThread,
         {"Thread",
          "A long run on a worker thread: the engine counts down one rule firing per step while "
          "the window stays responsive; Halt stops it at the next firing.",
          ":/examples/threading.clp",
          {{"limit", "Count down from", "1000000"}},
          true}},
    };
    auto it = specs.find(window);
    // A default spec with an empty title, file and inputs, returned for any window not in the
    // table. Because it is static, the returned reference stays valid after the function returns.
    static const TDemoSpec none;
    return it == specs.end() ? none : it->second;
}

QWidget* CreateDemoWindow(TOrbisWindow window) {
    const TDemoSpec& spec = DemoSpec(window);
    // Every table entry names a resource path, so only a window absent from the table arrives here
    // with an empty File.
    if (spec.File.isEmpty()) return nullptr;
    // The new widget has no parent, so the caller owns it and must delete or parent it.
    return new TfmDemo(spec);
}

}  // namespace ie
