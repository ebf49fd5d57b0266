// A log target that records what reaches it, as "AddMessage E Gen text" and
// "AddNode I text 0 0" lines, and can be told to fail.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "log/LogDocument.h"

// Every override goes through Step, so calls lists the calls in the order received. answer and
// raise steer what the calls return.
class TRecordingTarget : public ie::TLogDocument {
public:
    std::vector<std::string> calls;
    // Returned by AddMessage. The boolean calls answer true while it is zero or more.
    int answer = 1;
    // When set, Step throws after recording, so a failing call still appears in calls.
    bool raise = false;

    int AddMessage(ie::TLogGroupMessage g, ie::TLogTypeMessage t, const ie::TLogArgs& args,
                   const std::string& text) override {
        Step("AddMessage " + std::string(ie::LogTypeAbbreviation(t)) + " " + std::string(ie::LogGroupAbbreviation(g)) +
             " " + ie::FormatLogText(text, args));
        return answer;
    }
    ie::ILogNode AddNode(ie::TLogTypeMessage t, const std::string& text, int id, int parent) override {
        Step("AddNode " + std::string(ie::LogTypeAbbreviation(t)) + " " + text + " " + std::to_string(id) + " " +
             std::to_string(parent));
        // Records the call but never returns a node.
        return nullptr;
    }
    bool Open() override { return Step("Open"); }
    bool Close() override { return Step("Close"); }
    bool Hide() override { return Step("Hide"); }
    void Show() override { Step("Show"); }
    void SetParams(int a, int b) override { Step("SetParams " + std::to_string(a) + " " + std::to_string(b)); }

private:
    bool Step(const std::string& what) {
        calls.push_back(what);
        if (raise) throw std::runtime_error("target failed");
        return answer >= 0;
    }
};
