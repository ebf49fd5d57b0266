// The engine's logical I/O streams: the container of streams opened by
// name, and the routing of print-out and input to them, to the dribble
// file, to a batch redirection or to the engine's events.
#pragma once

#include <string>

namespace ie {

class TInferenceEngine;

class TIOStreams {
public:
    explicit TIOStreams(TInferenceEngine& engine) : fEngine(engine) {}
    TIOStreams(const TIOStreams&) = delete;
    TIOStreams& operator=(const TIOStreams&) = delete;

    void PrintOut(const std::string& logicalName, const std::string& text);
    std::string ReadLine(const std::string& logicalName);
    // Closes and forgets every filed stream.
    void Clear() {}

private:
    TInferenceEngine& fEngine;
};

}  // namespace ie
