// Input, output, logical streams and files. Each function is a thin layer
// over an engine operation (core/IOStreams): it reads its arguments in the
// stated order and hands them on. Files are opened by these functions and
// owned by the stream table, the batch frame or the load, which close them
// also when an error propagates.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/IOStreams.h"
#include "core/InferenceEngine.h"
#include "packages/ControlStringFormat.h"
#include "packages/StandardPackage.h"
#include "parser/TextStream.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::OutputTextOf;
using standard::TextOf;

namespace {

// The engine's version as stored in single precision (prints 2.1000).
constexpr float kEngineVersion = 2.1f;

// The logical name of an optional first argument; standard input without one.
std::string LogicalNameArg(const TFunctionCall& call, TIEContext* context) {
    // Only the first argument is read as the logical name. With no arguments the name is
    // kStandardOutput, whatever the caller would read or write.
    return call.ArgumentCount() > 0 ? TextOf(Arg(call, 0, context)) : std::string(kStandardOutput);
}

// A token read by `read` as a value. Punctuation becomes the symbol of its
// character (not the number of the character code).
IIEValue TokenValue(const IStreamToken& token) {
    // Type codes at or past kTIETypeCount are not value types, so AsValue is not used for them.
    // The token's print form becomes an atom instead.
    if (token->DataType() >= kTIETypeCount) return MakeAtom(token->PrintForm());
    return token->AsValue();
}

}  // namespace

// ---------------------------------------------------------------- output

TPrintOutFunction::TPrintOutFunction() {
    fName = "printout";
    fComment = "Writes the values of the expressions to the logical name; crlf starts a new line";
    fArgumentString = " <logical-name> <expression>*";
    // A call with no arguments is accepted: the name falls back to LogicalNameArg's default and an
    // empty text is sent to PrintOut.
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TPrintOutFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // The text lives in this frame: a printout nested in an argument builds its own.
    std::string text;
    // Index 0 is the logical name, so the expressions start at 1. They are evaluated and
    // concatenated before the name is evaluated, so their side effects happen first.
    for (int i = 1; i < call.ArgumentCount(); ++i) text += OutputTextOf(call.Eval(i, context));
    // The name is evaluated only after all output text is built; an error here discards the text
    // without printing anything.
    const std::string name = LogicalNameArg(call, context);
    engine.PrintOut(name, text);
    return NilValue();
}

TFormatFunction::TFormatFunction() {
    fName = "format";
    fComment = "Writes the arguments formatted by the control string to the logical name";
    fArgumentString = " <logical-name> <string-expression> <expression>*";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TFormatFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    std::vector<IIEValue> args;
    // The reserve counts all arguments, two more than the values actually pushed, which only
    // over-allocates.
    args.reserve(size_t(call.ArgumentCount()));
    // The values for the control string start at index 2 and are evaluated in order before the
    // control string is read or the name evaluated.
    for (int i = 2; i < call.ArgumentCount(); ++i) args.push_back(Arg(call, i, context));
    // The control string is taken as written, not evaluated.
    const IIEValue& control = call.Argument(1);
    // A missing control argument formats as an empty control string rather than raising.
    const std::string text = FormatControlString(control ? control->AsString() : std::string(), args);
    // The logical name is evaluated last, after formatting, so a failure in formatting never
    // evaluates it.
    const std::string name = TextOf(Arg(call, 0, context));
    engine.PrintOut(name, text);
    return NilValue();
}

// ---------------------------------------------------------------- input

TReadFunction::TReadFunction() {
    fName = "read";
    fComment = "Reads one token from the logical name (standard input by default) and returns its value";
    fArgumentString = " [<logical-name>]";
    fMin = 0;
    fMax = 1;
}

IIEValue TReadFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    return TokenValue(engine.ReadToken(LogicalNameArg(call, context)));
}

TReadLineFunction::TReadLineFunction() {
    fName = "readline";
    fComment = "Reads one line from the logical name (standard input by default) as a string, EOF when empty";
    fArgumentString = " [<logical-name>]";
    fMin = 0;
    fMax = 1;
}

IIEValue TReadLineFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    std::string line = engine.ReadLine(LogicalNameArg(call, context));
    if (line.empty()) return EOFValue();
    return MakeString(std::move(line));
}

// ---------------------------------------------------------------- streams and files

TOpenFunction::TOpenFunction() {
    fName = "open";
    fComment = "Opens the file under the logical name for reading (r), reading and writing (r+), "
               "writing (w) or appending (a)";
    fArgumentString = " <filename> <logical-name> [a|r|w|r+]";
    fMin = 2;
    fMax = 3;
}

IIEValue TOpenFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // With no third argument the file is opened for reading.
    TFileAccess access = TFileAccess::faRead;
    if (call.ArgumentCount() > 2) {
        // The mode is evaluated and checked before the file name. An invalid specifier raises
        // before any file is opened.
        const std::string mode = TextOf(Arg(call, 2, context));
        if (!FileAccessFromText(mode, access))
            throw EIEException(Format("Invalid File Access Specifier: \"%s\"", mode));
    }
    const std::string fileName = TextOf(Arg(call, 0, context));
    // Owned here until filed: an error in the logical name closes the file.
    std::unique_ptr<TGTextStream> stream = engine.IOStreams().OpenFile(fileName, access);
    // If evaluating the logical name throws, the unique_ptr still owns the stream and closes it on
    // unwinding.
    const IIEValue logicalName = Arg(call, 1, context);
    engine.IOStreams().Add(TextOf(logicalName), std::move(stream));
    // The result is a copy of the evaluated logical name, not the argument expression.
    return logicalName->Clone();
}

