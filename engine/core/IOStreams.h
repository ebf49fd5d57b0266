// The engine's logical I/O streams: the container of streams opened by
// name, the capture (dribble) file, batch input redirection, and the routing
// of print-out and input between them and the engine's events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "parser/StreamToken.h"

namespace ie {

class TInferenceEngine;
class TStream;
class TGTextStream;
class TIETokenizerStream;
class TIEClipsStream;
class ISymbolSource;

// How `open` accesses a file.
enum class TFileAccess : uint8_t {
    faRead,       // "r": existing file, reading (tokenizing stream)
    faReadWrite,  // "r+": existing file, reading and writing (tokenizing stream)
    faWrite,      // "w": created or truncated (plain text stream)
    faAppend,     // "a": existing or new file, positioned at its end (plain text stream)
};

// "r", "r+", "w", "a" (case-sensitive); false for any other text.
bool FileAccessFromText(const std::string& text, TFileAccess& access);

class TIOStreams {
public:
    explicit TIOStreams(TInferenceEngine& engine);
    ~TIOStreams();
    TIOStreams(const TIOStreams&) = delete;
    TIOStreams& operator=(const TIOStreams&) = delete;

    // ---- the container: streams filed by logical name, owned here
    // Files a stream. A name already in use follows the engine's
    // DuplicateConstructs: dcOverwrite closes the old stream and files the
    // new one; dcIgnore closes the new one; dcError closes the new one and
    // raises "Duplicate streams defined with same name: \"%s\"".
    void Add(const std::string& name, std::unique_ptr<TGTextStream> stream);
    // The stream filed under the name (exact match), or nullptr.
    TGTextStream* Find(const std::string& name) const;
    // Closes and removes the stream; raises "Invalid stream name: %s" when
    // no stream has the name.
    void Remove(const std::string& name);
    // Closes and removes every stream.
    void Clear();
    int Count() const noexcept { return int(fStreams.size()); }
    // Logical names in filing order.
    std::vector<std::string> Names() const;

    // ---- the stream factory
    // A tokenizing stream (the engine's lexer) over an owned byte stream;
    // anonymous variables it reads are named from the engine's SymbolIndex.
    std::unique_ptr<TIETokenizerStream> CreateTokenizer(std::unique_ptr<TStream> stream);
    // Opens a file as `open` does: tokenizing streams for reading modes, plain
    // text streams for "w" and "a". Raises the file layer's EFOpenError.
    std::unique_ptr<TGTextStream> OpenFile(const std::string& fileName, TFileAccess access);

    // ---- capture of standard output
    // Creates (or truncates) the file and sends standard output there instead
    // of OnPrintOut; false, with any earlier capture kept, when the file
    // cannot be created.
    bool DribbleOn(const std::string& fileName);
    // Closes the capture file, if any; always true.
    bool DribbleOff();
    bool Dribbling() const noexcept { return fDribble != nullptr; }

    // ---- batch
    // Executes the commands of the stream one by one as if typed; `read` and
    // `readline` on standard input meanwhile read from the same stream and
    // echo what they read. The previous redirection and the parser's stream
    // are restored afterwards, also when an error propagates. Returns true.
    bool Batch(TStream& stream);
    // Opens the file for reading (EFOpenError when it cannot) and runs Batch.
    bool BatchFile(const std::string& fileName);
    // The active batch stream, or nullptr.
    TIETokenizerStream* InputRedirection() const noexcept;

    // ---- routing
    void PrintOut(const std::string& logicalName, const std::string& text);
    std::string ReadLine(const std::string& logicalName);
    IStreamToken ReadToken(const std::string& logicalName);

private:
    struct TEntry {
        std::string Name;
        std::unique_ptr<TGTextStream> Stream;
    };

    static bool IsStandard(const std::string& name) { return name.empty() || name == "t"; }
    std::vector<TEntry>::iterator Locate(const std::string& name);

    TInferenceEngine& fEngine;
    std::unique_ptr<ISymbolSource> fSymbols;
    // Few streams are open at a time: a vector in filing order is enough.
    std::vector<TEntry> fStreams;
    std::unique_ptr<TStream> fDribble;
    TIEClipsStream* fInput = nullptr;  // the batch stream, owned by Batch's frame
};

// Runs a nested parse (batch, load) so that `exit` inside it ends the outer
// command too: a parse loop that collects errors stops quietly at the abort,
// so the abort is raised again here when the nested text requested the exit.
void RunPropagatingExit(TInferenceEngine& engine, const std::function<void()>& body);

}  // namespace ie
