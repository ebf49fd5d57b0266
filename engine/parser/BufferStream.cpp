// Buffered stream with push-back.
#include "parser/BufferStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// The buffer is allocated once here and reused for both reading and writing.
TGBufferStream::TGBufferStream(TStream* stream)
    : fStream(stream), fBuffer(new char[kBufferSize]) {}

TGBufferStream::~TGBufferStream() {
    // Only bytes written and not yet passed on are flushed; read-ahead is simply discarded.
    if (fState == bsWriting && fPos > 0 && fStream) {
        try {
            FlushBuffer();
        } catch (...) {
            // A destructor must not throw; the data is lost as on a failed write.
        }
    }
}

// On a refill that brings no bytes, position, end and state stay as they were; the callback fires
// either way.
bool TGBufferStream::FillBuffer() {
    int64_t n = fStream ? fStream->Read(fBuffer.get(), kBufferSize) : 0;
    if (n > 0) {
        fPos = 0;
        fEnd = int(n);
        fState = bsReading;
    }
    if (OnFillBuffer) OnFillBuffer(this);
    return n > 0;
}

// The buffer is reset even when the write comes up short, so pending bytes are not written twice;
// the result reports the shortfall.
bool TGBufferStream::FlushBuffer() {
    bool ok = true;
    if (fState == bsWriting && fPos > 0) {
        int64_t n = fStream ? fStream->Write(fBuffer.get(), fPos) : 0;
        ok = n == fPos;
    }
    fPos = fEnd = 0;
    fState = bsEmpty;
    if (OnFlushBuffer) OnFlushBuffer(this);
    return ok;
}

// Pending writes go out first, so a read sees the bytes written before it.
int TGBufferStream::GetCharSlow() {
    if (fState == bsWriting) FlushBuffer();
    if (fPos < fEnd) return static_cast<unsigned char>(fBuffer[fPos++]);
    if (!FillBuffer()) return -1;
    return static_cast<unsigned char>(fBuffer[fPos++]);
}

int64_t TGBufferStream::Read(void* buffer, int64_t count) {
    if (fState == bsWriting) FlushBuffer();
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // A refill that brings nothing ends the copy, so fewer than count bytes can come back.
        if (fPos >= fEnd && !FillBuffer()) break;
        int64_t n = std::min<int64_t>(count - done, fEnd - fPos);
        std::memcpy(out + done, fBuffer.get() + fPos, size_t(n));
        fPos += int(n);
        done += n;
    }
    return done;
}

void TGBufferStream::DropReadAhead() {
    if (fState == bsReading) {
        // The underlying stream has read a whole block ahead; stepping it back by the unread bytes
        // puts it where the reader is. With 8192 bytes buffered and 100 consumed it moves back
        // 8092.
        if (fEnd > fPos) fStream->Seek(-(fEnd - fPos), soFromCurrent);
        fPos = fEnd = 0;
        fState = bsEmpty;
    }
}

int64_t TGBufferStream::Write(const void* buffer, int64_t count) {
    DropReadAhead();
    const char* in = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        if (fState != bsWriting) {
            fPos = fEnd = 0;
            fState = bsWriting;
        }
        int64_t n = std::min<int64_t>(count - done, kBufferSize - fPos);
        std::memcpy(fBuffer.get() + fPos, in + done, size_t(n));
        fPos += int(n);
        done += n;
        if (fPos == kBufferSize && !FlushBuffer()) break;
    }
    return done;
}

// Reading: the underlying stream sits past the buffered block, so unread bytes are subtracted, and
// after a full fill to 8192 with fPos at 100 the result is 100. Writing: pending bytes have not
// reached it yet, so they are added.
int64_t TGBufferStream::LogicalPosition() {
    int64_t under = fStream->Position();
    switch (fState) {
        case bsEmpty: return under;
        case bsReading: return under - (fEnd - fPos);
        case bsWriting: return under + fPos;
    }
    throw EStreamError("Invalid buffer state");
}

int64_t TGBufferStream::Seek(int64_t offset, int origin) {
    int64_t target;
    switch (origin) {
        case soFromBeginning: target = offset; break;
        case soFromCurrent:
            target = LogicalPosition();
            if (offset == 0) return target;  // asking for the position changes nothing
            target += offset;
            break;
        case soFromEnd: target = fStream->Size() - offset; break;
        default: throw EStreamError(Format("Invalid Origin Point specified: %s", std::to_string(origin)));
    }
    // Seeking to where the stream already is keeps the buffer and does no I/O.
    if (target == LogicalPosition()) return target;
    if (fState == bsWriting && !FlushBuffer()) throw EStreamError("Error seeking in buffer");
    int64_t result = fStream->Seek(target, soFromBeginning);
    fPos = fEnd = 0;
    fState = bsEmpty;
    return result;
}

int64_t TGBufferStream::Size() {
    int64_t size = fStream->Size();
    // Pending writes can extend past the underlying end, so the larger of the two is taken.
    if (fState == bsWriting) size = std::max(size, LogicalPosition());
    return size;
}

void TGBufferStream::SetSize(int64_t size) {
    if (fState == bsWriting && !FlushBuffer()) throw EStreamError("Error seeking in buffer");
    DropReadAhead();
    fStream->SetSize(size);
}

void TGBufferStream::PushBack(char c) {
    if (fState != bsReading || fPos <= 0) throw EStreamError("Overflow on push back");
    fBuffer[--fPos] = c;
}

bool TGBufferStream::AtEnd() {
    // While writing, pending bytes count as if already written.
    if (fState == bsWriting) return fStream->Position() + fPos >= fStream->Size();
    return fPos >= fEnd && fStream->Position() == fStream->Size();
}

}  // namespace ie
