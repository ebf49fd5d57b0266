// The byte streams underneath the text and token streams: an abstract
// stream with the usual Read/Write/Seek operations, a memory stream over a
// std::string, and a file stream over POSIX file descriptors.
#pragma once

#include <cstdint>
#include <string>

namespace ie {

// Seek origins of TStream::Seek.
enum TSeekOrigin : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// An abstract byte stream. Positions and sizes are byte offsets.
class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; answers how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; answers how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position: from the start, from the current position, or from
    // the end (Size() + offset); answers the new position.
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Size() = 0;
    // Truncates or extends the stream.
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }

    // Read or write exactly count bytes, or raise EStreamError
    // "Stream read error" / "Stream write error".
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
};

// A stream over a text held in memory.
class TStringStream : public TStream {
public:
    TStringStream() = default;
    explicit TStringStream(std::string data) : fData(std::move(data)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override { return int64_t(fData.size()); }
    void SetSize(int64_t size) override;

    const std::string& DataString() const noexcept { return fData; }
    // Replaces the whole text; the position moves to its end.
    void SetDataString(std::string data);
    // Reads up to count bytes as a text.
    std::string ReadString(int64_t count);
    void WriteString(const std::string& s) { Write(s.data(), int64_t(s.size())); }

protected:
    std::string fData;
    int64_t fPos = 0;
};

// The engine's string stream: a memory stream positioned at 0 when created
// (used for echo texts and for parsing texts held in memory).
class TOXStringStream : public TStringStream {
public:
    using TStringStream::TStringStream;
    // Empties the text and moves to position 0.
    void Clear() { fData.clear(); fPos = 0; }
    // Gives direct access to the text; the position is kept within it.
    std::string& Text() noexcept { return fData; }
    void ClampPosition() { if (fPos > int64_t(fData.size())) fPos = int64_t(fData.size()); }
};

// Open modes of TFileStream.
enum TFileMode : int {
    fmOpenRead = 0,       // existing file, reading only
    fmOpenWrite = 1,      // existing file, writing only
    fmOpenReadWrite = 2,  // existing file, reading and writing
    fmCreate = 3,         // create or truncate, reading and writing
    fmOpenOrCreate = 4,   // existing file or a new empty one, reading and writing
};

// A stream over a file. Failing to open or create the file raises
// EFOpenError "Cannot open file \"%s\". %s" (or "Cannot create file ...")
// with the system's reason.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, int mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

    const std::string& FileName() const noexcept { return fFileName; }

private:
    std::string fFileName;
    int fHandle = -1;
};

}  // namespace ie
