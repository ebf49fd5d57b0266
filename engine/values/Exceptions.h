// The engine library's exception family. Errors are reported by exceptions,
// never by result codes.
#pragma once

#include <stdexcept>
#include <string>

namespace ie {

// Base of every error the library raises.
class EOXException : public std::runtime_error {
public:
    explicit EOXException(const std::string& msg) : std::runtime_error(msg) {}
};

// Values, functions, facts, rules and the engine.
class EIEException : public EOXException {
public:
    using EOXException::EOXException;
};

// Parse errors; carries the line of the token at which the error was found.
class EIEParseException : public EIEException {
public:
    explicit EIEParseException(const std::string& msg, int line = 0)
        : EIEException(msg), fLineNumber(line) {}
    int LineNumber() const noexcept { return fLineNumber; }

private:
    int fLineNumber;
};

// Fuzzy logic.
class EFzyException : public EOXException {
public:
    using EOXException::EOXException;
};

class EFzyParseException : public EFzyException {
public:
    explicit EFzyParseException(const std::string& msg, int line = 0)
        : EFzyException(msg), fLineNumber(line) {}
    int LineNumber() const noexcept { return fLineNumber; }

private:
    int fLineNumber;
};

// Collections.
class EGHashtableError : public EOXException {
public:
    using EOXException::EOXException;
};

class EListError : public EOXException {
public:
    using EOXException::EOXException;
};

class EGraphException : public EOXException {
public:
    using EOXException::EOXException;
};

// Platform errors of the original run time, given classes of their own so
// that nothing crashes where the original would have raised.

// The silent abort: ends the current operation without a message
// (`exit` raises it; the parse loop and `try` let it pass).
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A halt request from outside (Ctrl-C, a Halt button) ends the evaluation
// under way. A silent abort, so every handler that lets the abort pass lets
// this pass as well; the run loop ends on it as on a halt.
class EInterrupt : public EAbort {
public:
    const char* what() const noexcept override { return "Operation halted"; }
};

class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string& msg) : std::runtime_error(msg) {}
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& msg) : std::runtime_error(msg) {}
};

class EDivByZero : public std::runtime_error {
public:
    EDivByZero() : std::runtime_error("Division by zero") {}
    explicit EDivByZero(const std::string& msg) : std::runtime_error(msg) {}
};

// A financial function given an argument outside its domain; the message
// names the function ("Invalid argument to FutureValue").
class EInvalidArgument : public std::runtime_error {
public:
    explicit EInvalidArgument(const std::string& function) : std::runtime_error("Invalid argument to " + function) {}
};

class EInvalidOp : public std::runtime_error {
public:
    EInvalidOp() : std::runtime_error("Invalid floating point operation") {}
    explicit EInvalidOp(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace ie