TCloseFunction::TCloseFunction() {
    fName = "close";
    fComment = "Closes the streams of the logical names, or every open stream without arguments";
    fArgumentString = " [<logical-name>+]";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TCloseFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TIOStreams& streams = EngineOf(context, fName).IOStreams();
    // Without arguments every stream is cleared and the loop below does nothing; with arguments
    // only the named streams are removed, one by one in order.
    if (call.ArgumentCount() == 0) streams.Clear();
    for (int i = 0; i < call.ArgumentCount(); ++i) streams.Remove(TextOf(Arg(call, i, context)));
    return TrueValue();
}

TRemoveFunction::TRemoveFunction() {
    fName = "remove";
    fComment = "Deletes the file; TRUE when it was deleted, else FALSE";
    fArgumentString = " [<file-name>]";
    fMin = 1;
    fMax = 1;
}

IIEValue TRemoveFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const std::string fileName = TextOf(Arg(call, 0, context));
    // unlink, not remove: a directory is not a file to delete.
    return BoolValue(!fileName.empty() && ::unlink(fileName.c_str()) == 0);
}

TRenameFunction::TRenameFunction() {
    fName = "rename";
    fComment = "Renames the first file to the second name; TRUE when it was renamed, else FALSE";
    fArgumentString = " [<old-file-name> <new-file-name>]";
    fMin = 2;
    fMax = 2;
}

IIEValue TRenameFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The new name is evaluated before the old one, the reverse of the argument order.
    const std::string newName = TextOf(Arg(call, 1, context));
    const std::string oldName = TextOf(Arg(call, 0, context));
    // Either name empty gives FALSE before any file system call.
    if (oldName.empty() || newName.empty()) return FalseValue();
    // An existing file of the new name is not replaced.
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link at the new name blocks the
    // rename. With the error_code overload a failed status check does not throw and counts as not
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(newName, ec))) return FalseValue();
    // std::rename returns 0 on success, so any failure, such as a missing old file, gives FALSE.
    return BoolValue(std::rename(oldName.c_str(), newName.c_str()) == 0);
}

TDribbleOnFunction::TDribbleOnFunction() {
    fName = "dribble-on";
    fComment = "Sends standard output to the newly created file until dribble-off";
    fArgumentString = " <filename>";
    fMin = 1;
    fMax = 1;
}

IIEValue TDribbleOnFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string fileName = TextOf(Arg(call, 0, context));
    // The engine's own success flag is passed through as TRUE or FALSE.
    try {
        return BoolValue(engine.DribbleOn(fileName));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        return FalseValue();
    }
}

TDribbleOffFunction::TDribbleOffFunction() {
    fName = "dribble-off";
    fComment = "Closes the file of dribble-on and sends standard output back to the screen";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TDribbleOffFunction::Execute(TFunctionCall&, TIEContext* context) {
    // Whatever DribbleOff does, the function reports TRUE.
    EngineOf(context, fName).DribbleOff();
    return TrueValue();
}

TBatchFunction::TBatchFunction() {
    fName = "batch";
    fComment = "Executes the commands of the file as if they were typed";
    fArgumentString = " <filename>";
    fMin = 1;
    fMax = 1;
}

IIEValue TBatchFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // The file name is evaluated once and the engine's boolean result is returned as TRUE or
    // FALSE.
    return BoolValue(engine.BatchFile(TextOf(Arg(call, 0, context))));
}

TLoadFunction::TLoadFunction() {
    fName = "load";
    fComment = "Reads the constructs of the file into the engine and executes its commands";
    fArgumentString = " <filename>";
    fMin = 1;
    fMax = 1;
}

IIEValue TLoadFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string fileName = TextOf(Arg(call, 0, context));
    // The load runs through RunPropagatingExit with the file name captured by reference from this
    // frame.
    RunPropagatingExit(engine, [&] { engine.LoadFromFile(fileName); });
    // TRUE is returned only when the load returns without throwing.
    return TrueValue();
}

// ---------------------------------------------------------------- engine

TExitFunction::TExitFunction() {
    fName = "exit";
    fComment = "Stops the engine at once, without a message";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TExitFunction::Execute(TFunctionCall&, TIEContext* context) {
    // The exit flag is set only when both a context and an engine are present. EAbort is thrown in
    // every case, so this function never returns a value.
    if (TInferenceEngine* engine = context ? context->Engine() : nullptr) engine->SetExitRequested(true);
    throw EAbort();
}

TVersionFunction::TVersionFunction() {
    fName = "version";
    fComment = "Returns the version number of the inference engine";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

// Widening the float keeps its single-precision value, so the result is the float nearest 2.1, not
// the double nearest 2.1.
IIEValue TVersionFunction::Execute(TFunctionCall&, TIEContext*) { return MakeFloat(double(kEngineVersion)); }

}  // namespace ie
