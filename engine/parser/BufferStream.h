// A buffered stream over another byte stream, with character push-back.
// Readers that work character by character use the inline GetChar/UngetChar,
// which touch only the buffer except once per refill.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "parser/Streams.h"

namespace ie {

class TGBufferStream : public TStream {
public:
    static constexpr int kBufferSize = 8192;

    enum TBufferState : int { bsEmpty = 0, bsReading = 1, bsWriting = 2 };

    // The underlying stream is not owned and must outlive this stream.
    explicit TGBufferStream(TStream* stream);
    // Flushes data written and not yet passed on (errors are swallowed).
    ~TGBufferStream() override;
    TGBufferStream(const TGBufferStream&) = delete;
    TGBufferStream& operator=(const TGBufferStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // Origin 0: to offset; 1: current position plus offset; 2: the underlying
    // size minus offset. Another origin raises "Invalid Origin Point specified: %s".
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

    // Puts one character back in front of the current position; raises
    // EStreamError "Overflow on push back" when the position is at the start
    // of the buffer.
    void PushBack(char c);
    // True when the buffer is consumed and the underlying stream is at its end.
    bool AtEnd();

    // Reads up to one buffer from the underlying stream; answers whether any
    // byte came. Fires OnFillBuffer.
    virtual bool FillBuffer();
    // Writes the pending bytes, empties the buffer, fires OnFlushBuffer and
    // answers whether all bytes were written.
    virtual bool FlushBuffer();

    // Next byte (0..255), or -1 at the end of the data.
    int GetChar() {
        if (fPos < fEnd) return static_cast<unsigned char>(fBuffer[fPos++]);
        return GetCharSlow();
    }
    // Steps back over the byte just read by GetChar (same as PushBack of it).
    void UngetChar(int c) {
        if (c < 0) return;
        PushBack(static_cast<char>(c));
    }

    TStream* Stream() const noexcept { return fStream; }
    TBufferState State() const noexcept { return fState; }

    std::function<void(TGBufferStream*)> OnFillBuffer;
    std::function<void(TGBufferStream*)> OnFlushBuffer;

protected:
    // Used by derived classes that create their own underlying stream.
    void SetStream(TStream* stream) noexcept { fStream = stream; }

private:
    int GetCharSlow();
    int64_t LogicalPosition();
    // Gives up read-ahead data, moving the underlying stream back to the
    // logical position.
    void DropReadAhead();

    TStream* fStream;
    std::unique_ptr<char[]> fBuffer;
    // Reading: bytes [fPos, fEnd) are unread. Writing: bytes [0, fPos) are
    // pending. Empty: fPos == fEnd == 0 except after an empty refill, where
    // the consumed bytes are kept so that push-back still works.
    int fPos = 0;
    int fEnd = 0;
    TBufferState fState = bsEmpty;
};

}  // namespace ie
