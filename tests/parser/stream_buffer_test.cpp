// Byte streams, the buffered stream and the text stream routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "parser/TextStream.h"
#include "values/Exceptions.h"

namespace ie {
namespace {

// A memory stream that hands out at most `chunk` bytes per read and can
// refuse writes, to exercise partial reads and failed flushes.
class TStingyStream : public TStringStream {
public:
    using TStringStream::TStringStream;
    // Reads are cut to chunk bytes, so the buffer fills three bytes at a time. A write returning 0
    // reports that nothing was written.
    int64_t Read(void* b, int64_t n) override { return TStringStream::Read(b, std::min<int64_t>(n, chunk)); }
    int64_t Write(const void* b, int64_t n) override { return failWrites ? 0 : TStringStream::Write(b, n); }
    int64_t chunk = 3;
    bool failWrites = false;
};

std::string ReadAll(TGBufferStream& s) {
    std::string out;
    for (int c = s.GetChar(); c >= 0; c = s.GetChar()) out += char(c);
    return out;
}

TEST(StreamBuffer, ReadsAcrossRefills) {
    std::string data;
    // Three full buffers plus 17 bytes need four refills that bring data and a fifth that finds
    // the end.
    for (int i = 0; i < 3 * TGBufferStream::kBufferSize + 17; ++i) data += char('a' + i % 26);
    TStringStream under(data);
    TGBufferStream s(&under);
    int fills = 0;
    s.OnFillBuffer = [&](TGBufferStream* sender) { EXPECT_EQ(sender, &s); ++fills; };
    std::string head(10, '\0');
    // Read drains the same buffer as GetChar. Position counts the bytes handed out, not the bytes
    // buffered.
    EXPECT_EQ(s.Read(head.data(), 10), 10);
    EXPECT_EQ(head, data.substr(0, 10));
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(ReadAll(s), data.substr(10));
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(fills, 5);  // four with data, one that found the end
}

TEST(StreamBuffer, PushBackWithinTheCurrentBuffer) {
    TStingyStream under("abcdef");
    TGBufferStream s(&under);
    EXPECT_EQ(s.GetChar(), 'a');
    EXPECT_EQ(s.GetChar(), 'b');
    // PushBack steps back inside the current buffer and stores the given byte there, so the pushed
    // 'B' and 'A' are read in place of 'b' and 'a', the last pushed first.
    s.PushBack('B');
    s.PushBack('A');
    EXPECT_EQ(ReadAll(s), "ABcdef");
    TStingyStream under2("abcdef");
    TGBufferStream t(&under2);
    t.GetChar();
    t.GetChar();
    t.GetChar();  // buffer "abc" consumed
    // The fourth read refills the buffer with "def", leaving only one byte before the read
    // position. A second push back has no room and throws.
    EXPECT_EQ(t.GetChar(), 'd');  // refill: "def"
    t.PushBack('d');
    try {
        t.PushBack('c');
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Overflow on push back");
    }
    // Push-back of the last character read still works at the end of input.
    EXPECT_EQ(ReadAll(t), "def");
    // After the end is reached the last buffer still holds "def", so one step back is possible.
    t.PushBack('f');
    EXPECT_EQ(t.GetChar(), 'f');
}

TEST(StreamBuffer, PushBackOnAFreshStreamOverflows) {
    TStringStream under("x");
    TGBufferStream s(&under);
    // Nothing has been read yet, so there is no room to step back into.
    EXPECT_THROW(s.PushBack('a'), EStreamError);
}

TEST(StreamBuffer, WritesAreBufferedUntilFlushed) {
    TStringStream under;
    int flushes = 0;
    {
        TGBufferStream s(&under);
        s.OnFlushBuffer = [&](TGBufferStream*) { ++flushes; };
        // Writes stay in the buffer, yet Position and Size already count them. The next
        // kBufferSize bytes fill the buffer, which passes one full buffer on ("hello" and the
        // first z's) and keeps five z's. Those five are written when s is destroyed at the end of
        // the block.
        s.WriteBuffer("hello", 5);
        EXPECT_EQ(under.Size(), 0);
        EXPECT_EQ(s.Position(), 5);
        EXPECT_EQ(s.Size(), 5);
        std::string big(TGBufferStream::kBufferSize, 'z');
        s.WriteBuffer(big.data(), int64_t(big.size()));
        EXPECT_EQ(under.Size(), TGBufferStream::kBufferSize);  // one full buffer passed on
        EXPECT_EQ(flushes, 1);
    }
    EXPECT_EQ(under.Size(), TGBufferStream::kBufferSize + 5);  // the rest on destruction
    EXPECT_EQ(under.DataString().substr(0, 6), "helloz");
}

TEST(StreamBuffer, SeekAndMixedReadWrite) {
    TStringStream under("0123456789");
    TGBufferStream s(&under);
    EXPECT_EQ(s.GetChar(), '0');
    // Seek returns the new position. soFromCurrent counts from the logical position, which is 5
    // after reading '4', giving 7. soFromEnd counts back 3 from the size 10, also giving 7.
    EXPECT_EQ(s.Seek(4, soFromBeginning), 4);
    EXPECT_EQ(s.GetChar(), '4');
    EXPECT_EQ(s.Seek(2, soFromCurrent), 7);
    EXPECT_EQ(s.GetChar(), '7');
    // Origin 2 counts back from the end of the underlying stream.
    EXPECT_EQ(s.Seek(3, soFromEnd), 7);
    EXPECT_EQ(s.GetChar(), '7');
    // Writing after reading continues at the logical position.
    s.WriteBuffer("ab", 2);
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(s.Seek(0, soFromBeginning), 0);
    EXPECT_EQ(ReadAll(s), "01234567ab");
    try {
        // Any origin other than the three known ones throws and names the value.
        s.Seek(0, 3);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Invalid Origin Point specified: 3");
    }
}

TEST(StreamBuffer, SeekFailsWhenPendingDataCannotBeWritten) {
    TStingyStream under;
    TGBufferStream s(&under);
    // The pending "abc" must reach the underlying stream before the position can move. When that
    // write fails, Seek throws instead of dropping the data.
    s.WriteBuffer("abc", 3);
    under.failWrites = true;
    try {
        s.Seek(0, soFromBeginning);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Error seeking in buffer");
    }
}

TEST(StreamText, ReadingRoutines) {
    // ReadWord stops before the space, and ReadLine ends at CR LF, CR or LF. SkipToLineEnd skips
    // blanks and reports whether a line break followed, stopping before anything else, which
    // leaves "42" for ReadInteger. A non-number throws EConvertError quoting the word. At the end,
    // ReadChar gives '\0' and ReadLine an empty string.
    TGTextStream t(std::make_unique<TStringStream>("one two\r\nline2\rline3\nx\r\n  \t\n  42 -7 zz"));
    EXPECT_EQ(t.ReadWord(), "one");
    EXPECT_EQ(t.ReadChar(), ' ');
    EXPECT_EQ(t.ReadLine(), "two");
    EXPECT_EQ(t.ReadLine(), "line2");
    EXPECT_EQ(t.ReadLine(), "line3");
    EXPECT_EQ(t.ReadChar(), 'x');
    EXPECT_TRUE(t.SkipToLineEnd());   // CR LF
    EXPECT_TRUE(t.SkipToLineEnd());   // blanks then LF
    EXPECT_FALSE(t.SkipToLineEnd());  // blanks then "4"
    EXPECT_EQ(t.ReadInteger(), 42);
    EXPECT_EQ(t.ReadInteger(), -7);
    try {
        t.ReadInteger();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'zz' is not a valid integer value");
    }
    EXPECT_EQ(t.ReadChar(), '\0');
    EXPECT_EQ(t.ReadLine(), "");
}

TEST(StreamText, CustomDelimitersAndSkipBlanks) {
    TGTextStream t(std::make_unique<TStringStream>("  a,b;c"));
    // Delimiters replaces the characters that end a word. ReadWord leaves the delimiter for
    // ReadChar.
    t.Delimiters = ",;";
    t.SkipBlanks();
    EXPECT_EQ(t.ReadWord(), "a");
    EXPECT_EQ(t.ReadChar(), ',');
    EXPECT_EQ(t.ReadWord(), "b");
    EXPECT_EQ(t.ReadChar(), ';');
    EXPECT_EQ(t.ReadWord(), "c");
}

TEST(StreamText, WritingRoutines) {
    TStringStream out;
    {
        TGTextStream t(&out);
        // WriteFloat prints 0.1 without padding to four decimals. WriteWord16 writes the low byte
        // first, giving "BA". In WriteValues booleans print as True or False. A Currency of
        // 123450000 prints as 12345, an Object name in parentheses and a Class name bare.
        t.WriteText("x");
        t.WriteSpace();
        t.WriteInteger(-12);
        t.WriteChar('|');
        t.WriteFloat(0.1);
        t.WriteLineBreak();
        t.WriteLine("line");
        t.WriteWord16(0x4142);
        t.WriteFormat("[%d:%s]", 7, "s");
        t.WriteLineBreak();
        t.WriteValues({true, 'c', 5, "txt", 2.5, false});
        t.WriteLineBreak();
        t.WriteValuesLine({TTextArg::Currency{123450000}, TTextArg::Object{"TFoo"}, TTextArg::Class{"TBar"}});
    }
    EXPECT_EQ(out.DataString(),
              "x -12|0.1\r\nline\r\nBA[7:s]\r\n"
              "True c5 txt 2.5 False\r\n"
              "12345 (TFoo) TBar\r\n");
}

TEST(StreamText, FilesOpenedByTheTextStream) {
    char name[] = "/tmp/ie_stream_testXXXXXX";
    // mkstemp only reserves a unique name; the descriptor is closed because the text stream
    // reopens the file by name.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The stream opened by name owns its file and closes it at the end of the block, so
        // "second" is stored without a line break, and ReadLine still returns it at the end.
        TGTextStream w(name, fmCreate);
        EXPECT_TRUE(w.OwnsStream());
        w.WriteLine("first");
        w.WriteText("second");
    }
    {
        TGTextStream r(name, fmOpenRead);
        EXPECT_EQ(r.ReadLine(), "first");
        EXPECT_EQ(r.ReadLine(), "second");
        EXPECT_TRUE(r.AtEnd());
    }
    std::remove(name);
    // Once the file is removed, opening it for reading must throw EFOpenError with a message that
    // begins with the quoted name. Opening a directory, or creating inside a missing directory,
    // throws too.
    try {
        TGTextStream missing(name, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(std::string("Cannot open file \"") + name + "\". ", 0), 0u)
            << e.what();
    }
    EXPECT_THROW(TFileStream("/tmp", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream("/nonexistent-dir/x", fmCreate), EFOpenError);
}

TEST(StreamText, StringStreams) {
    TOXStringStream s("abc");
    EXPECT_EQ(s.Position(), 0);
    // After reading two bytes, writing continues at position 2 and extends the data to "abXYZ".
    // Seek(-1, soFromEnd) then gives 4, and SetSize(2) truncates the data and pulls the position
    // back to 2.
    EXPECT_EQ(s.ReadString(2), "ab");
    s.WriteString("XYZ");
    EXPECT_EQ(s.DataString(), "abXYZ");
    EXPECT_EQ(s.Seek(-1, soFromEnd), 4);
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
}

}  // namespace
}  // namespace ie
